#pragma once
// Reads a list of any kind from bytes, block by block as the run does, and
// judges each block: the entries a reader and the rules give.

#include <string>
#include <vector>

#include "list/list_format.h"
#include "list/process_entry.h"
#include "platform/dos_text_blocks.h"

namespace kwartel::test {

struct ReadEntry {
  EntryVerdict verdict;
  bool ended;
};

// Settings that keep every entry: the fastest modem, no filter.
inline ConversionSettings keepEverything() {
  ConversionSettings s;
  s.maxSpeed = 28800;
  return s;
}

inline std::vector<ReadEntry> readEntries(ListKind kind, const std::string& bytes,
                                          const ConversionSettings& settings = keepEverything(),
                                          bool atBlockStart = false) {
  auto lines = readerOfBytes(bytes, "list", lineEndOf(bytes).value_or(LineEnd::carriageReturn));
  auto reader = listReaderFor(kind, *lines, atBlockStart);
  BaseAreaTable table;
  std::vector<ReadEntry> entries;
  ListBlock block;
  while (reader->next(block)) entries.push_back({processEntry(settings, table, block), block.ended});
  return entries;
}

// The rates of an entry's speed flags, slowest first.
inline std::vector<long> flagRates(const BbsEntry& entry) {
  std::vector<long> rates;
  for (std::size_t k = 0; k < lineSpeeds.size(); ++k)
    if ((entry.speedFlagsPresent >> k) & 1u) rates.push_back(lineSpeeds[k].rate);
  return rates;
}

}  // namespace kwartel::test
