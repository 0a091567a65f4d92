#pragma once
// The formats of list: the ZEB list, the ABN list and the FidoNet
// nodelist. A format is one reader that turns the blocks of its file into
// the same ListBlock (the ZEB list's lines, and what the format adds), so
// that the rules, the form and the writers know no format. Its kind is told
// by the list's content.

#include <memory>
#include <string_view>

#include "console/console.h"
#include "list/bbs_entry.h"
#include "list/list_blocks.h"
#include "platform/dos_text_reader.h"

namespace kwartel {

// How much of the list's start tells its kind.
inline constexpr std::size_t listKindBytes = 64 * 1024;

// The kind of the list that starts with `firstBytes` (the whole list, or
// its first listKindBytes): ABN when a line before the first empty line
// is the ABN column line; a nodelist when its first line that is not a
// comment is a nodelist system line; otherwise the ZEB list.
ListKind listKindOf(std::string_view firstBytes);

// A NODELIST.* file as the nodelist is distributed: packed, its name ending
// in an archive's extension (.ZIP, .ARC, ...) or in the archive letter and
// the day's digits (NODELIST.Z65). The nodelist itself is NODELIST.<day>.
bool isPackedNodelistName(std::string_view name);

// How the run names the list's kind.
struct ListKindNames {
  std::string_view heading;      // "Konverteren <heading> naar ..."
  std::string_view afterManual;  // the same heading after A on the form
  std::string_view dataWord;     // the data exports' list_kind
};
const ListKindNames& namesOf(ListKind kind);

// The blocks of a list of one kind, in order.
class ListReader {
 public:
  virtual ~ListReader() = default;
  // The next block; false at the end of the list. The first call passes
  // over the list's header.
  virtual bool next(ListBlock& block) = 0;
};

// A reader of the list of `kind` that `list` reads. `console`: for the
// run's steps (none on a worker thread); `atBlockStart`: the reading starts
// where a block may start (a piece after the list's first), so there is no
// header to pass over.
std::unique_ptr<ListReader> listReaderFor(ListKind kind, DosTextReader& list, Console* console, bool atBlockStart);

}  // namespace kwartel
