#pragma once
// The run's counters. They never wrap: wider than the 16 bits the DOS
// program had, so the summary shows the true counts.

#include <array>
#include <cstdint>

#include "list/line_speeds.h"

namespace kwartel {

struct RunCounters {
  std::uint64_t totalCount = 0;
  std::uint64_t writtenCount = 0;
  std::uint64_t newCount = 0;
  std::uint64_t changedCount = 0;
  std::uint64_t offlineCount = 0;
  std::uint64_t nameChangeCount = 0;
  std::uint64_t baseAreaCount = 0;
  std::uint64_t not24hCount = 0;
  // Element k counts speed k of the line speed table; element 0 is unused.
  std::array<std::uint64_t, speedChoices + 1> speedClassCount{};
  // Entry lines that held one of the excluded texts (" [1 BBS geboycot]").
  std::uint64_t excludedCount = 0;

  bool operator==(const RunCounters&) const = default;

  // Adds the counters of a part of the run (a piece of the list read on
  // another thread).
  RunCounters& operator+=(const RunCounters& more) {
    totalCount += more.totalCount;
    writtenCount += more.writtenCount;
    newCount += more.newCount;
    changedCount += more.changedCount;
    offlineCount += more.offlineCount;
    nameChangeCount += more.nameChangeCount;
    baseAreaCount += more.baseAreaCount;
    not24hCount += more.not24hCount;
    for (std::size_t k = 0; k < speedClassCount.size(); ++k) speedClassCount[k] += more.speedClassCount[k];
    excludedCount += more.excludedCount;
    return *this;
  }
};
static_assert(sizeof(RunCounters) == (speedChoices + 10) * sizeof(std::uint64_t), "operator+= adds every counter");

// What one entry adds to the run's counters: one to the count of its
// status (if any), to the class of its fastest flag (if any), to the
// BBSes of the list when its block counts, and the rest as the rules found.
struct EntryCounts {
  std::uint64_t RunCounters::*status = nullptr;
  std::uint8_t speedClass = 0;       // an element of speedClassCount; 0: none
  std::uint8_t baseAreaMatches = 0;  // slots of the own row that hold its area code
  bool notAllDay = false;
  bool excluded = false;
  bool counted = false;  // judgeBlock's: the block is one of the list's BBSes
};

inline RunCounters& operator+=(RunCounters& counters, const EntryCounts& entry) {
  if (entry.status != nullptr) ++(counters.*entry.status);
  if (entry.speedClass != 0) ++counters.speedClassCount[entry.speedClass];
  counters.baseAreaCount += entry.baseAreaMatches;
  counters.not24hCount += entry.notAllDay;
  counters.excludedCount += entry.excluded;
  counters.totalCount += entry.counted;
  return counters;
}

}  // namespace kwartel
