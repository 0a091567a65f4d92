#include "console/terminal_backend.h"

#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>
// term.h names every capability as a macro; these two would hide the screen
// buffer's own.
#undef columns
#undef lines

#include "console/cp437.h"
#include "console/terminal_colours.h"
#include "console/terminal_keys.h"
#include "platform/interrupt_cleanup.h"
#include "platform/program_end.h"

namespace kwartel {

namespace {

using Clock = std::chrono::steady_clock;
namespace colours = terminal_colours;
namespace keys = terminal_keys;

// A progress count may change thousands of times a second; the terminal is
// shown at most this often while the program is busy.
constexpr auto busyDrawInterval = std::chrono::milliseconds(33);
// ncurses waits this long after an Esc for the rest of a key's sequence. A
// person pressing Esc should not notice the wait.
constexpr int escapeDelayMs = 25;

// The request shown instead of the screen while the terminal is too small.
constexpr const char* tooSmallRequest = "Maak het venster minstens 80x25 groot";

bool isUtf8Locale() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// The lowest row (0-based) of the terminal that shows anything: a glyph or a
// coloured background; -1 when the terminal is blank. The shell prompt goes
// below it.
int lastUsedRow() {
  int rows = getmaxy(stdscr), columns = getmaxx(stdscr);
  for (int row = rows - 1; row >= 0; --row) {
    for (int column = 0; column < columns; ++column) {
      cchar_t cell;
      if (mvwin_wch(stdscr, row, column, &cell) == ERR) continue;
      wchar_t text[CCHARW_MAX + 1] = {};
      attr_t attributes = 0;
      short pair = 0;
      getcchar(&cell, text, &attributes, &pair, nullptr);
      // Pairs are numbered foreground * 8 + background (see terminal_colours).
      bool blank = (text[0] == L' ' || text[0] == 0) && pair % 8 == 0 && (attributes & A_REVERSE) == 0;
      if (!blank) return row;
    }
  }
  return -1;
}

int writeToStdout(int c) { return std::putchar(c); }

// Leaves curses mode with the last screen in place and the cursor on the
// line below what it shows, as the DOS prompt came back below a program's
// last screen. Called by finish(), the destructor, Ctrl-C and, through the
// interrupt handler, on SIGINT, SIGTERM and SIGHUP; the second call does
// nothing.
void restoreTerminal() {
  if (stdscr == nullptr || isendwin()) return;
  int row = lastUsedRow();
  endwin();
  if (cursor_address != nullptr) {
    tputs(tiparm(cursor_address, row < 0 ? 0 : row, 0), 1, writeToStdout);
    if (row >= 0) std::fputs("\r\n", stdout);
  }
  std::fflush(stdout);
}

// The terminal went away (a hang-up without a signal that ended us).
bool inputHungUp() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (::poll(&input, 1, 0) < 0) return false;
  return (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace

struct TerminalBackend::State {
  SCREEN* terminalScreen = nullptr;
  colours::Depth depth = colours::Depth::none;
  int colourPairs = 0;
  std::deque<int> pending;  // key reads not yet given: second codes and type-ahead
  std::uint64_t drawnGeneration = 0;
  bool mustDraw = true;
  bool tooSmall = false;
  bool restored = false;
  Clock::time_point lastBusyDraw{};

  void setUp();
  void restore() {
    if (restored) return;
    restored = true;
    restoreTerminal();
  }
  [[noreturn]] void interrupted() {
    restore();
    throw ProgramEnd{exitInterrupted, "kwartel: interrupted by Ctrl-C"};
  }

  void checkSize() {
    tooSmall = LINES < ScreenBuffer::rows || COLS < ScreenBuffer::columns;
    mustDraw = true;
  }
  void show(const ScreenBuffer& screen);
  void draw(const ScreenBuffer& screen);
  void drawRequest();

  // One result of get_wch: keys into `pending` (dropped while the request
  // for a larger terminal stands), Ctrl-C ends the program, a resize redraws.
  void take(int result, wint_t value);
  void queue(keys::PcKey key) {
    if (keys::isInterrupt(key)) interrupted();
    if (tooSmall) return;  // the user cannot see what the key would answer
    for (int code : keys::readsOf(key)) pending.push_back(code);
  }
};

void TerminalBackend::State::setUp() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0')
    throw std::runtime_error("cannot set up the terminal: the TERM environment variable is not set");

  // Glyphs go out as UTF-8. Only the character type is taken from the
  // environment, so number formatting stays as the program expects. Many
  // containers set no locale on a UTF-8 terminal; C.UTF-8 is the fallback.
  std::setlocale(LC_CTYPE, "");
  if (!isUtf8Locale()) std::setlocale(LC_CTYPE, "C.UTF-8");

  int status = 0;
  if (setupterm(term, STDOUT_FILENO, &status) == ERR) {
    if (status == 0)
      throw std::runtime_error(std::string("cannot set up the terminal: terminal type '") + term +
                               "' is not in the terminfo database");
    throw std::runtime_error("cannot set up the terminal: the terminfo database was not found");
  }
  del_curterm(cur_term);

  terminalScreen = newterm(term, stdout, stdin);
  if (terminalScreen == nullptr) throw std::runtime_error(std::string("cannot set up the terminal '") + term + "'");
  // The program's screen is the terminal's own screen, not an alternate one,
  // so the last screen (the summary, "KWARTEL afgebroken.") stays in view
  // after the program ends, as it did on DOS.
  // ncurses has switched already when newterm returns; its output goes out
  // first, then the switch back.
  if (exit_ca_mode != nullptr) {
    wrefresh(stdscr);
    tputs(exit_ca_mode, 1, writeToStdout);
    std::fflush(stdout);
  }
  enter_ca_mode = nullptr;
  exit_ca_mode = nullptr;
  // An ESCDELAY set by the user wins, as in every ncurses program.
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(escapeDelayMs);

  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  meta(stdscr, TRUE);

  if (has_colors() && start_color() != ERR) {
    colourPairs = COLOR_PAIRS;
    depth = colours::depthFor(COLORS, COLOR_PAIRS);
    for (int foreground = 0; foreground < 16; ++foreground)
      for (int background = 0; background < 8; ++background) {
        colours::CellLook look = colours::lookFor(depth, foreground, background, colourPairs);
        if (look.pair > 0)
          init_pair(static_cast<short>(look.pair), static_cast<short>(look.foreground),
                    static_cast<short>(look.background));
      }
  }
  clearok(curscr, TRUE);
  checkSize();
}

void TerminalBackend::State::show(const ScreenBuffer& screen) {
  if (tooSmall) {
    if (mustDraw) drawRequest();
    return;
  }
  if (!mustDraw && screen.generation() == drawnGeneration) return;
  draw(screen);
}

void TerminalBackend::State::draw(const ScreenBuffer& screen) {
  if (mustDraw) {
    werase(stdscr);
    clearok(curscr, TRUE);
  }
  for (int row = 1; row <= ScreenBuffer::rows; ++row) {
    for (int column = 1; column <= ScreenBuffer::columns; ++column) {
      const Cell& cell = screen.at(column, row);
      colours::CellLook look = colours::lookFor(depth, cell.foreground(), cell.background(), colourPairs);
      attr_t attributes = A_NORMAL;
      if (look.bold) attributes |= A_BOLD;
      if (look.reverse) attributes |= A_REVERSE;
      wchar_t text[2] = {static_cast<wchar_t>(cp437::toUnicode(cell.code)), L'\0'};
      cchar_t shown;
      setcchar(&shown, text, attributes, static_cast<short>(look.pair), nullptr);
      // The bottom right cell cannot move the cursor on; curses still shows it.
      mvwadd_wch(stdscr, row - 1, column - 1, &shown);
    }
  }
  curs_set(screen.cursorVisible() ? 1 : 0);
  wmove(stdscr, screen.row() - 1, screen.column() - 1);
  wrefresh(stdscr);
  drawnGeneration = screen.generation();
  mustDraw = false;
}

void TerminalBackend::State::drawRequest() {
  werase(stdscr);
  clearok(curscr, TRUE);
  curs_set(0);
  mvwaddstr(stdscr, 0, 0, tooSmallRequest);
  std::string size = "(nu " + std::to_string(COLS) + "x" + std::to_string(LINES) + ")";
  mvwaddstr(stdscr, 1, 0, size.c_str());
  wrefresh(stdscr);
  mustDraw = false;
}

void TerminalBackend::State::take(int result, wint_t value) {
  if (result == KEY_CODE_YES) {
    if (value == KEY_RESIZE) {
      checkSize();
      return;
    }
    if (auto key = keys::fromCursesKey(static_cast<int>(value))) queue(*key);
    return;
  }
  std::u32string characters(1, static_cast<char32_t>(value));
  int after = ERR;
  wint_t afterValue = 0;
  if (value == static_cast<wint_t>(key::escape)) {
    // ncurses gives an Esc on its own when it does not know the sequence it
    // starts; the rest of such a sequence is already waiting.
    wtimeout(stdscr, 0);
    for (;;) {
      wint_t next = 0;
      int got = wget_wch(stdscr, &next);
      if (got == OK) {
        characters.push_back(static_cast<char32_t>(next));
        continue;
      }
      after = got;
      afterValue = next;
      break;
    }
  }
  for (keys::PcKey key : keys::fromCharacters(characters)) queue(key);
  if (after == KEY_CODE_YES) take(after, afterValue);
}

TerminalBackend::TerminalBackend() : state_(std::make_unique<State>()) {
  state_->setUp();
  interrupt::setRestoreHook(&restoreTerminal);
}

TerminalBackend::~TerminalBackend() {
  state_->restore();
  interrupt::setRestoreHook(nullptr);
  // delscreen frees the terminal description with the screen.
  if (state_->terminalScreen != nullptr) delscreen(state_->terminalScreen);
}

int TerminalBackend::readKey(const ScreenBuffer& screen) {
  State& s = *state_;
  for (;;) {
    s.show(screen);
    if (!s.pending.empty()) break;
    wtimeout(stdscr, -1);
    wint_t value = 0;
    int result = wget_wch(stdscr, &value);
    if (result == ERR) {
      // A signal that did not end the program, or the terminal gone.
      if (inputHungUp()) {
        s.restore();
        throw ProgramEnd{exitInputExhausted, "kwartel: the terminal was closed"};
      }
      continue;
    }
    s.take(result, value);
  }
  int code = s.pending.front();
  s.pending.pop_front();
  return code;
}

void TerminalBackend::busy(const ScreenBuffer& screen) {
  State& s = *state_;
  Clock::time_point now = Clock::now();
  if (now - s.lastBusyDraw < busyDrawInterval) return;
  s.lastBusyDraw = now;
  // Keys typed meanwhile wait for the next read, as in the PC's keyboard
  // buffer; Ctrl-C and a resize are answered now.
  wtimeout(stdscr, 0);
  for (;;) {
    wint_t value = 0;
    int result = wget_wch(stdscr, &value);
    if (result == ERR) break;
    s.take(result, value);
  }
  s.show(screen);
}

void TerminalBackend::finish(const ScreenBuffer& screen) {
  State& s = *state_;
  if (s.restored) return;
  s.show(screen);
  s.restore();
}

}  // namespace kwartel
