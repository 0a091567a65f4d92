#pragma once
// What a signal that ends the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT and
// every other whose default action is to end it) must undo before the
// process dies: unfinished temporary outputs are removed, and the terminal is
// restored. This is the one piece of process-wide state in the program: a
// signal handler cannot reach the run's state object.
//
// The handler itself only writes the terminal's restoring bytes with
// write(2), sets the terminal's modes back with tcsetattr, unlinks the
// registered temporaries and re-raises the signal (or calls the handler that
// was there before it): all async-signal-safe.
// Everything it uses is prepared beforehand by the functions below, which are
// not safe in a handler and are called from the run's own thread only (the
// worker threads of a long list touch none of it); the handler may run on
// any thread, on a worker's for a fault of its own.

#include <signal.h>
#include <termios.h>

#include <string_view>

namespace kwartel::interrupt {

// Temporary files to unlink on an interrupt. Paths are host paths. The list
// has room for many more outputs than the program ever has open at once, and
// for any path that open() accepts (up to PATH_MAX); a path that does not fit
// is not left off in silence: addTemporary says why, and the caller must
// not go on with a file the handler would leave behind.
enum class Registration { added, listFull, pathTooLong };
[[nodiscard]] Registration addTemporary(const char* hostPath);
void removeTemporary(const char* hostPath);

// How the handler restores the terminal: `bytes` (attributes off, cursor
// shown, and the like) written to `fd`, then `modes` (the terminal's modes
// before the program changed them) set on it. The terminal back end prepares
// them again whenever what they undo changes; forgetTerminalRestore once the
// terminal is restored, so the handler leaves it alone.
void prepareTerminalRestore(int fd, const termios& modes, std::string_view bytes);
void forgetTerminalRestore();

// Installs the handlers for every signal whose default action ends the
// process (but SIGKILL and SIGSTOP): restore the terminal, unlink the
// temporaries, then chain to the previous handler or re-raise with the
// default action, so the exit status tells the signal. A signal the caller
// ignores stays ignored. SIGPIPE and SIGXFSZ are ignored, so that a closed
// pipe and a file-size limit fail the write instead of ending the process.
void installHandlers();

// The signals that come from outside the thread (INT, TERM, HUP, QUIT,
// TSTP, WINCH, ALRM, USR1, USR2, PIPE, CHLD, CONT), which the worker
// threads block so that the run's own thread answers them; a fault a
// thread makes itself (SEGV, BUS, FPE, ILL, ABRT) is not among them, and
// its handler runs on the thread that made it.
sigset_t asynchronousSignals();

// Unlinks the registered temporaries now (used by the handler and by tests).
void removeAllTemporaries();

// Holds back every signal that can be held while it lives, so that making
// a temporary file's name and adding it to the list above are one step (a
// signal that came meanwhile arrives when the holder goes), and so that the
// terminal's descriptor can stand for something else for a moment.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// Job control for a full-screen back end. The handlers of SIGTSTP and
// SIGCONT only note the signal; the back end looks at the notes between
// reads and draws, restores the terminal and stops (stopProcess), or sets
// the terminal up again and redraws, so nothing unsafe runs in a handler.
// Installed before the terminal library starts, they also keep its own
// SIGTSTP handler out.
void installJobControlHandlers();
void removeJobControlHandlers();
// Whether SIGTSTP, or SIGCONT, came since the last look.
bool takeSuspendRequest();
bool takeContinued();
// Stops the process as SIGTSTP's default action does, so the shell sees a
// stopped job; returns when the process is continued (fg). Returns at once
// where SIGTSTP was ignored (a shell without job control).
void stopProcess();

}  // namespace kwartel::interrupt
