#include "output/data_export.h"

#include <algorithm>

#include "output/data_encoding.h"
#include "output/data_record.h"
#include "output/qodem_phone_book.h"
#include "output/replacement_output.h"
#include "platform/file_error.h"
#include "platform/program_end.h"

namespace kwartel {

namespace {

// The JSON document keeps the program's DOS line ends: one entry a line.
constexpr std::string_view jsonLineEnd = "\r\n";
constexpr std::string_view jsonEntrySeparator = ",\r\n";
constexpr ReplacementWords exportWords{.creating = "creating the export", .finishing = "closing the export"};

}  // namespace

const char* dataExportFileName(DataFormat format) {
  switch (format) {
    case DataFormat::csv: return csvExportFileName;
    case DataFormat::json: return jsonExportFileName;
    case DataFormat::syncTerm: return syncTermListFileName;
    case DataFormat::qodem: return qodemPhoneBookFileName;
  }
  return csvExportFileName;
}

std::string dataExportPath(RunState& state, DataFormat format) {
  return resolveCaseBlind(state.files, dataExportFileName(format));
}

void DataExportWriter::open() {
  out_ = openReplacement(state_, dataExportPath(state_, format_), exportWords);
  piece_.reserve(1024);
  switch (format_) {
    case DataFormat::csv: appendCsvHeader(piece_); break;
    case DataFormat::json:
      piece_ = "{\"list\": ";
      appendJsonFileName(piece_, state_.listFile);
      piece_ += ", \"entries\": [";
      break;
    case DataFormat::syncTerm: break;
    case DataFormat::qodem: appendQodemHeading(piece_); break;
  }
  put();
}

bool DataExportWriter::write(const BbsEntry& entry) {
  if (format_ == DataFormat::syncTerm || format_ == DataFormat::qodem) {
    if (format_ == DataFormat::syncTerm)
      appendSyncTermEntry(piece_, entry, sectionNames_);
    else
      appendQodemEntry(piece_, entry);
    ++records_;
    put();
    return true;
  }
  const DataRecord record = dataRecordOf(entry);
  const bool json = format_ == DataFormat::json;
  const std::string_view before = !json ? std::string_view() : records_ == 0 ? jsonLineEnd : jsonEntrySeparator;
  ++records_;
  // The record is built where it goes, in the output's buffer, in one pass
  // over each field; only one longer than the buffer goes by a string.
  IoStatus status;
  const std::size_t bound = before.size() + (json ? jsonRecordBound(record) : csvRecordBound(record));
  if (char* to = out_->room(bound, status)) {
    to = std::copy(before.begin(), before.end(), to);
    out_->took(json ? putJsonRecord(to, record) : putCsvRecord(to, record));
    return true;
  }
  if (!status.ok()) throw fileError(FileAccess::writing, "writing the export", out_->target(), status);
  piece_ = before;
  if (json)
    appendJsonRecord(piece_, record);
  else
    appendCsvRecord(piece_, record);
  put();
  return true;
}

void DataExportWriter::encode(const BbsEntry& entry, std::string& record) const {
  switch (format_) {
    case DataFormat::csv: appendCsvRecord(record, dataRecordOf(entry)); break;
    case DataFormat::json: appendJsonRecord(record, dataRecordOf(entry)); break;
    case DataFormat::qodem: appendQodemEntry(record, entry); break;
    case DataFormat::syncTerm: {
      // The section name as asked for, behind its length, then the keys:
      // the name is made unique in list order (writeEncoded).
      char name[syncTermNameCapacity];
      const std::size_t length = syncTermSectionName(entry, name);
      record.push_back(static_cast<char>(length));
      record.append(name, length);
      appendSyncTermKeys(record, entry);
      break;
    }
  }
}

bool DataExportWriter::writeEncoded(std::string_view record) {
  if (format_ == DataFormat::syncTerm) {
    const auto length = static_cast<unsigned char>(record.front());
    appendSyncTermHeading(piece_, record.substr(1, length), sectionNames_);
    put();
    record.remove_prefix(1 + length);
  }
  if (format_ == DataFormat::json) put(records_ == 0 ? jsonLineEnd : jsonEntrySeparator);
  ++records_;
  // Straight into the output's buffer: the record was made on another thread
  // and is copied once.
  put(record);
  return true;
}

void DataExportWriter::finish() {
  if (format_ == DataFormat::json) {
    piece_ = jsonLineEnd;
    piece_ += "]}";
    piece_ += jsonLineEnd;
    put();
  }
  if (format_ == DataFormat::qodem && records_ == 0) {
    out_.reset();  // the temporary file goes, the old phone book stays
    return;
  }
  commitReplacement(state_, *out_, exportWords);
}

void DataExportWriter::put() {
  put(piece_);
  piece_.clear();
}

void DataExportWriter::put(std::string_view bytes) {
  if (out_->appendIfRoom(bytes.data(), bytes.size())) return;
  IoStatus status = out_->append(bytes.data(), bytes.size());
  if (!status.ok()) throw fileError(FileAccess::writing, "writing the export", out_->target(), status);
}

}  // namespace kwartel
