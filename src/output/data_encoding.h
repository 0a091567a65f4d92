#pragma once
// The two data formats of a record, as UTF-8: CSV rows as RFC 4180 has them
// (CR LF after every row, a field quoted only when it must be) and JSON
// values as RFC 8259 has them. Every code page 437 byte becomes the glyph
// the screen shows for it (code 0 a blank), so no control code and no byte
// that is not UTF-8 reaches the file.

#include <string>
#include <string_view>

#include "output/data_record.h"

namespace kwartel {

inline constexpr std::string_view csvRowEnd = "\r\n";

// Code page 437 text as UTF-8.
void appendUtf8(std::string& out, std::string_view codes);

// The header row: the field names in their order.
void appendCsvHeader(std::string& out);
// One row; booleans as true/false, the speed flags separated by one blank.
void appendCsvRecord(std::string& out, const DataRecord& record);
// The same written in place from `to`, which has room for csvRecordBound
// bytes; gives the end.
std::size_t csvRecordBound(const DataRecord& record);
char* putCsvRecord(char* to, const DataRecord& record);

// A JSON string of code page 437 text, quotes included.
void appendJsonString(std::string& out, std::string_view codes);
// A file name as a JSON string, quotes included: as the folder spells it
// when its bytes are UTF-8 (every control character escaped), and read as
// code page 437 text, as the list's texts, when they are not.
void appendJsonFileName(std::string& out, std::string_view name);
// One object with the fields in their order, on one line.
void appendJsonRecord(std::string& out, const DataRecord& record);
// The same written in place from `to`, which has room for jsonRecordBound
// bytes; gives the end.
std::size_t jsonRecordBound(const DataRecord& record);
char* putJsonRecord(char* to, const DataRecord& record);

}  // namespace kwartel
