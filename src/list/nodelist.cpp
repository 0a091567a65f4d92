#include "list/nodelist.h"

#include <array>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "list/line_speeds.h"
#include "list/list_layout.h"
#include "platform/dos_text.h"

namespace kwartel {

namespace {

struct KeywordName {
  std::string_view text;
  NodelistKeyword keyword;
};
constexpr KeywordName keywordNames[] = {
    {"", NodelistKeyword::none},     {"Zone", NodelistKeyword::zone}, {"Region", NodelistKeyword::region},
    {"Host", NodelistKeyword::host}, {"Hub", NodelistKeyword::hub},   {"Pvt", NodelistKeyword::pvt},
    {"Hold", NodelistKeyword::hold}, {"Down", NodelistKeyword::down},
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isHostCharacter(char c) { return isLetter(c) || isDigit(c) || c == '-' || c == '.'; }

// A number of digits only, at most five of them (a zone, net or node and a
// port fit), or nullopt.
std::optional<long> smallNumber(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  long value = 0;
  for (char c : text) {
    if (!isDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The fields of a system line, the flags as the rest of the line.
struct NodelistFields {
  std::string_view name, location, sysop, phone, baud, flags;
};

NodelistFields fieldsOf(std::string_view line) {
  std::array<std::string_view, 7> fields{};
  std::size_t at = 0;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const std::size_t comma = line.find(',', at);
    if (comma == line.npos) {
      fields[k] = line.substr(at);
      at = line.size();
      break;
    }
    fields[k] = line.substr(at, comma - at);
    at = comma + 1;
  }
  // Fields 0 and 1 are the keyword and the number.
  return {fields[2], fields[3], fields[4], fields[5], fields[6], at < line.size() ? line.substr(at) : ""};
}

// Calls `take` with each flag of the comma-joined flags.
template <typename Take>
void eachFlag(std::string_view flags, Take take) {
  while (!flags.empty()) {
    const std::size_t comma = flags.find(',');
    take(flags.substr(0, comma));
    if (comma == flags.npos) break;
    flags.remove_prefix(comma + 1);
  }
}

// The nodelist writes a blank as `_`.
void putUnderscoredText(std::string_view text, char* to, std::size_t room) {
  const std::size_t n = std::min(text.size(), room);
  for (std::size_t i = 0; i < n; ++i) to[i] = text[i] == '_' ? ' ' : text[i];
}

// The hour of a letter of a Txy flag: A..X for 00..23, a small letter for
// the half hour after it, written as the whole hour.
std::optional<int> flagHour(char c) {
  if (c >= 'A' && c <= 'X') return c - 'A';
  if (c >= 'a' && c <= 'x') return c - 'a';
  return std::nullopt;
}

void putTwoDigits(char* to, int value) {
  to[0] = static_cast<char>('0' + value / 10);
  to[1] = static_cast<char>('0' + value % 10);
}

// What the flags tell, and the speed columns they set.
struct FlagFacts {
  bool allDay = false;
  std::optional<int> from, to;
  bool hasItn = false;
  std::string_view itnHost, inaHost;
  std::optional<long> itnPort;
};

FlagFacts factsOf(std::string_view flags, char* speedColumns) {
  FlagFacts facts;
  // The speed flags of the columns 48..53, from 9600 on.
  struct SpeedFlag {
    std::string_view flag;
    std::size_t speed;  // element of lineSpeeds
  };
  static constexpr SpeedFlag speedFlags[] = {{"V32", 2}, {"V32B", 3}, {"V32T", 4}, {"V34", 5}};
  eachFlag(flags, [&](std::string_view flag) {
    if (flag == "CM") {
      facts.allDay = true;
    } else if (flag.size() == 3 && flag[0] == 'T' && flagHour(flag[1]) && flagHour(flag[2])) {
      if (!facts.from) {
        facts.from = flagHour(flag[1]);
        facts.to = flagHour(flag[2]);
      }
    } else if (flag == "ITN" || flag.substr(0, 4) == "ITN:") {
      if (facts.hasItn) return;
      facts.hasItn = true;
      // ITN:port, ITN:host or ITN:host:port.
      std::string_view rest = flag.size() > 4 ? flag.substr(4) : std::string_view();
      const std::size_t colon = rest.find(':');
      std::string_view host = rest.substr(0, colon), port = colon == rest.npos ? "" : rest.substr(colon + 1);
      if (colon == rest.npos && smallNumber(host)) {
        port = host;
        host = {};
      }
      facts.itnHost = host;
      if (std::optional<long> p = smallNumber(port); p && *p >= 1 && *p <= 65535) facts.itnPort = p;
    } else if (flag.substr(0, 4) == "INA:" && facts.inaHost.empty()) {
      facts.inaHost = flag.substr(4);
    } else {
      for (const SpeedFlag& s : speedFlags)
        if (flag == s.flag) speedColumns[s.speed] = lineSpeeds[s.speed].flag;
    }
  });
  return facts;
}

// A system name that can be called as it is: letters, digits, `-` and `.`,
// with a dot among them.
bool readsAsHostName(std::string_view name) {
  if (name.find('.') == name.npos) return false;
  for (char c : name)
    if (!isHostCharacter(c)) return false;
  return true;
}

void setTelnet(ListFormatFields& format, const FlagFacts& facts, std::string_view name) {
  if (!facts.hasItn) return;
  std::string_view host = facts.itnHost;
  if (host.empty()) host = facts.inaHost;
  if (host.empty() && readsAsHostName(name)) host = name;
  if (host.empty()) return;
  format.telnetHost = host;
  format.telnetPort = static_cast<std::uint16_t>(facts.itnPort.value_or(23));
}

// The phone field as the ZEB list's area code and local number: 31-A-N is
// the Dutch 0A-N, another country C-A-N is 00C-AN; the local number without
// dashes. False when it is no number (-Unpublished-, 000-0-0-0-0, or not
// of that form).
bool splitPhone(std::string_view phone, std::string_view& country, std::string_view& area, std::string_view& rest) {
  const std::size_t first = phone.find('-');
  if (first == 0 || first == phone.npos) return false;
  const std::size_t second = phone.find('-', first + 1);
  if (second == phone.npos) return false;
  country = phone.substr(0, first);
  area = phone.substr(first + 1, second - first - 1);
  rest = phone.substr(second + 1);
  // No country's code starts with 0: 000-0-0-0-0 is how a system reached
  // only over the internet says it has no number.
  if (country[0] == '0') return false;
  for (char c : country)
    if (!isDigit(c)) return false;
  return !area.empty() && !rest.empty();
}

// Writes the digits and signs of `text` but its dashes from `to`, at most
// `room` of them; gives how many.
std::size_t putWithoutDashes(std::string_view text, char* to, std::size_t room) {
  std::size_t n = 0;
  for (char c : text) {
    if (c == '-') continue;
    if (n == room) break;
    to[n++] = c;
  }
  return n;
}

void putNumber(std::string_view phone, char* line, ListFormatFields& format) {
  std::string_view country, area, rest;
  if (!splitPhone(phone, country, area, rest)) {
    format.noNumber = true;
    return;
  }
  // The area code in columns 32..36, the local number in 38..45, cut there.
  char areaCode[16];
  std::size_t areaLength = 0;
  char local[16];
  std::size_t localLength = 0;
  if (country == "31") {
    areaCode[areaLength++] = '0';
    areaLength += putWithoutDashes(area, areaCode + areaLength, sizeof areaCode - areaLength);
    localLength = putWithoutDashes(rest, local, sizeof local);
  } else {
    areaCode[areaLength++] = '0';
    areaCode[areaLength++] = '0';
    areaLength += putWithoutDashes(country, areaCode + areaLength, sizeof areaCode - areaLength);
    localLength = putWithoutDashes(area, local, sizeof local);
    localLength += putWithoutDashes(rest, local + localLength, sizeof local - localLength);
  }
  const ListColumns a = listLayout::areaCode, l = listLayout::localNumber;
  std::memcpy(line + a.from - 1, areaCode, std::min(areaLength, a.to - a.from + 1));
  line[listLayout::dash - 1] = '-';
  std::memcpy(line + l.from - 1, local, std::min(localLength, l.to - l.from + 1));
}

void putBaud(std::string_view baud, char* speedColumns) {
  long rate = 0;
  const auto [end, error] = std::from_chars(baud.data(), baud.data() + baud.size(), rate);
  if (error != std::errc() || end != baud.data() + baud.size()) return;
  // A modem of 2400 or more also does 1200; faster rates alone (HST
  // modems) give nothing more: their flags say what they do.
  if (rate >= lineSpeeds[0].rate) speedColumns[0] = lineSpeeds[0].flag;
  if (rate >= lineSpeeds[1].rate) speedColumns[1] = lineSpeeds[1].flag;
}

// A zone, net or node number (five digits at most) in decimal from `to`;
// gives the end.
char* putSmallNumber(char* to, long value) {
  char digits[8];
  std::size_t n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && n < sizeof digits);
  while (n > 0) *to++ = digits[--n];
  return to;
}

void putAddress(ListFormatFields& format, const NodelistPlace& place, long node) {
  char text[decltype(ListFormatFields::fidonet)::capacity];
  static_assert(sizeof text >= 3 * 8 + 2);
  char* to = putSmallNumber(text, place.zone);
  *to++ = ':';
  to = putSmallNumber(to, place.net);
  *to++ = '/';
  to = putSmallNumber(to, node);
  format.fidonet = std::string_view(text, static_cast<std::size_t>(to - text));
}

void putDescriptionLine(BoundedText<255>& line, std::string_view text) {
  char bytes[255];
  std::memset(bytes, ' ', listLayout::descriptionOffset);
  const std::size_t n = std::min(text.size(), sizeof bytes - listLayout::descriptionOffset);
  putUnderscoredText(text, bytes + listLayout::descriptionOffset, n);
  line.assign(std::string_view(bytes, listLayout::descriptionOffset + n));
}

void buildBlock(std::string_view line, const NodelistSystem& system, const NodelistPlace& place, ListBlock& block) {
  const NodelistFields fields = fieldsOf(line);
  ListFormatFields& format = block.format;
  format.reset(ListKind::nodelist);
  const bool hub = system.keyword == NodelistKeyword::region || system.keyword == NodelistKeyword::host;
  putAddress(format, place, hub ? 0 : system.number);
  format.flags = fields.flags;

  // The entry line in the ZEB list's columns, up to the hours.
  char entry[listLayout::hoursTo.to];
  std::memset(entry, ' ', sizeof entry);
  putUnderscoredText(fields.name, entry, listLayout::name.to);
  if (system.keyword == NodelistKeyword::down) entry[listLayout::status - 1] = listLayout::statusOffline;
  putNumber(fields.phone, entry, format);
  char* const speedColumns = entry + listLayout::speedFlags.from - 1;
  putBaud(fields.baud, speedColumns);
  const FlagFacts facts = factsOf(fields.flags, speedColumns);
  // A line longer than the hours' threshold is part-time: a system
  // without CM is, with the hours of its Txy flag or blanks.
  std::size_t length = listLayout::speedFlags.to;
  if (!facts.allDay) {
    length = listLayout::hoursTo.to;
    if (facts.from) {
      putTwoDigits(entry + listLayout::hoursFrom.from - 1, *facts.from);
      entry[listLayout::hoursFrom.to] = '-';
      putTwoDigits(entry + listLayout::hoursTo.from - 1, *facts.to);
    }
  }
  block.lines[0].assign(std::string_view(entry, length));
  std::string_view name = fields.name;
  setTelnet(format, facts, name);
  putDescriptionLine(block.lines[1], fields.location);
  putDescriptionLine(block.lines[2], fields.sysop);
  block.lineCount = 3;
  block.ended = true;
}

// Moves `place` past the line of `system`: a Zone line starts its zone,
// outside any region; a Region or Host line sets the net.
void enterSystem(NodelistPlace& place, const NodelistSystem& system) {
  switch (system.keyword) {
    case NodelistKeyword::zone:
      place.zone = system.number;
      place.net = system.number;
      place.inDutchRegion = false;
      break;
    case NodelistKeyword::region:
      place.net = system.number;
      place.inDutchRegion = system.number == dutchRegion;
      break;
    case NodelistKeyword::host: place.net = system.number; break;
    default: break;
  }
}

// Reads `list` in windows and calls `take(offset, text)` for each line start
// from `from` on (`from` itself only when `fromStarts`), `text` the bytes
// there (up to the end of the data, at least a line's keyword and number
// of them), until `take` gives true or the offset passes `to`. Gives the
// offset `take` stopped at.
constexpr std::size_t scanWindow = 64 * 1024;
constexpr std::size_t lineHead = 40;  // "Region,12345," with room to spare

// The start of the line that `text` starts with, enough for its keyword
// and number.
std::string_view lineHeadOf(std::string_view text) {
  text = text.substr(0, lineHead);
  return text.substr(0, text.find_first_of("\r\n"));
}

template <typename Take>
std::optional<std::uint64_t> scanLineStarts(File& list, std::uint64_t from, std::uint64_t to, bool fromStarts,
                                            LineEnd lineEnd, IoStatus& status, Take take) {
  status = {};
  std::vector<char> window(scanWindow + lineHead + 2);
  const char end = static_cast<char>(lineEnd);
  auto readAt = [&](std::uint64_t at, std::size_t& got) {
    status = list.readAt(at, window.data(), window.size(), got);
    return status.ok();
  };
  std::size_t got = 0;
  if (fromStarts) {
    if (!readAt(from, got)) return std::nullopt;
    if (got == 0) return std::nullopt;
    if (take(from, std::string_view(window.data(), got))) return from;
  }
  // The line ends whose lines start from `from` on.
  std::uint64_t base = fromStarts ? from : (from >= 2 ? from - 2 : 0);
  for (;;) {
    if (!readAt(base, got)) return std::nullopt;
    const std::string_view bytes(window.data(), got);
    const std::size_t ends = std::min<std::size_t>(got, scanWindow);
    for (std::size_t e = 0; e < ends; ++e) {
      const void* hit = std::memchr(bytes.data() + e, end, ends - e);
      if (hit == nullptr) break;
      e = static_cast<std::size_t>(static_cast<const char*>(hit) - bytes.data());
      std::size_t start = e + 1;
      // A line feed right after a carriage return belongs to its line end.
      if (lineEnd == LineEnd::carriageReturn && start < bytes.size() && bytes[start] == '\n') ++start;
      if (start >= bytes.size()) return std::nullopt;  // the data ends there
      const std::uint64_t offset = base + start;
      if (offset < from || (fromStarts && offset == from)) continue;
      if (offset > to) return std::nullopt;
      if (take(offset, bytes.substr(start))) return offset;
    }
    if (got < window.size()) return std::nullopt;
    base += scanWindow;
  }
}

}  // namespace

std::optional<std::uint64_t> nodelistBlockStart(File& list, std::uint64_t from, std::uint64_t limit, LineEnd lineEnd,
                                                IoStatus& status) {
  from = std::max<std::uint64_t>(from, 1);
  return scanLineStarts(list, from, from + limit, false, lineEnd, status, [](std::uint64_t, std::string_view text) {
    const std::optional<NodelistSystem> system = nodelistSystemOf(lineHeadOf(text));
    if (!system) return false;
    const NodelistKeyword k = system->keyword;
    return k == NodelistKeyword::zone || k == NodelistKeyword::region || k == NodelistKeyword::host;
  });
}

void moveNodelistPlace(File& list, std::uint64_t from, std::uint64_t to, LineEnd lineEnd, NodelistPlace& place,
                       IoStatus& status) {
  if (to <= from) return;
  scanLineStarts(list, from, to - 1, true, lineEnd, status, [&place](std::uint64_t, std::string_view text) {
    // Only the Zone and Region lines move it: a cheap look first.
    if (text.empty() || (text[0] != 'Z' && text[0] != 'R')) return false;
    if (const std::optional<NodelistSystem> system = nodelistSystemOf(lineHeadOf(text))) enterSystem(place, *system);
    return false;
  });
}

std::optional<NodelistSystem> nodelistSystemOf(std::string_view line) {
  const std::size_t first = line.find(',');
  if (first == line.npos || first > 6) return std::nullopt;
  const std::size_t second = line.find(',', first + 1);
  if (second == line.npos) return std::nullopt;
  const std::string_view word = line.substr(0, first);
  const std::optional<long> number = smallNumber(line.substr(first + 1, second - first - 1));
  if (!number) return std::nullopt;
  for (const KeywordName& k : keywordNames)
    if (word == k.text) return NodelistSystem{k.keyword, *number};
  return std::nullopt;
}

bool readNodelistLine(std::string_view line, NodelistPlace& place, ListBlock& block) {
  const std::optional<NodelistSystem> system = nodelistSystemOf(line);
  if (!system) return false;
  enterSystem(place, *system);
  // A Zone line leaves every region: it is never an entry.
  if (!place.inDutchRegion) return false;
  buildBlock(line, *system, place, block);
  return true;
}

}  // namespace kwartel
