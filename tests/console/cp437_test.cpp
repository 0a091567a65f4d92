/*
 * Checks the conversion between code page 437 and Unicode in both directions, mostly by walking
 * through the whole range of codes instead of sampling it. The first tests look at single codes
 * and their glyphs, the later ones at the way back from Unicode. The table at the end feeds whole
 * UTF-8 strings, sound and broken, to the reader the tests use for screen output, and each row
 * runs as a test of its own.
 */
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/named_case.h"
#include "support/utf8_reader.h"

namespace kwartel {
namespace {

TEST(ConsoleCp437, EveryCodeHasItsOwnGlyphExceptCode0WhichIsShownAsABlank) {
  // Groups the codes by the character they give. Codes 0 and 32 share the blank, so 256 codes make
  // 255 groups, and any other shared glyph would lower that count.
  std::map<char32_t, std::vector<int>> codesOf;
  for (int code = 0; code < 256; ++code) codesOf[cp437::toUnicode(static_cast<std::uint8_t>(code))].push_back(code);
  EXPECT_EQ(codesOf.size(), 255u);
  for (const auto& [point, codes] : codesOf) {
    if (point == U' ')
      EXPECT_EQ(codes, (std::vector<int>{0, 32}));
    else
      EXPECT_EQ(codes.size(), 1u) << "U+" << std::hex << static_cast<unsigned>(point);
  }
}

TEST(ConsoleCp437, NoGlyphPutsAControlByteOnTheTerminal) {
  for (int code = 0; code < 256; ++code) {
    std::string_view glyph = cp437::glyph(static_cast<std::uint8_t>(code));
    ASSERT_FALSE(glyph.empty()) << code;
    for (char byte : glyph) {
      // Plain char may be signed, and then bytes from 0x80 up would be negative and fail the
      // comparison with 0x20.
      auto b = static_cast<unsigned char>(byte);
      EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "code " << code;
    }
  }
}

TEST(ConsoleCp437, KnownGlyphs) {
  EXPECT_EQ(cp437::glyph(0x82), "é");
  EXPECT_EQ(cp437::glyph(0xC9), "╔");
  EXPECT_EQ(cp437::glyph(0xCD), "═");
  EXPECT_EQ(cp437::glyph(0xB3), "│");
  EXPECT_EQ(cp437::glyph(0xE1), "ß");
  EXPECT_EQ(cp437::glyph(0x01), "☺");
  EXPECT_EQ(cp437::glyph(0x7F), "⌂");
  EXPECT_EQ(cp437::glyph('A'), "A");
}

TEST(ConsoleCp437, CodesFrom32To255GoToUnicodeAndBack) {
  for (int code = 32; code < 256; ++code)
    EXPECT_EQ(cp437::fromUnicode(cp437::toUnicode(static_cast<std::uint8_t>(code))), code) << code;
  // The same range once more as one string. Code 0 could not make the trip: it is shown as a
  // blank, which comes back as 32.
  std::string all;
  for (int code = 32; code < 256; ++code) all.push_back(static_cast<char>(code));
  EXPECT_EQ(test::fromUtf8(cp437::toUtf8(all)), all);
}

TEST(ConsoleCp437, ControlCharactersAreKeysAndUnknownCharactersHaveNoCode) {
  EXPECT_EQ(cp437::fromUnicode(U'\r'), 13);
  EXPECT_EQ(cp437::fromUnicode(27), 27);
  // -1 lies outside the codes 0 to 255, so it can't be confused with a real one.
  EXPECT_EQ(cp437::fromUnicode(U'€'), -1);
  EXPECT_EQ(cp437::fromUnicode(U'ő'), -1);
}

struct Utf8Case {
  const char* name;
  std::string utf8;
  std::string codes;
};

// A well-shaped but forbidden sequence gives a single '?', as with the three bytes of the overlong
// slash. Bytes that can't begin a sequence give one each, so C0 80 makes two and the F8 row four.
// A sequence cut short gives one '?' and does not swallow the plain character behind it: C3
// followed by "(" gives "?(".
const Utf8Case utf8Cases[] = {
    {"Accented", "café ñ", "caf\x82 \xA4"},
    {"BoxLines", "╔═╗", "\xC9\xCD\xBB"},
    {"NoCodePage437Character", "€😀", "??"},
    {"StrayContinuationByte",
     "a\x80"
     "b",
     "a?b"},
    {"TruncatedAtTheEnd", "a\xC3", "a?"},
    {"TruncatedThreeByteAtTheEnd", "a\xE2\x95", "a?"},
    {"LeadByteFollowedByAPlainCharacter", "\xC3(", "?("},
    {"OverlongSlashIsNotASlash", "\xE0\x80\xAF", "?"},
    {"OverlongZeroIsNotCode0", "\xC0\x80", "??"},
    {"FiveByteLeadIsBroken", "\xF8\x80\x80\x80", "????"},
    {"EncodedSurrogate", "\xED\xA0\x80", "?"},
    {"BeyondUnicode", "\xF4\x90\x80\x80", "?"},
};

class ConsoleCp437FromUtf8Table : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(ConsoleCp437FromUtf8Table, Decodes) { EXPECT_EQ(test::fromUtf8(GetParam().utf8), GetParam().codes); }

// The row's name becomes part of the test name, so it must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(ConsoleCp437FromUtf8, ConsoleCp437FromUtf8Table, ::testing::ValuesIn(utf8Cases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace kwartel
