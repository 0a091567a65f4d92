/*
 * Checks how PC colours are turned into what a terminal can show. depthFor first picks sixteen
 * colours, eight or none from the terminal's colour and pair counts; lookFor then gives a cell its
 * colour numbers, pair number, bold and reverse for that depth. All of it is plain calculation on
 * numbers, so no terminal is needed.
 */
#include "console/terminal_colours.h"

#include <gtest/gtest.h>

#include <set>

#include "console/screen_buffer.h"

namespace kwartel {
namespace {

namespace tc = terminal_colours;

TEST(ConsoleTerminalColours, AnsiNumbersSwapTheRedAndBlueBitsAndKeepBright) {
  // PC:   black blue green cyan red magenta brown grey, then the bright half.
  const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  // PC blue is 1 and ANSI blue is 4, and red is the other way round. Yellow, 14 or binary 1110,
  // becomes 1011, which is 11: the outer two of the low three bits change places and the bright
  // bit stays.
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(tc::ansiColour(pc), ansi[pc]) << pc;
}

TEST(ConsoleTerminalColours, DepthFollowsWhatTheTerminalOffers) {
  // Sixteen foregrounds on eight backgrounds need 128 pairs, and eight on eight need 64. Enough
  // colours with too few pairs therefore gives a lower depth.
  EXPECT_EQ(tc::depthFor(256, 65536), tc::Depth::sixteen);
  EXPECT_EQ(tc::depthFor(16, 256), tc::Depth::sixteen);
  EXPECT_EQ(tc::depthFor(16, 64), tc::Depth::eight);  // too few pairs for 16 foregrounds
  EXPECT_EQ(tc::depthFor(8, 64), tc::Depth::eight);
  EXPECT_EQ(tc::depthFor(8, 32), tc::Depth::none);
  EXPECT_EQ(tc::depthFor(0, 0), tc::Depth::none);
}

TEST(ConsoleTerminalColours, WhiteOnBlueInSixteenColoursIsBrightWhiteWithoutBold) {
  tc::CellLook look = tc::lookFor(tc::Depth::sixteen, colour::white, colour::blue, 65536);
  EXPECT_EQ(look.foreground, 15);
  EXPECT_EQ(look.background, 4);
  EXPECT_FALSE(look.bold);
}

TEST(ConsoleTerminalColours, InEightColoursTheBrightHalfIsBold) {
  tc::CellLook white = tc::lookFor(tc::Depth::eight, colour::white, colour::blue, 64);
  EXPECT_EQ(white.foreground, 7);
  EXPECT_EQ(white.background, 4);
  EXPECT_TRUE(white.bold);
  // Yellow is 14: its low three bits, 6, become ANSI 3, and its bright bit becomes bold.
  tc::CellLook yellow = tc::lookFor(tc::Depth::eight, colour::yellow, colour::black, 64);
  EXPECT_EQ(yellow.foreground, 3);
  EXPECT_TRUE(yellow.bold);
  tc::CellLook red = tc::lookFor(tc::Depth::eight, colour::red, colour::black, 64);
  EXPECT_EQ(red.foreground, 1);
  EXPECT_FALSE(red.bold);
}

TEST(ConsoleTerminalColours, EveryCombinationHasItsOwnPairWithinWhatTheTerminalHas) {
  struct Terminal {
    tc::Depth depth;
    int pairs;
    // How many different colour combinations the depth can show: 16 * 8 = 128 or 8 * 8 = 64.
    std::size_t distinct;
  };
  // With exactly 64 pairs, black on black falls back to the default pair 0.
  for (Terminal t : {Terminal{tc::Depth::sixteen, 65536, 128}, Terminal{tc::Depth::sixteen, 128, 128},
                     Terminal{tc::Depth::eight, 65, 64}, Terminal{tc::Depth::eight, 64, 64}}) {
    std::set<std::pair<int, int>> combinations;
    std::set<int> pairs;
    for (int foreground = 0; foreground < 16; ++foreground)
      for (int background = 0; background < 8; ++background) {
        tc::CellLook look = tc::lookFor(t.depth, foreground, background, t.pairs);
        // Pair numbers start at 0, so a terminal with 64 pairs accepts 0 to 63.
        ASSERT_LT(look.pair, t.pairs);
        ASSERT_LE(look.pair, tc::pairsUsed(t.depth, t.pairs));
        // A pair is noted only when its colours are new. At depth eight, foregrounds 8 to 15
        // repeat the colours of 0 to 7 and differ only in bold, so they add nothing.
        if (combinations.insert({look.foreground, look.background}).second) pairs.insert(look.pair);
        // The same colours always get the same pair.
        EXPECT_EQ(look.pair,
                  tc::lookFor(t.depth, foreground & (t.depth == tc::Depth::eight ? 7 : 15), background, t.pairs).pair);
      }
    // If two combinations shared a pair, this set would be smaller than the set of combinations.
    EXPECT_EQ(pairs.size(), t.distinct);
    EXPECT_EQ(combinations.size(), t.distinct);
  }
}

TEST(ConsoleTerminalColours, WithoutColoursBrightIsBoldAndAColouredBackgroundIsReverse) {
  // White has the bright bit, which gives bold, and blue is not black, which gives reverse. With
  // no pairs on offer, pair 0 is the only one to use.
  tc::CellLook banner = tc::lookFor(tc::Depth::none, colour::white, colour::blue, 0);
  EXPECT_EQ(banner.pair, 0);
  EXPECT_TRUE(banner.bold);
  EXPECT_TRUE(banner.reverse);
  tc::CellLook text = tc::lookFor(tc::Depth::none, colour::lightGrey, colour::black, 0);
  EXPECT_FALSE(text.bold);
  EXPECT_FALSE(text.reverse);
}

}  // namespace
}  // namespace kwartel
