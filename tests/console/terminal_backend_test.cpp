#include "console/terminal_backend.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "console/console.h"
#include "console/prompts.h"
#include "platform/interrupt_cleanup.h"
#include "support/pty.h"

namespace kwartel {
namespace {

// Sets TERM for one test and puts the old value back.
class TermVariable {
 public:
  explicit TermVariable(const char* value) {
    if (const char* old = std::getenv("TERM")) old_ = old;
    if (value == nullptr)
      ::unsetenv("TERM");
    else
      ::setenv("TERM", value, 1);
  }
  ~TermVariable() {
    if (old_)
      ::setenv("TERM", old_->c_str(), 1);
    else
      ::unsetenv("TERM");
  }

 private:
  std::optional<std::string> old_;
};

std::string setUpError() {
  try {
    TerminalBackend backend;
  } catch (const std::runtime_error& error) { return error.what(); }
  return "";
}

TEST(ConsoleTerminalBackend, WithoutTermItRefusesWithAClearMessage) {
  TermVariable term(nullptr);
  EXPECT_NE(setUpError().find("TERM"), std::string::npos);
  TermVariable empty("");
  EXPECT_NE(setUpError().find("TERM"), std::string::npos);
}

TEST(ConsoleTerminalBackend, AnUnknownTerminalTypeIsNamedInTheMessage) {
  TermVariable term("kwartel-no-such-terminal");
  EXPECT_NE(setUpError().find("'kwartel-no-such-terminal'"), std::string::npos);
}

TEST(ConsoleTerminalBackend, ATerminalTypeThatCannotPlaceTheCursorIsRefusedByName) {
  TermVariable term("dumb");
  EXPECT_EQ(setUpError(),
            "cannot set up the terminal: terminal type 'dumb' cannot place the cursor; set TERM to the type of your "
            "terminal");
}

// The handler must not need anything the interrupted program may hold. The
// program has one thread, and there a held lock of stdio or the allocator
// cannot be shown without stopping it mid-call; a second thread holds the
// lock of the terminal's stream instead, and the signal comes to the first
// while it does. A handler that writes through stdio waits for ever.
TEST(ConsoleTerminalBackend, ASignalWhileTheTerminalsStreamIsLockedEndsTheProgramWithTheTerminalRestored) {
  test::Pty pty;
  ASSERT_TRUE(pty.ok());
  pty.resize(80, 25);
  termios shell{};
  ASSERT_EQ(::tcgetattr(pty.slave(), &shell), 0);
  pid_t child = ::fork();
  if (child == 0) {
    pty.becomeTheChildsTerminal();
    ::setenv("TERM", "xterm-256color", 1);
    interrupt::installHandlers();
    TerminalBackend backend;
    Console console(backend);
    console.setForeground(colour::yellow);
    console.write("Naam van het BBS");
    showCursor(console);
    backend.busy(console.screen());
    std::atomic<bool> locked{false};
    std::thread holder([&] {
      ::flockfile(stdout);
      locked.store(true);
      for (;;) ::pause();
    });
    while (!locked.load()) std::this_thread::yield();
    ::raise(SIGTERM);
    ::_exit(7);
  }
  std::string output;
  int status = 0;
  bool ended = false;
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
       std::chrono::steady_clock::now() < until && !ended;) {
    output += pty.read(20);
    ended = ::waitpid(child, &status, WNOHANG) == child;
  }
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  output += pty.read(0);
  ASSERT_TRUE(ended) << "the handler hung";
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  ASSERT_NE(output.find("Naam van het BBS"), std::string::npos) << output;
  termios after{};
  ASSERT_EQ(::tcgetattr(pty.slave(), &after), 0);
  EXPECT_TRUE(test::sameModes(after, shell));
  test::TerminalPen pen;
  pen.follow(output, 2);
  EXPECT_TRUE(pen.cursorVisible);
  EXPECT_FALSE(pen.attributes);
  EXPECT_EQ(pen.cursorShape, 0);
}

}  // namespace
}  // namespace kwartel
