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
  std::uint64_t processorCalls = 0;
  // Entry lines that held one of the excluded texts (" [1 BBS geboycot]").
  std::uint64_t excludedCount = 0;
};

}  // namespace kwartel
