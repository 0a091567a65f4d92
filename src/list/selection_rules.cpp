#include "list/selection_rules.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

#include "list/list_layout.h"
#include "platform/dos_text.h"

namespace kwartel {

namespace {

std::string_view ruleNumberField(std::string_view entryLine) {
  return columnsOf(entryLine, listLayout::ruleNumberField);
}

constexpr std::string_view nameChangedNumber = "NAAM VERANDERD!";
constexpr std::string_view baseAreaMark = "[!]";
constexpr std::string_view keywordMark = "[S]";

// Each excluded text is looked for by one of its bytes that list lines seldom
// hold (the 'w' of the board's name, the dash of the numbers), and only
// where that byte stands is the text compared.
constexpr std::size_t exclusionAnchors[] = {4, 5, 5};
constexpr bool anchorsInTheirTexts() {
  if (std::size(exclusionAnchors) != std::size(exclusionTexts)) return false;
  for (std::size_t k = 0; k < std::size(exclusionTexts); ++k)
    if (exclusionTexts[k].size() < 2 || exclusionAnchors[k] >= exclusionTexts[k].size()) return false;
  return true;
}
static_assert(anchorsInTheirTexts());

constexpr std::size_t excludedTexts = std::size(exclusionTexts);

struct AnchorPlan {
  char byte[excludedTexts];
  bool firstOfItsByte[excludedTexts];  // the pass over this byte's places starts here
};
constexpr AnchorPlan anchorPlan = [] {
  AnchorPlan plan{};
  for (std::size_t k = 0; k < excludedTexts; ++k) {
    plan.byte[k] = exclusionTexts[k][exclusionAnchors[k]];
    plan.firstOfItsByte[k] = true;
    for (std::size_t j = 0; j < k; ++j)
      if (plan.byte[j] == plan.byte[k]) plan.firstOfItsByte[k] = false;
  }
  return plan;
}();

constexpr std::size_t shortestExcludedText = [] {
  std::size_t shortest = exclusionTexts[0].size();
  for (std::string_view text : exclusionTexts) shortest = std::min(shortest, text.size());
  return shortest;
}();
static_assert(shortestExcludedText >= sizeof(std::uint64_t));

// Whether an excluded text stands in `line` with its anchor byte at `at`.
bool excludedTextAnchoredAt(std::string_view line, std::size_t at) {
  for (std::size_t k = 0; k < excludedTexts; ++k) {
    if (line[at] != anchorPlan.byte[k]) continue;
    const std::string_view text = exclusionTexts[k];
    const std::size_t anchor = exclusionAnchors[k];
    if (at < anchor || line.size() - (at - anchor) < text.size()) continue;
    const char* start = line.data() + (at - anchor);
    // Most places fail on the text's first two bytes: no call for those.
    if (start[0] == text[0] && start[1] == text[1] && std::memcmp(start, text.data(), text.size()) == 0) return true;
  }
  return false;
}

// Whether one of the excluded texts occurs anywhere in `line`. One pass
// looks at eight bytes at a time for the places of all anchor bytes; only
// there are the texts compared.
bool holdsExcludedText(std::string_view line) {
  if (line.size() < shortestExcludedText) return false;
  for (std::size_t from = 0; from < line.size(); from += sizeof(std::uint64_t)) {
    // The last word may reach back over places already looked at.
    const std::size_t base = std::min(from, line.size() - sizeof(std::uint64_t));
    const std::uint64_t word = eightBytesAt(line.data() + base);
    std::uint64_t marks = 0;
    for (std::size_t k = 0; k < excludedTexts; ++k)
      if (anchorPlan.firstOfItsByte[k]) marks |= bytesEqualTo(word, anchorPlan.byte[k]);
    // A mark may also stand on a byte that is not an anchor, just above one
    // that is; excludedTextAnchoredAt tells them apart.
    for (; marks != 0; marks &= marks - 1) {
      const std::size_t at = base + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
      if (at >= from && excludedTextAnchoredAt(line, at)) return true;
    }
  }
  return false;
}

}  // namespace

std::int16_t normalisedEntryAreaCode(std::string_view areaCodePart) {
  if (areaCodePart.empty()) return 0;
  // The table keeps area codes without their leading 0 and, beyond two
  // digits, with the last digit as 0: all exchanges of one code share a row.
  const std::string_view rest = areaCodePart.substr(1);
  const auto digitAt = [&](std::size_t k) { return rest.size() > 2 && k + 1 == rest.size() ? '0' : rest[k]; };
  // The list's codes are a few plain digits: read at once. A sign, a blank
  // or a letter takes the way of a typed number below.
  constexpr std::size_t plainDigits = 4;  // at most 9999: always a 16-bit number
  if (!rest.empty() && rest.size() <= plainDigits) {
    int value = 0;
    bool plain = true;
    for (std::size_t k = 0; k < rest.size(); ++k) {
      const char c = digitAt(k);
      plain = plain && c >= '0' && c <= '9';
      value = value * 10 + (c - '0');
    }
    if (plain) return static_cast<std::int16_t>(value);
  }
  char digits[BoundedText<255>::capacity];
  const std::size_t length = std::min(areaCodePart.size() - 1, sizeof digits);
  std::memcpy(digits, areaCodePart.data() + 1, length);
  if (length > 2) digits[length - 1] = '0';
  long long value = 0;
  if (!parseDosInteger(std::string_view(digits, length), value)) return 0;
  if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max()) return 0;
  return static_cast<std::int16_t>(value);
}

