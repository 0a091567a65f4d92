#pragma once
// Text for standard output where it is the program's result (the last
// screen in scripted mode, --help): a failed or short write must not pass
// for success.

#include <cstdio>
#include <string_view>

namespace kwartel {

// Writes and flushes `text`; a failure is run-time error 101 naming
// standard output, `what` saying what was being written.
void writeStandardOutput(std::FILE* output, std::string_view text, const char* what);

}  // namespace kwartel
