#pragma once
// The selection as SyncTERM's dialling list, syncterm.lst: an INI file, one
// section per BBS named after it, its keys each on a line of their own after
// a tab, LF line ends. SyncTERM draws its list in code page 437, so the
// list's bytes stay as they are, apart from those that could break a line,
// a section or a value.

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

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
  // cut so that both fit in nameLimit bytes.
  std::string take(std::string_view name);

 private:
  std::unordered_set<std::string> taken_;  // the names given out, folded
  // For a folded name given out more than once, the n to try first: every
  // smaller one was taken when it was last asked, and names only add up.
  std::unordered_map<std::string, unsigned> nextNumber_;
};

// The entry's section, its keys in SyncTERM's spelling.
void appendSyncTermEntry(std::string& out, const BbsEntry& entry, SyncTermSectionNames& names);

}  // namespace kwartel
