#include "console/console.h"

#include "platform/dos_text.h"

namespace kwartel {

void Console::drawSoonNumber() {
  soonPending_ = false;
  screen_.gotoXY(soon_.column, soon_.row);
  screen_.setForeground(soon_.colour);
  writeNumber(soon_.value);
}

void Console::writeChar(std::uint8_t code) {
  settle();
  // Both paths end in the same buffer; the BIOS path is counted so that tests
  // can see which one the characters took.
  if (!directVideo_) ++biosWrites_;
  screen_.writeChar(code);
}

void Console::write(std::string_view text) {
  for (char c : text) writeChar(static_cast<std::uint8_t>(c));
}

void Console::writeRepeated(std::uint8_t code, int count) {
  for (int i = 0; i < count; ++i) writeChar(code);
}

int Console::readKeyUpper() { return upperCaseKey(readKey()); }

std::string Console::readLine(char mask) {
  std::string line;
  auto eraseLast = [&] {
    line.pop_back();
    // Back over the echoed character: to the end of the previous row when
    // the echo had wrapped.
    int column = screen_.column() - 1, row = screen_.row();
    if (column < 1) {
      column = ScreenBuffer::columns;
      row = row > 1 ? row - 1 : 1;
    }
    screen_.gotoXY(column, row);
    writeChar(' ');
    screen_.gotoXY(column, row);
  };
  for (;;) {
    int code = readKey();
    if (code == key::enter) break;
    if (code == key::special) {
      readKey();  // the scan code: no meaning to a line input
      continue;
    }
    if (code == key::backspace) {
      if (!line.empty()) eraseLast();
      continue;
    }
    if (code == key::escape) {
      while (!line.empty()) eraseLast();
      continue;
    }
    if (line.size() >= lineCapacity) continue;  // the DOS input refuses more
    line.push_back(static_cast<char>(code));
    writeChar(mask != 0 ? static_cast<std::uint8_t>(mask) : static_cast<std::uint8_t>(code));
  }
  lineEnd();
  discardTypedLine();
  return line;
}

std::optional<long long> Console::readNumber(bool discardRest) {
  auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  for (;;) {
    while (pendingPosition_ < pending_.size() && isBlank(pending_[pendingPosition_])) ++pendingPosition_;
    if (pendingPosition_ < pending_.size()) break;
    pending_ = readLine();
    pendingPosition_ = 0;
  }
  std::size_t start = pendingPosition_;
  while (pendingPosition_ < pending_.size() && !isBlank(pending_[pendingPosition_])) ++pendingPosition_;
  std::string_view word(pending_.data() + start, pendingPosition_ - start);
  std::optional<long long> number;
  long long value = 0;
  if (parseDosInteger(word, value)) number = value;
  if (discardRest || !number) discardTypedLine();
  return number;
}

}  // namespace kwartel
