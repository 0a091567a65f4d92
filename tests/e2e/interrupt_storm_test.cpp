// A thousand SIGTERMs, each at a random moment of the built program's most
// screen-heavy work: the manual form redrawn for key after key while the
// window changes size under it (larger, smaller than 80x25, one row short),
// so the signal comes during drawing, during the request for a larger window
// and during the redraw after a resize. Every run is in a pseudo-terminal of
// its own and must end by the signal within a few seconds, leaving the
// terminal's modes as they were before, the cursor shown in its own shape,
// the attributes off, no temporary file, and the old phone directory as it
// was. The sanitized build runs a fifth of them: it looks for faults in the
// code the runs take, which every run takes; the rare moments are the
// thousand's to find.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "support/pty.h"
#include "support/test_support.h"
#include "support/tmux_session.h"

namespace kwartel {
namespace {

using Clock = std::chrono::steady_clock;

#if defined(__SANITIZE_ADDRESS__)
#define KWARTEL_STORM_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KWARTEL_STORM_SANITIZED 1
#endif
#endif
#ifdef KWARTEL_STORM_SANITIZED
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

constexpr int shards = 4;
constexpr int runsPerShard = sanitized ? 50 : 250;
// How long after the form first shows the signal may come.
constexpr int latestSignalMs = 25;
constexpr auto reachTheForm = std::chrono::seconds(5);
constexpr auto endAfterTheSignal = std::chrono::seconds(5);

const std::string oldDirectory = "the old phone directory";

// The dialogue's answers, typed ahead, up to the form: the own area code,
// the defaults of the questions, the Telix folder, "by hand", and O for the
// existing phone directory.
const std::string keysToTheForm = std::string("020\r") + "nn\rnnnnnn\r\rnn" + "\r" + "j" + "o";

struct WindowSize {
  int columns, rows;
};
constexpr WindowSize sizes[] = {{300, 120}, {80, 25}, {79, 24}, {80, 24}};

// The example list's entries this many times over. Each copy shows nine of
// them on the form (the rules select no more), so the form has 1,800 to
// show, and at most `mostKeys` are typed: the form never runs out, and the
// signal never comes after the run has replaced the phone directory (in a
// tight loop on a quiet machine, 25 ms are time enough to type 3,000 keys,
// and the program, when it keeps up, takes one per entry).
constexpr int copiesOfTheList = 200;
constexpr int mostKeys = 1000;

std::string longList() {
  test::TempFolder source;
  test::copyExamples(source, {"ZEB0101.LST"});
  std::string list = source.read("ZEB0101.LST").value_or("");
  std::size_t entries = 0;
  for (int line = 0; line < 3; ++line) entries = list.find("\r\n", entries) + 2;
  std::string body = list.substr(entries);
  std::string result = list.substr(0, entries);
  for (int i = 0; i < copiesOfTheList; ++i) result += body;
  return result;
}

struct RunResult {
  bool reachedTheForm = false;
  bool ended = false;
  int status = 0;
  bool modesRestored = false;
  test::TerminalPen pen;
  std::string output;
};

// The built program in `folder`, on `pty` as its terminal (an xterm).
pid_t startOn(const test::Pty& pty, const test::TempFolder& folder) {
  pid_t child = ::fork();
  if (child == 0) {
    pty.becomeTheChildsTerminal();
    if (::chdir(folder.path().c_str()) != 0) ::_exit(126);
    ::setenv("TERM", "xterm-256color", 1);
    ::unsetenv("ESCDELAY");
    ::unsetenv("NO_COLOR");
    ::execl(KWARTEL_BINARY, KWARTEL_BINARY, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return child;
}

// Waits up to `limit` for the child to end, reading what it writes;
// kills it when it does not.
bool ended(const test::Pty& pty, pid_t child, std::chrono::seconds limit, int& status, std::string& output) {
  bool done = false;
  for (auto until = Clock::now() + limit; Clock::now() < until && !done;) {
    output += pty.read(2);
    done = ::waitpid(child, &status, WNOHANG) == child;
  }
  if (!done) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
  output += pty.read(0);
  return done;
}

RunResult runOnce(const test::TempFolder& folder, std::mt19937& random) {
  RunResult result;
  test::Pty pty;
  if (!pty.ok()) return result;
  pty.resize(80, 25);
  termios before{};
  ::tcgetattr(pty.slave(), &before);

  pid_t child = startOn(pty, folder);

  pty.type(keysToTheForm);
  for (auto until = Clock::now() + reachTheForm; Clock::now() < until;) {
    result.output += pty.read(5);
    if (result.output.find("Kies: [") != std::string::npos) {
      result.reachedTheForm = true;
      break;
    }
  }

  if (result.reachedTheForm) {
    auto signalAt =
        Clock::now() + std::chrono::microseconds(std::uniform_int_distribution<int>(0, latestSignalMs * 1000)(random));
    std::size_t next = std::uniform_int_distribution<std::size_t>(0, std::size(sizes) - 1)(random);
    for (int typed = 0; Clock::now() < signalAt; ++typed) {
      if (typed < mostKeys) pty.type("x");
      const WindowSize& size = sizes[next++ % std::size(sizes)];
      pty.resize(size.columns, size.rows);
      result.output += pty.read(0);
    }
  }
  ::kill(child, SIGTERM);
  result.ended = ended(pty, child, endAfterTheSignal, result.status, result.output);

  termios after{};
  result.modesRestored = ::tcgetattr(pty.slave(), &after) == 0 && test::sameModes(before, after);
  // xterm's own cursor shape, as its description's Se gives it back.
  result.pen.follow(result.output, 2);
  return result;
}

class ProgramInterruptStorm : public ::testing::TestWithParam<int> {};

TEST_P(ProgramInterruptStorm, EveryRunEndsByTheSignalWithTheTerminalRestoredAndNothingLeft) {
  test::TempFolder folder;
  test::copyExamples(folder, {"PTTBASIS.DAT"});
  folder.write("ZEB0101.LST", longList());
  const std::vector<std::string> files = {"PTTBASIS.DAT", "TELIX.FON", "ZEB0101.LST"};

  unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  int failed = 0, signalled = 0;
  for (int run = 0; run < runsPerShard; ++run) {
    folder.write("TELIX.FON", oldDirectory);
    RunResult result = runOnce(folder, random);
    std::vector<std::string> wrong;
    if (!result.reachedTheForm) wrong.push_back("never showed the form");
    if (!result.ended) wrong.push_back("hung after the signal");
    bool bySignal = result.ended && WIFSIGNALED(result.status) && WTERMSIG(result.status) == SIGTERM;
    if (result.ended && !bySignal)
      wrong.push_back("ended otherwise (wait status " + std::to_string(result.status) + ")");
    if (!result.modesRestored) wrong.push_back("terminal modes not restored");
    if (!result.pen.cursorVisible) wrong.push_back("cursor left hidden");
    if (result.pen.attributes) wrong.push_back("attributes left on");
    if (result.pen.cursorShape != 0) wrong.push_back("cursor shape left changed");
    if (folder.names() != files) wrong.push_back("files left: " + testing::PrintToString(folder.names()));
    if (folder.read("TELIX.FON") != oldDirectory) wrong.push_back("the old phone directory changed");
    if (bySignal) ++signalled;
    if (wrong.empty()) continue;
    // Only the first few in full: one fault tends to repeat.
    if (++failed <= 3) {
      std::string tail = result.output.size() > 600 ? result.output.substr(result.output.size() - 600) : result.output;
      ADD_FAILURE() << "run " << run << " (seed " << seed << "): " << testing::PrintToString(wrong)
                    << "\nlast bytes: " << testing::PrintToString(tail);
    }
    for (const std::string& name : folder.names())
      if (name.find(".kwartel-") != std::string::npos) std::filesystem::remove(folder.file(name));
  }
  EXPECT_EQ(failed, 0) << "of " << runsPerShard << " runs";
  EXPECT_EQ(signalled, runsPerShard);
}

INSTANTIATE_TEST_SUITE_P(TermSignals, ProgramInterruptStorm, ::testing::Range(0, shards),
                         [](const auto& p) { return "Shard" + std::to_string(p.param); });

// The moment the underline cursor is first set: a TERM that comes as soon
// as its sequence is out must give the terminal's own shape back, so the
// bytes that undo it are ready before it is sent. Sent at once on seeing
// it, the signal often comes before the program's next step.
TEST(ProgramInterruptAtTheCursor, ATermRightAfterTheUnderlineIsSetGivesTheOwnShapeBack) {
  test::TempFolder folder;
  test::copyExamples(folder, {"PTTBASIS.DAT", "ZEB0101.LST"});
  const std::string underline = "\x1b[3 q";  // xterm's blinking underline
  constexpr int runs = 100;
  int shapeLeft = 0;
  for (int run = 0; run < runs; ++run) {
    test::Pty pty;
    ASSERT_TRUE(pty.ok());
    pty.resize(80, 25);
    termios before{};
    ::tcgetattr(pty.slave(), &before);
    pid_t child = startOn(pty, folder);
    std::string output;
    for (auto until = Clock::now() + reachTheForm; Clock::now() < until && output.find(underline) == std::string::npos;)
      output += pty.read(5);
    ::kill(child, SIGTERM);
    int status = 0;
    bool done = ended(pty, child, endAfterTheSignal, status, output);
    SCOPED_TRACE("run " + std::to_string(run));
    ASSERT_NE(output.find(underline), std::string::npos) << "the underline cursor was never set";
    ASSERT_TRUE(done) << "hung after the signal";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    termios after{};
    EXPECT_TRUE(::tcgetattr(pty.slave(), &after) == 0 && test::sameModes(before, after));
    test::TerminalPen pen;
    pen.follow(output, 2);
    if (pen.cursorShape != 0) ++shapeLeft;
  }
  EXPECT_EQ(shapeLeft, 0) << "of " << runs << " runs left the underline cursor";
}

// The journeys in a real terminal: the program in `folder` (the long list,
// the old phone directory) started in the session and on its form.
class ProgramInterruptJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    test::copyExamples(folder, {"PTTBASIS.DAT"});
    folder.write("ZEB0101.LST", longList());
  }
  void startOnTheForm(test::TmuxSession& session) {
    folder.write("TELIX.FON", oldDirectory);
    ASSERT_TRUE(session.started());
    test::startIn(session, folder.path(), KWARTEL_BINARY);
    session.send(test::shellQuoted(keysToTheForm), true);
    ASSERT_TRUE(session.waitForText("Kies: [N]iet")) << session.screen();
  }
  void terminate(test::TmuxSession& session) { test::run("pkill -TERM -P " + session.display("#{pane_pid}")); }
  // After the program ended by the signal and the shell wrote `marker`: the
  // cursor shown, the marker in plain letters, the shell's modes, and
  // nothing left in the folder.
  void expectAPlainTerminalAndNothingLeft(test::TmuxSession& session, const std::string& marker) {
    EXPECT_EQ(session.display("#{cursor_flag}"), "1");
    // The capture gives each cell's attributes as codes before it.
    std::string coloured = session.screen(true);
    test::TerminalPen pen;
    pen.follow(coloured.substr(0, coloured.find(marker)), 0);
    EXPECT_FALSE(pen.attributes) << testing::PrintToString(coloured);
    test::expectTerminalRestored(session);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"PTTBASIS.DAT", "TELIX.FON", "ZEB0101.LST"}));
    EXPECT_EQ(folder.read("TELIX.FON"), oldDirectory);
  }
  test::TempFolder folder;
};

