#pragma once
// The 80x25 text screen, as the PC's text memory was: each cell a code page
// 437 byte and an attribute (foreground 0-15, background 0-7). It is the
// truth; back ends only show it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kwartel {

struct Cell {
  std::uint8_t code = ' ';
  std::uint8_t attribute = 0x07;
  int foreground() const { return attribute & 0x0F; }
  int background() const { return (attribute >> 4) & 0x07; }
  bool operator==(const Cell&) const = default;
};

namespace colour {
inline constexpr int black = 0, blue = 1, green = 2, cyan = 3, red = 4, lightGrey = 7;
inline constexpr int lightGreen = 10, lightCyan = 11, yellow = 14, white = 15;
}  // namespace colour

class ScreenBuffer {
 public:
  static constexpr int columns = 80;
  static constexpr int rows = 25;

  ScreenBuffer();

  // Cells are addressed (column, row) from (1,1).
  const Cell& at(int column, int row) const { return cells_[index(column, row)]; }

  void setForeground(int colour) { foreground_ = colour & 0x0F; }
  void setBackground(int colour) { background_ = colour & 0x07; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  std::uint8_t attribute() const { return static_cast<std::uint8_t>(foreground_ | (background_ << 4)); }

  void gotoXY(int column, int row);
  int column() const { return column_; }
  int row() const { return row_; }

  // Written at the cursor in the current colours; past column 80 the text
  // goes on at column 1 of the next row, scrolling on row 25. Text, numbers
  // and runs are the console's, character by character.
  void writeChar(std::uint8_t code);
  // Column 1 of the next row; on row 25 the screen scrolls up one row and the
  // new bottom row is blank in the current colours.
  void lineEnd();
  void clearScreen();
  // The cursor's row disappears, the rows below move up, row 25 becomes blank
  // in the current colours; the cursor stays.
  void deleteLine();

  bool cursorVisible() const { return cursorVisible_; }
  // A change of the cursor is a change of what is shown, like a cell's.
  void setCursorVisible(bool visible) {
    if (visible != cursorVisible_) ++generation_;
    cursorVisible_ = visible;
  }

  // The codes of one row, 80 bytes.
  std::string rowCodes(int row) const;
  // Counts changes, so a back end can tell whether to redraw.
  std::uint64_t generation() const { return generation_; }

 private:
  static int index(int column, int row) { return (row - 1) * columns + (column - 1); }
  void scrollUp();
  void blankRow(int row);

  std::array<Cell, columns * rows> cells_{};
  int foreground_ = colour::lightGrey;
  int background_ = colour::black;
  int column_ = 1;
  int row_ = 1;
  bool cursorVisible_ = true;
  std::uint64_t generation_ = 0;
};

}  // namespace kwartel
