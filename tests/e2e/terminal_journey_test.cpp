// Journeys through the terminal back end in a real terminal: the probe
// program runs in a detached tmux session of 80x25 with a shell around it;
// keys are sent with send-keys and the screen is read with capture-pane.
// Every wait polls with a deadline, so a journey ends in a few seconds at
// most, and every server runs on a private socket that the test kills.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/named_case.h"
#include "support/tmux_session.h"

namespace kwartel {
namespace {

using namespace std::chrono_literals;
using test::expectTerminalRestored;
using test::haveTmux;
using test::lines;
using test::run;
using test::shellQuoted;
using test::TmuxSession;

const std::string probe = KWARTEL_TERMINAL_PROBE;
const std::string probeReady = "Druk op toetsen; q stopt.";

// Whether a screen shows `text`; whether it starts with it.
std::function<bool(const std::string&)> shows(std::string text) {
  return [text = std::move(text)](const std::string& screen) { return screen.find(text) != std::string::npos; };
}
std::function<bool(const std::string&)> showsAtTop(std::string text) {
  return [text = std::move(text)](const std::string& screen) { return screen.rfind(text, 0) == 0; };
}

// How a journey's session starts.
struct ProbeStart {
  int columns = 80;
  int rows = 25;
  std::string term = "tmux-256color";
  std::string environment = {};  // more settings for the session's shell
  std::string arguments = {};    // the probe's
  // What shows that the probe is ready; a journey in a small window waits
  // for the request to enlarge it instead.
  std::function<bool(const std::string&)> ready = shows(probeReady);
};

// Every journey starts the same way: a fresh session, the probe started in
// its shell with the exit status echoed after it, and a wait until the probe
// is ready.
class ConsoleTerminalJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  }
  // Wrapped in ASSERT_NO_FATAL_FAILURE: a journey that cannot start ends
  // there. The session is probeSession afterwards.
  void startProbe(const ProbeStart& how = {}) {
    probeSession.emplace(how.columns, how.rows, how.term, how.environment);
    ASSERT_TRUE(probeSession->started());
    probeSession->type("clear; " + probe + (how.arguments.empty() ? "" : " " + how.arguments) + "; echo EXIT=$?");
    ASSERT_TRUE(probeSession->waitFor(how.ready)) << probeSession->screen();
  }
  std::optional<TmuxSession> probeSession;

  // The probe's process under the session's shell; empty when there is none.
  static std::string probePid(TmuxSession& session) {
    std::string pid = run("pgrep -P " + session.display("#{pane_pid}") + " -f kwartel_terminal_probe | head -n 1");
    while (!pid.empty() && pid.back() == '\n') pid.pop_back();
    return pid;
  }
};

TEST_F(ConsoleTerminalJourney, EscGives27AtOnce) {
  ASSERT_NO_FATAL_FAILURE(startProbe());
  TmuxSession& session = *probeSession;
  session.send("Escape");
  // ncurses on its own waits a whole second after an Esc.
  EXPECT_TRUE(session.waitForText("KEY 27", 700ms)) << session.screen();
  session.send("q");
  EXPECT_TRUE(session.waitForText("EXIT=0")) << session.screen();
}

TEST_F(ConsoleTerminalJourney, AnEscdelayOfTheUserWins) {
  ASSERT_NO_FATAL_FAILURE(startProbe({.environment = "ESCDELAY=1500"}));
  TmuxSession& session = *probeSession;
  session.send("Escape");
  EXPECT_FALSE(session.waitForText("KEY 27", 600ms)) << "the user's Esc delay was not kept";
  EXPECT_TRUE(session.waitForText("KEY 27")) << session.screen();
}

