#pragma once
// The form for confirming BBSes by hand.

#include "list/run_state.h"

namespace kwartel {

// Draws the form on rows 8 to 18 from the cursor (column 1, row 8).
void drawManualFrame(RunState& state);
// Shows the entry when the conditions hold and acts on the user's key; ESC
// finishes the run early and does not return.
void askManualSelection(RunState& state);

// The two progress lines of a run ("Konverteren ..." and "Aantal:").
void writeProgressHeading(RunState& state, std::string_view listWord);

}  // namespace kwartel
