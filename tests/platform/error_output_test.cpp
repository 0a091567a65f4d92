/*
 * Feeds a table of raw strings to escapeControlBytes and compares each result exactly: printable
 * ASCII and well-formed UTF-8 letters pass through, other bytes become \x and two upper-case hex
 * digits.
 */
#include "platform/error_output.h"

#include <gtest/gtest.h>

namespace kwartel {
namespace {

// What comes from outside (a file name, the system's reason) is shown on
// standard error without a byte a terminal would act on.
TEST(PlatformErrorOutput, ShowsControlBytesAsHexAndKeepsReadableText) {
  struct Case {
    const char* name;
    // Holds its own length, so the case built with length 10 keeps its NUL and the e after it.
    std::string text;
    std::string shown;
  };
  // Some literals are split because a hex escape swallows every hex digit that follows: joined,
  // \x9b and 2J would read as \x9b2. C2 9B is valid UTF-8 but encodes the control U+009B, so both
  // bytes are escaped.
  const Case cases[] = {
      {"plain text", "Runtime error 2: opening (ZEB0101.LST: No such file)",
       "Runtime error 2: opening (ZEB0101.LST: No such file)"},
      {"a window title and a colour", "ZEB\x1b]0;pwned\x07\x1b[41m.LST", "ZEB\\x1B]0;pwned\\x07\\x1B[41m.LST"},
      {"line ends, tab, delete and NUL",
       std::string("a\r\nb\tc\x7f"
                   "d\0e",
                   10),
       "a\\x0D\\x0Ab\\x09c\\x7Fd\\x00e"},
      {"UTF-8 letters stay", "caf\xc3\xa9 \xe2\x95\x90 \xf0\x9f\x90\xa6", "caf\xc3\xa9 \xe2\x95\x90 \xf0\x9f\x90\xa6"},
      {"a C1 control in UTF-8",
       "x\xc2\x9b"
       "31my",
       "x\\xC2\\x9B31my"},
      {"a lone byte of another code page", "Caf\xe9.LST", "Caf\\xE9.LST"},
      {"a raw 8-bit CSI",
       "\x9b"
       "2J",
       "\\x9B2J"},
      {"an overlong slash and a surrogate", "\xc0\xaf \xed\xa0\x80", "\\xC0\\xAF \\xED\\xA0\\x80"},
      {"a character cut short at the end", "ab\xe2\x95", "ab\\xE2\\x95"},
      {"a lead byte before plain text",
       "\xc2"
       "A",
       "\\xC2A"},
  };
  // A mismatch doesn't stop the loop.
  for (const Case& c : cases) EXPECT_EQ(escapeControlBytes(c.text), c.shown) << c.name;
}

}  // namespace
}  // namespace kwartel
