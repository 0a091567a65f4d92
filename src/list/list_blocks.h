#pragma once
// The list as blocks: an entry line, the lines after it, and the empty line
// that ends them. The lines before the first empty line are the list's
// header and no block. An entry is read from its block's first three lines
// at most (the entry line and two description lines); the run passes over
// the others.

#include <array>
#include <cstddef>

#include "list/bbs_entry.h"
#include "platform/bounded_text.h"
#include "platform/dos_text_reader.h"

namespace kwartel {

struct ListBlock {
  static constexpr std::size_t maxLines = 3;
  // The entry line, then the description lines: up to the first empty one
  // (kept as the last line) or up to the second description line.
  std::array<BoundedText<255>, maxLines> lines;
  std::size_t lineCount = 0;
  // An empty line ended the block. A block the list's end cuts off after
  // its second description line has none; its entry is never counted. (A
  // read at the end gives an empty line, so a block cut off earlier ends.)
  bool ended = false;
  // What the block's format tells beyond the entry line's columns; a list
  // of another format than the ZEB list comes as entry and description
  // lines that hold its fields in the ZEB list's columns, and this.
  ListFormatFields format;

  std::string_view entryLine() const { return lines[0].view(); }
  // Description line k (1 or 2); empty when the block holds none.
  std::string_view description(std::size_t k) const { return k < lineCount ? lines[k].view() : std::string_view(); }
};

// The blocks of the ZEB list in order: the first call passes over the
// header.
class ListBlockReader {
 public:
  // `atBlockStart` when the reading starts right after an empty line (a
  // piece of the list read apart), so that its first line starts a block.
  explicit ListBlockReader(DosTextReader& list, bool atBlockStart = false) : list_(list), headerRead_(atBlockStart) {}

  // The next block; false at the end of the list.
  bool next(ListBlock& block);

 private:
  DosTextReader& list_;
  bool headerRead_ = false;
  bool atEnd_ = false;
  BoundedText<255> passedOver_;
};

}  // namespace kwartel
