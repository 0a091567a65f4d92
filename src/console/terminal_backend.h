#pragma once
// The terminal back end (ncurses): shows the screen buffer through the code
// page 437 glyph table in PC colours, turns typed UTF-8 into code page 437
// and terminal keys into PC key codes, answers Esc at once, throttles drawing
// while the program is busy, asks for 80x25 on a smaller terminal, redraws
// on a resize, and restores the terminal on every way out, leaving the last
// screen visible (no alternate screen).

#include <memory>

#include "console/backend.h"

namespace kwartel {

class TerminalBackend : public ConsoleBackend {
 public:
  TerminalBackend();
  ~TerminalBackend() override;

  int readKey(const ScreenBuffer& screen) override;
  void busy(const ScreenBuffer& screen) override;
  void finish(const ScreenBuffer& screen) override;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace kwartel
