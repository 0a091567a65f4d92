#pragma once
// What shows the screen and gives the keys: the terminal (ncurses) or, when
// standard input is not a terminal, the scripted back end.

#include "console/screen_buffer.h"

namespace kwartel {

// PC key codes.
namespace key {
inline constexpr int special = 0;  // first of the two codes of a special key
inline constexpr int ctrlC = 3;
inline constexpr int backspace = 8;
inline constexpr int enter = 13;
inline constexpr int escape = 27;
inline constexpr int space = 32;
// Scan codes, the second code of a special key.
inline constexpr int f1 = 59, f10 = 68, home = 71, up = 72, pageUp = 73, left = 75, right = 77;
inline constexpr int end = 79, down = 80, pageDown = 81, insert = 82, del = 83;
}  // namespace key

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // Shows the screen, waits for one key and gives its PC code; a special key
  // gives 0 here and its scan code on the next call. Throws ProgramEnd when
  // scripted input runs out (exit code 1) or on Ctrl-C (130).
  virtual int readKey(const ScreenBuffer& screen) = 0;
  // The program is busy (and the screen may have changed); a back end may
  // show it, at most about 30 times a second, and must show the last change
  // at a later call. The terminal answers a Ctrl-C typed meanwhile here
  // (ProgramEnd, 130) and keeps other keys for readKey.
  virtual void busy(const ScreenBuffer& screen) = 0;
  // Whether busy would show the screen now: what changes faster than anyone
  // reads it (the run's count) is drawn only then (Console::showNumberSoon).
  // A back end that never shows the screen while busy says false.
  virtual bool showsBusy() const { return true; }
  // The program ends: the last screen stays where the user sees it, and the
  // terminal is restored.
  virtual void finish(const ScreenBuffer& screen) = 0;
};

}  // namespace kwartel
