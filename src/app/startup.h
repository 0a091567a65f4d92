#pragma once

#include <string>
#include <vector>

#include "list/run_state.h"

namespace kwartel {

void resetRunState(RunState& state);
void findListFile(RunState& state);
// The first parameter decides the mode; returns only for the conversions.
void readOption(RunState& state, const std::vector<std::string>& arguments);
void showExportHeader(RunState& state);
[[noreturn]] void showUsage(RunState& state);

}  // namespace kwartel
