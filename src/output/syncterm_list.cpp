#include "output/syncterm_list.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace kwartel {

namespace {

constexpr std::string_view lineEnd = "\n";
constexpr std::string_view keyPrefix = "\t";
// Both descriptions in the one comment SyncTERM shows for an entry.
constexpr std::string_view descriptionSeparator = " / ";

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

void fold(std::string& folded, std::string_view name) {
  folded.assign(name);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

// A hash of a short text, eight bytes at a time.
std::uint64_t hashOf(std::string_view text) {
  constexpr std::uint64_t k1 = 0xBF58476D1CE4E5B9u, k2 = 0x94D049BB133111EBu;
  std::uint64_t h = 0x9E3779B97F4A7C15u ^ text.size();
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    h = (h ^ word) * k1;
    h ^= h >> 31;
  }
  std::uint64_t rest = 0;
  std::memcpy(&rest, text.data() + i, text.size() - i);
  h = (h ^ rest) * k2;
  h ^= h >> 29;
  h *= k1;
  h ^= h >> 32;
  return h;
}

// An entry of the names: the n to try first, the length, the bytes.
constexpr std::size_t numberBytes = sizeof(std::uint32_t);
constexpr std::size_t entryHead = numberBytes + 1;

}  // namespace

std::uint32_t SyncTermSectionNames::nextNumber(std::uint32_t at) const {
  std::uint32_t n;
  std::memcpy(&n, entryAt(at), numberBytes);
  return n;
}

void SyncTermSectionNames::setNextNumber(std::uint32_t at, std::uint32_t n) {
  std::memcpy(entryAt(at), &n, numberBytes);
}

void SyncTermSectionNames::grow() {
  std::vector<Slot> slots(slots_.empty() ? 1024 : slots_.size() * 2);
  const std::size_t mask = slots.size() - 1;
  for (const Slot& old : slots_) {
    if (old.at == 0) continue;
    std::size_t i = old.tag & mask;
    while (slots[i].at != 0) i = (i + 1) & mask;
    slots[i] = old;
  }
  slots_ = std::move(slots);
}

char* SyncTermSectionNames::entryAt(std::uint32_t at) const {
  return blocks_[at >> blockBits].get() + (at & (blockSize - 1));
}

std::string_view SyncTermSectionNames::nameAt(std::uint32_t at) const {
  const char* entry = entryAt(at);
  return {entry + entryHead, static_cast<unsigned char>(entry[numberBytes])};
}

std::uint32_t SyncTermSectionNames::find(std::string_view folded) const {
  if (slots_.empty()) return notFound;
  const auto tag = static_cast<std::uint32_t>(hashOf(folded) >> 32);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = tag & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.at == 0) return notFound;
    if (slot.tag == tag && nameAt(slot.at - 1) == folded) return slot.at - 1;
  }
}

std::uint32_t SyncTermSectionNames::add(std::string_view folded) {
  if ((count_ + 1) * 2 > slots_.size()) grow();
  // A new block when the name does not fit in the last: blocks are never
  // moved, so a long list costs no copying of all names so far.
  if (blocks_.empty() || used_ + entryHead + folded.size() > blockSize) {
    if (blocks_.size() >= (std::size_t{1} << (32 - blockBits)) - 1) throw std::length_error("too many section names");
    blocks_.push_back(std::make_unique<char[]>(blockSize));
    used_ = 0;
  }
  const auto at = static_cast<std::uint32_t>(((blocks_.size() - 1) << blockBits) | used_);
  char* entry = entryAt(at);
  used_ += entryHead + folded.size();
  const std::uint32_t first = 2;
  std::memcpy(entry, &first, numberBytes);
  entry[numberBytes] = static_cast<char>(folded.size());
  std::memcpy(entry + entryHead, folded.data(), folded.size());
  const auto tag = static_cast<std::uint32_t>(hashOf(folded) >> 32);
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = tag & mask;
  while (slots_[i].at != 0) i = (i + 1) & mask;
  slots_[i] = {at + 1, tag};
  ++count_;
  return at;
}

namespace {

// Whether `folded` is "<base> (<n>)" with a number this class could have
// given out (2 and up, no leading zero or sign): where its base ends, and n.
bool numberedForm(std::string_view folded, std::size_t& open, std::uint32_t& n) {
  if (folded.size() < 5 || folded.back() != ')') return false;
  open = folded.rfind(" (");
  if (open == std::string_view::npos) return false;
  const std::string_view digits = folded.substr(open + 2, folded.size() - open - 3);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  return error == std::errc() && end == digits.data() + digits.size() && n >= 2 && digits.front() != '0';
}

}  // namespace

