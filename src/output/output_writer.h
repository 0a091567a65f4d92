#pragma once
// The outputs of a conversion run behind one interface. The run chooses its
// writer once, from the table of output kinds, and from then on only opens
// it, hands it the records of the entries (each made by the writer's own
// encode, on whichever thread judged the entry) and finishes it. The word
// that asks for an output and what the screens say about it stand in its
// row of the table (output_kinds.cpp), so a new output is one writer and
// one row.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "list/bbs_entry.h"
#include "list/run_state.h"

namespace kwartel {

class OutputWriter {
 public:
  // No limit to the records an output takes.
  static constexpr std::uint64_t noLimit = UINT64_MAX;

  virtual ~OutputWriter() = default;
  // Creates the replacement of the target with its heading.
  virtual void open() = 0;
  // Appends to `record` the bytes of the entry's record. Reads nothing but
  // the entry and what open() left, and changes nothing, so once the output
  // is open it may run on any thread, on several at once.
  virtual void encode(const BbsEntry& entry, std::string& record) const = 0;
  // Writes a record that encode made, on the run's thread, in list order;
  // false when the output holds no more records, and then nothing was
  // written.
  virtual bool writeEncoded(std::string_view record) = 0;
  // How many more records the output takes (noLimit: any number): the run
  // makes no record for an entry that no file can hold.
  virtual std::uint64_t recordsLeft() const { return noLimit; }
  // Both in one, on the run's thread; false as writeEncoded.
  bool write(const BbsEntry& entry) {
    if (recordsLeft() == 0) return false;
    record_.clear();
    encode(entry, record_);
    return writeEncoded(record_);
  }
  // Completes the file and puts it in the old one's place.
  virtual void finish() = 0;

 private:
  std::string record_;  // kept from entry to entry: allocated once
};

struct OutputKind {
  OutputMode mode;
  // The word of the command line that asks for it, found anywhere in the
  // first argument in capitals; the rows are tried in the table's order.
  // Empty: the output of a run without an argument.
  std::string_view optionWord;
  // The word of --format that asks for it, matched whatever its case.
  std::string_view formatWord;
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
  std::unique_ptr<OutputWriter> (*create)(RunState& state);
};

// The row of `mode`.
const OutputKind& outputKind(OutputMode mode);
// The first row whose word `option` (in capitals) holds; nullptr: none.
const OutputKind* outputKindOfOption(std::string_view option);
// The row whose --format word is `word`, whatever its case; nullptr: none.
const OutputKind* outputKindOfFormat(std::string_view word);
// The row of the output a run with these settings makes.
const OutputKind& outputKindOfRun(OutputMode mode, bool offlineReport);
// Every --format word, in the table's order, comma-separated.
std::string formatWordChoices();

}  // namespace kwartel
