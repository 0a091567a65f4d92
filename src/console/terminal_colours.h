#pragma once
// The PC's 16 text colours on a terminal. The PC numbers its colours with
// blue in bit 0 and red in bit 2; ANSI terminals the other way round, so the
// two bits swap and the bright bit (8) stays. What a terminal can show
// decides how: 16 colours as they are, 8 colours with bold for the bright
// half, or no colours at all (bold for bright, reverse on a coloured
// background).

namespace kwartel::terminal_colours {

// The ANSI colour number of a PC colour number (0-15).
constexpr int ansiColour(int pc) { return (pc & 0x0A) | ((pc & 0x01) << 2) | ((pc & 0x04) >> 2); }

enum class Depth { sixteen, eight, none };

// What the terminal offers: its number of colours and of colour pairs.
Depth depthFor(int colours, int colourPairs);

// How one cell's colours are shown: a colour pair (0 is the terminal's
// default pair) with its terminal colours, and the attributes that stand in
// for colours the terminal lacks.
struct CellLook {
  int pair = 0;
  int foreground = -1;  // terminal colour numbers of the pair
  int background = -1;
  bool bold = false;
  bool reverse = false;
  bool operator==(const CellLook&) const = default;
};
CellLook lookFor(Depth depth, int pcForeground, int pcBackground, int colourPairs);

// Pairs 1 to this number are set up for a depth (0 for none).
int pairsUsed(Depth depth, int colourPairs);

}  // namespace kwartel::terminal_colours
