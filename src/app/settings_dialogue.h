#pragma once

#include "list/run_state.h"

namespace kwartel {

void runSettingsDialogue(RunState& state);

}  // namespace kwartel