TEST_F(ConsoleTerminalJourney, SpecialKeysGiveZeroThenTheScanCodeOnTheNextRead) {
  ASSERT_NO_FATAL_FAILURE(startProbe());
  TmuxSession& session = *probeSession;
  session.send("Up");
  EXPECT_TRUE(session.waitForText("KEY 0\nKEY 72\n")) << session.screen();
  session.send("F1");
  EXPECT_TRUE(session.waitForText("KEY 72\nKEY 0\nKEY 59\n")) << session.screen();
  session.send("DC");
  EXPECT_TRUE(session.waitForText("KEY 59\nKEY 0\nKEY 83\n")) << session.screen();
  session.send("é", true);
  EXPECT_TRUE(session.waitForText("KEY 83\nKEY 130\n")) << session.screen();
  session.send("BSpace");
  EXPECT_TRUE(session.waitForText("KEY 130\nKEY 8\n")) << session.screen();
}

// Bytes as a terminal may send them that are not valid UTF-8, or a valid
// character split across two reads: each stray byte is one key, the code
// page 437 character of that byte, a split character is joined, and Enter,
// Esc and Ctrl-C work right after.
struct TypedBytesCase {
  const char* name;
  std::vector<std::string> hexChunks;  // for send-keys -H, sent 50 ms apart
  std::string keys;                    // the probe's lines that follow
};

class ConsoleTerminalJourneyTypedBytes : public ConsoleTerminalJourney,
                                         public ::testing::WithParamInterface<TypedBytesCase> {};

TEST_P(ConsoleTerminalJourneyTypedBytes, AreKeysAndLeaveEnterEscAndCtrlCWorking) {
  const TypedBytesCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startProbe());
  TmuxSession& session = *probeSession;
  for (std::size_t i = 0; i < c.hexChunks.size(); ++i) {
    if (i > 0) std::this_thread::sleep_for(50ms);
    session.send("-H " + c.hexChunks[i]);
  }
  session.send("Enter");
  ASSERT_TRUE(session.waitForText(c.keys + "KEY 13\n")) << session.screen();
  session.send("Escape");
  ASSERT_TRUE(session.waitForText(c.keys + "KEY 13\nKEY 27\n")) << session.screen();
  session.send("C-c");
  EXPECT_TRUE(session.waitForText("EXIT=130")) << session.screen();
}

INSTANTIATE_TEST_SUITE_P(
    ConsoleTerminalJourney, ConsoleTerminalJourneyTypedBytes,
    ::testing::Values(TypedBytesCase{"ByteFF", {"ff"}, "KEY 255\n"},
                      TypedBytesCase{"Latin1EAcute", {"e9"}, "KEY 233\n"},
                      TypedBytesCase{"LeadWithoutContinuation", {"c3 28"}, "KEY 195\nKEY 40\n"},
                      TypedBytesCase{"OverlongSlash", {"c0 af"}, "KEY 192\nKEY 175\n"},
                      TypedBytesCase{"Surrogate", {"ed a0 80"}, "KEY 237\nKEY 160\nKEY 128\n"},
                      TypedBytesCase{"EscThenACharacterInTwoReads", {"1b 5b c3", "a9"}, "KEY 27\nKEY 91\nKEY 130\n"}),
    [](const auto& test) { return std::string(test.param.name); });

// The colours of every character on the screen, from capture-pane -e.
struct Look {
  int foreground = -1;  // -1: the terminal's default
  int background = -1;
  bool bold = false;
};

