// The console's line and number readers fed random keys. The first byte says
// how many of the following bytes are the order of the reads; the rest are
// the keys. The reads repeat in that order until the keys run out, which
// ends the program (ProgramEnd): expected.

#include <algorithm>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/scripted_backend.h"
#include "fuzz_support.h"
#include "platform/program_end.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kwartel;
  fuzz::ByteSource in(data, size);
  std::string order = in.take(1 + in.next() % 8);
  // Writing a prompt reads no key: an order of nothing else would never end.
  constexpr int writePrompt = 6;
  if (std::all_of(order.begin(), order.end(), [](char c) { return static_cast<std::uint8_t>(c) % 7 == writePrompt; }))
    return 0;
  ScriptedBackend backend(in.take(in.restSize()));
  Console console(backend);
  const ScreenBuffer& screen = console.screen();
  auto cursorOnScreen = [&] {
    return screen.column() >= 1 && screen.column() <= ScreenBuffer::columns && screen.row() >= 1 &&
           screen.row() <= ScreenBuffer::rows;
  };
  try {
    for (std::size_t step = 0;; ++step) {
      auto op = static_cast<std::uint8_t>(order[step % order.size()]);
      switch (op % 7) {
        case 0:
        case 1: {
          std::string line = console.readLine(op % 7 == 1 ? '*' : 0);
          if (line.size() > Console::lineCapacity) __builtin_trap();
          break;
        }
        case 2: (void)console.readNumber(true); break;
        case 3: (void)console.readNumber(false); break;
        case 4: (void)console.readKey(); break;
        case 5: (void)console.readKeyUpper(); break;
        case writePrompt:
          // A prompt written where the cursor stands, as the screens do
          // between reads, so echoes meet wrapping and scrolling.
          console.gotoXY(1 + op % ScreenBuffer::columns, 1 + (op / 3) % ScreenBuffer::rows);
          console.write("Type uw netnummer in (daarna ENTER): ");
          break;
      }
      if (!cursorOnScreen()) __builtin_trap();
    }
  } catch (const ProgramEnd& end) {
    if (end.exitCode != exitInputExhausted) __builtin_trap();
  }
  return 0;
}
