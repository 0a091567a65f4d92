#include "output/data_record.h"

#include <charconv>
#include <cstring>

#include "list/line_speeds.h"
#include "list/list_format.h"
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

// The port only when it is not telnet's own.
template <std::size_t N>
std::string_view telnetText(const ListFormatFields& f, std::array<char, N>& text) {
  if (f.telnetPort == 0) return {};
  std::memcpy(text.data(), f.telnetHost.data(), f.telnetHost.size());
  std::size_t n = f.telnetHost.size();
  if (f.telnetPort != 23) {
    text[n++] = ':';
    n = static_cast<std::size_t>(std::to_chars(text.data() + n, text.data() + N, f.telnetPort).ptr - text.data());
  }
  return {text.data(), n};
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
  const ListFormatFields& f = entry.format;
  (v++)->text = namesOf(f.listKind).dataWord;
  (v++)->text = f.fidonet.view();
  (v++)->text = telnetText(f, record.telnet);
  (v++)->text = f.systemType.view();
  (v++)->text = f.days.view();
  (v++)->text = f.flags.view();
  (v++)->text = f.moreDescriptions.view();
  return record;
}

}  // namespace kwartel
