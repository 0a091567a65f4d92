#include "platform/interrupt_cleanup.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include "support/pty.h"
#include "support/test_support.h"

namespace kwartel {
namespace {

const std::string restoreBytes = "\x1b[m\x1b[?25h RESTORE";

void previousHandler(int) { ::_exit(::access("output.tmp", F_OK) == 0 ? 43 : 42); }

enum class Before { nothing, functionHandler, ignored };

// A child process in `folder` registers a temporary, prepares the terminal's
// restoration to go to the file "restored" (as if it were the terminal),
// installs the handlers and raises `signal`; gives its wait status.
int childRaising(const test::TempFolder& folder, int signal, Before before) {
  pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(folder.path().c_str()) != 0) ::_exit(100);
    int fd = ::open("output.tmp", O_CREAT | O_WRONLY, 0600);
    if (fd < 0) ::_exit(101);
    ::close(fd);
    int terminal = ::open("restored", O_CREAT | O_WRONLY, 0600);
    if (terminal < 0) ::_exit(102);
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = before == Before::functionHandler ? previousHandler
                        : before == Before::ignored       ? SIG_IGN
                                                          : SIG_DFL;
    ::sigaction(signal, &action, nullptr);
    if (interrupt::addTemporary("output.tmp") != interrupt::Registration::added) ::_exit(103);
    interrupt::prepareTerminalRestore(terminal, termios{}, restoreBytes);
    interrupt::installHandlers();
    ::raise(signal);
    ::_exit(7);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

TEST(PlatformInterruptCleanup, RestoresAndRemovesTemporariesThenDiesOfTheSignal) {
  // Every signal whose default action ends the process (but KILL and STOP,
  // which no process can catch, and PIPE and XFSZ, which are ignored).
  std::vector<int> signals = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT,   SIGUSR1,  SIGUSR2,      SIGALRM, SIGVTALRM,
                              SIGPROF, SIGXCPU, SIGIO,  SIGSYS,    SIGTRAP,  SIGABRT,      SIGBUS,  SIGFPE,
                              SIGILL,  SIGSEGV, SIGPWR, SIGSTKFLT, SIGRTMIN, SIGRTMIN + 1, SIGRTMAX};
  for (int signal : signals) {
    test::TempFolder folder;
    int status = childRaising(folder, signal, Before::nothing);
    ASSERT_TRUE(WIFSIGNALED(status)) << strsignal(signal) << " status " << status;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"restored"}) << strsignal(signal);
    EXPECT_EQ(folder.read("restored"), restoreBytes) << strsignal(signal);
  }
}

TEST(PlatformInterruptCleanup, ABrokenPipeIsIgnoredSoTheWriteFails) {
  test::TempFolder folder;
  int status = childRaising(folder, SIGPIPE, Before::nothing);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"output.tmp", "restored"}));
  EXPECT_EQ(folder.read("restored"), "");
}

TEST(PlatformInterruptCleanup, ChainsToThePreviousHandlerAfterCleaningUp) {
  test::TempFolder folder;
  int status = childRaising(folder, SIGHUP, Before::functionHandler);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 42);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"restored"});
  EXPECT_EQ(folder.read("restored"), restoreBytes);
}

TEST(PlatformInterruptCleanup, AnIgnoredSignalStaysIgnored) {
  test::TempFolder folder;
  int status = childRaising(folder, SIGHUP, Before::ignored);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"output.tmp", "restored"}));
  EXPECT_EQ(folder.read("restored"), "");
}

TEST(PlatformInterruptCleanup, RemovedTemporaryIsNotUnlinked) {
  test::TempFolder folder;
  folder.write("kept", "x");
  folder.write("gone", "x");
  std::string kept = folder.file("kept"), gone = folder.file("gone");
  ASSERT_EQ(interrupt::addTemporary(kept.c_str()), interrupt::Registration::added);
  ASSERT_EQ(interrupt::addTemporary(gone.c_str()), interrupt::Registration::added);
  interrupt::removeTemporary(kept.c_str());
  interrupt::removeAllTemporaries();
  EXPECT_EQ(folder.names(), std::vector<std::string>{"kept"});
}

