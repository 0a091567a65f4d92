#pragma once
// What all screens share: the banner, the work area, the common abort, the
// cursor, and the recurring prompt pieces.

#include <initializer_list>
#include <string>
#include <string_view>

#include "console/console.h"
#include "platform/program_end.h"

namespace kwartel {

inline constexpr int workAreaRow = 6;

// A piece of text in one colour; screens are written as runs of pieces.
struct Piece {
  int colour;
  std::string_view text;
};
void writePieces(Console& console, std::initializer_list<Piece> pieces);

// The banner's title line, after the frame and one blank of row 2.
inline constexpr std::string_view bannerTitle = "KWARTEL 4.00  -  ZEB-lijst konverter voor Telix";

void showBanner(Console& console);
void clearWorkArea(Console& console);
void showCursor(Console& console);
void hideCursor(Console& console);
// The tail of a yes/no question: "N" in yellow, ")?" in light grey.
void askYesNo(Console& console);
void spaceEnterHint(Console& console);

// Every orderly end: the cursor shown, exit code 0 (thrown to main); a
// message goes to standard error after the last screen.
[[noreturn]] void endProgram(Console& console, std::string message = {});
// "KWARTEL afgebroken." and a line end where the cursor stands, then the end:
// the tail of every stop, abortRun's and those that keep the screen as it is.
// A stop that the user chose ends with 0; a stop that a script must see as a
// failure passes its exit code and its line for standard error.
[[noreturn]] void endAborted(Console& console, ProgramEnd end = {});
// Light grey, clear the work area, "KWARTEL afgebroken.", end.
[[noreturn]] void abortRun(Console& console, ProgramEnd end = {});

inline constexpr std::string_view abortedText = "KWARTEL afgebroken.";

}  // namespace kwartel
