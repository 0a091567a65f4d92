#include "platform/dos_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bounded_text.h"

namespace kwartel {
namespace {

// The rules of the text search, written the plain way: the first position
// from 1, an empty needle at 1 of every non-empty haystack.
std::size_t plainFind(std::string_view needle, std::string_view haystack) {
  if (haystack.empty()) return 0;
  if (needle.empty()) return 1;
  std::size_t at = haystack.find(needle);
  return at == std::string_view::npos ? 0 : at + 1;
}

// Haystacks of every length up to past the short-field limit, with the
// needle's first byte and the needle itself at every place: the eight-byte
// steps, their ends and the word left over all take their turn.
TEST(PlatformDosText, FindTextAgreesWithThePlainSearchAtEveryPlaceAndLength) {
  const std::vector<std::string> needles = {"", "O", "OF", "NAAM", "OFFLINE", "NAAM-MOD", "0123456789ABCDEFG"};
  for (const std::string& needle : needles) {
    for (std::size_t length = 0; length <= 40; ++length) {
      const std::string blank(length, '.');
      EXPECT_EQ(findText(needle, blank), plainFind(needle, blank)) << needle << " in " << length;
      for (std::size_t at = 0; at < length; ++at) {
        std::string first = blank;
        first[at] = needle.empty() ? 'O' : needle.front();  // a start that fails
        EXPECT_EQ(findText(needle, first), plainFind(needle, first)) << needle << " " << length << " " << at;
        std::string whole = blank;
        whole.replace(at, needle.size(), needle);
        whole.resize(length, '.');  // a needle cut by the end of the haystack
        EXPECT_EQ(findText(needle, whole), plainFind(needle, whole)) << needle << " " << length << " " << at;
        std::string twice = whole + whole;
        EXPECT_EQ(findText(needle, twice), plainFind(needle, twice)) << needle << " " << length << " " << at;
      }
    }
  }
}

TEST(PlatformDosText, TrimTrailingSpacesRemovesOnlyTheBlanksAtTheEnd) {
  for (std::size_t kept = 0; kept <= 20; ++kept) {
    for (std::size_t blanks = 0; blanks <= 40; ++blanks) {
      // A tab and a blank inside stay; the kept part ends in a non-blank.
      std::string text;
      for (std::size_t i = 0; i < kept; ++i) text.push_back(i % 3 == 1 ? ' ' : (i % 5 == 2 ? '\t' : 'x'));
      if (kept != 0) text.back() = 'y';
      const std::string expected = text;
      text.append(blanks, ' ');
      EXPECT_EQ(trimTrailingSpaces(std::string_view(text)), expected) << kept << " + " << blanks;
    }
  }
  EXPECT_EQ(trimTrailingSpaces(std::string_view("ab\t  ")), "ab\t");
  EXPECT_EQ(trimTrailingSpaces(std::string_view("        \xFF        ")), "        \xFF");
}

// Every length a bounded text can take, assigned and appended in two
// pieces, and cut at the capacity.
TEST(PlatformDosText, BoundedTextCopiesEveryLengthExactly) {
  std::string source;
  for (int i = 0; i < 300; ++i) source.push_back(static_cast<char>(i * 7 + 1));
  for (std::size_t length = 0; length <= source.size(); ++length) {
    const std::string_view text(source.data(), length);
    BoundedText<255> assigned(text);
    EXPECT_EQ(assigned.view(), text.substr(0, 255)) << length;
    BoundedText<255> appended(text.substr(0, length / 3));
    appended.append(text.substr(length / 3));
    EXPECT_EQ(appended.view(), text.substr(0, 255)) << length;
    BoundedText<25> small;
    small.append(text.substr(0, length % 30));
    small.append(text);
    EXPECT_EQ(small.view(), (std::string(text.substr(0, length % 30)) + std::string(text)).substr(0, 25)) << length;
    // In blocks, with no byte, a few bytes or more than a block readable
    // after the text; over an old, longer text.
    for (std::size_t more : {0, 1, 31, 32, 45}) {
      const std::string readable = std::string(text) + std::string(more, '\r');
      const std::string_view inside = std::string_view(readable).substr(0, length);
      BoundedText<255> blocks(std::string(255, '#'));
      blocks.assignFromBlocks(inside, readable.size());
      EXPECT_EQ(blocks.view(), text.substr(0, 255)) << length << " with " << more;
      BoundedText<25> smallBlocks(std::string(25, '#'));
      smallBlocks.assignFromBlocks(inside, readable.size());
      EXPECT_EQ(smallBlocks.view(), text.substr(0, 25)) << length << " with " << more;
    }
  }
}

}  // namespace
}  // namespace kwartel
