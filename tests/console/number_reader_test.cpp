/*
 * Drives Console::readNumber with scripted keys and checks which numbers come out. Each table case
 * builds a fresh Console on a ScriptedBackend, calls readNumber once per expected result, then
 * compares the results and the count of unused keys. The Console keeps the unread words of a line
 * between calls, so the order of reads on one object matters. Two further tests look at input that
 * runs out and at the echo on the screen.
 */
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/program_end.h"
#include "support/test_support.h"

namespace kwartel {
namespace {

using Numbers = std::vector<std::optional<long long>>;
constexpr auto none = std::nullopt;

struct NumberCase {
  const char* name;
  std::string keys;
  // With "12 34\r56\r" and true, the first read gives 12 and throws 34 away, so the second read
  // takes 56 from the next line.
  bool discardRest;
  Numbers reads;  // what successive readNumber calls give; the keys are all used
};

const NumberCase numberCases[] = {
    {"OneNumber", "42\r", false, {42}},
    {"TwoNumbersOnOneLineAnswerTwoReads", "12 34\r", false, {12, 34}},
    {"BlanksAndTabsAroundWordsSeparateThem", "  7\t\t8  \r", false, {7, 8}},
    {"DiscardTheRestDropsTheRestOfTheLine", "12 34\r56\r", true, {12, 56}},
    {"EmptyLinesAreSkipped", "\r\r   \r9\r", false, {9}},
    {"ALeftOverWordIsReadBeforeANewLine", "1 2\r3\r", false, {1, 2, 3}},
    {"Signs", "+5 -6 -0\r", false, {5, -6, 0}},
    {"LeadingZeros", "007\r", false, {7}},
    {"DigitsWithALetterAreNoNumberAndTheRestOfTheLineGoes", "12a 3\r4\r", false, {none, 4}},
    {"ASignAloneIsNoNumber", "-\r+\r", false, {none, none}},
    {"ASignInTheMiddleIsNoNumber", "1-2\r", false, {none}},
    {"ADoubleSignIsNoNumber", "--1\r", false, {none}},
    // The caller decides what range it accepts; the word is given whole,
    // never wrapped into a small number.
    {"BeyondThirtyTwoBitsIsGivenWhole", "4294967296 -2147483649\r", false, {4294967296LL, -2147483649LL}},
    {"BeyondWhatFitsAnywhereIsNoNumber", "99999999999999999999999\r", false, {none}},
};

class ConsoleNumberReaderTable : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ConsoleNumberReaderTable, FollowsTheWordRules) {
  const NumberCase& c = GetParam();
  ScriptedBackend backend(c.keys);
  Console console(backend);
  Numbers got;
  for (std::size_t i = 0; i < c.reads.size(); ++i) got.push_back(console.readNumber(c.discardRest));
  EXPECT_EQ(got, c.reads);
  // Equal results do not show that the last line was taken in whole; a key left here means that a
  // read stopped too early or that the case lists too few reads.
  EXPECT_EQ(backend.keysLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(ConsoleNumberReader, ConsoleNumberReaderTable, ::testing::ValuesIn(numberCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ConsoleNumberReaderInput, ANewLineIsReadOnlyWhenNoWordIsLeft) {
  // Without a second line, a third read has to wait for input, which runs out.
  ScriptedBackend backend("1 2\r");
  Console console(backend);
  EXPECT_EQ(console.readNumber(false), 1);
  EXPECT_EQ(console.readNumber(false), 2);
  try {
    // Both words are used up, so this call asks for another line, and the backend answers the
    // missing key by throwing ProgramEnd.
    console.readNumber(false);
    FAIL() << "a third number was found";
  } catch (const ProgramEnd& end) { EXPECT_EQ(end.exitCode, exitInputExhausted); }
}

TEST(ConsoleNumberReaderInput, TheLineIsEchoedWithItsLineEnd) {
  ScriptedBackend backend("\r12 34\r");
  Console console(backend);
  console.setForeground(colour::yellow);
  console.gotoXY(20, 5);
  // The cursor starts at column 20 of row 5. The lone Enter moves it to row 6, where "12 34" is
  // echoed from column 1, and the second Enter moves it to row 7.
  EXPECT_EQ(console.readNumber(false), 12);
  const ScreenBuffer& screen = console.screen();
  EXPECT_EQ(test::screenRow(screen, 5), "");  // the empty line echoed only its line end
  EXPECT_EQ(test::screenRow(screen, 6), "12 34");
  EXPECT_EQ(test::foregroundAt(screen, 1, 6), colour::yellow);
  EXPECT_EQ(console.currentRow(), 7);
}

}  // namespace
}  // namespace kwartel
