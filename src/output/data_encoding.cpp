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

// Copies the plain bytes from `from` up to the first that is not (or to
// `end`) in the same pass that looks at them: eight bytes at a time are
// stored whole and kept when all are plain. The store may reach up to eight
// bytes past what is kept, which the bounds below leave room for. Gives the
// end of the copy; `from` stops at the first byte that is not plain.
char* copyPlain(char* to, const char*& from, const char* end, const PlainTable& plain) {
  while (end - from >= static_cast<std::ptrdiff_t>(sizeof(std::uint64_t))) {
    const std::uint64_t word = eightBytesAt(from);
    std::memcpy(to, &word, sizeof word);
    if (!plain.allPlain(word)) break;
    from += sizeof word;
    to += sizeof word;
  }
  while (from != end && plain(*from)) *to++ = *from++;
  return to;
}

char* putText(char* to, std::string_view text) {
  std::memcpy(to, text.data(), text.size());
  return to + text.size();
}

char* putGlyph(char* to, char code) { return putText(to, cp437::glyph(static_cast<std::uint8_t>(code))); }

// A long in decimal, its sign included.
constexpr std::size_t maxNumberDigits = 20;

// The most bytes a code becomes in a CSV field: a glyph of up to three
// UTF-8 bytes, a quote doubled; and the quotes around the field.
constexpr std::size_t csvBytesPerCode = 3;
std::size_t csvTextBound(std::string_view codes) { return 2 + codes.size() * csvBytesPerCode; }

// No glyph of the table is or holds a comma, a quote, CR or LF other than
// the comma's and the quote's own codes (control codes become symbols), so
// the codes tell whether the field needs its quotes. The field is written
// in one pass as if it needed none; at the first comma or quote what is
// written so far moves one byte on for the opening quote.
char* putCsvText(char* to, std::string_view codes) {
  char* const start = to;
  bool quoted = false;
  const char* from = codes.data();
  const char* const end = from + codes.size();
  for (;;) {
    to = copyPlain(to, from, end, csvPlain);
    if (from == end) break;
    const char c = *from++;
    if (c == ',' || c == '"') {
      if (!quoted) {
        std::memmove(start + 1, start, static_cast<std::size_t>(to - start));
        *start = '"';
        ++to;
        quoted = true;
      }
      if (c == '"') *to++ = '"';
      *to++ = c;
    } else {
      to = putGlyph(to, c);
    }
  }
  if (quoted) *to++ = '"';
  return to;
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
  const char* from = codes.data();
  const char* const end = from + codes.size();
  for (;;) {
    to = copyPlain(to, from, end, jsonPlain);
    if (from == end) break;
    to = putJsonEscaped(to, cp437::glyph(static_cast<std::uint8_t>(*from++)));
  }
  *to++ = '"';
  return to;
}

char* putNumber(char* to, long value) { return std::to_chars(to, to + maxNumberDigits, value).ptr; }

// Writes at most `bound` bytes through `put(char*) -> end` and appends them:
// a record is built in place in a buffer rather than a byte at a time in the
// string. Most records fit the small buffer on the stack; a larger one (a
// record may take tens of kilobytes, and the program must run on a small
// stack) is built on the heap. No buffer of the thread's own: a thread-local
// object with a destructor makes the C library register it when the thread
// first uses it, and where that registration finds no memory (a run under
// ulimit -v) the library ends the process instead of failing the request.
template <typename Put>
void appendBounded(std::string& out, std::size_t bound, Put put) {
  constexpr std::size_t stackBytes = 2048;
  if (bound <= stackBytes) {
    char buffer[stackBytes];
    out.append(buffer, static_cast<std::size_t>(put(buffer) - buffer));
    return;
  }
  const std::unique_ptr<char[]> buffer(new char[bound]);
  out.append(buffer.get(), static_cast<std::size_t>(put(buffer.get()) - buffer.get()));
}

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

