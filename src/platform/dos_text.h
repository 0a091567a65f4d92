#pragma once
// The text rules the whole program shares: columns counted from 1, a single
// column past the end reads as a blank, a range gives only what exists;
// searching is case-sensitive and an empty text is found at position 1 of
// every non-empty text.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

inline std::uint64_t byteSwapped(std::uint64_t word) { return __builtin_bswap64(word); }

// Eight bytes read from memory at once, the first of them lowest.
inline std::uint64_t eightBytesAt(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = byteSwapped(word);
  return word;
}

// A mark in the high bit of the lowest byte of `word` that is `byte`, and
// possibly of later bytes; 0 when no byte is.
inline std::uint64_t bytesEqualTo(std::uint64_t word, char byte) {
  constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
  const std::uint64_t x = word ^ (ones * static_cast<unsigned char>(byte));
  return (x - ones) & ~x & highs;
}
// A mark in the high bit of the lowest byte of `word` that is below `limit`
// (at most 128), and possibly of later bytes; 0 when no byte is.
inline std::uint64_t bytesBelow(std::uint64_t word, char limit) {
  constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
  return (word - ones * static_cast<unsigned char>(limit)) & ~word & highs;
}
inline bool wordHoldsByte(std::uint64_t word, char byte) { return bytesEqualTo(word, byte) != 0; }

// Position (1-based) of the first occurrence of `needle` in `haystack`, 0 when
// there is none. An empty needle is found at 1 in any non-empty haystack.
inline std::size_t findText(std::string_view needle, std::string_view haystack) {
  if (haystack.empty()) return 0;
  if (needle.empty()) return 1;
  if (needle.size() > haystack.size()) return 0;
  // The list's fields are a few columns wide: looking at eight places at a
  // time for the needle's first byte beats a library search, whose call
  // costs more than the field. Longer texts go to the library.
  constexpr std::size_t shortField = 32;
  if (haystack.size() > shortField) {
    std::size_t at = haystack.find(needle);
    return at == std::string_view::npos ? 0 : at + 1;
  }
  const char first = needle.front();
  const std::size_t starts = haystack.size() - needle.size() + 1;
  std::size_t i = 0;
  while (i < starts) {
    if (i + sizeof(std::uint64_t) <= starts) {
      std::uint64_t word;
      std::memcpy(&word, haystack.data() + i, sizeof word);
      if (!wordHoldsByte(word, first)) {
        i += sizeof word;
        continue;
      }
    }
    const std::size_t stop = i + sizeof(std::uint64_t) < starts ? i + sizeof(std::uint64_t) : starts;
    for (; i < stop; ++i) {
      if (haystack[i] != first) continue;
      std::size_t k = 1;
      while (k < needle.size() && haystack[i + k] == needle[k]) ++k;
      if (k == needle.size()) return i + 1;
    }
  }
  return 0;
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
  // A name of the list is padded with a score of blanks: eight at a time.
  constexpr std::uint64_t eightBlanks = 0x2020202020202020u;
  while (n >= sizeof eightBlanks) {
    const std::uint64_t notBlank = eightBytesAt(text.data() + n - sizeof eightBlanks) ^ eightBlanks;
    // The last bytes of the text are the word's highest.
    n -= static_cast<std::size_t>(std::countl_zero(notBlank)) / 8;
    if (notBlank != 0) return text.substr(0, n);
  }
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
