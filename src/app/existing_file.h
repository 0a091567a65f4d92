#pragma once
// "Telefoonlijst ... bestaat reeds!": what to do when the phone directory
// exists, settled before the progress screen by the layer that leads the
// run; the writer only writes.

#include "list/run_state.h"

namespace kwartel {

// Asks on the screen (overwrite, another name, stop) or takes the answer the
// command line gave (ConversionSettings::existingFile). A stop ends the run
// as abortRun does; an existing directory that the options did not answer
// ends it with exit code 1, the old file kept.
void confirmDirectoryFile(RunState& state);

}  // namespace kwartel
