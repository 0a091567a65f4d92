#pragma once
// The outputs of a conversion run behind one interface. The run chooses its
// writer once, from the table of output kinds, and from then on only opens
// it, hands it the entries and finishes it. The word that asks for an
// output and what the screens say about it stand in its row of the table
// (output_kinds.cpp), so a new output is one writer and one row.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "list/bbs_entry.h"
#include "list/run_state.h"

namespace kwartel {

class OutputWriter {
 public:
  virtual ~OutputWriter() = default;
  // Creates the replacement of the target with its heading.
  virtual void open() = 0;
  // Appends the entry; false when the output holds no more records, and
  // then nothing was written. Reads nothing of the run but the entry.
  virtual bool write(const BbsEntry& entry) = 0;
  // A writer whose record is made from its entry alone may have the record
  // made apart, on another thread: encode appends to `record` the bytes
  // write would add for `entry`, reading nothing that write changes (so it
  // may run on several threads at once), and writeEncoded then writes them
  // as write would have. Only where encodesApart is true.
  virtual bool encodesApart() const { return false; }
  virtual void encode(const BbsEntry& entry, std::string& record) const { (void)entry, (void)record; }
  virtual bool writeEncoded(std::string_view record) {
    (void)record;
    return false;
  }
  // Completes the file and puts it in the old one's place.
  virtual void finish() = 0;
};

struct OutputKind {
  OutputMode mode;
  // The word of the command line that asks for it, found anywhere in the
  // first argument in capitals; the rows are tried in the table's order.
  // Empty: the output of a run without an argument.
  std::string_view optionWord;
  // Whether the word asks for the report of the BBSes that are off line.
  bool offlineReport;
  // The file it writes; the phone directory's is the name the dialogue
  // offers.
  std::string_view fileName;
  // The label under the banner once the option is read; empty: none.
  std::string_view bannerLabel;
  // What the progress line names behind "Konverteren ZEBlijst naar ".
  std::string_view progressTarget;
  // Behind the converted count of the summary.
  std::string_view writtenTag;
  // The entries the program that reads the output takes; beyond it the
  // summary warns with limitTag in the place of writtenTag. 0: no limit.
  std::uint64_t readerLimit;
  std::string_view limitTag;
  // Whether the summary's first line notes an entry the exclusion texts
  // kept out (" [1 BBS geboycot]").
  bool notesExclusion;
  // Whether the run reads an entry from no list line before opening and
  // again after it: the Telix run has always made these two calls. They
  // count as entries read and add nothing else; no form asks about them.
  bool primesEntryProcessor;
  std::unique_ptr<OutputWriter> (*create)(RunState& state);
};

// The row of `mode`.
const OutputKind& outputKind(OutputMode mode);
// The first row whose word `option` (in capitals) holds; nullptr: none.
const OutputKind* outputKindOfOption(std::string_view option);

}  // namespace kwartel
