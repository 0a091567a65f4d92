#pragma once
// Code page 437, the PC's character set: one table is the only truth both
// ways. Every one of the 256 codes has a glyph, control codes included, so no
// byte read from a file ever reaches a terminal raw.

#include <cstdint>
#include <string>
#include <string_view>

namespace kwartel::cp437 {

// The Unicode code point shown for a code. Code 0 is shown as a blank.
char32_t toUnicode(std::uint8_t code);
// The glyph of a code as UTF-8.
std::string_view glyph(std::uint8_t code);
// The code for a code point, or -1 when code page 437 has none. Control
// characters below 32 map to themselves (they are keys, not glyphs).
int fromUnicode(char32_t point);

// The UTF-8 form of code page 437 text.
std::string toUtf8(std::string_view codes);

}  // namespace kwartel::cp437
