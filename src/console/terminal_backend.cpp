#include "console/terminal_backend.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>
// term.h names every capability as a macro; these two would hide the screen
// buffer's own.
#undef columns
#undef lines

#include "console/cp437.h"
#include "console/scripted_backend.h"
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
// After an Esc, the rest of a key's sequence is waited for this long (or as
// long as ESCDELAY says, as in every curses program). A person pressing Esc
// should not notice the wait.
constexpr int escapeDelayMs = 25;
// The rest of a UTF-8 character may come in a later read (over a slow link);
// a lone first byte from a terminal set to another character set is a key
// of its own after this long.
constexpr auto characterDelay = std::chrono::milliseconds(500);

// A wait for a key looks at least this often whether a suspend (SIGTSTP)
// came in, in case it came just before the wait began.
constexpr int jobControlLookMs = 250;

// The request shown instead of the screen while the terminal is too small.
constexpr const char* tooSmallRequest = "Maak het venster minstens 80x25 groot";
// A terminal this small still shows the screen, one row short of it.
constexpr int fewestRows = ScreenBuffer::rows - 1;

// The console's cursor is an underline, blinking, as the PC's was (scan
// lines 6 to 7). A terminal with the Ss capability gets shape number 3
// through it, any other the DECSCUSR sequence of that number; at the end Se,
// or DECSCUSR 0, gives the terminal its own shape back.
constexpr int blinkingUnderline = 3;
constexpr const char* underlineSequence = "\x1b[3 q";
constexpr const char* ownShapeSequence = "\x1b[0 q";

bool isUtf8Locale() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// The lowest row (0-based) of the terminal that shows anything: a glyph or a
// coloured background; -1 when the terminal is blank. The shell prompt goes
// below it. Reading a cell moves the window's cursor, which is put back.
int lastUsedRow() {
  int cursorRow = 0, cursorColumn = 0;
  getyx(stdscr, cursorRow, cursorColumn);
  int found = -1;
  int rows = getmaxy(stdscr), columns = getmaxx(stdscr);
  for (int row = rows - 1; row >= 0 && found < 0; --row) {
    for (int column = 0; column < columns; ++column) {
      cchar_t cell;
      if (mvwin_wch(stdscr, row, column, &cell) == ERR) continue;
      wchar_t text[CCHARW_MAX + 1] = {};
      attr_t attributes = 0;
      short pair = 0;
      getcchar(&cell, text, &attributes, &pair, nullptr);
      // Pairs are numbered foreground * 8 + background (see terminal_colours).
      bool blank = (text[0] == L' ' || text[0] == 0) && pair % 8 == 0 && (attributes & A_REVERSE) == 0;
      if (!blank) {
        found = row;
        break;
      }
    }
  }
  wmove(stdscr, cursorRow, cursorColumn);
  return found;
}

// Where the screen is drawn: standard output, or the controlling terminal
// when standard output is redirected.
std::FILE* terminalStream = stdout;
// The terminal's modes before the program set its own, which every way out
// gives back.
termios shellModes{};
// The sequences that set the underline cursor and give the terminal's own
// shape back. `underlineSet`: the terminal's own shape is to come back at
// the end. `underlineCurrent`: the underline was set since the cursor was
// last hidden or curses mode left, either of which may have reset it.
std::string cursorShapeStart;
std::string cursorShapeEnd;
bool underlineSet = false;
bool underlineCurrent = false;

// A capability's bytes as tputs sends them (padding made into bytes too).
std::string* expandedInto = nullptr;
int appendToExpanded(int c) {
  expandedInto->push_back(static_cast<char>(c));
  return c;
}
std::string expanded(const char* capability) {
  std::string bytes;
  if (capability == nullptr) return bytes;
  expandedInto = &bytes;
  tputs(capability, 1, appendToExpanded);
  expandedInto = nullptr;
  return bytes;
}

// A capability from the terminal description; nullptr when it has none.
char* capability(const char* name) {
  char* value = tigetstr(name);
  return value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

void prepareInterruptRestore();

void setUnderlineCursor() {
  // Undone by a signal before it is done: the terminal's own shape given
  // back while it never changed does no harm, an underline left does.
  underlineSet = underlineCurrent = true;
  prepareInterruptRestore();
  std::fputs(cursorShapeStart.c_str(), terminalStream);
  std::fflush(terminalStream);
}

void restoreCursorShape() {
  underlineCurrent = false;
  if (!underlineSet) return;
  std::fputs(cursorShapeEnd.c_str(), terminalStream);
  std::fflush(terminalStream);
  underlineSet = false;
}

void chooseCursorShapes() {
  const char* start = capability("Ss");
  cursorShapeStart = start != nullptr ? tiparm(start, blinkingUnderline) : underlineSequence;
  const char* end = capability("Se");
  cursorShapeEnd = end != nullptr ? end : ownShapeSequence;
  underlineSet = underlineCurrent = false;
}

// Writes all of `bytes` to a file descriptor.
void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
}

