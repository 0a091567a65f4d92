/*
 * Checks the backend that takes its keys from a string or a file descriptor, and the conversion of
 * a screen to plain text. Input bytes become key codes one by one, with line ends folded into
 * Enter, until the input is used up and readKey throws ProgramEnd. At the other end, finish writes
 * the screen to the output stream as 25 lines of text. The pipe test joins both halves, and the
 * last tests look at the text form alone.
 */
#include "console/scripted_backend.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/program_end.h"
#include "support/test_support.h"

namespace kwartel {
namespace {

// Every key the input gives, up to its end.
std::vector<int> allKeys(ScriptedBackend& backend, const ScreenBuffer& screen) {
  std::vector<int> keys;
  // The exception is the only way out of this loop, since readKey has no return value that means
  // the end of the input.
  for (;;) {
    try {
      keys.push_back(backend.readKey(screen));
    } catch (const ProgramEnd&) { return keys; }
  }
}

struct KeyCase {
  const char* name;
  // A std::string rather than a C string, because one case holds a zero byte and gives its length
  // explicitly; otherwise the input would stop after the Esc.
  std::string input;
  std::vector<int> keys;
};

const KeyCase keyCases[] = {
    {"LineFeedIsEnter", "a\nb", {'a', 13, 'b'}},
    {"CarriageReturnLineFeedIsOneEnter", "a\r\nb", {'a', 13, 'b'}},
    {"TwoCarriageReturnsAreTwoEnters", "\r\r", {13, 13}},
    {"TwoLineFeedsAreTwoEnters", "\n\n", {13, 13}},
    {"OnlyTheLineFeedRightAfterACarriageReturnIsDropped", "\r\r\n\n", {13, 13, 13}},
    {"OtherBytesAreKeysAsTheyAre", std::string("\x1b\0H\x82\xff", 5), {27, 0, 72, 130, 255}},
    {"CtrlCAndCtrlZAreOrdinaryKeys", "\x03\x1a", {3, 26}},
};

class ConsoleScriptedBackendTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ConsoleScriptedBackendTable, BytesBecomeKeys) {
  ScreenBuffer screen;
  ScriptedBackend backend(GetParam().input);
  EXPECT_EQ(allKeys(backend, screen), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(ConsoleScriptedBackend, ConsoleScriptedBackendTable, ::testing::ValuesIn(keyCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ConsoleScriptedInput, RunningOutWhileAKeyIsAwaitedEndsWithExitCode1AndAMessage) {
  ScreenBuffer screen;
  ScriptedBackend backend("x");
  EXPECT_EQ(backend.readKey(screen), 'x');
  try {
    backend.readKey(screen);
    FAIL() << "no end at the end of the input";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitCode, 1);
    EXPECT_FALSE(end.message.empty());
  }
}

TEST(ConsoleScriptedInput, KeysComeFromAFileDescriptorAndTheFinalScreenGoesToTheOutput) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const std::string typed = "ab\r\n";
  // Four bytes fit in the pipe, so this write does not wait for a reader. The write end is closed
  // afterwards because the reader sees the end of the input only when no writer is left; with it
  // open, allKeys would wait for ever.
  ASSERT_EQ(::write(pipeEnds[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  ::close(pipeEnds[1]);
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* output = ::open_memstream(&text, &size);
  ASSERT_NE(output, nullptr);
  {
    ScreenBuffer screen;
    ScriptedBackend backend(pipeEnds[0], output);
    EXPECT_EQ(allKeys(backend, screen), (std::vector<int>{'a', 'b', 13}));
    test::writeText(screen, "Klaar");
    backend.finish(screen);
  }
  // The stream has to be closed before text and size are read, since open_memstream brings them up
  // to date only on a flush or close. The buffer then belongs to the test, which frees it.
  std::fclose(output);
  ::close(pipeEnds[0]);
  std::string written(text, size);
  std::free(text);
  // The first newline ends row 1 and the other 24 stand for the empty rows 2 to 25.
  EXPECT_EQ(written, "Klaar\n" + std::string(24, '\n'));
}

TEST(ConsoleScreenAsText, TwentyFiveLinesWithoutTrailingBlanksCode0AsABlankAndGlyphsAsUtf8) {
  ScreenBuffer screen;
  test::writeText(screen, "\xC9\xCD\xBB caf\x82");
  screen.gotoXY(1, 2);
  screen.writeChar('a');
  screen.writeChar(0);
  screen.writeChar('b');
  screen.writeChar(0);  // a trailing code 0 is a trailing blank
  screen.gotoXY(75, 3);
  test::writeText(screen, "\x01\x1A\xFB");  // control codes as their PC glyphs
  screen.gotoXY(1, 25);
  test::writeText(screen, "laatste   ");
  // Row 3 has 74 blanks because its text starts at column 75. The 21 bare newlines are rows 4 to
  // 24, and row 25 loses its trailing blanks.
  std::string expected =
      "╔═╗ café\n"
      "a b\n" +
      std::string(74, ' ') + "☺→√\n" + std::string(21, '\n') + "laatste\n";
  EXPECT_EQ(screenAsText(screen), expected);
}

TEST(ConsoleScreenAsText, ABlankScreenIs25EmptyLines) {
  ScreenBuffer screen;
  EXPECT_EQ(screenAsText(screen), std::string(25, '\n'));
}

}  // namespace
}  // namespace kwartel
