#include "output/data_encoding.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>

#include "console/cp437.h"
#include "platform/dos_text.h"
#include "platform/utf8.h"

namespace kwartel {

namespace {

// Printable ASCII stands for itself in code page 437 and in UTF-8; only
// the signs that a format treats apart leave the fast path.
struct PlainTable {
  std::array<bool, 256> plain{};
  std::array<char, 2> special{};
  std::size_t specials = 0;
  constexpr PlainTable(std::string_view signs) {
    for (int c = 0x20; c < 0x7F; ++c)
      plain[static_cast<std::size_t>(c)] = signs.find(static_cast<char>(c)) == signs.npos;
    for (char c : signs) special[specials++] = c;
  }
  bool operator()(char c) const { return plain[static_cast<unsigned char>(c)]; }
  // True when all eight bytes are plain. Each test marks its lowest hit
  // exactly and none where there is no hit, so no mark means none.
  bool allPlain(std::uint64_t word) const {
    constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    std::uint64_t marks = bytesBelow(word, ' ') | ((word | (word + ones)) & highs);  // below 32, from 127
    for (std::size_t i = 0; i < specials; ++i) marks |= bytesEqualTo(word, special[i]);
    return marks == 0;
  }
};
constexpr PlainTable utf8Plain("");
constexpr PlainTable csvPlain(",\"");
constexpr PlainTable jsonPlain("\"\\");
static_assert(csvPlain.specials == 2 && jsonPlain.specials == 2);

// The length of the run of plain bytes from `from`: whole words of eight
// plain bytes are passed at once, and the table has the last word.
std::size_t plainRun(std::string_view codes, std::size_t from, const PlainTable& plain) {
  std::size_t to = from;
  for (;;) {
    while (to + sizeof(std::uint64_t) <= codes.size() && plain.allPlain(eightBytesAt(codes.data() + to)))
      to += sizeof(std::uint64_t);
    const std::size_t stop = std::min(to + sizeof(std::uint64_t), codes.size());
    while (to < stop && plain(codes[to])) ++to;
    if (to < stop || to == codes.size()) return to - from;
  }
}

// A long in decimal, its sign included.
constexpr std::size_t maxNumberDigits = 20;

void appendNumber(std::string& out, long value) {
  char digits[maxNumberDigits];
  char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, static_cast<std::size_t>(end - digits));
}

bool holdsCommaOrQuote(std::string_view codes) {
  std::size_t at = 0;
  for (; at + sizeof(std::uint64_t) <= codes.size(); at += sizeof(std::uint64_t)) {
    const std::uint64_t word = eightBytesAt(codes.data() + at);
    if ((bytesEqualTo(word, ',') | bytesEqualTo(word, '"')) != 0) return true;
  }
  for (; at < codes.size(); ++at)
    if (codes[at] == ',' || codes[at] == '"') return true;
  return false;
}

// No glyph of the table is or holds a comma, a quote, CR or LF other than
// the comma's and the quote's own codes (control codes become symbols), so
// the codes tell whether the field needs its quotes.
void appendCsvText(std::string& out, std::string_view codes) {
  if (!holdsCommaOrQuote(codes)) {
    appendUtf8(out, codes);
    return;
  }
  out.push_back('"');
  for (std::size_t i = 0; i < codes.size();) {
    std::size_t run = plainRun(codes, i, csvPlain);
    out.append(codes.substr(i, run));
    i += run;
    if (i == codes.size()) break;
    if (codes[i] == '"') out.push_back('"');
    out += cp437::glyph(static_cast<std::uint8_t>(codes[i]));
    ++i;
  }
  out.push_back('"');
}

// A character below U+0100 as a JSON escape, \u00XX.
char* putUnicodeEscape(char* to, std::uint8_t code) {
  static constexpr char hex[] = "0123456789abcdef";
  std::memcpy(to, "\\u00", 4);
  to[4] = hex[code >> 4];
  to[5] = hex[code & 0xF];
  return to + 6;
}

// Control characters as RFC 8259 wants them; the glyph table leaves none,
// but the string stays valid JSON whatever reaches it.
char* putJsonEscaped(char* to, std::string_view utf8) {
  for (char c : utf8) {
    auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      *to++ = '\\';
      *to++ = c;
    } else if (u < 0x20) {
      to = putUnicodeEscape(to, u);
    } else {
      *to++ = c;
    }
  }
  return to;
}

// The most bytes one code can become in a JSON string: a glyph of up to
// three UTF-8 bytes, each escaped as \u00XX at the worst.
constexpr std::size_t jsonBytesPerCode = 3 * 6;

std::size_t jsonStringBound(std::string_view codes) { return 2 + codes.size() * jsonBytesPerCode; }

// The JSON string of `codes` from `to`, which has room for
// jsonStringBound(codes) bytes; gives the end.
char* putJsonString(char* to, std::string_view codes) {
  *to++ = '"';
  for (std::size_t i = 0; i < codes.size();) {
    const std::size_t run = plainRun(codes, i, jsonPlain);
    std::memcpy(to, codes.data() + i, run);
    to += run;
    i += run;
    if (i == codes.size()) break;
    to = putJsonEscaped(to, cp437::glyph(static_cast<std::uint8_t>(codes[i])));
    ++i;
  }
  *to++ = '"';
  return to;
}

