// The built program in the terminals people have: a window of 80x24, a
// standard output redirected to a file, a terminal type that cannot place
// the cursor, NO_COLOR, the cursor's shape in the terminal's byte stream, and
// the last screen kept whatever the terminal type's alternate-screen codes.
// Every run is in tmux, with the shell around the program.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"
#include "support/tmux_session.h"

namespace kwartel {
namespace {

using namespace std::chrono_literals;
using test::TmuxSession;

const std::string program = KWARTEL_BINARY;

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Polls until `done` holds or the deadline passes.
bool waitUntil(const std::function<bool()>& done) {
  auto end = test::Clock::now() + test::deadline;
  for (;;) {
    if (done()) return true;
    if (test::Clock::now() >= end) return false;
    std::this_thread::sleep_for(20ms);
  }
}

// Polls a file until it holds `text` or the deadline passes.
bool waitForFileText(const std::string& path, const std::string& text) {
  return waitUntil([&] { return fileText(path).find(text) != std::string::npos; });
}

// The final screen that scripted mode writes for these keys, in a copy of
// the example folder.
std::string scriptedFinalScreen(const std::string& keys, const std::vector<std::string>& files) {
  test::TempFolder folder;
  test::copyExamples(folder, files);
  return test::run("cd " + test::shellQuoted(folder.path()) + " && printf " + test::shellQuoted(keys) + " | " +
                   program + " 2>/dev/null");
}

std::vector<std::string> withoutTrailingEmptyLines(std::vector<std::string> rows) {
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

class TerminalKindsJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    test::copyExamples(folder, {"ZEB0101.LST", "PTTBASIS.DAT"});
  }
  void start(TmuxSession& session, const std::string& command) { test::startIn(session, folder.path(), command); }
  test::TempFolder folder;
  test::TempFolder elsewhere;  // for what the test keeps outside the program's folder
};

// The keys of the README's conversion: every answer n or Enter.
const std::vector<std::string> readmeKeys = {"n", "n",     "Enter", "n", "n", "n",     "n", "n",
                                             "n", "Enter", "Enter", "n", "n", "Enter", "n"};
const std::string readmeScriptedKeys = test::telixDialogue();

TEST_F(TerminalKindsJourney, TheReadmeConversionRunsIn80x24AndShowsEveryScreenFromTheTop) {
  TmuxSession session(80, 24, "tmux-256color");
  ASSERT_TRUE(session.started());
  start(session, program);
  ASSERT_TRUE(session.waitForText("Type uw netnummer in")) << session.screen();
  std::vector<std::string> rows = test::lines(session.screen());
  ASSERT_GE(rows.size(), 6u);
  EXPECT_EQ(rows[0].rfind("╒", 0), 0u) << "row 1 at the top";
  EXPECT_EQ(rows[5], "Type uw netnummer in (daarna ENTER):");
  session.type("020");
  ASSERT_TRUE(session.waitForText("basisgebied konverteren (j/N)?")) << session.screen();
  for (std::size_t i = 0; i < readmeKeys.size(); ++i) {
    if (i == 13) { ASSERT_TRUE(session.waitForText("In welke directory staat Telix")) << session.screen(); }
    session.send(readmeKeys[i]);
  }
  ASSERT_TRUE(session.waitForText("EXIT=0")) << session.screen();

  // The last screen as scripted mode has it, from the top, the shell below.
  std::vector<std::string> expected =
      withoutTrailingEmptyLines(test::lines(scriptedFinalScreen(readmeScriptedKeys, {"ZEB0101.LST", "PTTBASIS.DAT"})));
  ASSERT_GE(expected.size(), 21u);
  EXPECT_EQ(expected[5], "ZEBlijst is gekonverteerd! [1 BBS geboycot]");
  std::vector<std::string> shown = test::lines(session.screen());
  ASSERT_GT(shown.size(), expected.size());
  for (std::size_t row = 0; row < expected.size(); ++row) EXPECT_EQ(shown[row], expected[row]) << "row " << row + 1;
  EXPECT_EQ(shown[expected.size()], "EXIT=0");
  EXPECT_EQ(folder.read("TELIX.FON").value_or("").size(), 64u + 9 * 86u);
}

TEST_F(TerminalKindsJourney, WithStdoutRedirectedTheScreenIsOnTheTerminalAndTheFinalScreenInTheFile) {
  TmuxSession session(80, 25, "tmux-256color");
  ASSERT_TRUE(session.started());
  std::string out = elsewhere.file("out.txt");
  start(session, program + " > " + test::shellQuoted(out));
  ASSERT_TRUE(session.waitForText("Type uw netnummer in")) << session.screen();
  EXPECT_NE(session.screen().find("│ KWARTEL 4.00"), std::string::npos) << session.screen();
  session.type("020");
  ASSERT_TRUE(session.waitForText("basisgebied konverteren (j/N)?")) << session.screen();
  session.send("Escape");
  ASSERT_TRUE(session.waitForText("EXIT=0")) << session.screen();
  std::vector<std::string> shown = test::lines(session.screen());
  ASSERT_GE(shown.size(), 7u);
  EXPECT_EQ(shown[5], "KWARTEL afgebroken.");
  EXPECT_EQ(shown[6], "EXIT=0");
  EXPECT_EQ(fileText(out), scriptedFinalScreen("020\n\x1b", {"ZEB0101.LST", "PTTBASIS.DAT"}));
}

// A closed standard output is no terminal to draw the last screen on again:
// the terminal opened for the screens must not take its place.
TEST_F(TerminalKindsJourney, WithStdoutClosedTheLastScreenIsLostAsRuntimeError101) {
  TmuxSession session(80, 25, "tmux-256color");
  ASSERT_TRUE(session.started());
  std::string errors = elsewhere.file("errors.txt");
  start(session, program + " HELP >&- 2>" + test::shellQuoted(errors));
  // Not "EXIT=" alone: the typed command line holds that until clear runs.
  ASSERT_TRUE(session.waitForText("EXIT=101")) << session.screen();
  std::string screen = session.screen();
  std::size_t banner = screen.find("│ KWARTEL 4.00");
  ASSERT_NE(banner, std::string::npos) << screen;
  EXPECT_EQ(screen.find("│ KWARTEL 4.00", banner + 1), std::string::npos) << "the last screen came twice\n" << screen;
  EXPECT_EQ(fileText(errors), "Runtime error 101: writing the last screen (standard output: Bad file descriptor)\n");
}

TEST_F(TerminalKindsJourney, WithoutAControllingTerminalARedirectedRunIsScripted) {
  TmuxSession session(80, 25, "tmux-256color");
  ASSERT_TRUE(session.started());
  std::string out = elsewhere.file("out.txt");
  // setsid: a session of its own, without a controlling terminal; the pane
  // is still standard input, read line by line as the terminal gives it.
  start(session, "setsid -w sh -c " + test::shellQuoted(program + " > " + test::shellQuoted(out)));
  session.type("020");
  session.send("Escape");
  session.send("Enter");
  ASSERT_TRUE(session.waitForText("EXIT=0")) << session.screen();
  EXPECT_EQ(session.screen().find("KWARTEL 4.00"), std::string::npos) << "nothing is drawn on the terminal";
  EXPECT_EQ(fileText(out), scriptedFinalScreen("020\n\x1b", {"ZEB0101.LST", "PTTBASIS.DAT"}));
}

// Terminal types that cannot place the cursor, as an editor's shell buffer
// has them.
class TerminalKindsJourneyNoCursorAddressing : public TerminalKindsJourney,
                                               public ::testing::WithParamInterface<const char*> {};

TEST_P(TerminalKindsJourneyNoCursorAddressing, IsRefusedWithExit1AndNothingWritten) {
  std::string term = GetParam();
  int status = 0;
  test::run("infocmp " + term + " >/dev/null 2>&1", &status);
  if (status != 0) GTEST_SKIP() << "no terminfo description for " << term << " on this machine";
  TmuxSession session(80, 25, "tmux-256color");
  ASSERT_TRUE(session.started());
  std::string errors = elsewhere.file("errors.txt");
  start(session, "TERM=" + term + " " + program + " 2> " + test::shellQuoted(errors));
  ASSERT_TRUE(session.waitForText("EXIT=1")) << session.screen();
  EXPECT_EQ(fileText(errors), "kwartel: cannot set up the terminal: terminal type '" + term +
                                  "' cannot place the cursor; set TERM to the type of your terminal\n");
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"PTTBASIS.DAT", "ZEB0101.LST"}));
  EXPECT_EQ(session.screen().find("KWARTEL 4.00"), std::string::npos) << session.screen();
}

