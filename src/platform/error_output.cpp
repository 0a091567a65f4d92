#include "platform/error_output.h"

#include <cstdint>
#include <cstdio>

namespace kwartel {

namespace {

// The length of the valid UTF-8 character at `at`, 0 when none starts there.
// Overlong forms, surrogates and code points past U+10FFFF are not valid.
std::size_t utf8Length(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  std::uint8_t lead = byte(at);
  std::size_t length;
  std::uint32_t code;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3Fu);
  }
  if (length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) return 0;
  if (length == 4 && (code < 0x10000 || code > 0x10FFFF)) return 0;
  // C1 controls: a terminal in UTF-8 mode may act on U+009B as on ESC [.
  if (length == 2 && code < 0xA0) return 0;
  return length;
}

void appendEscaped(std::string& out, std::uint8_t byte) {
  static constexpr char digits[] = "0123456789ABCDEF";
  out += "\\x";
  out.push_back(digits[byte >> 4]);
  out.push_back(digits[byte & 15]);
}

}  // namespace

std::string escapeControlBytes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    auto byte = static_cast<std::uint8_t>(text[at]);
    std::size_t length = utf8Length(text, at);
    if (length == 0 || byte < 0x20 || byte == 0x7F) {
      // A C1 control is escaped whole, both of its bytes.
      bool c1 = byte == 0xC2 && at + 1 < text.size() && (static_cast<std::uint8_t>(text[at + 1]) & 0xE0) == 0x80;
      std::size_t take = c1 ? 2 : 1;
      for (std::size_t i = 0; i < take; ++i) appendEscaped(out, static_cast<std::uint8_t>(text[at + i]));
      at += take;
      continue;
    }
    out.append(text.substr(at, length));
    at += length;
  }
  return out;
}

void writeErrorLine(std::string_view message) {
  std::string line = escapeControlBytes(message);
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace kwartel
