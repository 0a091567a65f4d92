#include "list/abn_list.h"

#include <cstring>

#include "list/line_speeds.h"
#include "list/list_layout.h"
#include "platform/dos_text.h"

namespace kwartel {

namespace {

constexpr std::string_view columnLineStart = "BBS-NAAM";
constexpr std::string_view columnLineWords[] = {"TELEFOONNUMMER", "BAUDRATES"};

// Columns of the entry line where the ABN list differs from the ZEB list.
constexpr std::size_t systemTypeColumn = 29;
// Up to the number field and the column after it, the line is the ZEB
// list's (its system type column is read by no rule).
constexpr std::size_t sameAsZebUpTo = listLayout::ruleNumberField.to;
constexpr std::size_t firstSpeedColumn = 48;
constexpr ListColumns onLine{61, 255};
constexpr ListColumns hours{61, 65};
constexpr ListColumns days{67, 73};
// A first description line that starts so holds the FidoNet address.
constexpr std::string_view mailStart = " Mail:";
constexpr ListColumns mailAddress{8, 27};
constexpr std::string_view telnetScheme = "telnet://";
constexpr std::string_view moreDescriptionsSeparator = " / ";

struct SystemType {
  char letter;
  std::string_view word;
};
constexpr SystemType systemTypes[] = {{'A', "ANSI"}, {'R', "RIP"}, {'V', "Videotext"},
                                      {'B', "ROBO"}, {'W', "WWW"}, {'E', "Excalibur"}};

// The twelve speed columns from column 48 on, in order. Each gives a speed
// class (its ZEB flags: an element of lineSpeeds, or none) or a flag name.
struct AbnSpeed {
  char letter;
  char alsoLetter;  // a second letter for the same column, or 0
  int zebFlags;     // bits of lineSpeeds elements
  std::string_view flagName;
};
constexpr int speedBit(int element) { return 1 << element; }
// Every V.22bis modem also does V.22: "2" gives 1200 and 2400.
constexpr AbnSpeed abnSpeeds[] = {
    {'2', 0, speedBit(0) | speedBit(1), {}},
    {'9', 0, speedBit(2), {}},
    {'4', 0, speedBit(3), {}},
    {'T', 0, speedBit(4), {}},
    {'8', 0, speedBit(5), {}},
    {'+', 0, speedBit(5), "V34+"},
    {'H', 0, 0, "HST"},
    {'Z', 0, 0, "ZYX"},
    {'R', 'V', 0, "VFC"},
    {'I', 0, 0, "V110L"},
    {'3', 0, 0, "V110H"},
    {'6', 0, 0, "X75"},
};

bool isHostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

char lowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Where "telnet://" starts in `line`, in any case, from `from` on; npos
// when nowhere. Most description lines hold no "://" at all.
std::size_t findTelnetScheme(std::string_view line, std::size_t from) {
  constexpr std::string_view separator = "://";
  constexpr std::size_t word = telnetScheme.size() - separator.size();
  for (std::size_t at = line.find(separator, from + word); at != line.npos; at = line.find(separator, at + 1)) {
    if (at < from + word) continue;
    std::size_t k = 0;
    while (k < word && lowerCase(line[at - word + k]) == telnetScheme[k]) ++k;
    if (k == word) return at - word;
  }
  return std::string_view::npos;
}

// The first telnet://host[:port] of the line.
bool findTelnet(std::string_view line, ListFormatFields& format) {
  for (std::size_t at = findTelnetScheme(line, 0); at != line.npos; at = findTelnetScheme(line, at + 1)) {
    std::size_t end = at + telnetScheme.size();
    const std::size_t hostStart = end;
    while (end < line.size() && isHostCharacter(line[end])) ++end;
    if (end == hostStart) continue;
    format.telnetHost = line.substr(hostStart, end - hostStart);
    long port = 23;
    if (end < line.size() && line[end] == ':') {
      long digits = 0;
      std::size_t n = 0;
      for (std::size_t k = end + 1; k < line.size() && line[k] >= '0' && line[k] <= '9' && n < 6; ++k, ++n)
        digits = digits * 10 + (line[k] - '0');
      if (n > 0 && digits >= 1 && digits <= 65535) port = digits;
    }
    format.telnetPort = static_cast<std::uint16_t>(port);
    return true;
  }
  return false;
}

std::string_view trimBlanks(std::string_view text) {
  text = trimTrailingSpaces(text);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

}  // namespace

bool isAbnColumnLine(std::string_view line) {
  if (line.substr(0, columnLineStart.size()) != columnLineStart) return false;
  for (std::string_view word : columnLineWords)
    if (!containsText(line, word)) return false;
  return true;
}

bool isAbnRule(std::string_view line) {
  line = trimBlanks(line);
  if (line.empty()) return false;
  for (char c : line)
    if (c != '=') return false;
  return true;
}

void abnBlockOf(const BoundedText<255>* lines, std::size_t count, ListBlock& block) {
  ListFormatFields& format = block.format;
  format.reset(ListKind::abn);
  const std::string_view line = lines[0].view();

  const char type = columnAt(line, systemTypeColumn);
  for (const SystemType& t : systemTypes)
    if (type == t.letter) format.systemType = t.word;

  // The entry line in the ZEB list's columns, up to the hours.
  char entry[listLayout::hoursTo.to];
  std::memset(entry, ' ', sizeof entry);
  const std::string_view same = line.substr(0, std::min(line.size(), sameAsZebUpTo));
  std::memcpy(entry, same.data(), same.size());
  char* const zebFlags = entry + listLayout::speedFlags.from - 1;
  for (std::size_t k = 0; k < std::size(abnSpeeds); ++k) {
    const AbnSpeed& s = abnSpeeds[k];
    const char c = columnAt(line, firstSpeedColumn + k);
    if (c != s.letter && (s.alsoLetter == 0 || c != s.alsoLetter)) continue;
    for (std::size_t e = 0; e < lineSpeeds.size(); ++e)
      if ((s.zebFlags >> e) & 1) zebFlags[e] = lineSpeeds[e].flag;
    if (!s.flagName.empty()) {
      if (!format.flags.empty()) format.flags.append(" ");
      format.flags.append(s.flagName);
    }
  }
  std::size_t length = listLayout::speedFlags.to;
  // Anything after the blanks from column 61 on makes the BBS part-time,
  // with the hours of columns 61..65.
  if (!trimTrailingSpaces(columnsOf(line, onLine)).empty()) {
    const std::string_view h = columnsOf(line, hours);
    std::memcpy(entry + hours.from - 1, h.data(), h.size());
    length = hours.to;
    format.days = trimTrailingSpaces(columnsOf(line, days));
  }
  block.lines[0].assign(std::string_view(entry, length));

  // The first two description lines are the entry's descriptions, as the
  // ZEB list's; the others are kept apart.
  std::size_t described = 0;
  for (std::size_t k = 1; k < count; ++k) {
    const std::string_view d = lines[k].view();
    if (k == 1 && d.substr(0, mailStart.size()) == mailStart) format.fidonet = trimBlanks(columnsOf(d, mailAddress));
    if (format.telnetPort == 0) findTelnet(d, format);
    if (k < ListBlock::maxLines) {
      block.lines[k] = lines[k];
      described = k;
      continue;
    }
    if (!format.moreDescriptions.empty()) format.moreDescriptions.append(moreDescriptionsSeparator);
    format.moreDescriptions.append(trimTrailingSpaces(columnsOf(d, listLayout::description)));
  }
  // A block of fewer lines ends as the ZEB list's does: with an empty line.
  block.lineCount = described + 1;
  if (block.lineCount < ListBlock::maxLines) block.lines[block.lineCount++].clear();
  block.ended = true;
}

}  // namespace kwartel
