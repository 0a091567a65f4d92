#include "output/data_record.h"

#include "platform/dos_text.h"

namespace kwartel {

namespace {

// The nominal rates of the six speed flag columns, slowest first.
constexpr std::array<long, 6> flagRates = {1200, 2400, 9600, 14400, 19200, 28800};

std::string_view statusWord(char statusChar) {
  switch (statusChar) {
    case '+': return "new";
    case '*': return "changed";
    case '-': return "offline";
    case '!': return "name-changed";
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
  for (std::size_t bit = 0; bit < flagRates.size(); ++bit)
    if ((entry.speedFlagsPresent >> bit) & 1u) flags.numbers[flags.numberCount++] = flagRates[bit];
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
