#include "output/data_record.h"

#include "list/line_speeds.h"
#include "list/list_layout.h"
#include "platform/dos_text.h"

namespace kwartel {

namespace {

std::string_view statusWord(char statusChar) {
  switch (statusChar) {
    case listLayout::statusNew: return "new";
    case listLayout::statusChanged: return "changed";
    case listLayout::statusOffline: return "offline";
    case listLayout::statusNameChanged: return "name-changed";
    default: return {};
  }
}

}  // namespace

DataRecord dataRecordOf(const BbsEntry& entry) {
  DataRecord record;
  auto v = record.values.begin();
  (v++)->text = entry.listName.view();
  (v++)->text = entry.name.view();
  (v++)->text = statusWord(entry.statusChar);
  // Without a number the entry has no area code or local number: the
  // reader leaves both empty then.
  (v++)->text = entry.areaCodePart.view();
  (v++)->text = entry.localPart.view();
  (v++)->text = entry.number.view();
  ++v;  // the speed flags
  for (std::size_t bit = 0; bit < lineSpeeds.size(); ++bit)
    if ((entry.speedFlagsPresent >> bit) & 1u) record.flagRates[record.flagCount++] = lineSpeeds[bit].rate;
  (v++)->number = entry.shownSpeed;
  // The hours as the list's columns hold them; a BBS that is on line all
  // day has none.
  (v++)->text = entry.hasHours ? entry.hoursFrom.view() : std::string_view();
  (v++)->text = entry.hasHours ? entry.hoursTo.view() : std::string_view();
  (v++)->text = trimTrailingSpaces(entry.description1.view());
  (v++)->text = trimTrailingSpaces(entry.description2.view());
  (v++)->boolean = entry.inBaseArea;
  (v++)->boolean = entry.keywordFound;
  return record;
}

}  // namespace kwartel
