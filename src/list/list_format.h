#pragma once
// The formats of list: the ZEB list, the ABN list and the FidoNet
// nodelist. A format is one reader that turns the blocks of its file into
// the same ListBlock (the ZEB list's lines, and what the format adds), so
// that the rules, the form and the writers know no format, and its places
// where a block starts, at which a long list is cut into pieces read on
// other threads. Every block then goes through judgeBlock
// (process_entry.h). Its kind is told by the list's content.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "list/bbs_entry.h"
#include "list/list_blocks.h"
#include "list/nodelist.h"
#include "platform/dos_text_reader.h"
#include "platform/file_system.h"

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

// What a reader started at a block start needs to know of the list before
// it: for a nodelist, the zone and region it stands in; nothing for the
// other kinds.
struct ListPlace {
  NodelistPlace nodelist;
};

// A block start and the place there.
struct ListStart {
  std::uint64_t offset = 0;
  ListPlace place;
};

// A reader of the list of `kind` that `list` reads. `atBlockStart`: the
// reading starts at one of blockStartIn's places (a piece after the
// list's first), so there is no header to pass over; `place`: what the
// lines before it said (movePlace).
std::unique_ptr<ListReader> listReaderFor(ListKind kind, DosTextReader& list, bool atBlockStart,
                                          const ListPlace& place = {});

// Moves `place`, the place at `from` (the list's start or a block start),
// over the bytes of `list` up to `to`, a block start: the place a reader
// started at `to` needs. Reads nothing for a kind that needs no place.
void movePlace(ListKind kind, File& list, std::uint64_t from, std::uint64_t to, LineEnd lineEnd, ListPlace& place,
               IoStatus& status);

// Where the pieces of a list of `kind` read apart may be cut: the first
// offset at or after `from` (at least 1) where a reader started there
// (listReaderFor with atBlockStart and the place there) reads the blocks
// that a reading of the whole list reads from there on; nullopt when none lies within `limit`
// bytes of `from` or the data ends first (the run then reads the rest on
// its own thread), with `status` set when a read fails.
std::optional<std::uint64_t> blockStartIn(ListKind kind, File& list, std::uint64_t from, std::uint64_t limit,
                                          LineEnd lineEnd, IoStatus& status);

}  // namespace kwartel