// A pseudo-terminal whose modes the program changed: the handler writes the
// prepared bytes to it and sets the modes saved before back, and nothing
// once the restoration is forgotten.
TEST(PlatformInterruptCleanup, TheTerminalGetsThePreparedBytesAndItsModesBack) {
  for (bool forgotten : {false, true}) {
    SCOPED_TRACE(forgotten ? "forgotten" : "prepared");
    test::Pty pty;
    ASSERT_TRUE(pty.ok());
    termios shell{};
    ASSERT_EQ(::tcgetattr(pty.slave(), &shell), 0);
    pid_t child = ::fork();
    if (child == 0) {
      termios program = shell;
      ::cfmakeraw(&program);
      // The last preparation counts, whichever copy it went into.
      interrupt::prepareTerminalRestore(pty.slave(), shell, "stale");
      interrupt::prepareTerminalRestore(pty.slave(), shell, "older");
      interrupt::prepareTerminalRestore(pty.slave(), shell, restoreBytes);
      if (forgotten) interrupt::forgetTerminalRestore();
      if (::tcsetattr(pty.slave(), TCSANOW, &program) != 0) ::_exit(100);
      interrupt::installHandlers();
      ::raise(SIGTERM);
      ::_exit(7);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    termios after{};
    ASSERT_EQ(::tcgetattr(pty.slave(), &after), 0);
    EXPECT_EQ(test::sameModes(after, shell), !forgotten);
    EXPECT_EQ(pty.read(0), forgotten ? "" : restoreBytes);
  }
}

// A signal while they are held comes when the holder goes: after the file
// made meanwhile is registered, so it is removed.
TEST(PlatformInterruptCleanup, HeldSignalsComeWhenTheHolderGoes) {
  test::TempFolder folder;
  pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(folder.path().c_str()) != 0) ::_exit(100);
    interrupt::installHandlers();
    {
      interrupt::SignalsHeld held;
      ::raise(SIGTERM);
      int fd = ::open("output.tmp", O_CREAT | O_WRONLY, 0600);
      if (fd < 0) ::_exit(101);
      ::close(fd);
      if (interrupt::addTemporary("output.tmp") != interrupt::Registration::added) ::_exit(102);
      ::close(::open("held", O_CREAT | O_WRONLY, 0600));
    }
    ::_exit(7);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"held"});
}

// Every path open() takes fits whole: a file PATH_MAX - 1 bytes deep is
// removed; one byte more, and the registration says so.
TEST(PlatformInterruptCleanup, APathOfAnyLengthThatOpenTakesIsKeptWhole) {
  test::TempFolder folder;
  std::string path = folder.path();
  const std::size_t wanted = PATH_MAX - 1;
  while (path.size() + 1 + NAME_MAX < wanted) {
    path += "/" + std::string(NAME_MAX, 'd');
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path.size();
  }
  path += "/" + std::string(wanted - path.size() - 1, 'f');
  ASSERT_EQ(path.size(), wanted);
  int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  ::close(fd);

  ASSERT_EQ(interrupt::addTemporary(path.c_str()), interrupt::Registration::added);
  interrupt::removeAllTemporaries();
  EXPECT_NE(::access(path.c_str(), F_OK), 0) << "left behind";

  std::string longer = path + "x";
  EXPECT_EQ(interrupt::addTemporary(longer.c_str()), interrupt::Registration::pathTooLong);
}

// A full list refuses the next path instead of dropping it, and takes one
// again when a place comes free.
TEST(PlatformInterruptCleanup, AFullListRefusesTheNextPath) {
  test::TempFolder folder;
  std::vector<std::string> paths;
  for (;;) {
    std::string path = folder.file("t" + std::to_string(paths.size()));
    interrupt::Registration result = interrupt::addTemporary(path.c_str());
    if (result == interrupt::Registration::listFull) break;
    ASSERT_EQ(result, interrupt::Registration::added);
    paths.push_back(path);
    ASSERT_LT(paths.size(), 1000u) << "never full";
  }
  EXPECT_GE(paths.size(), 4u) << "room for fewer outputs than one run can have open";
  interrupt::removeTemporary(paths[2].c_str());
  EXPECT_EQ(interrupt::addTemporary(folder.file("again").c_str()), interrupt::Registration::added);
  EXPECT_EQ(interrupt::addTemporary(folder.file("more").c_str()), interrupt::Registration::listFull);
  for (const std::string& path : paths) folder.write(path.substr(folder.path().size() + 1), "x");
  folder.write("again", "x");
  interrupt::removeAllTemporaries();
  EXPECT_EQ(folder.names(), std::vector<std::string>{"t2"});
}

}  // namespace
}  // namespace kwartel
