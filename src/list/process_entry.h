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

// An entry as the rules judged it: entry.selected says whether it goes
// into the output, `counts` what it adds to the run's counters (one entry
// read among them).
struct EntryVerdict {
  BbsEntry entry;
  EntryCounts counts;
};

// Reads the entry of `block`, judges it and counts it; changes nothing
// else, so entries may be read in any order and on any thread. The
// keyword of `settings` is in capitals (the run makes it so, once). The
// manual selection form is the run's step after this one.
EntryVerdict processEntry(const ConversionSettings& settings, const BaseAreaTable& baseAreas, const ListBlock& block);

// Telix's baud code for a line speed of `maxSpeed` (1200: 1, 2400: 2,
// 9600: 4, 14400 and 19200: 5, 28800: 6), for entries that no speed flag
// gives a speed of their own.
std::uint8_t baudCodeForMaxSpeed(long maxSpeed);

}  // namespace kwartel
