#pragma once
// The console operations every screen relies on, on the screen buffer: text,
// characters and whole numbers with wrapping, line end with scrolling, clear,
// delete line, cursor, colours; keys without echo; line input and whole
// numbers with echo.

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/screen_buffer.h"

namespace kwartel {

class Console {
 public:
  static constexpr std::size_t lineCapacity = 126;  // the DOS line input's limit

  explicit Console(ConsoleBackend& backend) : backend_(backend) {}

  // The screen as it is seen: a number drawn soon is drawn first.
  ScreenBuffer& screen() {
    settle();
    return screen_;
  }
  const ScreenBuffer& screen() const {
    settle();
    return screen_;
  }

  void setForeground(int colour) {
    settle();
    screen_.setForeground(colour);
  }
  void setBackground(int colour) {
    settle();
    screen_.setBackground(colour);
  }
  void gotoXY(int column, int row) {
    settle();
    screen_.gotoXY(column, row);
  }
  int currentRow() const {
    settle();
    return screen_.row();
  }

  void writeChar(std::uint8_t code);
  void write(std::string_view text);
  // The run's count goes through here for every record: no string made.
  void writeNumber(long long value) {
    settle();
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    write(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }
  void writeRepeated(std::uint8_t code, int count);
  void lineEnd() {
    settle();
    screen_.lineEnd();
  }
  void clearScreen() {
    settle();
    screen_.clearScreen();
  }
  void deleteLine() {
    settle();
    screen_.deleteLine();
  }
  void setCursorVisible(bool visible) {
    settle();
    screen_.setCursorVisible(visible);
  }

  // A number that changes faster than anyone can read it (the run's count
  // for every record): `value` at (column, row) in `colour`, as gotoXY,
  // setForeground and writeNumber would draw it, but drawn only when the
  // back end is about to show the screen or before anything else is done
  // with it. Whenever the screen is seen it is as if every value had been
  // drawn; in between the drawing costs a store.
  void showNumberSoon(int column, int row, int colour, long long value) {
    soon_ = {column, row, colour, value};
    soonPending_ = true;
  }

  // One key without echo; special keys give 0, then the scan code.
  int readKey() {
    settle();
    return backend_.readKey(screen_);
  }
  // readKey, upper-cased (letters a to z only).
  int readKeyUpper();

  // A line of at most 126 characters, echoed at the cursor in the current
  // colours (or as `mask` characters when one is given). Backspace removes the
  // last character, Esc everything typed so far, Enter ends the line and
  // echoes a line end. Special keys are ignored.
  std::string readLine(char mask = 0);

  // The next word (a run of characters above the blank) of the line typed
  // last, reading a new line when none is left (empty lines are skipped);
  // nullopt when that word is not an optional sign followed by decimal
  // digits. With `discardRest`, the rest of the line is dropped afterwards.
  std::optional<long long> readNumber(bool discardRest);
  // Drops what is left of the line typed last.
  void discardTypedLine() {
    pending_.clear();
    pendingPosition_ = 0;
  }

  // The program is busy: lets the back end show progress.
  void busy() {
    if (!backend_.showsBusy()) return;
    settle();
    backend_.busy(screen_);
  }
  // One more step of a long piece of work (a line of the list). Every so
  // many steps the back end gets its turn (busy), so that a run that writes
  // nothing for a long while still answers Ctrl-C and shows its true count;
  // a step itself costs only a count. A piece of work may count as several.
  void step(int steps = 1) {
    stepsToTurn_ -= steps;
    if (stepsToTurn_ > 0) return;
    stepsToTurn_ = stepsPerTurn;
    busy();
  }
  static constexpr int stepsPerTurn = 1024;
  void finish() {
    settle();
    backend_.finish(screen_);
  }

  // The direct-video switch: off when a multitasker is present; then every
  // character goes through the video BIOS path.
  void setDirectVideo(bool on) { directVideo_ = on; }
  // The characters that took the BIOS path: the only trace of that path,
  // since both end in the same buffer here.
  std::uint64_t biosWrites() const { return biosWrites_; }

  // The multitasker state, set once at start-up.
  bool desqviewPresent = false;
  std::uint16_t shadowSegment = 0;

 private:
  ScreenBuffer screen_;
  ConsoleBackend& backend_;
  bool directVideo_ = true;
  std::uint64_t biosWrites_ = 0;
  std::string pending_;
  std::size_t pendingPosition_ = 0;
  int stepsToTurn_ = stepsPerTurn;

  struct SoonNumber {
    int column = 0, row = 0, colour = 0;
    long long value = 0;
  };
  // Const, as the screen is seen the same before and after: the number
  // drawn soon is a part of it not yet laid down.
  void settle() const {
    if (soonPending_) const_cast<Console*>(this)->drawSoonNumber();
  }
  void drawSoonNumber();
  SoonNumber soon_;
  bool soonPending_ = false;
};

}  // namespace kwartel
