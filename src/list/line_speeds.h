#pragma once
// The line speeds of the time, slowest first: how the list flags them, how
// the dialogue offers them, how Telix dials them and how the summary counts
// them. The dialogue's choice k (1..6) is speed k, and so is element k of
// the speed class counters.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kwartel {

struct LineSpeed {
  long rate;                    // bits per second
  std::string_view text;        // the rate as the dialogue and the summary write it
  std::string_view modulation;  // the modulation standard that gives it
  std::size_t flagColumn;       // where the entry line flags it
  char flag;                    // and with which character
  long dialledRate;             // the speed of an entry whose fastest usable flag it is
  std::uint8_t baudCode;        // Telix's code for the dialled rate
};

// The list's "4" flag (14400) is dialled as 19200: Telix has no code of its
// own for 14400 and such modems answer at 19200.
inline constexpr std::array<LineSpeed, 6> lineSpeeds = {{
    {1200, "1200", "V22", 48, '1', 1200, 1},
    {2400, "2400", "V22Bis", 49, '2', 2400, 2},
    {9600, "9600", "V32", 50, '9', 9600, 4},
    {14400, "14400", "V32Bis", 51, '4', 19200, 5},
    {19200, "19200", "V32Terbo", 52, 'T', 19200, 5},
    {28800, "28800", "V34", 53, '8', 28800, 6},
}};

inline constexpr int speedChoices = static_cast<int>(lineSpeeds.size());
// The dialogue starts at 14400; a run without the dialogue (the off-line
// report) takes the fastest.
inline constexpr int dialogueStartSpeedChoice = 4;
inline constexpr int fastestSpeedChoice = speedChoices;

// The text of each speed is its rate, and the flags stand in consecutive
// columns in the order of the rates: the dialogue takes the rate of the text
// it shows, and the speed class of a line is its rightmost flag.
constexpr bool lineSpeedsAgree() {
  for (std::size_t k = 0; k < lineSpeeds.size(); ++k) {
    long value = 0;
    for (char c : lineSpeeds[k].text) value = value * 10 + (c - '0');
    if (value != lineSpeeds[k].rate || lineSpeeds[k].dialledRate < lineSpeeds[k].rate) return false;
    if (k > 0 &&
        (lineSpeeds[k].flagColumn != lineSpeeds[k - 1].flagColumn + 1 || lineSpeeds[k].rate <= lineSpeeds[k - 1].rate))
      return false;
  }
  return true;
}
static_assert(lineSpeedsAgree());

// Speed k of the table, k from 1 to speedChoices.
constexpr const LineSpeed& lineSpeedOfChoice(int choice) { return lineSpeeds[static_cast<std::size_t>(choice - 1)]; }

}  // namespace kwartel