std::vector<std::vector<Look>> looksOf(const std::string& captured) {
  std::vector<std::vector<Look>> rows(1);
  Look current;
  for (std::size_t i = 0; i < captured.size();) {
    unsigned char c = static_cast<unsigned char>(captured[i]);
    if (c == '\n') {
      rows.emplace_back();
      ++i;
      continue;
    }
    if (c == 0x1b && i + 1 < captured.size() && captured[i + 1] == '[') {
      std::size_t end = captured.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", i + 2);
      if (end == std::string::npos) break;
      if (captured[end] == 'm') {
        std::vector<int> parameters;
        std::istringstream in(captured.substr(i + 2, end - i - 2));
        for (std::string p; std::getline(in, p, ';');) parameters.push_back(p.empty() ? 0 : std::stoi(p));
        if (parameters.empty()) parameters.push_back(0);
        for (std::size_t k = 0; k < parameters.size(); ++k) {
          int p = parameters[k];
          if (p == 0)
            current = Look{};
          else if (p == 1)
            current.bold = true;
          else if (p == 22)
            current.bold = false;
          else if (p >= 30 && p <= 37)
            current.foreground = p - 30;
          else if (p >= 90 && p <= 97)
            current.foreground = p - 90 + 8;
          else if (p == 39)
            current.foreground = -1;
          else if (p >= 40 && p <= 47)
            current.background = p - 40;
          else if (p >= 100 && p <= 107)
            current.background = p - 100 + 8;
          else if (p == 49)
            current.background = -1;
          else if ((p == 38 || p == 48) && k + 2 < parameters.size() && parameters[k + 1] == 5) {
            (p == 38 ? current.foreground : current.background) = parameters[k + 2];
            k += 2;
          }
        }
      }
      i = end + 1;
      continue;
    }
    rows.back().push_back(current);
    // One look per character, not per UTF-8 byte.
    ++i;
    while (i < captured.size() && (static_cast<unsigned char>(captured[i]) & 0xC0) == 0x80) ++i;
  }
  return rows;
}

struct ColourCase {
  const char* term;
  bool sixteenColours;
};

void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.term; }

class ConsoleTerminalJourneyColours : public ConsoleTerminalJourney,
                                      public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ConsoleTerminalJourneyColours, TheBannerIsWhiteOnBlueAndTheTextsHaveTheirColours) {
  const ColourCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startProbe({.term = c.term}));
  TmuxSession& session = *probeSession;
  std::vector<std::string> text = lines(session.screen());
  ASSERT_GE(text.size(), 7u);
  EXPECT_EQ(
      text[0], "╒" + [] {
        std::string s;
        for (int i = 0; i < 78; ++i) s += "═";
        return s;
      }() + "╕");
  EXPECT_EQ(text[1].rfind("│ KWARTEL 4.00", 0), 0u) << text[1];
  EXPECT_EQ(text[6], "Tekens: ╔═╗ │ éèü ß");

  auto looks = looksOf(session.screen(true));
  ASSERT_GE(looks.size(), 6u);
  auto isBright = [&](const Look& look, int ansi) {
    return c.sixteenColours ? look.foreground == ansi + 8 && !look.bold : look.foreground == ansi && look.bold;
  };
  for (int row = 0; row < 4; ++row) {
    ASSERT_EQ(looks[row].size(), 80u) << "row " << row + 1;
    for (int column = 0; column < 80; ++column) {
      ASSERT_TRUE(isBright(looks[row][column], 7)) << "white at " << column + 1 << "," << row + 1;
      ASSERT_EQ(looks[row][column].background, 4) << "blue at " << column + 1 << "," << row + 1;
    }
  }
  // "Kleuren: geel rood cyaan lichtgroen wit" on row 6.
  const std::vector<Look>& row6 = looks[5];
  ASSERT_GE(row6.size(), 39u);
  EXPECT_EQ(row6[0].foreground, 7);   // light grey
  EXPECT_EQ(row6[0].background, 0);   // black, not the terminal's default
  EXPECT_TRUE(isBright(row6[9], 3));  // yellow
  EXPECT_EQ(row6[14].foreground, 1);  // red
  EXPECT_FALSE(row6[14].bold);
  EXPECT_EQ(row6[19].foreground, 6);   // cyan
  EXPECT_TRUE(isBright(row6[25], 2));  // light green
  EXPECT_TRUE(isBright(row6[36], 7));  // white
}

INSTANTIATE_TEST_SUITE_P(ConsoleTerminalJourney, ConsoleTerminalJourneyColours,
                         ::testing::Values(ColourCase{"tmux-256color", true}, ColourCase{"screen", false}),
                         [](const auto& test) {
                           return std::string(test.param.sixteenColours ? "SixteenColours" : "EightColoursWithBold");
                         });

