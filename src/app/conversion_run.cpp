#include "app/conversion_run.h"

#include <stdexcept>

namespace kwartel {

void runConversion(RunState&) { throw std::logic_error("runConversion: not built yet"); }

}  // namespace kwartel
