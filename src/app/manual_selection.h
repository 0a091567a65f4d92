#pragma once
// The form for confirming BBSes by hand: drawn and answered here, in the
// layer that leads the run; whether it asks is a rule of list/
// (showsManualSelection).

#include "list/bbs_entry.h"
#include "list/run_state.h"

namespace kwartel {

// Draws the form on rows 8 to 18 from the cursor (column 1, row 8).
void drawManualFrame(RunState& state);
// What the user chose for the entry on the form.
enum class ManualChoice {
  keep,       // any other key: the entry stays as the rules decided
  drop,       // N
  automatic,  // A: no form for the rest of the run
  stop,       // ESC: the run ends here, the records so far are kept
};

// Shows `entry` and reads the user's key. N drops the entry and A turns the
// form off for the rest of the run; putting back the progress screen after
// A, and ending the run after ESC, is the run's. The run asks between the
// verdict on a list entry and its writer, when showsManualSelection.
ManualChoice askManualSelection(RunState& state, BbsEntry& entry);

}  // namespace kwartel
