#include "output/syncterm_list.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace kwartel {

namespace {

constexpr std::string_view lineEnd = "\n";
constexpr std::string_view keyPrefix = "\t";
// Both descriptions in the one comment SyncTERM shows for an entry.
constexpr std::string_view descriptionSeparator = " / ";
// How a telnet entry's comment gives the number it also has.
constexpr std::string_view modemCommentPrefix = "Modem: ";
// The section of an entry without a name or a number: SyncTERM drops a
// section without a name.
constexpr std::string_view unnamed = "(naamloos)";

// The codes that would end a line or a value: control codes and 127 end or
// garble a line, and SyncTERM's reader cuts a value at 255. Each becomes a
// blank.
struct SafeBytes {
  std::array<char, 256> to{};
  constexpr SafeBytes() {
    for (int c = 0; c < 256; ++c)
      to[static_cast<std::size_t>(c)] = c < 32 || c == 127 || c == 255 ? ' ' : static_cast<char>(c);
  }
  char operator()(char c) const { return to[static_cast<unsigned char>(c)]; }
};
constexpr SafeBytes safe;

// The length of `codes` once its trailing bytes that are or become blanks
// are cut.
std::size_t safeLength(std::string_view codes) {
  std::size_t n = codes.size();
  while (n > 0 && safe(codes[n - 1]) == ' ') --n;
  return n;
}

void appendSafe(std::string& out, std::string_view codes) {
  const std::size_t at = out.size();
  out.resize(at + codes.size());
  for (std::size_t i = 0; i < codes.size(); ++i) out[at + i] = safe(codes[i]);
}

void startKey(std::string& out, std::string_view key) {
  out += keyPrefix;
  out += key;
  out.push_back('=');
}

void appendKey(std::string& out, std::string_view key, std::string_view value) {
  startKey(out, key);
  out += value;
  out += lineEnd;
}

// `text` between the brackets: blanked, without blanks at either end, a
// bracket inside it (which would end the name early or make the line no
// section at all) turned round. Gives the length written to `name`.
std::size_t fitForBrackets(std::string_view text, char* name) {
  std::size_t from = 0, to = safeLength(text);
  while (from < to && safe(text[from]) == ' ') ++from;
  for (std::size_t i = from; i < to; ++i) {
    char c = safe(text[i]);
    name[i - from] = c == '[' ? '(' : c == ']' ? ')' : c;
  }
  return to - from;
}

// Whether `name` is "<base> (<n>)" with a number the names could have
// given out (2 and up, no leading zero or sign): where its base ends, and
// n. Letters play no part, so the name need not be folded.
bool numberedForm(std::string_view name, std::size_t& open, std::uint32_t& n) {
  if (name.size() < 5 || name.back() != ')') return false;
  open = name.rfind(" (");
  if (open == std::string_view::npos) return false;
  const std::string_view digits = name.substr(open + 2, name.size() - open - 3);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  return error == std::errc() && end == digits.data() + digits.size() && n >= 2 && digits.front() != '0';
}

// Eight bytes with their capitals A to Z made small, all at once: a byte
// gets 0x20 where it lies from 0x41 to 0x5A.
std::uint64_t foldWord(std::uint64_t word) {
  constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
  const std::uint64_t low = word & ~highs;
  const std::uint64_t fromA = low + (0x80 - 'A') * ones, pastZ = low + (0x80 - 'Z' - 1) * ones;
  const std::uint64_t capitals = fromA & ~pastZ & ~word & highs;
  return word | (capitals >> 2);
}

std::uint64_t mixed(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDu;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53u;
  h ^= h >> 33;
  return h;
}

}  // namespace

std::uint64_t SyncTermSectionNames::fingerprint(std::string_view name) {
  name = name.substr(0, std::min(name.size(), nameLimit));
  constexpr std::uint64_t k1 = 0x87C37B91114253D5u, k2 = 0x4CF5AD432745937Fu;
  std::uint64_t h = 0x9E3779B97F4A7C15u ^ (name.size() * k2);
  for (std::size_t i = 0; i < name.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, name.data() + i, std::min<std::size_t>(8, name.size() - i));
    word = foldWord(word) * k1;
    word = (word << 31) | (word >> 33);
    h ^= word * k2;
    h = ((h << 27) | (h >> 37)) * 5 + 0x52DCE729;
  }
  h = mixed(h);
  return h != 0 ? h : 1;  // 0 marks an empty slot
}

SyncTermSectionNames::SyncTermSectionNames() = default;

namespace {

// Where a fingerprint's probing starts among `size` slots.
std::size_t home(std::uint64_t print, std::size_t size) { return ((print & 0xFFFFFFFFu) * size) >> 32; }

}  // namespace

