#pragma once
// The form for confirming BBSes by hand.

#include "list/run_state.h"

namespace kwartel {

// Draws the form on rows 8 to 18 from the cursor (column 1, row 8).
void drawManualFrame(RunState& state);
// Shows the current entry and acts on the user's key: N drops it, A turns
// the form off for the rest of the run, ESC finishes the run early and does
// not return. The entry processor calls it only for a selected list entry.
void askManualSelection(RunState& state);

// The two progress lines of a run ("Konverteren ..." and "Aantal:").
void writeProgressHeading(RunState& state, std::string_view listWord);

}  // namespace kwartel
