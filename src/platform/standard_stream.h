#pragma once
// Standard input as the list and standard output as the output, for
// --list - and --output -: files that are read or written as they come,
// with no name, no size and no place to go back to. Closing them leaves the
// descriptor open: it is the process's, not the run's.

#include <memory>

#include "platform/file_system.h"

namespace kwartel {

std::unique_ptr<File> openStandardInput();
std::unique_ptr<File> openStandardOutput();

// How messages name them.
inline constexpr const char* standardInputName = "standard input";
inline constexpr const char* standardOutputName = "standard output";

}  // namespace kwartel
