#include "list/selection_rules.h"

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

}  // namespace

std::int16_t normalisedEntryAreaCode(std::string_view areaCodePart) {
  if (areaCodePart.empty()) return 0;
  // The table keeps area codes without their leading 0 and, beyond two
  // digits, with the last digit as 0: all exchanges of one code share a row.
  BoundedText<255> digits(areaCodePart.substr(1));
  if (digits.size() > 2) digits[digits.size() - 1] = '0';
  long long value = 0;
  if (!parseDosInteger(digits.view(), value)) return 0;
  if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max()) return 0;
  return static_cast<std::int16_t>(value);
}

void prefixName(BbsEntry& entry, std::string_view mark) {
  BoundedText<25> marked(mark);
  marked.append(entry.name.view());
  entry.name = marked.view();
}

void countStatus(RunState& state, char statusChar) {
  RunCounters& c = state.counters;
  switch (statusChar) {
    case listLayout::statusNew: ++c.newCount; break;
    case listLayout::statusNameChanged: ++c.nameChangeCount; break;
    case listLayout::statusChanged: ++c.changedCount; break;
    case listLayout::statusOffline: ++c.offlineCount; break;
    default: break;
  }
}

void applyBaseAreaRule(RunState& state) {
  const ConversionSettings& s = state.settings;
  BbsEntry& entry = state.entry;
  if (s.onlyBaseArea) entry.selected = false;
  // A row number outside the table (never given by the dialogue) means no
  // own base area, as 0 does.
  if (s.ownAreaRow < 1 || s.ownAreaRow > BaseAreaTable::maxRows) return;
  const std::int16_t entryAreaCode = normalisedEntryAreaCode(entry.areaCodePart.view());
  if (entryAreaCode == 0) return;
  const BaseAreaRow& row = state.baseAreas.row(s.ownAreaRow);
  // Every slot is looked at: a row that holds the code twice counts and
  // marks the entry twice.
  for (int k = 1; k <= BaseAreaTable::areaCodesPerRow; ++k) {
    if (row.areaCode(k) != entryAreaCode) continue;
    entry.inBaseArea = true;
    ++state.counters.baseAreaCount;
    if (s.onlyBaseArea) entry.selected = true;
    if (s.markBaseArea) prefixName(entry, baseAreaMark);
  }
}

void applyExclusionRule(RunState& state, std::string_view entryLine) {
  for (std::string_view text : exclusionTexts) {
    if (containsText(entryLine, text)) {
      state.entry.selected = false;
      ++state.counters.excludedCount;
      return;
    }
  }
}

void applyNewOnlyRule(RunState& state) {
  if (state.settings.onlyNew && state.entry.statusChar != listLayout::statusNew) state.entry.selected = false;
}

void applyMaximumSpeedRule(RunState& state) {
  if (state.settings.onlyMaxSpeed && state.entry.speed < state.settings.maxSpeed) state.entry.selected = false;
}

void applyNameChangeRule(RunState& state, std::string_view entryLine) {
  if (!containsText(ruleNumberField(entryLine), listLayout::nameChangeWord)) return;
  if (state.settings.dropNoNumber) state.entry.selected = false;
  state.entry.number = nameChangedNumber;
}

void applyOfflineRule(RunState& state, std::string_view entryLine, EntryJudgement& judgement) {
  judgement.offlineEntry = containsText(ruleNumberField(entryLine), listLayout::offlineWord);
  if (judgement.offlineEntry && state.settings.dropNoNumber) state.entry.selected = false;
}

void prepareKeyword(RunState& state, EntryJudgement& judgement) {
  ConversionSettings& s = state.settings;
  upperCaseInPlace(s.keyword);
  if (s.onlyKeyword) state.entry.selected = false;
  state.entry.keywordLength = static_cast<std::uint8_t>(s.keyword.size());
  judgement.keywordMarked = false;
}

void searchKeyword(RunState& state, std::string_view descriptionLine, std::uint8_t& position,
                   EntryJudgement& judgement) {
  const ConversionSettings& s = state.settings;
  // The search is blind to case, the description keeps its own.
  BoundedText<255> capitals(descriptionLine);
  upperCaseInPlace(capitals);
  const std::size_t column = findText(s.keyword.view(), capitals.view());
  if (column == 0) return;
  state.entry.keywordFound = true;
  // A match that starts before the description (columns 1..28) has a
  // position of 0 or below. Kept as a byte it wraps to 0 (column 28) or to
  // 229..255, beyond the 50 characters of any description, so the manual
  // screen finds no characters to highlight there, while the match still
  // selects and marks the entry like any other.
  position = static_cast<std::uint8_t>(static_cast<long>(column) - static_cast<long>(listLayout::descriptionOffset));
  if (s.onlyKeyword) state.entry.selected = true;
  if (s.markKeyword && !judgement.keywordMarked) {
    prefixName(state.entry, keywordMark);
    judgement.keywordMarked = true;
  }
}

void applyOfflineReportRule(RunState& state, const EntryJudgement& judgement) {
  if (state.settings.offlineReport) state.entry.selected = judgement.offlineEntry;
}

}  // namespace kwartel
