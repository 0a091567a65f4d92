#pragma once
// The text rules the whole program shares: columns counted from 1, a single
// column past the end reads as a blank, a range gives only what exists;
// searching is case-sensitive and an empty text is found at position 1 of
// every non-empty text.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/bounded_text.h"

namespace kwartel {

// The character in column `column` (1-based), or a blank past the end.
inline char columnAt(std::string_view line, std::size_t column) {
  return column >= 1 && column <= line.size() ? line[column - 1] : ' ';
}

// Columns `from` to `to` (1-based, inclusive), as far as the line reaches.
inline std::string_view columnRange(std::string_view line, std::size_t from, std::size_t to) {
  if (from < 1) from = 1;
  if (from > line.size() || to < from) return {};
  if (to > line.size()) to = line.size();
  return line.substr(from - 1, to - from + 1);
}

// Position (1-based) of the first occurrence of `needle` in `haystack`, 0 when
// there is none. An empty needle is found at 1 in any non-empty haystack.
inline std::size_t findText(std::string_view needle, std::string_view haystack) {
  if (haystack.empty()) return 0;
  if (needle.empty()) return 1;
  std::size_t at = haystack.find(needle);
  return at == std::string_view::npos ? 0 : at + 1;
}

inline bool containsText(std::string_view haystack, std::string_view needle) { return findText(needle, haystack) != 0; }

// Capitals for the letters a to z only; accented letters stay as they are.
inline char upperCaseKey(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
inline int upperCaseKey(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

inline void upperCaseInPlace(std::string& text) {
  for (char& c : text) c = upperCaseKey(c);
}
template <std::size_t N>
void upperCaseInPlace(BoundedText<N>& text) {
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = upperCaseKey(text[i]);
}

// Removes blanks (code 32) from the end; tabs and other bytes stay.
inline std::string_view trimTrailingSpaces(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return text.substr(0, n);
}
template <std::size_t N>
void trimTrailingSpaces(BoundedText<N>& text) {
  text.resize(trimTrailingSpaces(text.view()).size());
}

// A text read as a signed decimal number the way the DOS program's Val did:
// leading blanks skipped, an optional sign, digits to the end. Anything else
// (an empty text, a letter, a trailing blank) is not a number.
bool parseDosInteger(std::string_view text, long long& value);

}  // namespace kwartel
