#include <gtest/gtest.h>

#include "console/console.h"
#include "support/spy_backend.h"
#include "support/test_support.h"

namespace kwartel {
namespace {

using test::foregroundAt;
using test::screenRow;

// The count drawn soon is on the screen whenever it is seen, as if every
// value had been drawn: at a busy call that shows, a key, the end, and
// before anything else is drawn (which then stands where it would have).
TEST(ConsoleSoonNumber, IsDrawnWheneverTheScreenIsSeenAndNeverOtherwise) {
  test::SpyBackend backend("x");
  std::vector<std::string> shown;  // row 7 each time the back end was handed the screen
  auto keep = [&](const ScreenBuffer& screen) { shown.push_back(screenRow(screen, 7)); };
  backend.onReadKey = keep;
  backend.onBusy = keep;
  backend.onFinish = keep;
  backend.showingBusy = false;
  Console console(backend);
  console.gotoXY(1, 7);
  console.write("Aantal:");
  for (long long count = 1; count <= 1000; ++count) {
    console.showNumberSoon(9, 7, colour::yellow, count);
    console.busy();
  }
  EXPECT_TRUE(shown.empty()) << "no busy call showed the screen";
  backend.showingBusy = true;
  console.showNumberSoon(9, 7, colour::yellow, 1001);
  console.busy();
  EXPECT_EQ(shown, std::vector<std::string>{"Aantal: 1001"});

  backend.showingBusy = false;
  console.showNumberSoon(9, 7, colour::yellow, 1002);
  console.readKey();
  console.showNumberSoon(9, 7, colour::yellow, 1003);
  console.finish();
  EXPECT_EQ(shown, (std::vector<std::string>{"Aantal: 1001", "Aantal: 1002", "Aantal: 1003"}));

  // What comes next is drawn after the number, in its colour, as when the
  // number had been drawn at once.
  console.showNumberSoon(9, 7, colour::yellow, 1004);
  console.write("!");
  EXPECT_EQ(screenRow(console.screen(), 7), "Aantal: 1004!");
  EXPECT_EQ(foregroundAt(console.screen(), 13, 7), colour::yellow);
  console.showNumberSoon(9, 7, colour::yellow, 1005);
  EXPECT_EQ(screenRow(console.screen(), 7), "Aantal: 1005!");
}

}  // namespace
}  // namespace kwartel
