#include "output/data_encoding.h"

#include <charconv>

#include "console/cp437.h"

namespace kwartel {

namespace {

// Printable ASCII stands for itself in code page 437 and in UTF-8; only
// the signs that a format must treat apart leave the fast path.
bool plainAscii(unsigned char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != ',' && c != '\\'; }

void appendNumber(std::string& out, long value) {
  char digits[24];
  char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, static_cast<std::size_t>(end - digits));
}

void appendCsvText(std::string& out, std::string_view codes) {
  const std::size_t start = out.size();
  appendUtf8(out, codes);
  const std::string_view encoded = std::string_view(out).substr(start);
  if (encoded.find_first_of(",\"\r\n") == std::string_view::npos) return;
  const std::string field(encoded);
  out.resize(start);
  out.push_back('"');
  for (char c : field) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

void appendCsvNumbers(std::string& out, const DataValue& value) {
  for (std::size_t i = 0; i < value.numberCount; ++i) {
    if (i != 0) out.push_back(' ');
    appendNumber(out, value.numbers[i]);
  }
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

}  // namespace

void appendUtf8(std::string& out, std::string_view codes) {
  for (char c : codes) {
    auto u = static_cast<unsigned char>(c);
    if (plainAscii(u))
      out.push_back(c);
    else
      out += cp437::glyph(u);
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
    const DataValue& value = record[i];
    switch (dataFields[i].kind) {
      case DataKind::text: appendCsvText(out, value.text); break;
      case DataKind::number: appendNumber(out, value.number); break;
      case DataKind::boolean: out += value.boolean ? "true" : "false"; break;
      case DataKind::numbers: appendCsvNumbers(out, value); break;
    }
  }
  out += csvRowEnd;
}

void appendJsonString(std::string& out, std::string_view codes) {
  out.push_back('"');
  for (char c : codes) {
    auto u = static_cast<unsigned char>(c);
    if (plainAscii(u) || c == ',')
      out.push_back(c);
    else
      appendJsonEscaped(out, cp437::glyph(u));
  }
  out.push_back('"');
}

void appendJsonRecord(std::string& out, const DataRecord& record) {
  out.push_back('{');
  for (std::size_t i = 0; i < dataFields.size(); ++i) {
    if (i != 0) out += ", ";
    out.push_back('"');
    out += dataFields[i].name;
    out += "\": ";
    const DataValue& value = record[i];
    switch (dataFields[i].kind) {
      case DataKind::text: appendJsonString(out, value.text); break;
      case DataKind::number: appendNumber(out, value.number); break;
      case DataKind::boolean: out += value.boolean ? "true" : "false"; break;
      case DataKind::numbers:
        out.push_back('[');
        for (std::size_t n = 0; n < value.numberCount; ++n) {
          if (n != 0) out += ", ";
          appendNumber(out, value.numbers[n]);
        }
        out.push_back(']');
        break;
    }
  }
  out.push_back('}');
}

}  // namespace kwartel
