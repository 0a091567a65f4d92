#include "list/process_entry.h"

#include <limits>
#include <stdexcept>

#include "list/manual_selection.h"
#include "list/selection_rules.h"
#include "platform/dos_text.h"

namespace kwartel {

namespace {

// The speed flags of the entry line, one column per speed, slowest first.
// The list's "4" flag (14400) is dialled as 19200: Telix has no code of its
// own for 14400 and such modems answer at 19200.
struct SpeedFlag {
  std::size_t column;
  char flag;
  long nominalRate;
  long speed;
  std::uint8_t baudCode;
};
constexpr SpeedFlag speedFlags[] = {
    {48, '1', 1200, 1200, 1},   {49, '2', 2400, 2400, 2},   {50, '9', 9600, 9600, 4},
    {51, '4', 14400, 19200, 5}, {52, 'T', 19200, 19200, 5}, {53, '8', 28800, 28800, 6},
};

// Lines longer than this carry on-line hours in columns 61..65.
constexpr std::size_t lineLengthWithoutHours = 61;

constexpr std::string_view hoursSeparator = " - ";
constexpr std::string_view allDay = "24";
constexpr std::string_view hoursMark = " *";

void setSpeed(RunState& state, std::string_view line) {
  BbsEntry& entry = state.entry;
  const long maxSpeed = state.settings.maxSpeed;
  bool anyFlag = false;
  bool applied = false;
  for (const SpeedFlag& f : speedFlags) {
    if (columnAt(line, f.column) != f.flag) continue;
    anyFlag = true;
    if (maxSpeed < f.nominalRate) continue;
    entry.speed = f.speed;
    entry.baudCode = f.baudCode;
    applied = true;
  }
  if (applied) return;
  // No flag the modem reaches: a BBS that is faster answers at the user's
  // top speed; one that names no speed at all has an unknown one. Either way
  // Telix dials at the user's top speed.
  entry.speed = anyFlag ? maxSpeed : 0;
  entry.baudCode = baudCodeForMaxSpeed(maxSpeed);
}

void setName(BbsEntry& entry, std::string_view line) { entry.name = trimTrailingSpaces(columnRange(line, 1, 27)); }

void setNumber(BbsEntry& entry, std::string_view line) {
  const std::string_view field = columnRange(line, 32, 45);
  if (containsText(field, "OFFLINE") || containsText(field, "NAAM")) {
    entry.number = trimTrailingSpaces(field);
    // No number, so no area code: such an entry is never in a base area.
    entry.areaCodePart.clear();
    entry.localPart.clear();
    return;
  }
  entry.areaCodePart = trimTrailingSpaces(columnRange(line, 32, 36));
  entry.localPart = trimTrailingSpaces(columnRange(line, 38, 45));
  entry.number = entry.areaCodePart.view();
  entry.number.append("-");
  entry.number.append(entry.localPart.view());
}

// Counted by the fastest flag the list gives, whatever the user's modem.
void countSpeedClass(RunCounters& counters, std::string_view line) {
  for (int k = 6; k >= 1; --k) {
    const SpeedFlag& f = speedFlags[k - 1];
    if (columnAt(line, f.column) == f.flag) {
      ++counters.speedClassCount[static_cast<std::size_t>(k)];
      return;
    }
  }
}

// A call within the own area code is dialled without it: the local number
// as the list's seven columns hold it.
void applyLocalCall(RunState& state, std::string_view line) {
  const std::string_view own = state.settings.typedAreaCode.view();
  // An empty code would be found in every number and shorten them all.
  if (own.empty()) return;
  if (containsText(columnRange(line, 32, 36), own)) state.entry.number = columnRange(line, 38, 44);
}

void setHours(RunState& state, std::string_view line) {
  BbsEntry& entry = state.entry;
  if (line.size() <= lineLengthWithoutHours) {
    entry.hasHours = false;
    entry.hoursText = allDay;
    return;
  }
  entry.hasHours = true;
  // The hours mark takes the place of the name's last columns and of any
  // mark put before the name so far.
  entry.name = columnRange(line, 1, 23);
  entry.name.append(hoursMark);
  entry.hoursFrom = columnRange(line, 61, 62);
  entry.hoursTo = columnRange(line, 64, 65);
  entry.hoursText = entry.hoursFrom.view();
  entry.hoursText.append(hoursSeparator);
  entry.hoursText.append(entry.hoursTo.view());
  if (state.settings.only24Hours) entry.selected = false;
  ++state.counters.not24hCount;
}

void readDescription(RunState& state, BoundedText<255>& description, std::uint8_t& keywordPosition,
                     EntryJudgement& judgement) {
  state.list->readLine(state.currentLine);
  const std::string_view line = state.currentLine.view();
  if (!state.settings.keyword.empty()) searchKeyword(state, line, keywordPosition, judgement);
  description = columnRange(line, 29, 78);
}

bool showsManualSelection(const RunState& state) {
  const ConversionSettings& s = state.settings;
  return s.manualSelection && !s.offlineReport && state.entry.selected &&
         state.counters.processorCalls > state.primingCalls;
}

}  // namespace

std::uint8_t baudCodeForMaxSpeed(long maxSpeed) {
  // The code of the fastest flag rate the modem reaches; a speed below
  // 1200 (only a report run without the dialogue can have one) gets the
  // slowest code the list knows.
  std::uint8_t code = speedFlags[0].baudCode;
  for (const SpeedFlag& f : speedFlags)
    if (maxSpeed >= f.nominalRate) code = f.baudCode;
  return code;
}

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

void processEntry(RunState& state) {
  BbsEntry& entry = state.entry;
  EntryJudgement judgement;

  entry.keywordPos1 = 0;
  entry.keywordPos2 = 0;
  entry.description1.clear();
  entry.description2.clear();
  entry.selected = true;
  {
    // Everything up to the descriptions reads the entry line; the first
    // description line replaces it in currentLine, so this view ends here.
    const std::string_view line = state.currentLine.view();
    setSpeed(state, line);
    setName(entry, line);
    setNumber(entry, line);
    entry.shownSpeed = entry.speed;
    countSpeedClass(state.counters, line);
    entry.statusChar = columnAt(line, 31);
    countStatus(state, entry.statusChar);
    state.blockStart = false;
    entry.inBaseArea = false;
    applyBaseAreaRule(state);
    applyLocalCall(state, line);
    applyExclusionRule(state, line);
    applyNewOnlyRule(state);
    applyMaximumSpeedRule(state);
    setHours(state, line);
    applyNameChangeRule(state, line);
    applyOfflineRule(state, line, judgement);
  }
  if (!state.settings.keyword.empty()) prepareKeyword(state, judgement);
  // Never more than two lines beyond the entry line: further lines of the
  // block are the run's to pass over.
  if (!state.currentLine.empty()) {
    if (!state.list) throw std::logic_error("processEntry: the list is not open");
    readDescription(state, entry.description1, entry.keywordPos1, judgement);
    if (!state.currentLine.empty()) readDescription(state, entry.description2, entry.keywordPos2, judgement);
  }
  ++state.counters.processorCalls;
  if (showsManualSelection(state)) askManualSelection(state);
  // The off-line report lists exactly the off-line entries, whatever the
  // other rules and the manual screen decided.
  applyOfflineReportRule(state, judgement);
}

}  // namespace kwartel
