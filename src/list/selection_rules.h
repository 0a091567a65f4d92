#pragma once
// The rules that decide whether an entry goes into the output, which marks
// its name gets and which counters it adds to. Each runs at its own step of
// processEntry, and a later assignment of `selected` overrides an earlier
// one: the order of the calls in processEntry is part of the behaviour.

#include <cstdint>
#include <string_view>

#include "basearea/base_area_table.h"
#include "list/bbs_entry.h"
#include "list/conversion_settings.h"
#include "list/run_counters.h"

namespace kwartel {

// Entries whose line holds one of these texts are never converted (unless a
// keyword match with "only keyword", or the off-line report, selects them).
inline constexpr std::string_view exclusionTexts[] = {"De Kwartelslag BBS", "099  -123456", "099  -654321"};

// The area code of an entry in the normalised form of the base-area table:
// the leading 0 dropped, the last digit replaced by 0 when more than two
// digits remain; 0 when the text is not a number.
std::int16_t normalisedEntryAreaCode(std::string_view areaCodePart);

// What the rules of one entry work on: the run's settings and table, which
// they only read, and the entry with the counts it adds, its own.
struct EntryContext {
  const ConversionSettings& settings;
  const BaseAreaTable& baseAreas;
  BbsEntry& entry;
  EntryCounts& counts;
};

// What the rules learn about one entry and need again at a later step.
struct EntryJudgement {
  bool offlineEntry = false;   // columns 32..46 hold "OFFLINE"
  bool keywordMarked = false;  // "[S]" is already in front of the name
};

// Puts `mark` in front of the name; the name stays within its 25 characters.
void prefixName(BbsEntry& entry, std::string_view mark);

void countStatus(EntryCounts& counts, char statusChar);
void applyBaseAreaRule(EntryContext& c);
void applyExclusionRule(EntryContext& c, std::string_view entryLine);
void applyNewOnlyRule(EntryContext& c);
void applyMaximumSpeedRule(EntryContext& c);
void applyNameChangeRule(EntryContext& c, std::string_view entryLine);
void applyOfflineRule(EntryContext& c, std::string_view entryLine, EntryJudgement& judgement);
void prepareKeyword(EntryContext& c, EntryJudgement& judgement);
// Searches one description line for the keyword (in capitals in the
// settings); `position` is keywordPos1 or keywordPos2.
void searchKeyword(EntryContext& c, std::string_view descriptionLine, std::uint8_t& position,
                   EntryJudgement& judgement);
void applyOfflineReportRule(EntryContext& c, const EntryJudgement& judgement);

// Whether the manual form asks about `entry`: only while the user confirms
// by hand, never in the off-line report, and only for an entry the rules
// selected.
inline bool showsManualSelection(const ConversionSettings& settings, const BbsEntry& entry) {
  return settings.manualSelection && !settings.offlineReport && entry.selected;
}

}  // namespace kwartel