template <typename Slot>
SyncTermSectionNames::Table<Slot>::Table() : parts_(std::size_t{1} << partBits) {}

template <typename Slot>
const Slot* SyncTermSectionNames::Table<Slot>::find(std::uint64_t print) const {
  const Part& part = parts_[print >> (64 - partBits)];
  const std::size_t size = part.slots.size();
  if (size == 0) return nullptr;
  for (std::size_t i = home(print, size);;) {
    const Slot& slot = part.slots[i];
    const std::uint64_t there = slot.print();
    if (there == print) return &slot;
    if (there == 0) return nullptr;
    if (++i == size) i = 0;
  }
}

template <typename Slot>
Slot& SyncTermSectionNames::Table<Slot>::insert(std::uint64_t print) {
  Part& part = parts_[print >> (64 - partBits)];
  // At most four fifths full; half as much room again each time.
  if ((part.count + 1) * 5 > part.slots.size() * 4) grow(part);
  const std::size_t size = part.slots.size();
  for (std::size_t i = home(print, size);;) {
    Slot& slot = part.slots[i];
    const std::uint64_t there = slot.print();
    if (there == print) return slot;
    if (there == 0) {
      slot.setPrint(print);
      ++part.count;
      return slot;
    }
    if (++i == size) i = 0;
  }
}

template <typename Slot>
void SyncTermSectionNames::Table<Slot>::grow(Part& part) {
  std::vector<Slot> slots(std::max<std::size_t>(16, part.slots.size() + part.slots.size() / 2));
  const std::size_t size = slots.size();
  for (const Slot& old : part.slots) {
    if (old.print() == 0) continue;
    std::size_t i = home(old.print(), size);
    while (slots[i].print() != 0)
      if (++i == size) i = 0;
    slots[i] = old;
  }
  part.slots = std::move(slots);
}

template <typename Slot>
void SyncTermSectionNames::Table<Slot>::erase(std::uint64_t print) {
  Part& part = parts_[print >> (64 - partBits)];
  const std::size_t size = part.slots.size();
  if (size == 0) return;
  std::size_t hole = home(print, size);
  while (part.slots[hole].print() != print) {
    if (part.slots[hole].print() == 0) return;
    if (++hole == size) hole = 0;
  }
  // The slots after it move back into the hole, each that may stand
  // there: no search may meet an empty slot before its print.
  for (std::size_t i = hole;;) {
    if (++i == size) i = 0;
    const std::uint64_t there = part.slots[i].print();
    if (there == 0) break;
    const std::size_t start = home(there, size);
    const bool staysAfterHole = hole <= i ? hole < start && start <= i : hole < start || start <= i;
    if (staysAfterHole) continue;
    part.slots[hole] = part.slots[i];
    hole = i;
  }
  part.slots[hole] = Slot{};
  --part.count;
}

std::uint32_t SyncTermSectionNames::nextNumber(std::uint64_t base) const {
  const NumberSlot* slot = next_.find(base);
  return slot != nullptr ? slot->next : 2;
}

// A name of the form "<base> (<n>)" whose whole base was kept was given out
// when its base has gone past n.
bool SyncTermSectionNames::numberedBefore(std::string_view name) const {
  std::size_t open = 0;
  std::uint32_t n = 0;
  if (!numberedForm(name, open, n)) return false;
  return nextNumber(fingerprint(name.substr(0, open))) > n;  // only a name asked for again has gone past 2
}

std::string_view SyncTermSectionNames::take(std::string_view name, std::uint64_t print) {
  // SyncTERM reads no more of a name, so more could never tell two apart.
  name = name.substr(0, std::min(name.size(), nameLimit));
  candidate_.assign(name);
  std::size_t open = 0;
  std::uint32_t number = 0;
  if (numberedForm(name, open, number)) ++numberedNames_;
  // A name asked for again moves to the names with numbers of their own:
  // each name stands in one table.
  if (next_.find(print) == nullptr) {
    if (names_.find(print) != nullptr) {
      names_.erase(print);
    } else if (!numberedBefore(name)) {
      names_.insert(print);
      return candidate_;
    }
    // else a number given out before: the name is taken, and keeps its
    // own numbers from here on
  }
  std::uint32_t& next = next_.insert(print).next;
  for (std::uint32_t n = next;; ++n) {
    char digits[16];
    char* end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    const std::size_t suffix = static_cast<std::size_t>(end - digits) + 3;  // " (", ")"
    const bool whole = name.size() + suffix <= nameLimit;
    candidate_.assign(name.substr(0, whole ? name.size() : nameLimit - suffix));
    candidate_ += " (";
    candidate_.append(digits, end);
    candidate_.push_back(')');
    // The names hold a numbered name only as a name of the list or as a cut
    // one, which is nameLimit long: one shorter, with the whole base, is new
    // while the list has shown no numbered name. Nor could it have been given
    // out by its base, whose numbers from n on are still free.
    const bool listed = !whole || candidate_.size() == nameLimit || numberedNames_ > 0;
    const std::uint64_t candidatePrint = listed ? fingerprint(candidate_) : 0;
    if ((listed && taken(candidatePrint)) || (!whole && numberedBefore(candidate_))) continue;
    // A name with its whole base and a number below the base's next one
    // counts as given out without a place of its own: in a list of many
    // BBSes of one name, the numbered ones are most of the names. A cut
    // one is remembered as it is.
    if (!whole) names_.insert(candidatePrint);
    next = n + 1;
    return candidate_;
  }
}

