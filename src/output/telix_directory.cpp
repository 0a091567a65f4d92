#include "output/telix_directory.h"

#include <stdexcept>

namespace kwartel {

std::string directoryPath(const RunState&) { throw std::logic_error("not built yet"); }
void confirmDirectoryFile(RunState&) { throw std::logic_error("not built yet"); }
void openTelixDirectory(RunState&) { throw std::logic_error("not built yet"); }
void writeDirectoryEntry(RunState&) { throw std::logic_error("not built yet"); }
void finishTelixDirectory(RunState&) { throw std::logic_error("not built yet"); }
std::array<std::uint8_t, telixRecordSize> composeDirectoryEntry(const RunState&) { throw std::logic_error("not built yet"); }

}  // namespace kwartel
