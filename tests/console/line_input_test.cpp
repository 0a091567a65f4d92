/*
 * Runs the console's line input on scripted keys and compares three things: the line returned, the
 * echo on the screen and where the cursor ends. A table covers the editing keys on a line that
 * fits in one row; the separate tests cover the length limit, colours, the mask and echoes that
 * wrap past column 80. The keys must include an Enter, since otherwise readLine ends in a
 * ProgramEnd when the script runs out.
 */
#include <string>

#include "console/console.h"
#include "platform/program_end.h"
#include "support/test_support.h"

namespace kwartel {
namespace {

using test::screenRow;
using test::screenText;

struct LineCase {
  const char* name;
  std::string keys;
  std::string line;  // what readLine gives
  std::string echo;  // row 6 afterwards
};

// The names serve as test names below, so they are written without blanks.
const LineCase lineCases[] = {
    {"plain", "abc\r", "abc", "abc"},
    {"LineFeedIsEnterToo", "abc\n", "abc", "abc"},
    {"BackspaceRemovesTheLastCharacter", "abc\b\bd\r", "ad", "ad"},
    {"BackspaceOnAnEmptyLineDoesNothing", "\b\bx\r", "x", "x"},
    {"EscRemovesEverythingTypedSoFar",
     "abc\x1b"
     "de\r",
     "de", "de"},
    {"EscThenEnterGivesAnEmptyLine", "abc\x1b\r", "", ""},
    // 0 then 72 is the Up key: neither code is typed text ("H" is 72).
    {"SpecialKeysAreIgnored", std::string("a\0Hb\0\x4B\r", 7), "ab", "ab"},
    {"BlanksAndCodePage437BytesAreKept", "a b\x82\r", "a b\x82", "a b\x82"},
};

class ConsoleLineInputTable : public ::testing::TestWithParam<LineCase> {};

TEST_P(ConsoleLineInputTable, EditsAndEchoes) {
  const LineCase& c = GetParam();
  // The backend is declared before the console that is built on it, so it is also destroyed after
  // it.
  ScriptedBackend backend(c.keys);
  Console console(backend);
  console.gotoXY(1, 6);
  EXPECT_EQ(console.readLine(), c.line);
  EXPECT_EQ(screenRow(console.screen(), 6), c.echo);
  // Reading stops at Enter and the whole script has been used, including the second codes of the
  // special keys.
  EXPECT_EQ(backend.keysLeft(), 0u);
  // Enter echoes a line end.
  EXPECT_EQ(console.screen().column(), 1);
  EXPECT_EQ(console.currentRow(), 7);
}

INSTANTIATE_TEST_SUITE_P(ConsoleLineInput, ConsoleLineInputTable, ::testing::ValuesIn(lineCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ConsoleLineInputLimits, AtMost126CharactersAreTakenAndEchoed) {
  ScriptedBackend backend(std::string(130, 'x') + "\r");
  Console console(backend);
  console.gotoXY(1, 6);
  // Characters 127 to 130 leave no trace: the echo is 80 on row 6 plus 46 on row 7, which is 126
  // again. Enter then moves from row 7 to row 8.
  EXPECT_EQ(console.readLine(), std::string(126, 'x'));
  EXPECT_EQ(screenRow(console.screen(), 6), std::string(80, 'x'));
  EXPECT_EQ(screenRow(console.screen(), 7), std::string(46, 'x'));
  EXPECT_EQ(console.currentRow(), 8);
}

TEST(ConsoleLineInputLimits, BackspaceAtTheLimitMakesRoomAgain) {
  ScriptedBackend backend(std::string(126, 'x') + "\bY\r");
  Console console(backend);
  // The backspace brings the line from 126 to 125 characters, so the "Y" fits as the new last one.
  // A limit that counted keys typed would refuse it.
  EXPECT_EQ(console.readLine(), std::string(125, 'x') + "Y");
}

TEST(ConsoleLineInputEcho, EchoIsInTheCurrentColours) {
  ScriptedBackend backend("ab\r");
  Console console(backend);
  console.setForeground(colour::yellow);
  console.gotoXY(5, 6);
  console.readLine();
  EXPECT_EQ(test::foregroundAt(console.screen(), 5, 6), colour::yellow);
  EXPECT_EQ(test::foregroundAt(console.screen(), 6, 6), colour::yellow);
}

TEST(ConsoleLineInputEcho, AMaskEchoesItsCharacterAndGivesWhatWasTyped) {
  ScriptedBackend backend("geheim\b\r");
  Console console(backend);
  console.gotoXY(1, 6);
  EXPECT_EQ(console.readLine('*'), "gehei");
  EXPECT_EQ(screenRow(console.screen(), 6), "*****");
}

TEST(ConsoleLineInputEcho, BackspaceGoesBackAcrossAWrappedEcho) {
  // From column 78, "abc" fills row 6 and "d" wraps to row 7. Two backspaces remove "d" and "c",
  // and "X" takes column 80, after which the cursor wraps again. There is no Enter, so the cursor
  // can be checked where typing left it.
  ScriptedBackend backend("abcd\b\bX");
  Console console(backend);
  console.gotoXY(78, 6);
  EXPECT_THROW(console.readLine(), ProgramEnd);  // the keys run out before Enter
  const ScreenBuffer& screen = console.screen();
  EXPECT_EQ(screenText(screen, 78, 6, 3), "abX");
  EXPECT_EQ(screen.at(1, 7).code, ' ');
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.row(), 7);
}

TEST(ConsoleLineInputEcho, EscErasesAWrappedEchoBackToWhereTheLineBegan) {
  ScriptedBackend backend(
      "abcdef\x1b"
      "Q\r");
  Console console(backend);
  // Four characters fit on row 6 and two wrap to row 7. Esc has to clear all six across the row
  // boundary, or "Q" would not land in column 77 again.
  console.gotoXY(77, 6);
  EXPECT_EQ(console.readLine(), "Q");
  EXPECT_EQ(screenText(console.screen(), 77, 6, 4), "Q   ");
  EXPECT_EQ(screenRow(console.screen(), 7), "");
}

TEST(ConsoleLineInputEcho, EnterEchoesALineEndFromTheMiddleOfARow) {
  ScriptedBackend backend("ab\r");
  Console console(backend);
  console.gotoXY(10, 8);
  console.readLine();
  EXPECT_EQ(console.screen().column(), 1);
  EXPECT_EQ(console.currentRow(), 9);
}

}  // namespace
}  // namespace kwartel
