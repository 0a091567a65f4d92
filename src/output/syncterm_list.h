#pragma once
// The selection as SyncTERM's dialling list, syncterm.lst: an INI file, one
// section per BBS named after it, its keys each on a line of their own after
// a tab, LF line ends. SyncTERM draws its list in code page 437, so the
// list's bytes stay as they are, apart from those that could break a line,
// a section or a value.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "list/bbs_entry.h"

namespace kwartel {

inline constexpr const char* syncTermListFileName = "syncterm.lst";

// SyncTERM keeps only the first of the sections whose names match without
// regard to case (a to z) and drops the others whole, and it keeps 30
// bytes of a name; so each name given out differs from all before it.
class SyncTermSectionNames {
 public:
  static constexpr std::size_t nameLimit = 30;

  // The section name of a BBS named `name` (already fit for the brackets):
  // the name itself when no name given out so far matches it, otherwise the
  // name with " (n)", n the smallest from 2 on that makes it new, the name
  // cut so that both fit in nameLimit bytes. The text stays valid until the
  // next call.
  std::string_view take(std::string_view name);

 private:
  // Every name given out, folded to small letters, is remembered, most of
  // them without an allocation of their own: a list of hundreds of
  // thousands of BBSes must not cost one per name. The names stand one
  // after another in blocks, each as the n to try first when it comes again
  // (every smaller one was taken when it was last asked, and names only add
  // up), its length and its bytes; slots_ is an open-addressing table of
  // where each begins (the block in the high bits), with a part of its
  // hash.
  struct Slot {
    std::uint32_t at = 0;  // 1 + where the name stands; 0: empty
    std::uint32_t tag = 0;
  };
  static constexpr std::uint32_t notFound = ~std::uint32_t{0};
  std::uint32_t find(std::string_view folded) const;
  std::uint32_t add(std::string_view folded);
  bool numberedBefore(std::string_view folded) const;
  std::string_view nameAt(std::uint32_t at) const;
  char* entryAt(std::uint32_t at) const;
  void grow();
  std::uint32_t nextNumber(std::uint32_t at) const;
  void setNextNumber(std::uint32_t at, std::uint32_t n);

  static constexpr unsigned blockBits = 20;
  static constexpr std::size_t blockSize = std::size_t{1} << blockBits;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t used_ = 0;  // of the last block
  std::vector<Slot> slots_;
  std::size_t count_ = 0;
  std::size_t numberedNames_ = 0;  // names asked for that look like "<base> (<n>)"
  std::string candidate_, folded_;
};

// The entry's section, its keys in SyncTERM's spelling.
void appendSyncTermEntry(std::string& out, const BbsEntry& entry, SyncTermSectionNames& names);

// The same in its two parts, for a section made apart (on another thread):
// the name the entry asks for, written to `name` (its length given), and
// the keys under the heading, both from the entry alone; then, in list
// order, the heading with the name made unique.
inline constexpr std::size_t syncTermNameCapacity = decltype(BbsEntry::listName)::capacity;
std::size_t syncTermSectionName(const BbsEntry& entry, char (&name)[syncTermNameCapacity]);
void appendSyncTermKeys(std::string& out, const BbsEntry& entry);
void appendSyncTermHeading(std::string& out, std::string_view name, SyncTermSectionNames& names);

}  // namespace kwartel