INSTANTIATE_TEST_SUITE_P(TerminalKindsJourney, TerminalKindsJourneyNoCursorAddressing,
                         ::testing::Values("dumb", "glasstty"), [](const auto& p) { return std::string(p.param); });

// The parameters of every SGR sequence in a capture-pane -e text.
std::vector<int> sgrParameters(const std::string& captured) {
  std::vector<int> parameters;
  for (std::size_t at = captured.find("\x1b["); at != std::string::npos; at = captured.find("\x1b[", at + 2)) {
    std::size_t end = captured.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || captured[end] != 'm') continue;
    std::istringstream in(captured.substr(at + 2, end - at - 2));
    for (std::string p; std::getline(in, p, ';');) parameters.push_back(p.empty() ? 0 : std::stoi(p));
  }
  return parameters;
}

bool isColour(int sgr) { return (sgr >= 30 && sgr <= 38) || (sgr >= 40 && sgr <= 48) || (sgr >= 90 && sgr <= 107); }

struct NoColourCase {
  const char* name;
  const char* setting;  // NO_COLOR=... in the program's environment
  bool colours;
};

class TerminalKindsJourneyNoColour : public TerminalKindsJourney, public ::testing::WithParamInterface<NoColourCase> {};

TEST_P(TerminalKindsJourneyNoColour, ColoursOnlyWithoutANonEmptyNoColor) {
  const NoColourCase& c = GetParam();
  TmuxSession session(80, 25, "tmux-256color");
  ASSERT_TRUE(session.started());
  start(session, std::string(c.setting) + " " + program);
  ASSERT_TRUE(session.waitForText("Type uw netnummer in")) << session.screen();
  session.send("0");  // the typed area code: yellow, or bold without colours
  ASSERT_TRUE(session.waitForText("ENTER): 0")) << session.screen();
  std::string captured = session.screen(true);
  std::vector<int> sgr = sgrParameters(captured);
  bool anyColour = std::any_of(sgr.begin(), sgr.end(), isColour);
  EXPECT_EQ(anyColour, c.colours) << captured;
  if (!c.colours) {
    // The banner reversed and bright (bold), the question plain, the typed
    // yellow digit bold.
    EXPECT_EQ(captured.rfind("\x1b[1;7m╒═", 0), 0u) << captured;
    EXPECT_NE(captured.find("\x1b[0m\x1b[39m\x1b[49mType uw netnummer in (daarna ENTER): \x1b[1m0"), std::string::npos)
        << captured;
  }
  session.send("C-c");
  ASSERT_TRUE(session.waitForText("EXIT=130")) << session.screen();
}

