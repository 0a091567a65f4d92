/*
 * Checks how the console is set up for DESQview, with a fake that answers the three platform
 * questions and records what it was asked. Setting up goes from the presence check to the video
 * mode, which decides the segment for the shadow-buffer query; the answer is stored in the
 * console. Whether direct video is on is judged by its effect, the count of writes through the
 * BIOS. The last test draws the banner both ways and compares the screens.
 */
#include "console/multitasker.h"

#include <vector>

#include "console/console.h"
#include "console/prompts.h"
#include "support/test_support.h"

namespace kwartel {
namespace {

// DESQview as a test wants it: present with a version, in a chosen video
// mode, answering the shadow-buffer query with a fixed segment.
class FakeMultitasker : public Multitasker {
 public:
  // A version of 0 makes the fake an absent multitasker, whatever mode it is given.
  FakeMultitasker(std::uint16_t version, int mode) : version_(version), mode_(mode) {}
  std::uint16_t presenceCheck() override {
    ++presenceChecks;
    return version_;
  }
  std::uint16_t shadowBufferQuery(std::uint16_t segment) override {
    queriedSegments.push_back(segment);
    return shadowSegment;
  }
  int videoMode() override { return mode_; }

  // Differs from both B000 and B800, so a console holding this value must have taken it from the
  // answer and not from the segment it asked about.
  static constexpr std::uint16_t shadowSegment = 0x3A00;
  int presenceChecks = 0;
  // Keeps all queries in order. Comparing it with a list of one segment therefore also shows that
  // the query was made once.
  std::vector<std::uint16_t> queriedSegments;

 private:
  std::uint16_t version_;
  int mode_;
};

TEST(ConsoleMultitasker, PresentInColourModeTurnsDirectVideoOffAndStoresTheShadowOfB800) {
  ScriptedBackend backend("");
  Console console(backend);
  FakeMultitasker desqview(0x0232, 3);
  // The presence check's answer is passed on unchanged, so the result serves both as the version
  // and as a yes or no.
  EXPECT_EQ(detectDesqview(desqview), 0x0232);
  setUpMultitasker(console, desqview);
  EXPECT_TRUE(console.desqviewPresent);
  console.write("x");  // direct video off: through the BIOS
  EXPECT_EQ(console.biosWrites(), 1u);
  EXPECT_EQ(desqview.queriedSegments, (std::vector<std::uint16_t>{0xB800}));
  EXPECT_EQ(console.shadowSegment, FakeMultitasker::shadowSegment);
}

TEST(ConsoleMultitasker, PresentInMonochromeModeAsksForTheShadowOfB000) {
  ScriptedBackend backend("");
  Console console(backend);
  FakeMultitasker desqview(0x0232, 7);
  setUpMultitasker(console, desqview);
  // Mode 7 has to lead to B000. A shadow fetched for B800 would belong to the colour screen.
  EXPECT_EQ(desqview.queriedSegments, (std::vector<std::uint16_t>{0xB000}));
  EXPECT_EQ(console.shadowSegment, FakeMultitasker::shadowSegment);
}

TEST(ConsoleMultitasker, AbsentLeavesDirectVideoOnAndFetchesNoShadow) {
  ScriptedBackend backend("");
  Console console(backend);
  // The colour mode is a valid one, so the missing query below can come only from the version 0.
  FakeMultitasker absent(0, 3);
  setUpMultitasker(console, absent);
  EXPECT_FALSE(console.desqviewPresent);
  console.write("x");  // direct video on: straight into the screen
  EXPECT_EQ(console.biosWrites(), 0u);
  EXPECT_TRUE(absent.queriedSegments.empty());
  EXPECT_EQ(console.shadowSegment, 0);
  EXPECT_EQ(desqviewShadowBuffer(absent, 0xB800), 0xB800);  // the segment given back
  NoMultitasker platform;
  EXPECT_EQ(detectDesqview(platform), 0);
}

TEST(ConsoleMultitasker, WithDesqviewEveryBannerCharacterGoesThroughTheBiosAndTheBannerLooksTheSame) {
  ScriptedBackend withBackend(""), withoutBackend("");
  Console with(withBackend), without(withoutBackend);
  FakeMultitasker desqview(0x0232, 3);
  NoMultitasker none;
  // Both consoles must be set up before the banner is drawn, because the way a character is
  // written depends on the setting at that moment.
  setUpMultitasker(with, desqview);
  setUpMultitasker(without, none);
  showBanner(with);
  showBanner(without);
  // Four rows of 80 characters make 320 writes on one console and none on the other, although the
  // pictures must be equal.
  EXPECT_EQ(with.biosWrites(), 4u * 80u);
  EXPECT_EQ(without.biosWrites(), 0u);
  for (int row = 1; row <= ScreenBuffer::rows; ++row)
    for (int column = 1; column <= ScreenBuffer::columns; ++column)
      ASSERT_EQ(with.screen().at(column, row), without.screen().at(column, row)) << column << "," << row;
  // The BIOS path must also leave the cursor in the same place and state, since whatever is
  // written next starts from there.
  EXPECT_EQ(with.screen().column(), without.screen().column());
  EXPECT_EQ(with.screen().row(), without.screen().row());
  EXPECT_EQ(with.screen().cursorVisible(), without.screen().cursorVisible());
}

}  // namespace
}  // namespace kwartel