char* putText(char* to, std::string_view text) {
  std::memcpy(to, text.data(), text.size());
  return to + text.size();
}

char* putNumber(char* to, long value) { return std::to_chars(to, to + maxNumberDigits, value).ptr; }

// Writes at most `bound` bytes through `put(char*) -> end` and appends them:
// a record is built in place on the stack rather than a byte at a time in
// the string; only a text longer than any list line can hold needs the heap.
template <typename Put>
void appendBounded(std::string& out, std::size_t bound, Put put) {
  constexpr std::size_t onStack = 64 * 1024;
  if (bound <= onStack) {
    char buffer[onStack];
    out.append(buffer, static_cast<std::size_t>(put(buffer) - buffer));
  } else {
    std::unique_ptr<char[]> buffer(new char[bound]);
    out.append(buffer.get(), static_cast<std::size_t>(put(buffer.get()) - buffer.get()));
  }
}

void appendBoolean(std::string& out, bool value) { out += value ? "true" : "false"; }

// What stands before each value of a JSON object: the opening brace or the
// separator, and the key.
struct JsonKeys {
  std::array<std::string, dataFieldCount> before;
  std::size_t total = 0;
  JsonKeys() {
    for (std::size_t i = 0; i < dataFields.size(); ++i) {
      before[i] = std::string(i == 0 ? "{\"" : ", \"") + std::string(dataFields[i].name) + "\": ";
      total += before[i].size();
    }
  }
};

}  // namespace

void appendUtf8(std::string& out, std::string_view codes) {
  for (std::size_t i = 0; i < codes.size();) {
    std::size_t run = plainRun(codes, i, utf8Plain);
    out.append(codes.substr(i, run));
    i += run;
    if (i == codes.size()) break;
    out += cp437::glyph(static_cast<std::uint8_t>(codes[i]));
    ++i;
  }
}

void appendJsonFileName(std::string& out, std::string_view name) {
  if (!isUtf8(name)) {
    appendJsonString(out, name);
    return;
  }
  out.push_back('"');
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t length = utf8Length(name, at);
    char escaped[6];
    const auto code = static_cast<std::uint8_t>(name[at + length - 1]);
    if (isC1Control(name, at, length) || code == 0x7F) {
      // JSON lets DEL and the C1 controls stand as they are; escaped, no
      // control character reaches the file, as for the entries' texts.
      out.append(escaped, static_cast<std::size_t>(putUnicodeEscape(escaped, code) - escaped));
    } else {
      out.append(escaped, static_cast<std::size_t>(putJsonEscaped(escaped, name.substr(at, length)) - escaped));
    }
    at += length;
  }
  out.push_back('"');
}

void appendCsvHeader(std::string& out) {
  for (std::size_t i = 0; i < dataFields.size(); ++i) {
    if (i != 0) out.push_back(',');
    out += dataFields[i].name;
  }
  out += csvRowEnd;
}

void appendCsvRecord(std::string& out, const DataRecord& record) {
  for (std::size_t i = 0; i < dataFields.size(); ++i) {
    if (i != 0) out.push_back(',');
    const DataValue& value = record.values[i];
    switch (dataFields[i].kind) {
      case DataKind::text: appendCsvText(out, value.text); break;
      case DataKind::number: appendNumber(out, value.number); break;
      case DataKind::boolean: appendBoolean(out, value.boolean); break;
      case DataKind::numbers:
        for (std::size_t n = 0; n < record.flagCount; ++n) {
          if (n != 0) out.push_back(' ');
          appendNumber(out, record.flagRates[n]);
        }
        break;
    }
  }
  out += csvRowEnd;
}

void appendJsonString(std::string& out, std::string_view codes) {
  appendBounded(out, jsonStringBound(codes), [codes](char* to) { return putJsonString(to, codes); });
}

void appendJsonRecord(std::string& out, const DataRecord& record) {
  static const JsonKeys keys;
  // The flags' list: "[" and "]", and ", " between numbers.
  std::size_t bound = keys.total + 1 + 2 + record.flagCount * (maxNumberDigits + 2);
  for (std::size_t i = 0; i < dataFields.size(); ++i) {
    switch (dataFields[i].kind) {
      case DataKind::text: bound += jsonStringBound(record.values[i].text); break;
      case DataKind::number: bound += maxNumberDigits; break;
      case DataKind::boolean: bound += 5; break;
      case DataKind::numbers: break;
    }
  }
  appendBounded(out, bound, [&record](char* to) {
    for (std::size_t i = 0; i < dataFields.size(); ++i) {
      to = putText(to, keys.before[i]);
      const DataValue& value = record.values[i];
      switch (dataFields[i].kind) {
        case DataKind::text: to = putJsonString(to, value.text); break;
        case DataKind::number: to = putNumber(to, value.number); break;
        case DataKind::boolean: to = putText(to, value.boolean ? "true" : "false"); break;
        case DataKind::numbers:
          *to++ = '[';
          for (std::size_t n = 0; n < record.flagCount; ++n) {
            if (n != 0) to = putText(to, ", ");
            to = putNumber(to, record.flagRates[n]);
          }
          *to++ = ']';
          break;
      }
    }
    *to++ = '}';
    return to;
  });
}

}  // namespace kwartel
