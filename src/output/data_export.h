#pragma once
// The list as data: one record per converted BBS, in list order, written as
// CSV to KWARTEL.CSV or as one JSON document to KWARTEL.JSON, UTF-8 without
// a byte-order mark; or as the dialling list of a terminal program of today,
// SyncTERM's syncterm.lst or Qodem's fonebook.txt. Like the report, each
// replaces the old file only when it is finished.

#include <string>

#include "output/buffered_replacement.h"
#include "output/output_writer.h"
#include "output/syncterm_list.h"

namespace kwartel {

enum class DataFormat { csv, json, syncTerm, qodem };

inline constexpr const char* csvExportFileName = "KWARTEL.CSV";
inline constexpr const char* jsonExportFileName = "KWARTEL.JSON";

// The name the format's file is created with.
const char* dataExportFileName(DataFormat format);

// The export's host path: its file in the working folder, or the existing
// file whose name differs from it only in case.
std::string dataExportPath(RunState& state, DataFormat format);

// Opening creates the replacement of the file with the CSV header row, the
// JSON document's opening or the phone book's heading; each entry is a row,
// an object, a section or a block; finishing closes the document and puts
// the file in the old one's place. Qodem cannot read a phone book without
// an entry: a selection of none leaves the old fonebook.txt as it was.
class DataExportWriter final : public OutputWriter {
 public:
  DataExportWriter(RunState& state, DataFormat format) : state_(state), format_(format) {}

  void open() override;
  bool write(const BbsEntry& entry) override;
  // SyncTERM's section names, which must differ from those before, are
  // made unique when the records are written.
  bool encodesApart() const override { return true; }
  void encode(const BbsEntry& entry, std::string& record) const override;
  bool writeEncoded(std::string_view record) override;
  void finish() override;

 private:
  // Hands the piece gathered in piece_ to the file and empties it.
  void put();
  void put(std::string_view bytes);

  RunState& state_;
  const DataFormat format_;
  std::unique_ptr<BufferedReplacement> out_;
  std::string piece_;
  std::uint64_t records_ = 0;
  SyncTermSectionNames sectionNames_;
};

}  // namespace kwartel
