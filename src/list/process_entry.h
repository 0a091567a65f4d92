#pragma once
// One entry of the BBS list: parsing, the selection rules and marks, in the
// fixed order of their steps.

#include <cstdint>
#include <string_view>

#include "basearea/base_area_table.h"
#include "list/bbs_entry.h"
#include "list/conversion_settings.h"
#include "list/list_blocks.h"
#include "list/run_counters.h"

namespace kwartel {

// An entry as the rules judged it: entry.selected says whether it is
// chosen, `counts` what it adds to the run's counters.
struct EntryVerdict {
  BbsEntry entry;
  EntryCounts counts;
  // Whether the entry goes into the output: its block counts (judgeBlock)
  // and it is selected.
  bool goesOut() const { return counts.counted && entry.selected; }
};

// Reads the entry of a block of the ZEB list and judges it; changes
// nothing else, so entries may be read in any order and on any thread.
// The keyword of `settings` is in capitals (the run makes it so, once).
// The run takes it through judgeBlock; the manual selection form is the
// run's step after that.
EntryVerdict processEntry(const ConversionSettings& settings, const BaseAreaTable& baseAreas, const ListBlock& block);

// The one step from a block to what the run does with it, on one thread
// and in pieces alike: the entry judged (processEntry), and whether the
// block counts as a BBS of the list (counts.counted: an empty line ended
// it and its entry has a name). A counted entry that is selected goes into
// the output (EntryVerdict::goesOut), unless the manual form, which comes
// between, drops it.
EntryVerdict judgeBlock(const ConversionSettings& settings, const BaseAreaTable& baseAreas, const ListBlock& block);

// Telix's baud code for a line speed of `maxSpeed` (1200: 1, 2400: 2,
// 9600: 4, 14400 and 19200: 5, 28800: 6), for entries that no speed flag
// gives a speed of their own.
std::uint8_t baudCodeForMaxSpeed(long maxSpeed);

}  // namespace kwartel
