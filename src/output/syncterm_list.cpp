#include "output/syncterm_list.h"

#include <array>
#include <charconv>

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
};
constexpr SafeBytes safeBytes;

std::string safeText(std::string_view codes) {
  std::string text(codes.size(), ' ');
  for (std::size_t i = 0; i < codes.size(); ++i) text[i] = safeBytes.to[static_cast<unsigned char>(codes[i])];
  return text;
}

std::string_view withoutTrailingBlanks(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return text.substr(0, n);
}

std::string_view withoutBlanksAround(std::string_view text) {
  std::size_t from = 0;
  while (from < text.size() && text[from] == ' ') ++from;
  return withoutTrailingBlanks(text.substr(from));
}

// The name between the brackets: a bracket inside it would end the name
// early or make the line no section at all.
std::string sectionNameOf(std::string_view listName) {
  std::string name(withoutBlanksAround(safeText(listName)));
  for (char& c : name) {
    if (c == '[') c = '(';
    if (c == ']') c = ')';
  }
  return name;
}

std::string folded(std::string_view name) {
  std::string key(name);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return key;
}

void appendKey(std::string& out, std::string_view key, std::string_view value) {
  out += keyPrefix;
  out += key;
  out.push_back('=');
  out += value;
  out += lineEnd;
}

}  // namespace

std::string SyncTermSectionNames::take(std::string_view name) {
  std::string key = folded(name);
  if (taken_.insert(key).second) return std::string(name);
  unsigned& next = nextNumber_.try_emplace(std::move(key), 2).first->second;
  for (;; ++next) {
    char digits[16];
    char* end = std::to_chars(digits, digits + sizeof digits, next).ptr;
    std::string suffix = " (";
    suffix.append(digits, end);
    suffix.push_back(')');
    std::string candidate(name.substr(0, std::min(name.size(), nameLimit - suffix.size())));
    candidate += suffix;
    if (taken_.insert(folded(candidate)).second) {
      ++next;
      return candidate;
    }
  }
}

void appendSyncTermEntry(std::string& out, const BbsEntry& entry, SyncTermSectionNames& names) {
  out.push_back('[');
  out += names.take(sectionNameOf(entry.listName.view()));
  out.push_back(']');
  out += lineEnd;
  appendKey(out, "ConnectionType", "Modem");
  appendKey(out, "Address", withoutTrailingBlanks(safeText(entry.number.view())));
  const std::string first = safeText(entry.description1.view()), second = safeText(entry.description2.view());
  std::string_view one = withoutTrailingBlanks(first), two = withoutTrailingBlanks(second);
  if (!one.empty() || !two.empty()) {
    std::string comment(one);
    if (!one.empty() && !two.empty()) comment += descriptionSeparator;
    comment += two;
    appendKey(out, "Comment", comment);
  }
  appendKey(out, "ScreenMode", "80x25");
  appendKey(out, "Font", "Codepage 437 English");
}

}  // namespace kwartel
