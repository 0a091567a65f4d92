#include "console/prompts.h"

#include "support/test_support.h"

namespace kwartel {
namespace {

using test::foregroundAt;
using test::backgroundAt;
using test::screenRow;

TEST(Banner, FillsRowsOneToFourWhiteOnBlueAndLeavesTheCursorHiddenAtRowSix) {
  ScriptedBackend backend("");
  Console console(backend);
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
  EXPECT_EQ(screenRow(screen, 3), "\xB3 DESQview aware." + std::string(62, ' ') + "\xB3");
  for (int row = 5; row <= 25; ++row) EXPECT_EQ(screenRow(screen, row), "") << row;
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.row(), 6);
  EXPECT_FALSE(screen.cursorVisible());
  EXPECT_EQ(screen.foreground(), colour::lightGrey);
  EXPECT_EQ(screen.background(), colour::black);
}

}  // namespace
}  // namespace kwartel
