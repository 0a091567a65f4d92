#include "platform/interrupt_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

namespace kwartel::interrupt {

namespace {

// A handler may not allocate or lock, so the list of temporaries is fixed
// storage, filled outside the handler. The program has one output open at a
// time (the phone directory, the report, an export or the editor's table),
// each with one temporary file; the room for sixteen is margin, and a
// registration beyond it fails. A slot holds any path open() accepts.
constexpr int slotCount = 16;
constexpr std::size_t pathCapacity = PATH_MAX;

// A slot is filled while it is free, and only then marked in use: the
// handler, which may come between any two steps of the run's thread (or
// run on a worker thread that faults meanwhile), reads only slots in use,
// and never sees a path half written.
enum SlotState : int { freeSlot = 0, usedSlot = 1 };

struct Slot {
  std::atomic<int> state{freeSlot};
  char path[pathCapacity];
};

Slot slots[slotCount];

// The terminal's restoration, in two copies: the program fills the one the
// handler does not use, then points the handler at it, so the handler always
// finds a whole one. The bytes are made (and their storage allocated)
// outside the handler; the handler only reads them.
struct TerminalRestore {
  int fd = -1;
  termios modes{};
  std::string bytes;
};
TerminalRestore terminalRestores[2];
std::atomic<int> armedRestore{-1};  // the copy in force; -1: none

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

static_assert(std::atomic<int>::is_always_lock_free, "the handler needs lock-free atomics");

sigset_t handledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : terminatingSignals) sigaddset(&set, signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
  return set;
}

void writeAll(int fd, const char* bytes, std::size_t n) {
  while (n > 0) {
    ssize_t done = ::write(fd, bytes, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return;
    bytes += done;
    n -= static_cast<std::size_t>(done);
  }
}

// Without waiting for the output to drain (TCSANOW): the bytes before were
// processed as they were written, and a terminal that reads no more must
// not hold the process.
void restoreTerminal() {
  int which = armedRestore.load();
  if (which < 0) return;
  const TerminalRestore& restore = terminalRestores[which];
  writeAll(restore.fd, restore.bytes.data(), restore.bytes.size());
  ::tcsetattr(restore.fd, TCSANOW, &restore.modes);
}

// Two threads can be in the handler at once: workers reading pieces of the
// same list may fault together, or one faults while a signal from outside
// is answered. The terminal's restoring bytes must reach it once, so the
// first thread in does the undoing and ends the process, and any other
// waits in the handler for that end (returning would only fault again).
std::atomic<bool> handlerBusy{false};

void onSignal(int signal, siginfo_t* info, void* context) {
  int savedErrno = errno;
  if (handlerBusy.exchange(true)) {
    for (;;) ::pause();
  }
  restoreTerminal();
  removeAllTemporaries();

  if (signal > 0 && signal < NSIG) {
    const struct sigaction& previous = previousActions[signal];
    if (previous.sa_flags & SA_SIGINFO) {
      if (previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(signal, info, context);
        handlerBusy.store(false);
        errno = savedErrno;
        return;
      }
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
      previous.sa_handler(signal);
      handlerBusy.store(false);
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

Registration addTemporary(const char* hostPath) {
  std::size_t length = std::strlen(hostPath);
  if (length >= pathCapacity) return Registration::pathTooLong;
  for (Slot& slot : slots) {
    if (slot.state.load() != freeSlot) continue;
    std::memcpy(slot.path, hostPath, length + 1);
    slot.state.store(usedSlot);
    return Registration::added;
  }
  return Registration::listFull;
}

void removeTemporary(const char* hostPath) {
  for (Slot& slot : slots) {
    if (slot.state.load() == usedSlot && std::strcmp(slot.path, hostPath) == 0) {
      slot.state.store(freeSlot);
      return;
    }
  }
}

void prepareTerminalRestore(int fd, const termios& modes, std::string_view bytes) {
  int next = armedRestore.load() == 0 ? 1 : 0;
  TerminalRestore& restore = terminalRestores[next];
  restore.fd = fd;
  restore.modes = modes;
  restore.bytes.assign(bytes);
  armedRestore.store(next);
}

void forgetTerminalRestore() { armedRestore.store(-1); }

SignalsHeld::SignalsHeld() {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous_);
}

SignalsHeld::~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

void installHandlers() {
  if (handlersInstalled.exchange(true)) return;
  struct sigaction action {};
  action.sa_sigaction = onSignal;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  // No second signal may cut into the clean-up.
  action.sa_mask = handledSignals();
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&action.sa_mask, signal) != 1) continue;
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

sigset_t asynchronousSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal :
       {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGWINCH, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE, SIGCHLD, SIGCONT})
    sigaddset(&set, signal);
  return set;
}

void removeAllTemporaries() {
  for (Slot& slot : slots) {
    if (slot.state.load() != usedSlot) continue;
    unlink(slot.path);
    slot.state.store(freeSlot);
  }
}

}  // namespace kwartel::interrupt