namespace {

// The section name the entry asks for, fit for the brackets: its name from
// the list without the bytes that could break the line, blanks at either
// end or brackets; when nothing is left, its number as Address holds it,
// fit the same way, and "(naamloos)" when that is empty too. Written to
// `name`; gives the length.
constexpr std::size_t syncTermNameCapacity = 32;
std::size_t syncTermSectionName(const BbsEntry& entry, char (&name)[syncTermNameCapacity]) {
  static_assert(decltype(BbsEntry::listName)::capacity <= syncTermNameCapacity &&
                decltype(BbsEntry::number)::capacity <= syncTermNameCapacity && unnamed.size() <= syncTermNameCapacity);
  if (std::size_t length = fitForBrackets(entry.listName.view(), name)) return length;
  if (std::size_t length = fitForBrackets(entry.number.view(), name)) return length;
  std::memcpy(name, unnamed.data(), unnamed.size());
  return unnamed.size();
}

// The keys under the section's heading.
void appendSyncTermKeys(std::string& out, const BbsEntry& entry) {
  std::string_view number = entry.number.view();
  number = number.substr(0, safeLength(number));
  const ListFormatFields& format = entry.format;
  const bool telnet = format.telnetPort != 0;
  // A BBS with a telnet address is called there; its number, if any, is
  // told in the comment.
  std::string_view modem;
  if (telnet) {
    appendKey(out, "ConnectionType", "Telnet");
    startKey(out, "Address");
    appendSafe(out, format.telnetHost.view().substr(0, safeLength(format.telnetHost.view())));
    out += lineEnd;
    char port[8];
    appendKey(out, "Port",
              std::string_view(port, std::to_chars(port, port + sizeof port, format.telnetPort).ptr - port));
    modem = number;
  } else {
    appendKey(out, "ConnectionType", "Modem");
    startKey(out, "Address");
    appendSafe(out, number);
    out += lineEnd;
  }
  std::string_view one = entry.description1.view(), two = entry.description2.view();
  one = one.substr(0, safeLength(one));
  two = two.substr(0, safeLength(two));
  if (!modem.empty() || !one.empty() || !two.empty()) {
    startKey(out, "Comment");
    bool first = true;
    auto part = [&](std::string_view prefix, std::string_view text) {
      if (text.empty()) return;
      if (!first) out += descriptionSeparator;
      first = false;
      out += prefix;
      appendSafe(out, text);
    };
    part(modemCommentPrefix, modem);
    part({}, one);
    part({}, two);
    out += lineEnd;
  }
  appendKey(out, "ScreenMode", "80x25");
  appendKey(out, "Font", "Codepage 437 English");
}

void appendHeading(std::string& out, std::string_view name) {
  out.push_back('[');
  out += name;
  out.push_back(']');
  out += lineEnd;
}

}  // namespace

// The record made apart: the fingerprint, the length of the name asked for
// and its bytes, then the keys.
void SyncTermListWriter::encode(const BbsEntry& entry, std::string& record) const {
  char name[syncTermNameCapacity];
  const std::size_t length = syncTermSectionName(entry, name);
  const std::uint64_t print = SyncTermSectionNames::fingerprint(std::string_view(name, length));
  char head[sizeof print + 1];
  std::memcpy(head, &print, sizeof print);
  head[sizeof print] = static_cast<char>(length);
  record.append(head, sizeof head);
  record.append(name, length);
  appendSyncTermKeys(record, entry);
}

bool SyncTermListWriter::writeEncoded(std::string_view record) {
  std::uint64_t print;
  std::memcpy(&print, record.data(), sizeof print);
  const auto length = static_cast<unsigned char>(record[sizeof print]);
  record.remove_prefix(sizeof print + 1);
  piece_.clear();
  appendHeading(piece_, names_.take(record.substr(0, length), print));
  file_.put(piece_);
  file_.put(record.substr(length));
  return true;
}

}  // namespace kwartel
