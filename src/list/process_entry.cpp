#include "list/process_entry.h"

#include "list/list_layout.h"
#include "list/selection_rules.h"
#include "platform/dos_text.h"

namespace kwartel {

namespace {

constexpr std::string_view hoursSeparator = " - ";
constexpr std::string_view allDay = "24";
constexpr std::string_view hoursMark = " *";

static_assert(lineSpeeds.size() <= 8, "speedFlagsPresent has a bit for every speed");

void setSpeed(BbsEntry& entry, long maxSpeed, std::string_view line) {
  bool anyFlag = false;
  bool applied = false;
  std::uint8_t present = 0;
  for (std::size_t k = 0; k < lineSpeeds.size(); ++k) {
    const LineSpeed& f = lineSpeeds[k];
    if (columnAt(line, f.flagColumn) != f.flag) continue;
    anyFlag = true;
    present = static_cast<std::uint8_t>(present | (1u << k));
    if (maxSpeed < f.rate) continue;
    entry.speed = f.dialledRate;
    entry.baudCode = f.baudCode;
    applied = true;
  }
  entry.speedFlagsPresent = present;
  if (applied) return;
  // No flag the modem reaches: a BBS that is faster answers at the user's
  // top speed; one that names no speed at all has an unknown one. Either way
  // Telix dials at the user's top speed.
  entry.speed = anyFlag ? maxSpeed : 0;
  entry.baudCode = baudCodeForMaxSpeed(maxSpeed);
}

void setName(BbsEntry& entry, std::string_view line) {
  entry.listName = trimTrailingSpaces(columnsOf(line, listLayout::name));
  entry.name = entry.listName.view();
}

void setNumber(BbsEntry& entry, std::string_view line) {
  const std::string_view field = columnsOf(line, listLayout::numberField);
  if (containsText(field, listLayout::offlineWord) || containsText(field, listLayout::nameWord)) {
    entry.number = trimTrailingSpaces(field);
    // No number, so no area code: such an entry is never in a base area.
    entry.areaCodePart.clear();
    entry.localPart.clear();
    return;
  }
  entry.areaCodePart = trimTrailingSpaces(columnsOf(line, listLayout::areaCode));
  entry.localPart = trimTrailingSpaces(columnsOf(line, listLayout::localNumber));
  entry.number = entry.areaCodePart.view();
  entry.number.append("-");
  entry.number.append(entry.localPart.view());
}

// Counted by the fastest flag the list gives, whatever the user's modem.
void countSpeedClass(EntryCounts& counts, std::string_view line) {
  for (int k = speedChoices; k >= 1; --k) {
    const LineSpeed& f = lineSpeedOfChoice(k);
    if (columnAt(line, f.flagColumn) == f.flag) {
      counts.speedClass = static_cast<std::uint8_t>(k);
      return;
    }
  }
}

// A call within the own area code is dialled without it: the local number
// as the list's seven columns hold it.
void applyLocalCall(EntryContext& c, std::string_view line) {
  const std::string_view own = c.settings.typedAreaCode.view();
  // An empty code would be found in every number and shorten them all.
  if (own.empty()) return;
  if (containsText(columnsOf(line, listLayout::areaCode), own))
    c.entry.number = columnsOf(line, listLayout::localCallNumber);
}

void setHours(EntryContext& c, std::string_view line) {
  BbsEntry& entry = c.entry;
  if (line.size() <= listLayout::lengthWithoutHours) {
    entry.hasHours = false;
    entry.hoursText = allDay;
    return;
  }
  entry.hasHours = true;
  // The hours mark takes the place of the name's last columns and of any
  // mark put before the name so far.
  entry.name = columnsOf(line, listLayout::nameBesideHours);
  entry.name.append(hoursMark);
  entry.hoursFrom = columnsOf(line, listLayout::hoursFrom);
  entry.hoursTo = columnsOf(line, listLayout::hoursTo);
  entry.hoursText = entry.hoursFrom.view();
  entry.hoursText.append(hoursSeparator);
  entry.hoursText.append(entry.hoursTo.view());
  if (c.settings.only24Hours) entry.selected = false;
  c.counts.notAllDay = true;
}

// A list that says a BBS has no number to call (a nodelist's
// -Unpublished-) gives it none, and the answer that drops BBSes without a
// number drops it.
void applyNoNumberRule(EntryContext& c) {
  if (!c.entry.format.noNumber) return;
  c.entry.number.clear();
  if (c.settings.dropNoNumber) c.entry.selected = false;
}

void readDescription(EntryContext& c, std::string_view line, BoundedText<255>& description,
                     std::uint8_t& keywordPosition, EntryJudgement& judgement) {
  if (!c.settings.keyword.empty()) searchKeyword(c, line, keywordPosition, judgement);
  description = columnsOf(line, listLayout::description);
}

}  // namespace

EntryVerdict judgeBlock(const ConversionSettings& settings, const BaseAreaTable& baseAreas, const ListBlock& block) {
  EntryVerdict verdict = processEntry(settings, baseAreas, block);
  verdict.counts.counted = block.ended && !verdict.entry.name.empty();
  return verdict;
}

std::uint8_t baudCodeForMaxSpeed(long maxSpeed) {
  // The code of the fastest flag rate the modem reaches; a speed below
  // 1200 (only a report run without the dialogue can have one) gets the
  // slowest code the list knows.
  std::uint8_t code = lineSpeeds.front().baudCode;
  for (const LineSpeed& f : lineSpeeds)
    if (maxSpeed >= f.rate) code = f.baudCode;
  return code;
}

EntryVerdict processEntry(const ConversionSettings& settings, const BaseAreaTable& baseAreas, const ListBlock& block) {
  EntryVerdict verdict;
  BbsEntry& entry = verdict.entry;
  EntryContext c{settings, baseAreas, entry, verdict.counts};
  EntryJudgement judgement;

  const std::string_view line = block.entryLine();
  entry.format = block.format;
  setSpeed(entry, settings.maxSpeed, line);
  setName(entry, line);
  setNumber(entry, line);
  entry.shownSpeed = entry.speed;
  countSpeedClass(verdict.counts, line);
  entry.statusChar = columnAt(line, listLayout::status);
  countStatus(verdict.counts, entry.statusChar);
  applyBaseAreaRule(c);
  applyLocalCall(c, line);
  applyExclusionRule(c, line);
  applyNewOnlyRule(c);
  applyMaximumSpeedRule(c);
  setHours(c, line);
  applyNameChangeRule(c, line);
  applyOfflineRule(c, line, judgement);
  applyNoNumberRule(c);
  if (!settings.keyword.empty()) prepareKeyword(c, judgement);
  // Never more than two lines beyond the entry line: further lines of the
  // block are the run's to pass over.
  if (block.lineCount > 1) readDescription(c, block.description(1), entry.description1, entry.keywordPos1, judgement);
  if (block.lineCount > 2) readDescription(c, block.description(2), entry.description2, entry.keywordPos2, judgement);
  // The off-line report lists exactly the off-line entries, whatever the
  // other rules decided; the manual form, which may drop an entry after
  // this, never comes in that report.
  applyOfflineReportRule(c, judgement);
  return verdict;
}

}  // namespace kwartel