TEST_F(ConsoleTerminalJourney, CtrlCEndsWith130AndRestoresTheTerminalWithTheLastScreenVisible) {
  ASSERT_NO_FATAL_FAILURE(startProbe());
  TmuxSession& session = *probeSession;
  session.send("a");
  ASSERT_TRUE(session.waitForText("KEY 97")) << session.screen();
  session.send("C-c");
  ASSERT_TRUE(session.waitForText("EXIT=130")) << session.screen();
  std::vector<std::string> text = lines(session.screen());
  ASSERT_GE(text.size(), 13u);
  EXPECT_EQ(text[0].substr(0, 3), "╒");  // the last screen is still there
  EXPECT_EQ(text[5], "Kleuren: geel rood cyaan lichtgroen wit");
  EXPECT_EQ(text[9], "KEY 97");
  // Below the last row used: the message, then the shell.
  EXPECT_EQ(text[10], "kwartel: interrupted by Ctrl-C");
  EXPECT_EQ(text[11], "EXIT=130");
  EXPECT_EQ(text[12], "$");  // capture-pane drops the blank after it
  expectTerminalRestored(session);
}

TEST_F(ConsoleTerminalJourney, AnOrderlyEndLeavesTheScreenAndPutsThePromptBelowIt) {
  ASSERT_NO_FATAL_FAILURE(startProbe());
  TmuxSession& session = *probeSession;
  session.send("q");
  ASSERT_TRUE(session.waitForText("EXIT=0")) << session.screen();
  std::vector<std::string> text = lines(session.screen());
  ASSERT_GE(text.size(), 12u);
  EXPECT_EQ(text[1].rfind("│ KWARTEL 4.00", 0), 0u) << text[1];
  EXPECT_EQ(text[9], "KEY 113");
  EXPECT_EQ(text[10], "EXIT=0");
  expectTerminalRestored(session);
}