INSTANTIATE_TEST_SUITE_P(TerminalKindsJourney, TerminalKindsJourneyNoColour,
                         ::testing::Values(NoColourCase{"Set", "NO_COLOR=1", false},
                                           NoColourCase{"Empty", "NO_COLOR=", true},
                                           NoColourCase{"Unset", "env -u NO_COLOR", true}),
                         [](const auto& p) { return std::string(p.param.name); });

// The cursor's shape in the bytes the program sends to the terminal.
struct CursorShapeCase {
  const char* term;
  std::string underline;  // the shape while the cursor is shown
  std::string own;        // the terminal's own shape, at the end
};

void PrintTo(const CursorShapeCase& c, std::ostream* os) { *os << c.term; }

class TerminalKindsJourneyCursorShape : public TerminalKindsJourney,
                                        public ::testing::WithParamInterface<CursorShapeCase> {};

TEST_P(TerminalKindsJourneyCursorShape, IsABlinkingUnderlineWhileShownAndTheTerminalsOwnAtTheEnd) {
  const CursorShapeCase& c = GetParam();
  TmuxSession session(80, 25, c.term);
  ASSERT_TRUE(session.started());
  std::string bytes = elsewhere.file("bytes");
  session.recordOutput(bytes);
  start(session, program);
  ASSERT_TRUE(session.waitForText("Type uw netnummer in")) << session.screen();
  // The area code is typed with the cursor shown.
  ASSERT_TRUE(waitForFileText(bytes, c.underline)) << fileText(bytes);
  session.type("020");
  ASSERT_TRUE(session.waitForText("basisgebied konverteren (j/N)?")) << session.screen();
  // Ended while the cursor is hidden: its shape comes back all the same.
  session.send("C-c");
  ASSERT_TRUE(session.waitForText("EXIT=130")) << session.screen();
  ASSERT_TRUE(waitForFileText(bytes, "EXIT=130")) << fileText(bytes);
  std::string stream = fileText(bytes);
  std::size_t lastUnderline = stream.rfind(c.underline);
  std::size_t lastOwn = stream.rfind(c.own);
  ASSERT_NE(lastOwn, std::string::npos) << "the terminal's own shape never came back";
  EXPECT_GT(lastOwn, lastUnderline);
  EXPECT_GT(stream.find("EXIT=130"), lastOwn) << "the shape comes back before the program ends";
}

