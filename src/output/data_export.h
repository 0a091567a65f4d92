#pragma once
// The list as data: one record per converted BBS, in list order, written as
// CSV to KWARTEL.CSV or as one JSON document to KWARTEL.JSON, UTF-8 without
// a byte-order mark. Like the report, it replaces the old file only when it
// is finished.

#include <string>

#include "output/buffered_replacement.h"
#include "output/output_writer.h"

namespace kwartel {

enum class DataFormat { csv, json };

inline constexpr const char* csvExportFileName = "KWARTEL.CSV";
inline constexpr const char* jsonExportFileName = "KWARTEL.JSON";

// The export's host path: its file in the working folder, or the existing
// file whose name differs from it only in case.
std::string dataExportPath(RunState& state, DataFormat format);

// Opening creates the replacement of the file with the CSV header row or
// the JSON document's opening; each entry is a row or an object; finishing
// closes the document and puts the file in the old one's place.
class DataExportWriter final : public OutputWriter {
 public:
  DataExportWriter(RunState& state, DataFormat format) : state_(state), format_(format) {}

  void open() override;
  bool write(const BbsEntry& entry) override;
  void finish() override;

 private:
  // Hands the piece gathered in piece_ to the file and empties it.
  void put();

  RunState& state_;
  const DataFormat format_;
  std::unique_ptr<BufferedReplacement> out_;
  std::string piece_;
  std::uint64_t records_ = 0;
};

}  // namespace kwartel
