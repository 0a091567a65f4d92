#include "console/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// After gtest: curses.h defines short macros (OK, ERR, ...) of its own.
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace kwartel {
namespace {

using terminal_keys::PcKey;

// The key reads the PC program sees, one after the other.
std::vector<int> reads(const std::vector<PcKey>& keys) {
  std::vector<int> codes;
  for (PcKey key : keys)
    for (int code : terminal_keys::readsOf(key)) codes.push_back(code);
  return codes;
}

struct CharactersCase {
  const char* name;
  std::u32string input;
  std::vector<int> reads;
};

const CharactersCase charactersCases[] = {
    {"Letter", U"a", {'a'}},
    {"CarriageReturnIsEnter", U"\r", {13}},
    {"LineFeedIsEnter", U"\n", {13}},
    {"DeleteIsBackspace", U"\x7f", {8}},
    {"CtrlHIsBackspace", U"\b", {8}},
    {"EscAlone", U"\x1b", {27}},
    {"TwoEscs", U"\x1b\x1b", {27, 27}},
    {"AltLetterIsEscThenTheLetter", U"\x1bx", {27, 'x'}},
    {"EscBracketWithoutAnEndIsTyped", U"\x1b[", {27, '['}},
    {"CtrlC", U"\x03", {3}},
    {"Tab", U"\t", {9}},
    {"EAcuteIs130", U"é", {130}},
    {"UmlautAndSharpS", U"üß", {129, 225}},
    {"BoxLineTypedOrPasted", U"═", {205}},
    {"CharacterWithoutCodeIsDropped", U"a€b", {'a', 'b'}},
    {"CtrlAtIsZeroThenScanCode3", std::u32string(1, U'\0'), {0, 3}},
    {"UpCsi", U"\x1b[A", {0, 72}},
    {"DownCsi", U"\x1b[B", {0, 80}},
    {"RightCsi", U"\x1b[C", {0, 77}},
    {"LeftCsi", U"\x1b[D", {0, 75}},
    {"UpSs3", U"\x1bOA", {0, 72}},
    {"CtrlUpCountsAsUp", U"\x1b[1;5A", {0, 72}},
    {"HomeCsiH", U"\x1b[H", {0, 71}},
    {"EndCsiF", U"\x1b[F", {0, 79}},
    {"HomeTilde", U"\x1b[1~", {0, 71}},
    {"InsTilde", U"\x1b[2~", {0, 82}},
    {"DelTilde", U"\x1b[3~", {0, 83}},
    {"EndTilde", U"\x1b[4~", {0, 79}},
    {"PgUpTilde", U"\x1b[5~", {0, 73}},
    {"PgDnTilde", U"\x1b[6~", {0, 81}},
    {"F1Ss3", U"\x1bOP", {0, 59}},
    {"F4Ss3", U"\x1bOS", {0, 62}},
    {"F1Tilde", U"\x1b[11~", {0, 59}},
    {"F5Tilde", U"\x1b[15~", {0, 63}},
    {"F6Tilde", U"\x1b[17~", {0, 64}},
    {"F10Tilde", U"\x1b[21~", {0, 68}},
    {"F1LinuxConsole", U"\x1b[[A", {0, 59}},
    {"F5LinuxConsole", U"\x1b[[E", {0, 63}},
    {"F12HasNoPcCodeAndIsDroppedWhole", U"\x1b[24~a", {'a'}},
    {"BracketedPasteMarksAreDropped", U"\x1b[200~hi\x1b[201~", {'h', 'i'}},
    {"KeypadEnter", U"\x1bOM", {13}},
    {"KeypadDigit", U"\x1bOr", {'2'}},
    {"SequencesInARow", U"\x1b[A\x1b[B\x1b", {0, 72, 0, 80, 27}},
};

class ConsoleTerminalKeysTable : public ::testing::TestWithParam<CharactersCase> {};

TEST_P(ConsoleTerminalKeysTable, CharactersBecomePcKeyReads) {
  EXPECT_EQ(reads(terminal_keys::fromCharacters(GetParam().input)), GetParam().reads);
}

INSTANTIATE_TEST_SUITE_P(ConsoleTerminalKeys, ConsoleTerminalKeysTable, ::testing::ValuesIn(charactersCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ConsoleTerminalCursesKeys, KeysNcursesRecognisedBecomePcKeyReads) {
  const std::pair<int, std::vector<int>> table[] = {
      {KEY_UP, {0, 72}},   {KEY_DOWN, {0, 80}},  {KEY_LEFT, {0, 75}},  {KEY_RIGHT, {0, 77}}, {KEY_HOME, {0, 71}},
      {KEY_END, {0, 79}},  {KEY_PPAGE, {0, 73}}, {KEY_NPAGE, {0, 81}}, {KEY_IC, {0, 82}},    {KEY_DC, {0, 83}},
      {KEY_F(1), {0, 59}}, {KEY_F(2), {0, 60}},  {KEY_F(10), {0, 68}}, {KEY_A1, {0, 71}},    {KEY_C3, {0, 81}},
      {KEY_BTAB, {0, 15}}, {KEY_ENTER, {13}},    {KEY_BACKSPACE, {8}},
  };
  for (const auto& [code, expected] : table) {
    auto key = terminal_keys::fromCursesKey(code);
    ASSERT_TRUE(key.has_value()) << code;
    EXPECT_EQ(terminal_keys::readsOf(*key), expected) << code;
  }
}

TEST(ConsoleTerminalCursesKeys, KeysWithoutAPcCodeGiveNothing) {
  for (int code : {KEY_F(11), KEY_F(12), KEY_MOUSE, KEY_RESIZE, KEY_B2})
    EXPECT_FALSE(terminal_keys::fromCursesKey(code).has_value()) << code;
}

TEST(ConsoleTerminalCursesKeys, OnlyCtrlCAsACharacterIsTheInterrupt) {
  EXPECT_TRUE(terminal_keys::isInterrupt(terminal_keys::character(3)));
  EXPECT_FALSE(terminal_keys::isInterrupt(terminal_keys::special(3)));  // Ctrl-@: 0 then 3
  EXPECT_FALSE(terminal_keys::isInterrupt(terminal_keys::character(27)));
}

}  // namespace
}  // namespace kwartel
