#include "output/data_export.h"

#include <algorithm>

#include "output/data_encoding.h"
#include "output/data_record.h"

namespace kwartel {

namespace {

// The JSON document keeps the program's DOS line ends: one entry a line.
constexpr std::string_view jsonLineEnd = "\r\n";
constexpr std::string_view jsonEntrySeparator = ",\r\n";

// The record is built where it goes, in the output's buffer, in one pass
// over each field, behind `before`; only one longer than the buffer goes by
// a string.
template <std::size_t (*bound)(const DataRecord&), char* (*put)(char*, const DataRecord&),
          void (*append)(std::string&, const DataRecord&)>
void writeInPlace(ExportFile& file, std::string_view before, const BbsEntry& entry) {
  const DataRecord record = dataRecordOf(entry);
  IoStatus status;
  if (char* to = file.out().room(before.size() + bound(record), status)) {
    to = std::copy(before.begin(), before.end(), to);
    file.out().took(put(to, record));
    return;
  }
  if (!status.ok()) file.writeFailed(status);
  std::string bytes(before);
  append(bytes, record);
  file.put(bytes);
}

}  // namespace

void CsvExportWriter::open() {
  file_.open();
  std::string header;
  appendCsvHeader(header);
  file_.put(header);
}

bool CsvExportWriter::write(const BbsEntry& entry) {
  writeInPlace<csvRecordBound, putCsvRecord, appendCsvRecord>(file_, {}, entry);
  return true;
}

void CsvExportWriter::encode(const BbsEntry& entry, std::string& record) const {
  appendCsvRecord(record, dataRecordOf(entry));
}

bool CsvExportWriter::writeEncoded(std::string_view record) {
  // Straight into the output's buffer: the record was made on another
  // thread and is copied once.
  file_.put(record);
  return true;
}

void CsvExportWriter::finish() { file_.commit(); }

void JsonExportWriter::open() {
  file_.open();
  std::string opening = "{\"list\": ";
  appendJsonFileName(opening, state_.listFile);
  opening += ", \"entries\": [";
  file_.put(opening);
}

std::string_view JsonExportWriter::separator() {
  const bool first = first_;
  first_ = false;
  return first ? jsonLineEnd : jsonEntrySeparator;
}

bool JsonExportWriter::write(const BbsEntry& entry) {
  writeInPlace<jsonRecordBound, putJsonRecord, appendJsonRecord>(file_, separator(), entry);
  return true;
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
  std::string closing(jsonLineEnd);
  closing += "]}";
  closing += jsonLineEnd;
  file_.put(closing);
  file_.commit();
}

}  // namespace kwartel
