#include "console/terminal_colours.h"

namespace kwartel::terminal_colours {

namespace {
constexpr int backgrounds = 8;
// Pairs are numbered foreground * 8 + background, so black on black would
// be pair 0, which curses keeps for the terminal's default colours. It gets
// the number after the last instead, when the terminal has one more pair.
int lastIndex(Depth depth) { return depth == Depth::sixteen ? 16 * backgrounds - 1 : 8 * backgrounds - 1; }
}  // namespace

Depth depthFor(int colours, int colourPairs) {
  if (colours >= 16 && colourPairs > lastIndex(Depth::sixteen)) return Depth::sixteen;
  if (colours >= 8 && colourPairs > lastIndex(Depth::eight)) return Depth::eight;
  return Depth::none;
}

int pairsUsed(Depth depth, int colourPairs) {
  if (depth == Depth::none) return 0;
  int last = lastIndex(depth);
  return colourPairs > last + 1 ? last + 1 : last;
}

CellLook lookFor(Depth depth, int pcForeground, int pcBackground, int colourPairs) {
  pcForeground &= 0x0F;
  pcBackground &= 0x07;
  CellLook look;
  if (depth == Depth::none) {
    look.bold = pcForeground >= 8;
    look.reverse = pcBackground != 0;
    return look;
  }
  int foreground = depth == Depth::sixteen ? pcForeground : pcForeground & 0x07;
  look.bold = depth == Depth::eight && pcForeground >= 8;
  look.foreground = ansiColour(foreground);
  look.background = ansiColour(pcBackground);
  look.pair = foreground * backgrounds + pcBackground;
  if (look.pair == 0) {
    if (pairsUsed(depth, colourPairs) > lastIndex(depth)) {
      look.pair = lastIndex(depth) + 1;
    } else {
      look.foreground = look.background = -1;  // the terminal's default pair
    }
  }
  return look;
}

}  // namespace kwartel::terminal_colours