// The most bytes the record's values take but for the speed flags, a text
// taking at most textBound(text).
std::size_t valuesBound(const DataRecord& record, std::size_t (*textBound)(std::string_view)) {
  std::size_t bound = 0;
  for (std::size_t i = 0; i < dataFields.size(); ++i) {
    switch (dataFields[i].kind) {
      case DataKind::text: bound += textBound(record.values[i].text); break;
      case DataKind::number: bound += maxNumberDigits; break;
      case DataKind::boolean: bound += 5; break;  // "false"
      case DataKind::numbers: break;
    }
  }
  return bound;
}

char* putUtf8(char* to, std::string_view codes) {
  const char* from = codes.data();
  const char* const end = from + codes.size();
  for (;;) {
    to = copyPlain(to, from, end, utf8Plain);
    if (from == end) return to;
    to = putGlyph(to, *from++);
  }
}

char* putFlagRates(char* to, const DataRecord& record, std::string_view separator) {
  for (std::size_t n = 0; n < record.flagCount; ++n) {
    if (n != 0) to = putText(to, separator);
    to = putNumber(to, record.flagRates[n]);
  }
  return to;
}

const JsonKeys& jsonKeys() {
  static const JsonKeys keys;
  return keys;
}

}  // namespace

void appendUtf8(std::string& out, std::string_view codes) {
  appendBounded(out, codes.size() * csvBytesPerCode, [codes](char* to) { return putUtf8(to, codes); });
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

std::size_t csvRecordBound(const DataRecord& record) {
  // The commas, the flags with a blank between them, the row's end.
  return dataFields.size() + record.flagCount * (maxNumberDigits + 1) + csvRowEnd.size() +
         valuesBound(record, csvTextBound);
}

char* putCsvRecord(char* to, const DataRecord& record) {
  for (std::size_t i = 0; i < dataFields.size(); ++i) {
    if (i != 0) *to++ = ',';
    const DataValue& value = record.values[i];
    switch (dataFields[i].kind) {
      case DataKind::text: to = putCsvText(to, value.text); break;
      case DataKind::number: to = putNumber(to, value.number); break;
      case DataKind::boolean: to = putText(to, value.boolean ? "true" : "false"); break;
      case DataKind::numbers: to = putFlagRates(to, record, " "); break;
    }
  }
  return putText(to, csvRowEnd);
}

void appendCsvRecord(std::string& out, const DataRecord& record) {
  appendBounded(out, csvRecordBound(record), [&record](char* to) { return putCsvRecord(to, record); });
}

void appendJsonString(std::string& out, std::string_view codes) {
  appendBounded(out, jsonStringBound(codes), [codes](char* to) { return putJsonString(to, codes); });
}

std::size_t jsonRecordBound(const DataRecord& record) {
  // The keys, the closing brace, the flags' list: "[" and "]", and ", "
  // between numbers.
  return jsonKeys().total + 1 + 2 + record.flagCount * (maxNumberDigits + 2) + valuesBound(record, jsonStringBound);
}

char* putJsonRecord(char* to, const DataRecord& record) {
  const JsonKeys& keys = jsonKeys();
  for (std::size_t i = 0; i < dataFields.size(); ++i) {
    to = putText(to, keys.before[i]);
    const DataValue& value = record.values[i];
    switch (dataFields[i].kind) {
      case DataKind::text: to = putJsonString(to, value.text); break;
      case DataKind::number: to = putNumber(to, value.number); break;
      case DataKind::boolean: to = putText(to, value.boolean ? "true" : "false"); break;
      case DataKind::numbers:
        *to++ = '[';
        to = putFlagRates(to, record, ", ");
        *to++ = ']';
        break;
    }
  }
  *to++ = '}';
  return to;
}

void appendJsonRecord(std::string& out, const DataRecord& record) {
  appendBounded(out, jsonRecordBound(record), [&record](char* to) { return putJsonRecord(to, record); });
}

}  // namespace kwartel