INSTANTIATE_TEST_SUITE_P(TerminalKindsJourney, TerminalKindsJourneyCursorShape,
                         ::testing::Values(CursorShapeCase{"tmux-256color", "\x1b[3 q", "\x1b[2 q"},  // Ss and Se
                                           CursorShapeCase{"screen", "\x1b[3 q", "\x1b[0 q"}),        // neither
                         [](const auto& c) {
                           return std::string(c.param.term == std::string("screen") ? "Decscusr" : "SsAndSe");
                         });

// Ctrl-Z and fg at a question with the cursor shown: the shell gets the
// terminal's own cursor shape while the program is stopped, the program its
// underline again after fg, and neither way is the alternate screen entered.
class TerminalKindsJourneySuspend : public TerminalKindsJourney, public ::testing::WithParamInterface<const char*> {};

TEST_P(TerminalKindsJourneySuspend, KeepsTheOwnScreenAndGivesTheCursorShapeBackWhileStopped) {
  std::string term = GetParam();
  int status = 0;
  test::run("infocmp " + term + " >/dev/null 2>&1", &status);
  if (status != 0) GTEST_SKIP() << "no terminfo description for " << term << " on this machine";
  std::string enterAlternate = test::run("tput -T " + term + " smcup 2>/dev/null");
  std::string underline = test::run("tput -T " + term + " Ss 3 2>/dev/null");
  std::string own = test::run("tput -T " + term + " Se 2>/dev/null");
  if (underline.empty()) underline = "\x1b[3 q";
  if (own.empty()) own = "\x1b[0 q";
  TmuxSession session(80, 25, term);
  ASSERT_TRUE(session.started());
  std::string bytes = elsewhere.file("bytes");
  session.recordOutput(bytes);
  start(session, program);
  ASSERT_TRUE(session.waitForText("Type uw netnummer in")) << session.screen();
  ASSERT_TRUE(waitForFileText(bytes, underline)) << fileText(bytes);
  session.send("C-z");
  ASSERT_TRUE(session.waitForText("Stopped")) << session.screen();
  session.type("echo STOPPED-SHELL");
  ASSERT_TRUE(waitForFileText(bytes, "STOPPED-SHELL")) << fileText(bytes);
  std::string stopped = fileText(bytes);
  std::size_t shellAt = stopped.rfind("STOPPED-SHELL");
  std::size_t ownAt = stopped.rfind(own, shellAt);
  ASSERT_NE(ownAt, std::string::npos) << "the shell got the underline";
  EXPECT_GT(ownAt, stopped.rfind(underline, shellAt));

  session.type("fg >/dev/null; echo RESUMED=$?");
  ASSERT_TRUE(session.waitFor([](const std::string& screen) {
    return screen.find("Stopped") == std::string::npos && screen.find("Type uw netnummer in") != std::string::npos;
  })) << session.screen();
  ASSERT_TRUE(waitUntil([&] {
    std::size_t at = fileText(bytes).rfind(underline);
    return at != std::string::npos && at > shellAt;
  })) << "no underline after fg";
  session.send("C-c");
  ASSERT_TRUE(session.waitForText("RESUMED=130")) << session.screen();
  EXPECT_EQ(session.display("#{alternate_on}"), "0");
  ASSERT_TRUE(waitForFileText(bytes, "RESUMED=130")) << fileText(bytes);
  if (!enterAlternate.empty()) {
    EXPECT_EQ(fileText(bytes).find(enterAlternate), std::string::npos) << "the alternate screen was entered";
  }
}

