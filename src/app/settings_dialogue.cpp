#include "app/settings_dialogue.h"

#include <stdexcept>

namespace kwartel {

void runSettingsDialogue(RunState&) { throw std::logic_error("runSettingsDialogue: not built yet"); }

}  // namespace kwartel
