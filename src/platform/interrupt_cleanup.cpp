#include "platform/interrupt_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <vector>

namespace kwartel::interrupt {

namespace {

// A handler may not allocate or lock, so the registry is fixed storage: a
// few outputs are open at once at most (the phone directory or the report,
// the editor's table), each with one temporary file.
constexpr int slotCount = 16;
constexpr std::size_t pathCapacity = 4096;

enum SlotState : int { freeSlot = 0, writingSlot = 1, usedSlot = 2 };

struct Slot {
  std::atomic<int> state{freeSlot};
  char path[pathCapacity];
};

Slot slots[slotCount];
std::atomic<RestoreHook> restoreHook{nullptr};

// Every signal whose default action ends the process, but SIGKILL and
// SIGSTOP (which cannot be caught), SIGPIPE (ignored: a write to a closed
// pipe fails as a write error) and SIGXFSZ (ignored: a file-size limit fails
// the write). The real-time signals come on top.
constexpr int terminatingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1,
    SIGSEGV,   SIGUSR2, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,  SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
struct sigaction previousActions[NSIG];
std::atomic<bool> handlersInstalled{false};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<RestoreHook>::is_always_lock_free,
              "the handler needs lock-free atomics");

void onSignal(int signal, siginfo_t* info, void* context) {
  int savedErrno = errno;
  if (RestoreHook hook = restoreHook.load()) hook();
  removeAllTemporaries();

  if (signal > 0 && signal < NSIG) {
    const struct sigaction& previous = previousActions[signal];
    if (previous.sa_flags & SA_SIGINFO) {
      if (previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(signal, info, context);
        errno = savedErrno;
        return;
      }
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
      previous.sa_handler(signal);
      errno = savedErrno;
      return;
    }
  }

  // The default action, so the parent sees that the signal ended us.
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  sigaction(signal, &defaultAction, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal);
  errno = savedErrno;
}

}  // namespace

void addTemporary(const char* hostPath) {
  if (hostPath == nullptr) return;
  std::size_t length = std::strlen(hostPath);
  if (length == 0 || length >= pathCapacity) return;
  for (Slot& slot : slots) {
    int expected = freeSlot;
    if (!slot.state.compare_exchange_strong(expected, writingSlot)) continue;
    std::memcpy(slot.path, hostPath, length + 1);
    slot.state.store(usedSlot);
    return;
  }
}

void removeTemporary(const char* hostPath) {
  if (hostPath == nullptr) return;
  for (Slot& slot : slots) {
    int expected = usedSlot;
    if (!slot.state.compare_exchange_strong(expected, writingSlot)) continue;
    if (std::strcmp(slot.path, hostPath) == 0) {
      slot.state.store(freeSlot);
      return;
    }
    slot.state.store(usedSlot);
  }
}

void setRestoreHook(RestoreHook hook) { restoreHook.store(hook); }

SignalsHeld::SignalsHeld() {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous_);
}

SignalsHeld::~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

void installHandlers() {
  if (handlersInstalled.exchange(true)) return;
  std::vector<int> handled(std::begin(terminatingSignals), std::end(terminatingSignals));
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) handled.push_back(signal);
  struct sigaction action {};
  action.sa_sigaction = onSignal;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  // No second signal may cut into the clean-up.
  sigemptyset(&action.sa_mask);
  for (int signal : handled) sigaddset(&action.sa_mask, signal);
  for (int signal : handled) {
    struct sigaction& previous = previousActions[signal];
    if (sigaction(signal, nullptr, &previous) != 0) continue;
    // A signal the caller ignores (nohup) stays ignored.
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
  // A file-size limit (ulimit -f) must fail the write, as a full disk does,
  // so the run reports error 101 and removes its temporary file; the
  // signal's default action would kill the process and leave both undone.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
  // A closed pipe or terminal makes the write fail (EPIPE), and the failed
  // write is reported, instead of the process dying half-way.
  sigaction(SIGPIPE, &ignore, nullptr);
}

namespace {

std::atomic<bool> suspendRequested{false};
std::atomic<bool> continued{false};
std::atomic<bool> mayStop{false};

void onSuspend(int) { suspendRequested.store(true); }
void onContinue(int) { continued.store(true); }

// No SA_RESTART: a read that waits for a key returns, so the back end looks
// at the note at once.
void setHandler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

}  // namespace

void installJobControlHandlers() {
  suspendRequested.store(false);
  continued.store(false);
  struct sigaction previous {};
  // A shell without job control ignores SIGTSTP for its children: nothing
  // could continue a stopped program, so it does not stop.
  mayStop.store(sigaction(SIGTSTP, nullptr, &previous) != 0 || (previous.sa_flags & SA_SIGINFO) ||
                previous.sa_handler != SIG_IGN);
  if (!mayStop.load()) return;
  setHandler(SIGTSTP, onSuspend);
  setHandler(SIGCONT, onContinue);
}

void removeJobControlHandlers() {
  struct sigaction current {};
  if (sigaction(SIGTSTP, nullptr, &current) == 0 && current.sa_handler == onSuspend) setHandler(SIGTSTP, SIG_DFL);
  if (sigaction(SIGCONT, nullptr, &current) == 0 && current.sa_handler == onContinue) setHandler(SIGCONT, SIG_DFL);
}

bool takeSuspendRequest() { return suspendRequested.exchange(false); }
bool takeContinued() { return continued.exchange(false); }

void stopProcess() {
  if (!mayStop.load()) return;
  struct sigaction defaultAction {
  }, ours{};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  sigaction(SIGTSTP, &defaultAction, &ours);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(SIGTSTP);
  // Continued.
  sigaction(SIGTSTP, &ours, nullptr);
  suspendRequested.store(false);
}

void removeAllTemporaries() {
  for (Slot& slot : slots) {
    int expected = usedSlot;
    if (!slot.state.compare_exchange_strong(expected, writingSlot)) continue;
    unlink(slot.path);
    slot.state.store(freeSlot);
  }
}

}  // namespace kwartel::interrupt
