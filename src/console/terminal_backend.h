#pragma once
// The terminal back end (ncurses): shows the screen buffer through the code
// page 437 glyph table in PC colours, turns typed UTF-8 into code page 437
// and terminal keys into PC key codes, answers Esc at once, throttles drawing
// while the program is busy, shows rows 1-24 or 2-25 on a terminal of 24
// rows, asks for 80x25 on a smaller one, redraws on a resize, shows the
// cursor as an underline, suspends on Ctrl-Z and SIGTSTP and redraws after
// fg, and restores the terminal on every way out, leaving the last screen
// visible (no alternate screen). A terminal type
// that cannot place the cursor is refused; NO_COLOR turns the colours off.

#include <cstdio>
#include <memory>

#include "console/backend.h"

namespace kwartel {

class TerminalBackend : public ConsoleBackend {
 public:
  // Draws on standard output. Throws std::runtime_error when the terminal
  // cannot be used (TERM unset, unknown, or unable to place the cursor).
  TerminalBackend();
  // Draws on the controlling terminal (/dev/tty), for a standard output that
  // is redirected, and writes the final screen to `finalScreen` as scripted
  // mode does when the program ends; nullptr when there is no controlling
  // terminal to open. Throws as the constructor does.
  static std::unique_ptr<TerminalBackend> onControllingTerminal(std::FILE* finalScreen);
  ~TerminalBackend() override;

  int readKey(const ScreenBuffer& screen) override;
  void busy(const ScreenBuffer& screen) override;
  bool showsBusy() const override;
  void finish(const ScreenBuffer& screen) override;

  struct State;

 private:
  TerminalBackend(std::FILE* terminal, std::FILE* finalScreen);
  std::unique_ptr<State> state_;
};

}  // namespace kwartel
