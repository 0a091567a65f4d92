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
  std::uint64_t processorCalls = 0;  // entries read, the Telix run's two on no line included
  // Entry lines that held one of the excluded texts (" [1 BBS geboycot]").
  std::uint64_t excludedCount = 0;

  // Adds what one entry counted.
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
    processorCalls += more.processorCalls;
    excludedCount += more.excludedCount;
    return *this;
  }
};
static_assert(sizeof(RunCounters) == (speedChoices + 11) * sizeof(std::uint64_t), "operator+= adds every counter");

}  // namespace kwartel
