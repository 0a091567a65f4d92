/*
 * Turns entries into CSV rows or into the objects of one JSON document. Encoding only appends to
 * the caller's string; what stands between JSON entries depends on those already written, so it is
 * added at writing time.
 */
#include "output/data_export.h"

#include <algorithm>

#include "output/data_encoding.h"
#include "output/data_record.h"

namespace kwartel {

namespace {

// The JSON document keeps the program's DOS line ends: one entry a line.
constexpr std::string_view jsonLineEnd = "\r\n";
constexpr std::string_view jsonEntrySeparator = ",\r\n";

}  // namespace

void CsvExportWriter::open() {
  ExportWriter::open();
  std::string header;
  appendCsvHeader(header);
  file_.put(header);
}

void CsvExportWriter::encode(const BbsEntry& entry, std::string& record) const {
  appendCsvRecord(record, dataRecordOf(entry));
}

void JsonExportWriter::open() {
  ExportWriter::open();
  std::string opening = "{\"list\": ";
  appendJsonFileName(opening, state_.listFile);
  opening += ", \"entries\": [";
  file_.put(opening);
}

// Each call uses up the first-entry state, so it must run exactly once per written entry.
std::string_view JsonExportWriter::separator() {
  const bool first = first_;
  first_ = false;
  return first ? jsonLineEnd : jsonEntrySeparator;
}

void JsonExportWriter::encode(const BbsEntry& entry, std::string& record) const {
  appendJsonRecord(record, dataRecordOf(entry));
}

bool JsonExportWriter::writeEncoded(std::string_view record) {
  file_.put(separator());
  file_.put(record);
  return true;
}

void JsonExportWriter::finish() {
  // No entry ends its own line, so the line end comes first here; without entries the array is
  // empty and still valid JSON.
  std::string closing(jsonLineEnd);
  closing += "]}";
  closing += jsonLineEnd;
  file_.put(closing);
  ExportWriter::finish();
}

}  // namespace kwartel