TEST_F(ConsoleTerminalJourney, ASmallTerminalAsksFor80x25AndShowsTheScreenAfterAResize) {
  ASSERT_NO_FATAL_FAILURE(startProbe({.columns = 40, .rows = 10, .ready = shows("minstens 80x25")}));
  TmuxSession& session = *probeSession;
  EXPECT_EQ(session.screen().find("KWARTEL 4.00"), std::string::npos);
  session.send("x");  // the user cannot see a question: the key is dropped
  session.resize(80, 25);
  ASSERT_TRUE(session.waitForText(probeReady)) << session.screen();
  std::string screen = session.screen();
  EXPECT_NE(screen.find("│ KWARTEL 4.00"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("minstens 80x25"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("KEY 120"), std::string::npos) << screen;
  session.send("a");
  EXPECT_TRUE(session.waitForText("KEY 97")) << session.screen();
  session.resize(100, 30);  // larger: the screen stays at the top left
  EXPECT_TRUE(session.waitFor([](const std::string& s) {
    return s.rfind("╒", 0) == 0 && s.find("KEY 97") != std::string::npos;
  })) << session.screen();
  session.send("q");
  EXPECT_TRUE(session.waitForText("EXIT=0")) << session.screen();
}

TEST_F(ConsoleTerminalJourney, On24RowsRow25InUseShowsRows2To25AndOtherwiseRows1To24) {
  ASSERT_NO_FATAL_FAILURE(startProbe({.rows = 24}));
  TmuxSession& session = *probeSession;
  auto topIs = [](const std::string& start) {
    return [start](const std::string& s) { return s.rfind(start, 0) == 0; };
  };
  std::vector<std::string> text = lines(session.screen());
  ASSERT_GE(text.size(), 7u);
  EXPECT_EQ(text[0].rfind("╒", 0), 0u) << session.screen();
  EXPECT_EQ(text[6], "Tekens: ╔═╗ │ éèü ß");
  EXPECT_EQ(session.screen().find("minstens"), std::string::npos);
  // Something on row 25: the screen moves up one row.
  session.send("R");
  ASSERT_TRUE(session.waitFor(topIs("│ KWARTEL 4.00"))) << session.screen();
  text = lines(session.screen());
  ASSERT_EQ(text.size(), 24u);
  EXPECT_EQ(text[8], "KEY 82");  // row 10
  EXPECT_EQ(text[23], "REGEL 25");
  // Row 25 blank again: back to rows 1 to 24.
  session.send("W");
  ASSERT_TRUE(session.waitFor(topIs("╒"))) << session.screen();
  EXPECT_EQ(session.screen().find("REGEL 25"), std::string::npos) << session.screen();
  // The visible cursor on row 25 counts as row 25 in use.
  session.send("C");
  ASSERT_TRUE(session.waitFor(topIs("│ KWARTEL 4.00"))) << session.screen();
  EXPECT_EQ(session.display("#{cursor_y} #{cursor_flag}"), "23 1");
  session.send("a");  // its line starts again at row 10, the cursor with it
  ASSERT_TRUE(session.waitFor(topIs("╒"))) << session.screen();
  EXPECT_TRUE(session.waitForText("KEY 97")) << session.screen();
  EXPECT_EQ(lines(session.screen())[9], "KEY 97");
  session.send("q");
  EXPECT_TRUE(session.waitForText("EXIT=0")) << session.screen();
}

// Below 80x24 the request stands, each line cut to the window's width.
struct TooSmallCase {
  int columns, rows;
  std::vector<std::string> request;
};

void PrintTo(const TooSmallCase& c, std::ostream* os) { *os << c.columns << "x" << c.rows; }

class ConsoleTerminalJourneyTooSmall : public ConsoleTerminalJourney,
                                       public ::testing::WithParamInterface<TooSmallCase> {};

TEST_P(ConsoleTerminalJourneyTooSmall, TheRequestIsCutToTheWidth) {
  const TooSmallCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(startProbe({.columns = c.columns, .rows = c.rows, .ready = showsAtTop(c.request[0])}));
  TmuxSession& session = *probeSession;
  std::vector<std::string> text = lines(session.screen());
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text[0], c.request[0]);
  EXPECT_EQ(text[1], c.request[1]);
  session.send("C-c");
  session.resize(80, 25);
  EXPECT_TRUE(session.waitForText("EXIT=130")) << session.screen();
}

INSTANTIATE_TEST_SUITE_P(
    ConsoleTerminalJourney, ConsoleTerminalJourneyTooSmall,
    ::testing::Values(TooSmallCase{20, 4, {"Maak het venster min", "(nu 20x4)"}},
                      TooSmallCase{79, 24, {"Maak het venster minstens 80x25 groot", "(nu 79x24)"}},
                      TooSmallCase{80, 23, {"Maak het venster minstens 80x25 groot", "(nu 80x23)"}}),
    [](const auto& p) { return std::to_string(p.param.columns) + "x" + std::to_string(p.param.rows); });

// A signal that ends the program while a key is awaited: the terminal is
// restored first, and the program ends by that signal.
struct EndingSignalCase {
  const char* name;
  int signal;
};

class ConsoleTerminalJourneySignals : public ConsoleTerminalJourney,
                                      public ::testing::WithParamInterface<EndingSignalCase> {};

TEST_P(ConsoleTerminalJourneySignals, EndTheProgramWithTheSignalsStatusAndTheTerminalRestored) {
  ASSERT_NO_FATAL_FAILURE(startProbe());
  TmuxSession& session = *probeSession;
  std::string pid = probePid(session);
  ASSERT_FALSE(pid.empty()) << "no probe process under the shell " << session.display("#{pane_pid}");
  run("kill -" + std::to_string(GetParam().signal) + " " + pid);
  ASSERT_TRUE(session.waitForText("EXIT=" + std::to_string(128 + GetParam().signal))) << session.screen();
  expectTerminalRestored(session);
}

INSTANTIATE_TEST_SUITE_P(ConsoleTerminalJourney, ConsoleTerminalJourneySignals,
                         ::testing::Values(EndingSignalCase{"HangUp", SIGHUP}, EndingSignalCase{"Quit", SIGQUIT},
                                           EndingSignalCase{"Terminate", SIGTERM}, EndingSignalCase{"User1", SIGUSR1},
                                           EndingSignalCase{"Alarm", SIGALRM}, EndingSignalCase{"CpuTime", SIGXCPU}),
                         [](const auto& test) { return std::string(test.param.name); });

// Ctrl-Z typed, or SIGTSTP from outside: the terminal is restored and the
// program stops; fg sets the terminal up again, redraws the whole screen
// (on the normal screen, not an alternate one) and the keys go on.
struct SuspendCase {
  const char* name;
  bool fromOutside;  // kill -TSTP instead of Ctrl-Z
};

class ConsoleTerminalJourneySuspend : public ConsoleTerminalJourney,
                                      public ::testing::WithParamInterface<SuspendCase> {};

TEST_P(ConsoleTerminalJourneySuspend, StopsWithTheTerminalRestoredAndFgRedrawsTheScreen) {
  ASSERT_NO_FATAL_FAILURE(startProbe());
  TmuxSession& session = *probeSession;
  session.send("a");
  ASSERT_TRUE(session.waitForText("KEY 97")) << session.screen();
  if (GetParam().fromOutside) {
    std::string pid = probePid(session);
    ASSERT_FALSE(pid.empty()) << "no probe process under the shell " << session.display("#{pane_pid}");
    run("kill -TSTP " + pid);
  } else {
    session.send("C-z");
  }
  ASSERT_TRUE(session.waitForText("Stopped")) << session.screen();
  std::vector<std::string> text = lines(session.screen());
  ASSERT_GE(text.size(), 12u);
  EXPECT_EQ(text[9], "KEY 97");  // the screen stays, the shell below it
  EXPECT_EQ(text[10], "EXIT=148");
  expectTerminalRestored(session);

  session.type("fg >/dev/null; echo RESUMED-EXIT=$?");
  ASSERT_TRUE(session.waitFor([](const std::string& screen) {
    return screen.find("Stopped") == std::string::npos && screen.find(probeReady) != std::string::npos;
  })) << session.screen();
  text = lines(session.screen());
  ASSERT_GE(text.size(), 10u);
  EXPECT_EQ(text[1].rfind("│ KWARTEL 4.00", 0), 0u) << session.screen();
  EXPECT_EQ(text[9], "KEY 97");
  EXPECT_EQ(session.display("#{alternate_on}"), "0");
  session.send("b");
  EXPECT_TRUE(session.waitForText("KEY 97\nKEY 98\n")) << session.screen();
  session.send("q");
  ASSERT_TRUE(session.waitForText("RESUMED-EXIT=0")) << session.screen();
  EXPECT_NE(session.screen().find("KEY 113\n"), std::string::npos) << session.screen();  // the last screen stays
  expectTerminalRestored(session);
}

INSTANTIATE_TEST_SUITE_P(ConsoleTerminalJourney, ConsoleTerminalJourneySuspend,
                         ::testing::Values(SuspendCase{"CtrlZ", false}, SuspendCase{"SigtstpFromOutside", true}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ConsoleTerminalJourney, ABusyCountShowsItsLastValue) {
  ASSERT_NO_FATAL_FAILURE(startProbe({.arguments = "count 300000"}));
  TmuxSession& session = *probeSession;
  EXPECT_TRUE(session.waitForText("Teller: 300000")) << session.screen();
  session.send("q");
  EXPECT_TRUE(session.waitForText("EXIT=0")) << session.screen();
}

}  // namespace
}  // namespace kwartel
