#pragma once
// The list as data: one record per converted BBS, in list order, written as
// CSV to KWARTEL.CSV or as one JSON document to KWARTEL.JSON, UTF-8 without
// a byte-order mark. Like the report, each replaces the old file only when
// it is finished.

#include <string>

#include "output/export_file.h"
#include "output/output_writer.h"

namespace kwartel {

inline constexpr const char* csvExportFileName = "KWARTEL.CSV";
inline constexpr const char* jsonExportFileName = "KWARTEL.JSON";

// Opening creates the replacement of the file with the header row; each
// entry is a row; finishing puts the file in the old one's place.
class CsvExportWriter final : public ExportWriter {
 public:
  explicit CsvExportWriter(RunState& state) : ExportWriter(state, csvExportFileName) {}

  void open() override;
  void encode(const BbsEntry& entry, std::string& record) const override;
};

// Opening creates the replacement of the file with the document's opening,
// which names the list; each entry is an object on a line of its own;
// finishing closes the document and puts the file in the old one's place.
class JsonExportWriter final : public ExportWriter {
 public:
  explicit JsonExportWriter(RunState& state) : ExportWriter(state, jsonExportFileName), state_(state) {}

  void open() override;
  void encode(const BbsEntry& entry, std::string& record) const override;
  bool writeEncoded(std::string_view record) override;
  void finish() override;

 private:
  std::string_view separator();
  RunState& state_;
  bool first_ = true;
};

}  // namespace kwartel
