#pragma once
// The selection as Qodem's phone book, fonebook.txt, laid out as Qodem saves
// its own: a heading of two comment lines, then an [entry] block per BBS with
// every key Qodem writes, in its order, LF line ends, UTF-8 (each code page
// 437 byte as the glyph the screen shows for it, as in the data exports).
// A BBS is dialled by modem with the modem's own settings, or over telnet
// when the list gives it a telnet address (its number then the first note);
// ANSI in code page 437; the descriptions are its notes.

#include <string>

#include "list/bbs_entry.h"
#include "output/export_file.h"
#include "output/output_writer.h"

namespace kwartel {

inline constexpr const char* qodemPhoneBookFileName = "fonebook.txt";

// The entry's block, the empty line after it included.
void appendQodemEntry(std::string& out, const BbsEntry& entry);

// Opening creates the replacement of the phone book with its heading; each
// entry is a block; finishing puts the phone book in the old one's place.
// Qodem cannot read a phone book without an entry: a selection of none
// leaves the old fonebook.txt as it was.
class QodemPhoneBookWriter final : public ExportWriter {
 public:
  explicit QodemPhoneBookWriter(RunState& state) : ExportWriter(state, qodemPhoneBookFileName) {}

  void open() override;
  void encode(const BbsEntry& entry, std::string& record) const override;
  bool writeEncoded(std::string_view record) override;
  void finish() override;

 private:
  bool any_ = false;
};

}  // namespace kwartel
