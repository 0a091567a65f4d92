/*
 * Turns a message into printable text and sends it to standard error. The newline is added after
 * the escaping, which would otherwise turn it into \x0A, and text and newline go out in one
 * fwrite.
 */
#include "platform/error_output.h"

#include <cstdint>
#include <cstdio>

#include "platform/utf8.h"

namespace kwartel {

namespace {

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
    const bool c1 = isC1Control(text, at, length);
    // Length 0 marks a byte that starts no valid sequence: it is escaped alone and the scan
    // resumes at the next byte, so the loop moves on even in broken text.
    if (length == 0 || c1 || byte < 0x20 || byte == 0x7F) {
      // A C1 control is escaped whole, both of its bytes.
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
