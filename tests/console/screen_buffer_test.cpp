/*
 * Drives the 80 by 25 text screen through writes, line ends, scrolling, clearing and cursor moves,
 * and compares cells, colours and cursor afterwards. Most tests label the rows first and then
 * change the colours, so that moved rows are told from new blank ones by both text and attribute.
 * An attribute is the background times 16 plus the foreground: yellow (14) on blue (1) is 0x1E.
 * Columns and rows count from 1.
 */
#include "console/screen_buffer.h"
#include "console/prompts.h"

#include <string>

#include "support/test_support.h"

namespace kwartel {
namespace {

using test::screenRow;
using test::screenText;

// Rows labelled "row N" so that moved rows can be recognised.
void labelRows(ScreenBuffer& screen) {
  // The longest label ends at column 6 of row 25, so nothing scrolls while labelling. The cursor
  // stays behind that last label, which is why the tests place it anew.
  for (int row = 1; row <= ScreenBuffer::rows; ++row) {
    screen.gotoXY(1, row);
    test::writeText(screen, "row " + std::to_string(row));
  }
}

// Compares the attribute as well as the blank, since text alone would not show a row cleared in
// the wrong colours.
void expectBlankRow(const ScreenBuffer& screen, int row, std::uint8_t attribute) {
  for (int column = 1; column <= ScreenBuffer::columns; ++column)
    ASSERT_EQ(screen.at(column, row), (Cell{' ', attribute})) << column << "," << row;
}

TEST(ConsoleScreenBuffer, WritePastColumn80GoesOnAtColumn1OfTheNextRow) {
  ScreenBuffer screen;
  screen.gotoXY(79, 3);
  test::writeText(screen, "abc");
  EXPECT_EQ(screen.at(79, 3).code, 'a');
  EXPECT_EQ(screen.at(80, 3).code, 'b');
  EXPECT_EQ(screen.at(1, 4).code, 'c');
  EXPECT_EQ(screen.column(), 2);
  EXPECT_EQ(screen.row(), 4);
}

TEST(ConsoleScreenBuffer, WholeNumbersHaveAMinusSignAndNoLeadingBlanksAndWrapLikeText) {
  ScriptedBackend backend("");
  Console console(backend);
  // Five characters from column 78: "-12" fills columns 78 to 80, and "34" goes on at column 1 of
  // row 2.
  console.gotoXY(78, 1);
  console.writeNumber(-1234);
  const ScreenBuffer& screen = console.screen();
  EXPECT_EQ(screenText(screen, 78, 1, 3), "-12");
  EXPECT_EQ(screenRow(screen, 2), "34");
  console.gotoXY(1, 3);
  console.writeNumber(0);
  EXPECT_EQ(screenRow(screen, 3), "0");
}

TEST(ConsoleScreenBuffer, WriteIntoTheBottomRightCellScrollsTheScreenUp) {
  ScreenBuffer screen;
  labelRows(screen);
  screen.setForeground(colour::yellow);
  screen.setBackground(colour::blue);
  screen.gotoXY(80, 25);
  // Z is stored at (80,25) first; the cursor then has no next row, so everything moves up one and
  // Z is found at (80,24).
  screen.writeChar('Z');
  EXPECT_EQ(screenRow(screen, 1), "row 2");
  EXPECT_EQ(screen.at(80, 24).code, 'Z');
  EXPECT_EQ(screenText(screen, 1, 24, 6), "row 25");
  expectBlankRow(screen, 25, 0x1E);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.row(), 25);
}

TEST(ConsoleScreenBuffer, LineEndOnRow25ScrollsAndTheNewRowIsBlankInTheCurrentColours) {
  ScreenBuffer screen;
  labelRows(screen);
  screen.setForeground(colour::red);
  screen.setBackground(colour::cyan);
  // The label "row 25" ends at column 6, so three blanks stand between it and "end" in the moved
  // row. Red (4) on cyan (3) gives 0x34.
  screen.gotoXY(10, 25);
  test::writeText(screen, "end");
  screen.lineEnd();
  EXPECT_EQ(screenRow(screen, 1), "row 2");
  EXPECT_EQ(screenRow(screen, 24), "row 25   end");
  EXPECT_EQ(screen.at(10, 24).attribute, 0x34);
  EXPECT_EQ(screen.at(1, 24).attribute, 0x07);  // the row moved with its own colours
  expectBlankRow(screen, 25, 0x34);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.row(), 25);
}

TEST(ConsoleScreenBuffer, LineEndAboveRow25MovesToColumn1WithoutScrolling) {
  ScreenBuffer screen;
  labelRows(screen);
  // Row 24 is the last one with a row below it, the boundary at which a line end must not scroll
  // yet.
  screen.gotoXY(30, 24);
  screen.lineEnd();
  EXPECT_EQ(screenRow(screen, 1), "row 1");
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.row(), 25);
}

