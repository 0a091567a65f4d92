#include "output/data_encoding.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

#include "console/cp437.h"
#include "platform/dos_text.h"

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

void appendNumber(std::string& out, long value) {
  char digits[24];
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

// Control characters as RFC 8259 wants them; the glyph table leaves none,
// but the string stays valid JSON whatever reaches it.
void appendJsonEscaped(std::string& out, std::string_view utf8) {
  static constexpr char hex[] = "0123456789abcdef";
  for (char c : utf8) {
    auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (u < 0x20) {
      out += "\\u00";
      out.push_back(hex[u >> 4]);
      out.push_back(hex[u & 0xF]);
    } else {
      out.push_back(c);
    }
  }
}

void appendBoolean(std::string& out, bool value) { out += value ? "true" : "false"; }

// What stands before each value of a JSON object: the opening brace or the
// separator, and the key.
struct JsonKeys {
  std::array<std::string, dataFieldCount> before;
  JsonKeys() {
    for (std::size_t i = 0; i < dataFields.size(); ++i)
      before[i] = std::string(i == 0 ? "{\"" : ", \"") + std::string(dataFields[i].name) + "\": ";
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
  out.push_back('"');
  for (std::size_t i = 0; i < codes.size();) {
    std::size_t run = plainRun(codes, i, jsonPlain);
    out.append(codes.substr(i, run));
    i += run;
    if (i == codes.size()) break;
    appendJsonEscaped(out, cp437::glyph(static_cast<std::uint8_t>(codes[i])));
    ++i;
  }
  out.push_back('"');
}

void appendJsonRecord(std::string& out, const DataRecord& record) {
  static const JsonKeys keys;
  for (std::size_t i = 0; i < dataFields.size(); ++i) {
    out += keys.before[i];
    const DataValue& value = record.values[i];
    switch (dataFields[i].kind) {
      case DataKind::text: appendJsonString(out, value.text); break;
      case DataKind::number: appendNumber(out, value.number); break;
      case DataKind::boolean: appendBoolean(out, value.boolean); break;
      case DataKind::numbers:
        out.push_back('[');
        for (std::size_t n = 0; n < record.flagCount; ++n) {
          if (n != 0) out += ", ";
          appendNumber(out, record.flagRates[n]);
        }
        out.push_back(']');
        break;
    }
  }
  out.push_back('}');
}

}  // namespace kwartel
