#pragma once
// What an interrupt (SIGINT, SIGTERM, SIGHUP) must undo before the process
// dies: unfinished temporary outputs are removed, and the terminal is
// restored. This is the one piece of process-wide state in the program: a
// signal handler cannot reach the run's state object. Everything here is
// async-signal-safe.

namespace kwartel::interrupt {

// Temporary files to unlink on an interrupt. Paths are host paths.
void addTemporary(const char* hostPath);
void removeTemporary(const char* hostPath);

// A function the handler calls first (the terminal back end's restore).
using RestoreHook = void (*)();
void setRestoreHook(RestoreHook hook);

// Installs the handlers for SIGINT, SIGTERM and SIGHUP: restore, unlink the
// temporaries, then chain to the previous handler or re-raise with the
// default action, so the exit status tells the signal.
void installHandlers();

// Unlinks the registered temporaries now (used by the handler and by tests).
void removeAllTemporaries();

}  // namespace kwartel::interrupt