// A name of the form "<base> (<n>)" whose whole base was kept was given out
// when its base has gone past n.
bool SyncTermSectionNames::numberedBefore(std::string_view folded) const {
  std::size_t open = 0;
  std::uint32_t n = 0;
  if (!numberedForm(folded, open, n)) return false;
  const std::uint32_t base = find(folded.substr(0, open));
  return base != notFound && nextNumber(base) > n;
}

std::string_view SyncTermSectionNames::take(std::string_view name) {
  // SyncTERM reads no more of a name, so more could never tell two apart.
  name = name.substr(0, std::min(name.size(), nameLimit));
  fold(folded_, name);
  candidate_.assign(name);
  std::size_t open = 0;
  std::uint32_t number = 0;
  if (numberedForm(folded_, open, number)) ++numberedNames_;
  std::uint32_t base = find(folded_);
  if (base == notFound) {
    const bool numbered = numberedBefore(folded_);
    base = add(folded_);  // also as the keeper of its own numbers
    if (!numbered) return candidate_;
  }
  for (std::uint32_t n = nextNumber(base);; ++n) {
    char digits[16];
    char* end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    const std::size_t suffix = static_cast<std::size_t>(end - digits) + 3;  // " (", ")"
    const bool whole = name.size() + suffix <= nameLimit;
    candidate_.assign(name.substr(0, whole ? name.size() : nameLimit - suffix));
    candidate_ += " (";
    candidate_.append(digits, end);
    candidate_.push_back(')');
    fold(folded_, candidate_);
    // The table holds a numbered name only as a name of the list or as a cut
    // one, which is nameLimit long: one shorter, with the whole base, is new
    // while the list has shown no numbered name. Nor could it have been given
    // out by its base, whose numbers from n on are still free.
    const bool listed = !whole || candidate_.size() == nameLimit || numberedNames_ > 0;
    if ((listed && find(folded_) != notFound) || (!whole && numberedBefore(folded_))) continue;
    // A name with its whole base and a number below the base's next one
    // counts as given out without a place of its own: in a list of many
    // BBSes of one name, the numbered ones are most of the names. A cut
    // one is remembered as it is.
    if (!whole) add(folded_);
    setNextNumber(base, n + 1);
    return candidate_;
  }
}

std::size_t syncTermSectionName(const BbsEntry& entry, char (&name)[syncTermNameCapacity]) {
  // The name between the brackets: a bracket inside it would end the name
  // early or make the line no section at all.
  std::string_view listName = entry.listName.view();
  std::size_t from = 0, to = safeLength(listName);
  while (from < to && safe(listName[from]) == ' ') ++from;
  for (std::size_t i = from; i < to; ++i) {
    char c = safe(listName[i]);
    name[i - from] = c == '[' ? '(' : c == ']' ? ')' : c;
  }
  return to - from;
}

void appendSyncTermHeading(std::string& out, std::string_view name, SyncTermSectionNames& names) {
  out.push_back('[');
  out += names.take(name);
  out.push_back(']');
  out += lineEnd;
}

void appendSyncTermKeys(std::string& out, const BbsEntry& entry) {
  appendKey(out, "ConnectionType", "Modem");
  startKey(out, "Address");
  std::string_view number = entry.number.view();
  appendSafe(out, number.substr(0, safeLength(number)));
  out += lineEnd;
  std::string_view one = entry.description1.view(), two = entry.description2.view();
  one = one.substr(0, safeLength(one));
  two = two.substr(0, safeLength(two));
  if (!one.empty() || !two.empty()) {
    startKey(out, "Comment");
    appendSafe(out, one);
    if (!one.empty() && !two.empty()) out += descriptionSeparator;
    appendSafe(out, two);
    out += lineEnd;
  }
  appendKey(out, "ScreenMode", "80x25");
  appendKey(out, "Font", "Codepage 437 English");
}

void appendSyncTermEntry(std::string& out, const BbsEntry& entry, SyncTermSectionNames& names) {
  char name[syncTermNameCapacity];
  appendSyncTermHeading(out, std::string_view(name, syncTermSectionName(entry, name)), names);
  appendSyncTermKeys(out, entry);
}

}  // namespace kwartel
