#include <string>

#include "list/process_entry.h"
#include "list/selection_rules.h"
#include "support/test_support.h"

namespace kwartel {
namespace {

// Whether the exclusion rule takes `line` for an excluded entry; it counts
// each excluded entry once.
bool excludes(const std::string& line) {
  ConversionSettings settings;
  BaseAreaTable table;
  BbsEntry entry;
  EntryCounts counts;
  EntryContext c{settings, table, entry, counts};
  applyExclusionRule(c, line);
  EXPECT_EQ(counts.excluded, !entry.selected) << line;
  return !entry.selected;
}

// The rule looks for each text by one of its bytes; the lines around it are
// full of that byte's decoys (dashes, zeros, a 'w'), and the text stands at
// every column, up to the line's end, whole or cut short by one byte.
TEST(ListExclusionRule, AnExcludedTextAnywhereInTheLineExcludesAndNothingElseDoes) {
  const std::string fillers[] = {std::string(80, ' '), std::string(80, '-'), std::string(80, '0'),
                                 "0w0-099 -099  -12345w-De Kwartelslag BB0990  -12345 -w--w0990--0"};
  for (std::string_view text : exclusionTexts) {
    for (const std::string& filler : fillers) {
      for (std::size_t at = 0; at + text.size() <= filler.size(); ++at) {
        std::string line = filler;
        line.replace(at, text.size(), text);
        EXPECT_TRUE(excludes(line)) << line;
        EXPECT_TRUE(excludes(line.substr(0, at + text.size()))) << "at the line's end: " << line;
        EXPECT_FALSE(excludes(line.substr(0, at + text.size() - 1))) << "cut short: " << line;
        for (std::size_t k = 0; k < text.size(); ++k) {
          std::string nearMiss = line;
          nearMiss[at + k] = nearMiss[at + k] == 'x' ? 'y' : 'x';
          EXPECT_FALSE(excludes(nearMiss)) << nearMiss;
        }
      }
    }
  }
  EXPECT_FALSE(excludes(""));
  EXPECT_FALSE(excludes("De Kwartelslag BB"));
}

}  // namespace
}  // namespace kwartel