// The same as the storm, a few times: after SIGTERM on the form, during
// resizes, the form stays in view and the shell's next line comes below it.
TEST_F(ProgramInterruptJourney, ATermOnTheFormLeavesTheFormAndGivesTheShellAPlainTerminal) {
  std::mt19937 random(std::random_device{}());
  for (int run = 0; run < 4; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    test::TmuxSession session(80, 25, "tmux-256color");
    ASSERT_NO_FATAL_FAILURE(startOnTheForm(session));
    for (int i = std::uniform_int_distribution<int>(0, 3)(random); i > 0; --i) {
      session.send("x");
      session.resize(i % 2 ? 100 : 80, i % 2 ? 30 : 25);
    }
    terminate(session);
    ASSERT_TRUE(session.waitForText("EXIT=143")) << session.screen();
    EXPECT_NE(session.screen().find("Naam van het BBS"), std::string::npos) << session.screen();
    expectAPlainTerminalAndNothingLeft(session, "EXIT=143");
  }
}

// Ctrl-Z and fg undo and redo what the terminal must be given back: a TERM
// after them restores the terminal as one before them does.
TEST_F(ProgramInterruptJourney, ATermAfterCtrlZAndFgStillRestoresTheTerminal) {
  test::TmuxSession session(80, 25, "tmux-256color");
  ASSERT_NO_FATAL_FAILURE(startOnTheForm(session));
  session.send("C-z");
  ASSERT_TRUE(session.waitForText("EXIT=148")) << session.screen();
  session.type("fg >/dev/null; echo RESUMED=$((100+43))");
  ASSERT_TRUE(session.waitFor([](const std::string& screen) {
    return screen.find("Stopped") == std::string::npos && screen.find("Kies: [N]iet") != std::string::npos;
  })) << session.screen();
  session.send("x");
  session.resize(100, 30);
  terminate(session);
  ASSERT_TRUE(session.waitForText("RESUMED=143")) << session.screen();
  expectAPlainTerminalAndNothingLeft(session, "RESUMED=143");
}

}  // namespace
}  // namespace kwartel
