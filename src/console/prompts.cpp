/*
 * Draws the shared screen parts through the console's current colours and cursor, and ends the
 * program by throwing ProgramEnd, so destructors run on the way to the handler. Colours set here
 * stay in force for later writes. Both ending paths show the cursor before they throw, because
 * showBanner hides it.
 */
#include "console/prompts.h"

#include <string>
#include <utility>

#include "platform/program_end.h"

namespace kwartel {

namespace {
// Code page 437 box characters of the banner.
constexpr std::uint8_t doubleTopLeft = 213, doubleHorizontal = 205, doubleTopRight = 184;
constexpr std::uint8_t vertical = 179, bottomLeft = 192, horizontal = 196, bottomRight = 217;
// Thirteen deletes at row 6 remove rows 6 to 18; what stood on rows 19 to 25 moves up to rows 6 to
// 12.
constexpr int clearWorkAreaDeletes = 13;
// The banner's box spans the screen: its frame takes the outer two columns.
constexpr int bannerInnerWidth = ScreenBuffer::columns - 2;
}  // namespace

void writePieces(Console& console, std::initializer_list<Piece> pieces) {
  for (const Piece& piece : pieces) {
    console.setForeground(piece.colour);
    console.write(piece.text);
  }
}

void showCursor(Console& console) { console.setCursorVisible(true); }
void hideCursor(Console& console) { console.setCursorVisible(false); }

void showBanner(Console& console) {
  hideCursor(console);
  console.clearScreen();
  console.setForeground(colour::white);
  console.setBackground(colour::blue);

  console.writeChar(doubleTopLeft);
  console.writeRepeated(doubleHorizontal, bannerInnerWidth);
  console.writeChar(doubleTopRight);

  auto boxedRow = [&](std::string_view text) {
    std::string row = " ";
    row += text;
    // Pads or cuts to 78 codes, so the right border lands in column 80 and the cursor wraps to the
    // next row without a line end.
    row.resize(bannerInnerWidth, ' ');
    console.writeChar(vertical);
    console.write(row);
    console.writeChar(vertical);
  };
  boxedRow(bannerTitle);
  boxedRow("DESQview aware.");

  console.writeChar(bottomLeft);
  console.writeRepeated(horizontal, bannerInnerWidth);
  console.writeChar(bottomRight);

  console.setBackground(colour::black);
  // The four full rows have already wrapped the cursor to row 5; this moves it to row 6, where the
  // work area starts.
  console.lineEnd();
  console.setForeground(colour::lightGrey);
}

void clearWorkArea(Console& console) {
  for (int i = 0; i < clearWorkAreaDeletes; ++i) {
    console.gotoXY(1, workAreaRow);
    console.deleteLine();
  }
}

void askYesNo(Console& console) { writePieces(console, {{colour::yellow, "N"}, {colour::lightGrey, ")?"}}); }

void spaceEnterHint(Console& console) {
  writePieces(console,
              {{colour::lightGrey, "["}, {colour::yellow, "Gebruik Spatie, daarna ENTER"}, {colour::lightGrey, "] "}});
}

void endProgram(Console& console, std::string message) {
  showCursor(console);
  throw ProgramEnd{0, std::move(message)};
}

void endAborted(Console& console, ProgramEnd end) {
  console.write(abortedText);
  console.lineEnd();
  showCursor(console);
  throw end;
}

void abortRun(Console& console, ProgramEnd end) {
  // Set before clearing, since the blank rows that come in at the bottom take the current colours.
  console.setForeground(colour::lightGrey);
  clearWorkArea(console);
  endAborted(console, std::move(end));
}

}  // namespace kwartel
