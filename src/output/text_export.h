#pragma once
// The readable report KWARTEL.TXT: a boxed heading, then a block of seven
// lines per BBS; DOS line ends, code page 437 bytes as the list holds them.

#include <string>

#include "output/buffered_replacement.h"
#include "output/output_writer.h"

namespace kwartel {

inline constexpr const char* textExportFileName = "KWARTEL.TXT";

// The report's host path: KWARTEL.TXT in the working folder, or the
// existing file whose name differs from it only in case.
std::string textExportPath(RunState& state);

// The report as the run's output: opening creates the replacement of the
// report with its heading; each entry is a block of seven lines; finishing
// puts the report in the place of the old one.
class TextExportWriter final : public OutputWriter {
 public:
  explicit TextExportWriter(RunState& state) : state_(state) {}

  void open() override;
  void encode(const BbsEntry& entry, std::string& record) const override;
  bool writeEncoded(std::string_view record) override;
  void finish() override;

 private:
  RunState& state_;
  std::unique_ptr<BufferedReplacement> out_;
};

}  // namespace kwartel
