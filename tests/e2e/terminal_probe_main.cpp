// A small program for the terminal journeys: the terminal back end alone,
// with the banner, a few coloured texts and then the code of every key it
// reads ("KEY 27"), one per line, until 'q'. Ctrl-C ends it with exit code
// 130, like the program.
//
// With the argument "count N" it first counts to N through busy(), so a
// journey can see the throttled drawing reach the last value.
//
// Three keys change the bottom row, for a terminal one row short: R writes
// "REGEL 25" on row 25, W blanks that row again, C shows the cursor on row
// 25 (the next key's line then starts again at row 10).

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "console/console.h"
#include "console/prompts.h"
#include "console/terminal_backend.h"
#include "platform/interrupt_cleanup.h"
#include "platform/program_end.h"

namespace {

using namespace kwartel;

constexpr int firstKeyRow = 10;

void showColours(Console& console) {
  writePieces(console, {{colour::lightGrey, "Kleuren: "},
                        {colour::yellow, "geel"},
                        {colour::lightGrey, " "},
                        {colour::red, "rood"},
                        {colour::lightGrey, " "},
                        {colour::cyan, "cyaan"},
                        {colour::lightGrey, " "},
                        {colour::lightGreen, "lichtgroen"},
                        {colour::lightGrey, " "},
                        {colour::white, "wit"}});
  console.lineEnd();
  console.setForeground(colour::lightGrey);
  // Box lines and accented letters, as the lists and the banner use them.
  console.write("Tekens: \xC9\xCD\xBB \xB3 \x82\x8A\x81 \xE1");
  console.lineEnd();
  console.write("Druk op toetsen; q stopt.");
  console.lineEnd();
}

void count(Console& console, long long to) {
  console.write("Teller: ");
  int column = console.screen().column();
  for (long long n = 1; n <= to; ++n) {
    console.gotoXY(column, console.currentRow());
    console.writeNumber(n);
    console.busy();
  }
  console.lineEnd();
}

void changeBottomRow(Console& console, int code) {
  int column = console.screen().column(), row = console.currentRow();
  if (code == 'R') {
    console.gotoXY(1, ScreenBuffer::rows);
    console.write("REGEL 25");
    console.gotoXY(column, row);
  } else if (code == 'W') {
    console.gotoXY(1, ScreenBuffer::rows);
    console.deleteLine();
    console.gotoXY(column, row);
  } else if (code == 'C') {
    console.gotoXY(1, ScreenBuffer::rows);
    showCursor(console);
  }
}

int run(Console& console, int argc, char** argv) {
  try {
    showBanner(console);
    showColours(console);
    if (argc == 3 && std::string(argv[1]) == "count") count(console, std::atoll(argv[2]));
    console.gotoXY(1, firstKeyRow);
    for (;;) {
      int code = console.readKey();
      if (console.currentRow() == ScreenBuffer::rows) {
        console.gotoXY(1, firstKeyRow);
        for (int row = firstKeyRow; row <= ScreenBuffer::rows; ++row) console.deleteLine();
      }
      console.write("KEY ");
      console.writeNumber(code);
      console.lineEnd();
      if (code == 'q') break;
      changeBottomRow(console, code);
    }
    showCursor(console);
    console.finish();
    return 0;
  } catch (const ProgramEnd& end) {
    console.finish();
    if (!end.message.empty()) std::fprintf(stderr, "%s\n", end.message.c_str());
    return end.exitCode;
  }
}

}  // namespace

int main(int argc, char** argv) {
  kwartel::interrupt::installHandlers();
  try {
    kwartel::TerminalBackend backend;
    kwartel::Console console(backend);
    return run(console, argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kwartel_terminal_probe: %s\n", error.what());
    return 1;
  }
}
