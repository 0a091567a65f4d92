#pragma once
// Standard error carries file names and the system's texts, which come from
// outside: a list named with escape bytes must not retitle the window or
// colour the shell. Every message to standard error goes through here.

#include <string>
#include <string_view>

namespace kwartel {

// The text with every control byte (0-31, 127), every UTF-8 C1 control
// (U+0080-U+009F) and every byte that is not part of valid UTF-8 written
// as \xNN; everything else as it is.
std::string escapeControlBytes(std::string_view text);

// One line on standard error, escaped, flushed at once.
void writeErrorLine(std::string_view message);

}  // namespace kwartel
