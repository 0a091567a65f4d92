#pragma once
// An independent reader of what the program writes as UTF-8: decodes it
// back into code page 437, one code per character, so a test can hold the
// bytes against the codes on the screen. Characters without a code, and
// anything that is not well-formed UTF-8, become '?'.

#include <string>
#include <string_view>

#include "console/cp437.h"

namespace kwartel::test {

inline std::string fromUtf8(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    char32_t point = byte;
    std::size_t length = 1;
    if (byte >= 0xF8 || byte == 0xC0 || byte == 0xC1) {
      point = 0xFFFD;  // never starts a character
    } else if (byte >= 0xF0) {
      length = 4;
      point = byte & 0x07;
    } else if (byte >= 0xE0) {
      length = 3;
      point = byte & 0x0F;
    } else if (byte >= 0xC0) {
      length = 2;
      point = byte & 0x1F;
    } else if (byte >= 0x80) {
      point = 0xFFFD;  // a stray continuation byte
    }
    if (length > 1) {
      if (i + length > text.size()) {
        point = 0xFFFD;
        length = text.size() - i;
      } else {
        for (std::size_t k = 1; k < length; ++k) {
          auto next = static_cast<unsigned char>(text[i + k]);
          if ((next & 0xC0) != 0x80) {
            point = 0xFFFD;
            length = k;
            break;
          }
          point = (point << 6) | (next & 0x3F);
        }
        // An overlong form (a slash or a code 0 in disguise), a surrogate or
        // a point beyond Unicode is no character.
        constexpr char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point != 0xFFFD && (point < shortest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)))
          point = 0xFFFD;
      }
    }
    int code = cp437::fromUnicode(point);
    out.push_back(code < 0 ? '?' : static_cast<char>(code));
    i += length;
  }
  return out;
}

}  // namespace kwartel::test
