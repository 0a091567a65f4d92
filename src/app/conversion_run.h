#pragma once

#include "list/run_state.h"

namespace kwartel {

// Reads the whole list, writes the output, shows the summary; never returns.
[[noreturn]] void runConversion(RunState& state);

}  // namespace kwartel
