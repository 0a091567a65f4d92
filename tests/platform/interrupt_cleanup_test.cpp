#include "platform/interrupt_cleanup.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/test_support.h"

namespace kwartel {
namespace {

// Runs in the child, whose working folder is the test's folder: leaves a
// sign that it ran, and whether the temporary was still there then.
void markRestore() {
  const char* sign = ::access("output.tmp", F_OK) == 0 ? "restored-first" : "restored-late";
  int fd = ::open(sign, O_CREAT | O_WRONLY, 0600);
  if (fd >= 0) ::close(fd);
}

void previousHandler(int) { ::_exit(::access("output.tmp", F_OK) == 0 ? 43 : 42); }

enum class Before { nothing, functionHandler, ignored };

// A child process in `folder` registers a temporary, installs the handlers
// and raises `signal`; gives its wait status.
int childRaising(const test::TempFolder& folder, int signal, Before before) {
  pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(folder.path().c_str()) != 0) ::_exit(100);
    int fd = ::open("output.tmp", O_CREAT | O_WRONLY, 0600);
    if (fd < 0) ::_exit(101);
    ::close(fd);
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = before == Before::functionHandler ? previousHandler
                        : before == Before::ignored       ? SIG_IGN
                                                          : SIG_DFL;
    ::sigaction(signal, &action, nullptr);
    interrupt::addTemporary("output.tmp");
    interrupt::setRestoreHook(markRestore);
    interrupt::installHandlers();
    ::raise(signal);
    ::_exit(7);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

TEST(PlatformInterruptCleanup, RestoresThenRemovesTemporariesThenDiesOfTheSignal) {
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
    EXPECT_EQ(folder.names(), std::vector<std::string>{"restored-first"}) << strsignal(signal);
  }
}

TEST(PlatformInterruptCleanup, ABrokenPipeIsIgnoredSoTheWriteFails) {
  test::TempFolder folder;
  int status = childRaising(folder, SIGPIPE, Before::nothing);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"output.tmp"});
}

TEST(PlatformInterruptCleanup, ChainsToThePreviousHandlerAfterCleaningUp) {
  test::TempFolder folder;
  int status = childRaising(folder, SIGHUP, Before::functionHandler);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 42);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"restored-first"});
}

TEST(PlatformInterruptCleanup, AnIgnoredSignalStaysIgnored) {
  test::TempFolder folder;
  int status = childRaising(folder, SIGHUP, Before::ignored);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"output.tmp"});
}

TEST(PlatformInterruptCleanup, RemovedTemporaryIsNotUnlinked) {
  test::TempFolder folder;
  folder.write("kept", "x");
  folder.write("gone", "x");
  std::string kept = folder.file("kept"), gone = folder.file("gone");
  interrupt::addTemporary(kept.c_str());
  interrupt::addTemporary(gone.c_str());
  interrupt::removeTemporary(kept.c_str());
  interrupt::removeAllTemporaries();
  EXPECT_EQ(folder.names(), std::vector<std::string>{"kept"});
}

}  // namespace
}  // namespace kwartel