void prefixName(BbsEntry& entry, std::string_view mark) {
  BoundedText<25> marked(mark);
  marked.append(entry.name.view());
  entry.name = marked.view();
}

void countStatus(EntryCounts& counts, char statusChar) {
  switch (statusChar) {
    case listLayout::statusNew: counts.status = &RunCounters::newCount; break;
    case listLayout::statusNameChanged: counts.status = &RunCounters::nameChangeCount; break;
    case listLayout::statusChanged: counts.status = &RunCounters::changedCount; break;
    case listLayout::statusOffline: counts.status = &RunCounters::offlineCount; break;
    default: break;
  }
}

void applyBaseAreaRule(EntryContext& c) {
  const ConversionSettings& s = c.settings;
  BbsEntry& entry = c.entry;
  if (s.onlyBaseArea) entry.selected = false;
  // A row number outside the table (never given by the dialogue) means no
  // own base area, as 0 does.
  if (s.ownAreaRow < 1 || s.ownAreaRow > BaseAreaTable::maxRows) return;
  const std::int16_t entryAreaCode = normalisedEntryAreaCode(entry.areaCodePart.view());
  if (entryAreaCode == 0) return;
  const BaseAreaRow& row = c.baseAreas.row(s.ownAreaRow);
  // Most entries lie outside the own base area: all slots are compared at
  // once first, without a jump per slot.
  bool anySlot = false;
  for (int k = 1; k <= BaseAreaTable::areaCodesPerRow; ++k) anySlot = anySlot | (row.areaCode(k) == entryAreaCode);
  if (!anySlot) return;
  // Every slot is looked at: a row that holds the code twice counts and
  // marks the entry twice.
  for (int k = 1; k <= BaseAreaTable::areaCodesPerRow; ++k) {
    if (row.areaCode(k) != entryAreaCode) continue;
    entry.inBaseArea = true;
    ++c.counts.baseAreaMatches;
    if (s.onlyBaseArea) entry.selected = true;
    if (s.markBaseArea) prefixName(entry, baseAreaMark);
  }
}

void applyExclusionRule(EntryContext& c, std::string_view entryLine) {
  if (!holdsExcludedText(entryLine)) return;
  c.entry.selected = false;
  c.counts.excluded = true;
}

void applyNewOnlyRule(EntryContext& c) {
  if (c.settings.onlyNew && c.entry.statusChar != listLayout::statusNew) c.entry.selected = false;
}

void applyMaximumSpeedRule(EntryContext& c) {
  if (c.settings.onlyMaxSpeed && c.entry.speed < c.settings.maxSpeed) c.entry.selected = false;
}

void applyNameChangeRule(EntryContext& c, std::string_view entryLine) {
  if (!containsText(ruleNumberField(entryLine), listLayout::nameChangeWord)) return;
  if (c.settings.dropNoNumber) c.entry.selected = false;
  c.entry.number = nameChangedNumber;
}

void applyOfflineRule(EntryContext& c, std::string_view entryLine, EntryJudgement& judgement) {
  judgement.offlineEntry = containsText(ruleNumberField(entryLine), listLayout::offlineWord);
  if (judgement.offlineEntry && c.settings.dropNoNumber) c.entry.selected = false;
}

void prepareKeyword(EntryContext& c, EntryJudgement& judgement) {
  const ConversionSettings& s = c.settings;
  if (s.onlyKeyword) c.entry.selected = false;
  c.entry.keywordLength = static_cast<std::uint8_t>(s.keyword.size());
  judgement.keywordMarked = false;
}

void searchKeyword(EntryContext& c, std::string_view descriptionLine, std::uint8_t& position,
                   EntryJudgement& judgement) {
  const ConversionSettings& s = c.settings;
  // The search is blind to case, the description keeps its own.
  BoundedText<255> capitals(descriptionLine);
  upperCaseInPlace(capitals);
  const std::size_t column = findText(s.keyword.view(), capitals.view());
  if (column == 0) return;
  c.entry.keywordFound = true;
  // A match that starts before the description (columns 1..28) has a
  // position of 0 or below. Kept as a byte it wraps to 0 (column 28) or to
  // 229..255, beyond the 50 characters of any description, so the manual
  // screen finds no characters to highlight there, while the match still
  // selects and marks the entry like any other.
  position = static_cast<std::uint8_t>(static_cast<long>(column) - static_cast<long>(listLayout::descriptionOffset));
  if (s.onlyKeyword) c.entry.selected = true;
  if (s.markKeyword && !judgement.keywordMarked) {
    prefixName(c.entry, keywordMark);
    judgement.keywordMarked = true;
  }
}

void applyOfflineReportRule(EntryContext& c, const EntryJudgement& judgement) {
  if (c.settings.offlineReport) c.entry.selected = judgement.offlineEntry;
}

}  // namespace kwartel
