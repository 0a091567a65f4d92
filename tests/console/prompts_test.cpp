/*
 * Runs the banner, the abort message and the small prompt helpers on a Console and inspects the
 * screen they leave: text, colours, cursor place and cursor visibility. Most of these tests give
 * the ScriptedBackend no keys, because the code they call only draws; the last one feeds it keys
 * to check upper-casing. abortRun does not return but throws ProgramEnd, so its screen is examined
 * after the catch.
 */
#include "console/prompts.h"

#include "platform/program_end.h"
#include "support/test_support.h"

namespace kwartel {
namespace {

using test::backgroundAt;
using test::foregroundAt;
using test::screenRow;

TEST(Banner, FillsRowsOneToFourWhiteOnBlueAndLeavesTheCursorHiddenAtRowSix) {
  ScriptedBackend backend("");
  Console console(backend);
  // Yellow is set beforehand to show that the banner does not depend on the caller's colours and
  // ends in light grey on black.
  console.setForeground(colour::yellow);
  showBanner(console);
  const ScreenBuffer& screen = console.screen();
  for (int row = 1; row <= 4; ++row)
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(foregroundAt(screen, column, row), colour::white) << column << "," << row;
      ASSERT_EQ(backgroundAt(screen, column, row), colour::blue) << column << "," << row;
    }
  EXPECT_EQ(screen.at(1, 1).code, 213);
  EXPECT_EQ(screen.at(80, 1).code, 184);
  EXPECT_EQ(screen.at(1, 4).code, 192);
  EXPECT_EQ(screen.at(80, 4).code, 217);
  EXPECT_EQ(screen.at(80, 2).code, 179);
  EXPECT_EQ(screenRow(screen, 2).substr(0, 14), "\xB3 KWARTEL 4.00");
  // The text with its left border takes 17 cells; 62 blanks and the right border bring the row to
  // 80.
  EXPECT_EQ(screenRow(screen, 3), "\xB3 DESQview aware." + std::string(62, ' ') + "\xB3");
  for (int row = 5; row <= 25; ++row) EXPECT_EQ(screenRow(screen, row), "") << row;
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.row(), 6);
  EXPECT_FALSE(screen.cursorVisible());
  EXPECT_EQ(screen.foreground(), colour::lightGrey);
  EXPECT_EQ(screen.background(), colour::black);
}

TEST(ConsolePrompts, AbortRunInTheMiddleOfAYellowPromptWritesTheMessageInLightGreyAtRow6) {
  ScriptedBackend backend("");
  Console console(backend);
  showBanner(console);
  console.write("Uw netnummer: ");
  // Text on row 20 lies below the part that is cleared away, so it shows whether the lower rows
  // move up or are wiped.
  console.gotoXY(1, 20);
  console.write("onderaan");
  console.gotoXY(1, 8);
  console.setForeground(colour::yellow);
  console.write("Telix directory ");
  try {
    abortRun(console);
    FAIL() << "abortRun returned";
  } catch (const ProgramEnd& end) {
    // An abort by the user counts as a normal end. The message is already on the screen, so the
    // exception carries none.
    EXPECT_EQ(end.exitCode, 0);
    EXPECT_TRUE(end.message.empty());
  }
  const ScreenBuffer& screen = console.screen();
  EXPECT_EQ(screenRow(screen, 6), "KWARTEL afgebroken.");
  // The message is 19 characters long. Each of them must be light grey although yellow was current
  // when the run was aborted.
  for (int column = 1; column <= 19; ++column) EXPECT_EQ(foregroundAt(screen, column, 6), colour::lightGrey);
  EXPECT_EQ(screenRow(screen, 7), "onderaan");  // row 20 moved up to row 7
  for (int row = 8; row <= 25; ++row) EXPECT_EQ(screenRow(screen, row), "") << row;
  EXPECT_EQ(screenRow(screen, 2).substr(0, 14), "\xB3 KWARTEL 4.00");  // the banner stays
  // showBanner hid the cursor, so abortRun has to show it again before the program ends.
  EXPECT_TRUE(screen.cursorVisible());
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.row(), 7);
}

TEST(ConsolePrompts, TheYesNoTailAndTheSpaceEnterHintHaveTheirColours) {
  ScriptedBackend backend("");
  Console console(backend);
  console.write("Alleen nieuwe (j/");
  askYesNo(console);
  // "Alleen nieuwe (j/" fills columns 1 to 17, so the tail starts at column 18 with the yellow N
  // and goes on in light grey.
  EXPECT_EQ(test::screenText(console.screen(), 18, 1, 3), "N)?");
  EXPECT_EQ(foregroundAt(console.screen(), 18, 1), colour::yellow);
  EXPECT_EQ(foregroundAt(console.screen(), 19, 1), colour::lightGrey);
  console.gotoXY(1, 2);
  spaceEnterHint(console);
  EXPECT_EQ(screenRow(console.screen(), 2), "[Gebruik Spatie, daarna ENTER]");
  EXPECT_EQ(foregroundAt(console.screen(), 1, 2), colour::lightGrey);
  // The hint is 30 characters long: the brackets at columns 1 and 30 are light grey and the text
  // between them, columns 2 to 29, is yellow.
  EXPECT_EQ(foregroundAt(console.screen(), 2, 2), colour::yellow);
  EXPECT_EQ(foregroundAt(console.screen(), 29, 2), colour::yellow);
  EXPECT_EQ(foregroundAt(console.screen(), 30, 2), colour::lightGrey);
  EXPECT_EQ(console.screen().column(), 32);  // the blank after "]"
  EXPECT_EQ(console.screen().foreground(), colour::lightGrey);
}

TEST(ConsolePrompts, KeyAnswersAreUpperCasedForTheLettersAToZOnly) {
  ScriptedBackend backend(std::string("jJz1\x82\x1b", 6));
  Console console(backend);
  std::vector<int> keys;
  for (int i = 0; i < 6; ++i) keys.push_back(console.readKeyUpper());
  // Byte 0x82 must come back as 130, not as a negative number from a signed char, and without
  // being changed to a capital.
  EXPECT_EQ(keys, (std::vector<int>{'J', 'J', 'Z', '1', 0x82, 27}));
}

}  // namespace
}  // namespace kwartel