// ncurses's queued output, taken from a refresh into a pipe instead of the
// terminal; false (and nothing refreshed) when no pipe could stand in.
bool refreshInto(int terminal, std::string& output) {
  int captured[2];
  if (::pipe2(captured, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  int saved = ::dup(terminal);
  bool redirected = saved >= 0 && ::dup2(captured[1], terminal) >= 0;
  ::close(captured[1]);
  if (redirected) {
    wrefresh(stdscr);
    ::dup2(saved, terminal);
    char buffer[4096];
    for (;;) {
      ssize_t got = ::read(captured[0], buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      output.append(buffer, static_cast<std::size_t>(got));
    }
  }
  if (saved >= 0) ::close(saved);
  ::close(captured[0]);
  return redirected;
}

// The program draws on the terminal's own screen, never on an alternate
// one, so the last screen (the summary, "KWARTEL afgebroken.") stays in view
// after the program ends, as it did on DOS, whatever the terminal's codes
// for the switch are (some clear the screen on the way back). ncurses reads
// the codes from the terminal description and has queued the switch in its
// output by the time newterm returns. The codes are emptied in the loaded
// description, so nothing later sends them (endwin, and the refresh after a
// suspend); the queued start-up output then goes to the terminal without
// the switch.
void neverEnterTheAlternateScreen() {
  char* enter = capability("smcup");
  char* leave = capability("rmcup");
  std::string queuedSwitch = enter != nullptr ? enter : "";
  std::string switchBack = leave != nullptr ? leave : "";
  if (enter != nullptr) *enter = '\0';
  if (leave != nullptr) *leave = '\0';
  if (queuedSwitch.empty()) return;

  int terminal = fileno(terminalStream);
  std::string output;
  // While the terminal's descriptor stands for the pipe, an interrupt would
  // restore the pipe instead.
  interrupt::SignalsHeld held;
  if (!refreshInto(terminal, output)) {
    // The switch goes out after all; straight back, then.
    wrefresh(stdscr);
    writeAll(terminal, switchBack);
    return;
  }
  std::size_t at = output.find(queuedSwitch);
  if (at != std::string::npos)
    output.erase(at, queuedSwitch.size());
  else
    output += switchBack;  // an ncurses that sent the switch at once: back again
  writeAll(terminal, output);
}

// The cursor on the line below the last screen (`row`, from lastUsedRow), as
// the DOS prompt came back below a program's last screen.
std::string placementBelow(int row) {
  if (cursor_address == nullptr) return "";
  return expanded(tiparm(cursor_address, row < 0 ? 0 : row, 0)) + (row >= 0 ? "\r\n" : "");
}

// What restoreTerminal leaves, for the interrupt handler, which may not call
// the terminal library: attributes and colours off, the cursor shown in the
// terminal's own shape, the keypad in its own mode, the cursor below the
// last screen, the shell's modes. The last screen's height changes with
// every refresh, and is taken before it: the refresh draws what the window
// already holds.
void prepareInterruptRestore() {
  std::string bytes;
  for (const char* name : {"sgr0", "op", "cnorm", "rmkx"}) bytes += expanded(capability(name));
  if (underlineSet) bytes += cursorShapeEnd;
  bytes += placementBelow(lastUsedRow());
  interrupt::prepareTerminalRestore(fileno(terminalStream), shellModes, bytes);
}

// Leaves curses mode with the last screen in place and the cursor on the
// line below what it shows, and with the terminal's own cursor shape. Called
// by finish(), the destructor, Ctrl-C and a suspend (Ctrl-Z, SIGTSTP); a
// second call before curses mode is entered again does nothing. A signal
// that ends the program restores with the bytes prepareInterruptRestore
// made, until this is done.
void restoreTerminal() {
  if (stdscr == nullptr || isendwin()) return;
  int row = lastUsedRow();
  endwin();
  restoreCursorShape();
  std::fputs(placementBelow(row).c_str(), terminalStream);
  std::fflush(terminalStream);
  interrupt::forgetTerminalRestore();
}

// The terminal went away (a hang-up without a signal that ended us).
bool inputHungUp() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (::poll(&input, 1, 0) < 0) return false;
  return (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Whether a cell shows anything on the terminal: a glyph or a coloured
// background.
bool showsSomething(const Cell& cell) { return (cell.code != ' ' && cell.code != 0) || cell.background() != 0; }

// The first row of the screen that the terminal shows. A terminal one row
// short shows rows 1 to 24, or 2 to 25 while row 25 is in use: something
// stands on it or the visible cursor does.
int firstShownRow(const ScreenBuffer& screen, int terminalRows) {
  if (terminalRows >= ScreenBuffer::rows) return 1;
  constexpr int last = ScreenBuffer::rows;
  if (screen.cursorVisible() && screen.row() == last) return 2;
  for (int column = 1; column <= ScreenBuffer::columns; ++column)
    if (showsSomething(screen.at(column, last))) return 2;
  return 1;
}

// NO_COLOR set and not empty: no colours, whatever the terminal offers.
bool coloursRefused() {
  const char* noColour = std::getenv("NO_COLOR");
  return noColour != nullptr && *noColour != '\0';
}

}  // namespace

struct TerminalBackend::State {
  SCREEN* terminalScreen = nullptr;
  std::FILE* terminal = stdout;      // where the screen is drawn
  bool ownsTerminal = false;         // the controlling terminal, opened for this
  std::FILE* finalScreen = nullptr;  // where the final screen goes as text, if anywhere
  bool finalScreenWritten = false;
  colours::Depth depth = colours::Depth::none;
  int colourPairs = 0;
  std::deque<int> pending;  // key reads not yet given: second codes and type-ahead
  keys::KeyDecoder decoder;
  Clock::time_point decoderDeadline{};  // when the bytes held back become keys
  std::uint64_t drawnGeneration = 0;
  int drawnFirstRow = 1;
  bool mustDraw = true;
  bool tooSmall = false;
  bool restored = false;
  bool suspendTyped = false;  // Ctrl-Z read, not yet answered
  Clock::time_point lastBusyDraw{};

  void setUp();
  void setUpColours();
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
    tooSmall = LINES < fewestRows || COLS < ScreenBuffer::columns;
    mustDraw = true;
  }
  void show(const ScreenBuffer& screen);
  void draw(const ScreenBuffer& screen);
  void showCursor(const ScreenBuffer& screen, int firstRow);
  void drawRequest();

  // Reads what the terminal sent, waiting at most `timeoutMs` (-1: until
  // something comes): keys into `pending`, a resize redraws. False when
  // nothing came.
  bool readInput(int timeoutMs);
  // How long the bytes held back by the decoder may still wait; -1 when it
  // holds none.
  int decoderWaitMs() const;
  void take(const std::vector<keys::PcKey>& keys) {
    for (keys::PcKey key : keys) queue(key);
  }
  // A key into `pending` (dropped while the request for a larger terminal
  // stands); Ctrl-C ends the program, Ctrl-Z suspends it.
  void queue(keys::PcKey key) {
    if (keys::isInterrupt(key)) interrupted();
    if (keys::isSuspend(key)) {
      suspendTyped = true;
      return;
    }
    if (tooSmall) return;  // the user cannot see what the key would answer
    for (int code : keys::readsOf(key)) pending.push_back(code);
  }
  // Ctrl-Z or SIGTSTP: the terminal as the shell wants it and the process
  // stopped; on fg (SIGCONT) the terminal set up again and the screen
  // redrawn whole by the next show.
  void answerJobControl();
};

void TerminalBackend::State::answerJobControl() {
  bool suspend = interrupt::takeSuspendRequest() || suspendTyped;
  suspendTyped = false;
  if (suspend) {
    restoreTerminal();
    interrupt::stopProcess();
    // The next refresh leaves the shell's terminal modes for the program's.
    mustDraw = true;
  }
  if (interrupt::takeContinued()) {
    // Stopped by someone else (SIGSTOP) with the program's modes in place:
    // the shell may have set its own meanwhile.
    if (!isendwin()) reset_prog_mode();
    mustDraw = true;
  }
}

// The terminal's own sequences of the keys the PC has, from its description.
std::vector<keys::KeySequence> terminalKeySequences() {
  std::vector<keys::KeySequence> sequences;
  for (const keys::KeyCapability& capability : keys::keyCapabilities()) {
    const char* bytes = tigetstr(capability.name);
    if (bytes == nullptr || bytes == reinterpret_cast<const char*>(-1)) continue;
    sequences.push_back({bytes, capability.key});
  }
  return sequences;
}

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
  if (setupterm(term, fileno(terminal), &status) == ERR) {
    if (status == 0)
      throw std::runtime_error(std::string("cannot set up the terminal: terminal type '") + term +
                               "' is not in the terminfo database");
    throw std::runtime_error("cannot set up the terminal: the terminfo database was not found");
  }
  // Every screen is drawn by placing the cursor; without that the dialogue
  // would run unseen.
  bool placesTheCursor = capability("cup") != nullptr;
  del_curterm(cur_term);
  if (!placesTheCursor)
    throw std::runtime_error(std::string("cannot set up the terminal: terminal type '") + term +
                             "' cannot place the cursor; set TERM to the type of your terminal");

  terminalStream = terminal;
  // The terminal library changes the modes as it starts.
  ::tcgetattr(fileno(terminal), &shellModes);
  interrupt::prepareTerminalRestore(fileno(terminal), shellModes, "");
  terminalScreen = newterm(term, terminal, stdin);
  if (terminalScreen == nullptr) throw std::runtime_error(std::string("cannot set up the terminal '") + term + "'");
  neverEnterTheAlternateScreen();
  chooseCursorShapes();
  prepareInterruptRestore();
  // An ESCDELAY set by the user wins, as in every ncurses program.
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(escapeDelayMs);

  raw();
  noecho();
  nonl();
  // Bytes as they come, all eight bits: the decoder makes keys of them.
  keypad(stdscr, FALSE);
  intrflush(stdscr, FALSE);
  meta(stdscr, TRUE);
  decoder = keys::KeyDecoder(terminalKeySequences());

  if (!coloursRefused()) setUpColours();
  clearok(curscr, TRUE);
  checkSize();
}

void TerminalBackend::State::setUpColours() {
  if (!has_colors() || start_color() == ERR) return;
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

void TerminalBackend::State::show(const ScreenBuffer& screen) {
  if (tooSmall) {
    if (mustDraw) drawRequest();
    return;
  }
  if (firstShownRow(screen, LINES) != drawnFirstRow) mustDraw = true;
  if (!mustDraw && screen.generation() == drawnGeneration) return;
  draw(screen);
}

void TerminalBackend::State::draw(const ScreenBuffer& screen) {
  if (mustDraw) {
    werase(stdscr);
    clearok(curscr, TRUE);
  }
  int firstRow = firstShownRow(screen, LINES);
  for (int row = firstRow; row <= ScreenBuffer::rows; ++row) {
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
      mvwadd_wch(stdscr, row - firstRow, column - 1, &shown);
    }
  }
  showCursor(screen, firstRow);
  drawnGeneration = screen.generation();
  drawnFirstRow = firstRow;
  mustDraw = false;
}

// Places the cursor, shown as an underline while the screen shows it.
void TerminalBackend::State::showCursor(const ScreenBuffer& screen, int firstRow) {
  bool visible = screen.cursorVisible() && screen.row() >= firstRow;
  curs_set(visible ? 1 : 0);
  if (visible) wmove(stdscr, screen.row() - firstRow, screen.column() - 1);
  prepareInterruptRestore();
  wrefresh(stdscr);
  // Some terminals' code for showing the cursor resets its blinking, so the
  // shape follows every time the cursor comes back.
  if (!visible)
    underlineCurrent = false;
  else if (!underlineCurrent)
    setUnderlineCursor();
}

void TerminalBackend::State::drawRequest() {
  werase(stdscr);
  clearok(curscr, TRUE);
  curs_set(0);
  underlineCurrent = false;
  // Each line cut to the width, so a narrow window does not wrap one into
  // the other.
  mvwaddnstr(stdscr, 0, 0, tooSmallRequest, COLS);
  std::string size = "(nu " + std::to_string(COLS) + "x" + std::to_string(LINES) + ")";
  mvwaddnstr(stdscr, 1, 0, size.c_str(), COLS);
  prepareInterruptRestore();
  wrefresh(stdscr);
  mustDraw = false;
}

int TerminalBackend::State::decoderWaitMs() const {
  if (decoder.waiting() == keys::KeyDecoder::Wait::nothing) return -1;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(decoderDeadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left) + 1;
}

bool TerminalBackend::State::readInput(int timeoutMs) {
  wtimeout(stdscr, timeoutMs);
  int result = wgetch(stdscr);
  std::vector<keys::PcKey> keys;
  if (result == ERR) {
    // Nothing in time, a signal that did not end the program, or the
    // terminal gone.
    if (inputHungUp()) {
      restore();
      throw ProgramEnd{exitInputExhausted, "kwartel: the terminal was closed"};
    }
    if (decoder.waiting() != keys::KeyDecoder::Wait::nothing && Clock::now() >= decoderDeadline) {
      decoder.expire(keys);
      take(keys);
    }
    return false;
  }
  if (result == KEY_RESIZE) {
    checkSize();
    return true;
  }
  if (result < 0 || result > 0xFF) return true;  // no other curses key comes with the keypad off
  decoder.feed(static_cast<std::uint8_t>(result), keys);
  switch (decoder.waiting()) {
    case keys::KeyDecoder::Wait::nothing: break;
    case keys::KeyDecoder::Wait::sequence:
      decoderDeadline = Clock::now() + std::chrono::milliseconds(get_escdelay());
      break;
    case keys::KeyDecoder::Wait::character: decoderDeadline = Clock::now() + characterDelay; break;
  }
  take(keys);
  return true;
}

TerminalBackend::TerminalBackend() : TerminalBackend(stdout, nullptr) {}

TerminalBackend::TerminalBackend(std::FILE* terminal, std::FILE* finalScreen) : state_(std::make_unique<State>()) {
  state_->terminal = terminal;
  state_->finalScreen = finalScreen;
  // Before the terminal library starts, which would otherwise install a
  // SIGTSTP handler of its own.
  interrupt::installJobControlHandlers();
  try {
    state_->setUp();
  } catch (...) {
    interrupt::forgetTerminalRestore();
    interrupt::removeJobControlHandlers();
    throw;
  }
}

std::unique_ptr<TerminalBackend> TerminalBackend::onControllingTerminal(std::FILE* finalScreen) {
  int opened = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (opened < 0) return nullptr;
  // With standard output closed the terminal would be opened as descriptor
  // 1, and the last screen meant for standard output would land on it.
  int fd = opened;
  if (opened <= STDERR_FILENO) {
    fd = ::fcntl(opened, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(opened);
    if (fd < 0) return nullptr;
  }
  std::FILE* terminal = ::fdopen(fd, "w");
  if (terminal == nullptr) {
    ::close(fd);
    return nullptr;
  }
  try {
    std::unique_ptr<TerminalBackend> backend(new TerminalBackend(terminal, finalScreen));
    backend->state_->ownsTerminal = true;
    return backend;
  } catch (...) {
    std::fclose(terminal);
    throw;
  }
}

TerminalBackend::~TerminalBackend() {
  state_->restore();
  interrupt::forgetTerminalRestore();
  interrupt::removeJobControlHandlers();
  // delscreen frees the terminal description with the screen.
  if (state_->terminalScreen != nullptr) delscreen(state_->terminalScreen);
  terminalStream = stdout;
  if (state_->ownsTerminal) std::fclose(state_->terminal);
}

int TerminalBackend::readKey(const ScreenBuffer& screen) {
  State& s = *state_;
  for (;;) {
    s.answerJobControl();
    s.show(screen);
    if (!s.pending.empty()) break;
    int wait = s.decoderWaitMs();
    s.readInput(wait < 0 || wait > jobControlLookMs ? jobControlLookMs : wait);
  }
  int code = s.pending.front();
  s.pending.pop_front();
  return code;
}

bool TerminalBackend::showsBusy() const { return Clock::now() - state_->lastBusyDraw >= busyDrawInterval; }

void TerminalBackend::busy(const ScreenBuffer& screen) {
  State& s = *state_;
  Clock::time_point now = Clock::now();
  if (now - s.lastBusyDraw < busyDrawInterval) return;
  s.lastBusyDraw = now;
  // Keys typed meanwhile wait for the next read, as in the PC's keyboard
  // buffer; Ctrl-C, Ctrl-Z and a resize are answered now.
  while (s.readInput(0)) {}
  s.answerJobControl();
  s.show(screen);
}

void TerminalBackend::finish(const ScreenBuffer& screen) {
  State& s = *state_;
  if (!s.restored) {
    s.show(screen);
    s.restore();
  }
  // Drawn on the controlling terminal, the final screen still goes to the
  // redirected output, as scripted mode writes it.
  if (s.finalScreen != nullptr && !s.finalScreenWritten) {
    s.finalScreenWritten = true;
    writeFinalScreen(screen, s.finalScreen);
  }
}

}  // namespace kwartel