TEST(ConsoleScreenBuffer, ClearScreenBlanksEveryCellInTheCurrentColoursAndHomesTheCursor) {
  ScreenBuffer screen;
  labelRows(screen);
  screen.setForeground(colour::white);
  screen.setBackground(colour::blue);
  screen.clearScreen();
  for (int row = 1; row <= ScreenBuffer::rows; ++row) expectBlankRow(screen, row, 0x1F);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.row(), 1);
}

TEST(ConsoleScreenBuffer, DeleteLineMovesTheRowsBelowUpAndKeepsTheCursor) {
  ScreenBuffer screen;
  labelRows(screen);
  // Only the background is set; the foreground is still 7, so the row added at the bottom has
  // 0x47.
  screen.setBackground(colour::red);
  screen.gotoXY(7, 10);
  screen.deleteLine();
  EXPECT_EQ(screenRow(screen, 9), "row 9");
  EXPECT_EQ(screenRow(screen, 10), "row 11");
  EXPECT_EQ(screenRow(screen, 24), "row 25");
  expectBlankRow(screen, 25, 0x47);
  EXPECT_EQ(screen.column(), 7);
  EXPECT_EQ(screen.row(), 10);
}

// The first row and the last: every row moves up, or none and the last is
// blanked.
TEST(ConsoleScreenBuffer, DeleteLineOnTheFirstAndTheLastRow) {
  for (int row : {1, ScreenBuffer::rows}) {
    SCOPED_TRACE(row);
    ScreenBuffer screen;
    labelRows(screen);
    screen.gotoXY(1, row);
    screen.deleteLine();
    // Rows above the deleted one keep their label, the others show the next: for row 1 all 24 move
    // up, for row 25 none does.
    for (int r = 1; r < ScreenBuffer::rows; ++r)
      EXPECT_EQ(screenRow(screen, r), "row " + std::to_string(r < row ? r : r + 1));
    expectBlankRow(screen, ScreenBuffer::rows, 0x07);
  }
}

TEST(ConsoleScreenBuffer, ClearWorkAreaMovesRows19To25UpToRows6To12) {
  ScriptedBackend backend("");
  Console console(backend);
  labelRows(console.screen());
  console.setForeground(colour::yellow);
  clearWorkArea(console);
  const ScreenBuffer& screen = console.screen();
  for (int row = 1; row <= 5; ++row) EXPECT_EQ(screenRow(screen, row), "row " + std::to_string(row));
  // Thirteen rows disappear from row 6 down, so row 19 lands on 6 and row 25 on 12. That leaves 13
  // blank rows, 13 to 25, in yellow on black, 0x0E.
  for (int row = 6; row <= 12; ++row) EXPECT_EQ(screenRow(screen, row), "row " + std::to_string(row + 13));
  for (int row = 13; row <= 25; ++row) expectBlankRow(screen, row, 0x0E);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.row(), 6);
  EXPECT_EQ(screen.foreground(), colour::yellow);  // the colours are not touched
}

TEST(ConsoleScreenBuffer, GotoOutsideTheScreenIsIgnored) {
  // One step past each edge, then both coordinates at once. A bad column also voids a good row:
  // after {81, 5} the row is still 7.
  const std::pair<int, int> outside[] = {{0, 5}, {81, 5}, {5, 0}, {5, 26}, {-1, -1}, {100, 100}};
  for (auto [column, row] : outside) {
    ScreenBuffer screen;
    screen.gotoXY(12, 7);
    screen.gotoXY(column, row);
    EXPECT_EQ(screen.column(), 12) << column << "," << row;
    EXPECT_EQ(screen.row(), 7) << column << "," << row;
  }
  ScreenBuffer screen;
  // The limits themselves are valid positions.
  screen.gotoXY(80, 25);
  EXPECT_EQ(screen.column(), 80);
  EXPECT_EQ(screen.row(), 25);
}

TEST(ConsoleScreenBuffer, SettingOneColourLeavesTheOther) {
  ScreenBuffer screen;
  screen.setBackground(colour::blue);
  screen.setForeground(colour::yellow);
  test::writeText(screen, "x");
  screen.setForeground(colour::white);
  test::writeText(screen, "y");
  EXPECT_EQ(screen.at(1, 1).attribute, 0x1E);
  EXPECT_EQ(screen.at(2, 1).attribute, 0x1F);
}

TEST(ConsoleScreenBuffer, ACursorChangeCountsAsAChangeForTheBackEnd) {
  ScreenBuffer screen;
  std::uint64_t before = screen.generation();
  screen.setCursorVisible(false);
  EXPECT_NE(screen.generation(), before);
  before = screen.generation();
  // Setting the state it already has leaves the generation alone, so a back end comparing
  // generations sees no change.
  screen.setCursorVisible(false);
  EXPECT_EQ(screen.generation(), before);
}

}  // namespace
}  // namespace kwartel