INSTANTIATE_TEST_SUITE_P(TerminalKindsJourney, TerminalKindsJourneySuspend,
                         ::testing::Values("xterm", "xterm-mono", "tmux-256color"), [](const auto& c) {
                           std::string name;
                           for (const char* p = c.param; *p != '\0'; ++p) {
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           }
                           return name;
                         });

// The last screen stays after the program ends, whatever the terminal
// type's codes for the alternate screen: the program never switches to it.
class TerminalKindsJourneyLastScreen : public TerminalKindsJourney,
                                       public ::testing::WithParamInterface<const char*> {};

TEST_P(TerminalKindsJourneyLastScreen, StaysAfterTheProgramEnds) {
  std::string term = GetParam();
  int status = 0;
  test::run("infocmp " + term + " >/dev/null 2>&1", &status);
  if (status != 0) GTEST_SKIP() << "no terminfo description for " << term << " on this machine";
  std::string enterAlternate = test::run("tput -T " + term + " smcup 2>/dev/null");
  TmuxSession session(80, 25, term);
  ASSERT_TRUE(session.started());
  std::string bytes = elsewhere.file("bytes");
  session.recordOutput(bytes);
  start(session, program + " HELP");
  ASSERT_TRUE(session.waitForText("EXIT=0")) << session.screen();
  std::string screen = session.screen();
  EXPECT_NE(screen.find("│ KWARTEL 4.00  -  ZEB-lijst konverter voor Telix"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Edit     - PTTBASIS.DAT editor."), std::string::npos) << screen;
  EXPECT_EQ(session.display("#{alternate_on}"), "0");
  ASSERT_TRUE(waitForFileText(bytes, "EXIT=0")) << fileText(bytes);
  if (!enterAlternate.empty()) {
    EXPECT_EQ(fileText(bytes).find(enterAlternate), std::string::npos) << "the alternate screen was entered";
  }
}

INSTANTIATE_TEST_SUITE_P(TerminalKindsJourney, TerminalKindsJourneyLastScreen,
                         ::testing::Values("xterm", "vt100", "vt220", "screen", "tmux", "linux", "rxvt-unicode",
                                           "xterm-mono", "rxvt", "ansi", "putty", "konsole", "st", "alacritty",
                                           "kitty"),
                         [](const auto& c) {
                           std::string name;
                           for (const char* p = c.param; *p != '\0'; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

}  // namespace
}  // namespace kwartel
