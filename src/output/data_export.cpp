#include "output/data_export.h"

#include <algorithm>

#include "output/data_encoding.h"
#include "output/data_record.h"
#include "platform/file_error.h"
#include "platform/program_end.h"
#include "platform/replacement_file.h"

namespace kwartel {

namespace {

// The JSON document keeps the program's DOS line ends: one entry a line.
constexpr std::string_view jsonLineEnd = "\r\n";
constexpr std::string_view jsonEntrySeparator = ",\r\n";

}  // namespace

std::string dataExportPath(RunState& state, DataFormat format) {
  return resolveCaseBlind(state.files, format == DataFormat::json ? jsonExportFileName : csvExportFileName);
}

void DataExportWriter::open() {
  std::string path = dataExportPath(state_, format_);
  IoStatus status;
  std::unique_ptr<ReplacementFile> file = ReplacementFile::create(state_.files, path, status);
  if (!file) throw fileError(FileAccess::writing, "creating the export", path, status);
  out_ = std::make_unique<BufferedReplacement>(std::move(file));
  piece_.reserve(1024);
  if (format_ == DataFormat::json) {
    piece_ = "{\"list\": ";
    appendJsonFileName(piece_, state_.listFile);
    piece_ += ", \"entries\": [";
  } else {
    appendCsvHeader(piece_);
  }
  put();
}

bool DataExportWriter::write() {
  const DataRecord record = dataRecordOf(state_.entry);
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

void DataExportWriter::finish() {
  if (format_ == DataFormat::json) {
    piece_ = jsonLineEnd;
    piece_ += "]}";
    piece_ += jsonLineEnd;
    put();
  }
  ReplacementFile::CommitResult result = out_->commit();
  if (result.committed()) {
    if (!result.status.ok()) state_.warnings.push_back(folderSyncWarning(out_->target(), result.status));
    return;
  }
  throw fileError(FileAccess::writing, std::string("closing the export (") + commitStepName(result.step) + ")",
                  out_->target(), result.status);
}

void DataExportWriter::put() {
  if (out_->appendIfRoom(piece_.data(), piece_.size())) {
    piece_.clear();
    return;
  }
  IoStatus status = out_->append(piece_.data(), piece_.size());
  piece_.clear();
  if (!status.ok()) throw fileError(FileAccess::writing, "writing the export", out_->target(), status);
}

}  // namespace kwartel
