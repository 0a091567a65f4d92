#pragma once
// Standard input as the list and standard output as the output, for
// --list - and --output -. Standard output is written as the bytes come,
// with no size and no place to go back to. Standard input is read whole
// when it is opened, so that the list can be read as any list is (its start
// looked at, then read again from the beginning, and in pieces). Closing
// them leaves the descriptor open: it is the process's, not the run's.

#include <memory>

#include "platform/file_system.h"

namespace kwartel {

// All of standard input; nothing, with `status` set, when reading it fails.
std::unique_ptr<File> openStandardInput(IoStatus& status);
std::unique_ptr<File> openStandardOutput();

// How messages name them.
inline constexpr const char* standardInputName = "standard input";
inline constexpr const char* standardOutputName = "standard output";

}  // namespace kwartel
