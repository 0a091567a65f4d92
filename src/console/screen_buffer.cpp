#include "console/screen_buffer.h"

#include <algorithm>
#include <string>

namespace kwartel {

ScreenBuffer::ScreenBuffer() { cells_.fill(Cell{' ', 0x07}); }

void ScreenBuffer::gotoXY(int column, int row) {
  if (column < 1 || column > columns || row < 1 || row > rows) return;  // as the PC's GotoXY: ignored
  column_ = column;
  row_ = row;
  ++generation_;
}

void ScreenBuffer::writeChar(std::uint8_t code) {
  cells_[index(column_, row_)] = Cell{code, attribute()};
  ++generation_;
  // Column 80 wraps at once, so a character written at (80,25) already scrolls the screen.
  if (++column_ > columns) lineEnd();
}

void ScreenBuffer::lineEnd() {
  column_ = 1;
  if (row_ == rows)
    scrollUp();
  else
    ++row_;
  ++generation_;
}

void ScreenBuffer::clearScreen() {
  for (int r = 1; r <= rows; ++r) blankRow(r);
  column_ = 1;
  row_ = 1;
  ++generation_;
}

void ScreenBuffer::deleteLine() {
  // The rows lie one after the other: the ones below move up in one copy
  // (every line a run writes past the bottom scrolls the screen).
  if (row_ < rows) std::copy(cells_.begin() + index(1, row_ + 1), cells_.end(), cells_.begin() + index(1, row_));
  blankRow(rows);
  ++generation_;
}

void ScreenBuffer::scrollUp() {
  int saved = row_;
  // deleteLine works on the cursor's row, so the cursor visits row 1 and then returns.
  row_ = 1;
  deleteLine();
  row_ = saved;
}

void ScreenBuffer::blankRow(int row) {
  for (int c = 1; c <= columns; ++c) cells_[index(c, row)] = Cell{' ', attribute()};
}

std::string ScreenBuffer::rowCodes(int row) const {
  std::string codes(columns, ' ');
  for (int c = 1; c <= columns; ++c) codes[c - 1] = static_cast<char>(at(c, row).code);
  return codes;
}

}  // namespace kwartel
