#include "list/process_entry.h"

#include <stdexcept>

namespace kwartel {

void processEntry(RunState&) { throw std::logic_error("processEntry: not built yet"); }
std::int16_t normalisedEntryAreaCode(std::string_view) { throw std::logic_error("not built yet"); }

}  // namespace kwartel
