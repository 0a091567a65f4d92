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
  std::size_t k = 0;
  record[k++].text = entry.listName.view();
  record[k++].text = entry.name.view();
  record[k++].text = statusWord(entry.statusChar);
  // Without a number the entry has no area code or local number: the
  // reader leaves both empty then.
  record[k++].text = entry.areaCodePart.view();
  record[k++].text = entry.localPart.view();
  record[k++].text = entry.number.view();
  DataValue& flags = record[k++];
  for (std::size_t bit = 0; bit < lineSpeeds.size(); ++bit)
    if ((entry.speedFlagsPresent >> bit) & 1u) flags.numbers[flags.numberCount++] = lineSpeeds[bit].rate;
  record[k++].number = entry.shownSpeed;
  // The hours as the list's columns hold them; a BBS that is on line all
  // day has none.
  record[k++].text = entry.hasHours ? entry.hoursFrom.view() : std::string_view();
  record[k++].text = entry.hasHours ? entry.hoursTo.view() : std::string_view();
  record[k++].text = trimTrailingSpaces(entry.description1.view());
  record[k++].text = trimTrailingSpaces(entry.description2.view());
  record[k++].boolean = entry.inBaseArea;
  record[k++].boolean = entry.keywordFound;
  return record;
}

}  // namespace kwartel
