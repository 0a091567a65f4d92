#pragma once
// The questions asked before a conversion, one at a time at the top of the
// work area; the answers go into the run's ConversionSettings.

#include <functional>
#include <string_view>

#include "list/run_state.h"
#include "platform/bounded_text.h"

namespace kwartel {

// Asks every question the mode calls for and stores the answers. Returns with
// the work area cleared, colour 7 and the cursor hidden; ESC at a single-key
// question, at the menu of an unknown area code or in a choice ends the run
// through abortRun instead.
void runSettingsDialogue(RunState& state);

enum class AreaCodeCheck { tooShort, recognised, notRecognised };

// Stores the typed text as typedAreaCode, normalises it the way the table
// holds its numbers and looks it up among the base-area numbers of rows 1 to
// rowCount; on a match sets ownAreaRow (the last equal row) and clears
// notRecognised.
AreaCodeCheck recogniseAreaCode(RunState& state, std::string_view typed);

// Space steps `index` on (after bound - 1 comes 1), ENTER accepts, ESC ends
// the run; after every key but ESC `drawEntry` redraws the entry of `index`.
void cycleChoice(Console& console, int& index, int bound, const std::function<void(int)>& drawEntry);

// A folder typed for Telix gets its closing backslash, so that the file name
// can simply follow it.
void appendBackslash(BoundedText<255>& text);

}  // namespace kwartel
