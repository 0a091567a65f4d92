#pragma once
// Every way the program ends by itself is a value thrown up to runProgram
// (app/program.cpp), which restores the terminal, shows the last screen and
// gives main() the exit code. No routine calls exit() itself, so RAII closes
// files and removes unfinished outputs. A signal that ends the program is the
// handler's (interrupt_cleanup.h): no screen is shown then.

#include <string>
#include <string_view>

namespace kwartel {

// DOS error numbers, as the DOS program reported them.
namespace dos {
inline constexpr int fileNotFound = 2;
inline constexpr int pathNotFound = 3;
inline constexpr int tooManyOpenFiles = 4;
inline constexpr int accessDenied = 5;
inline constexpr int invalidHandle = 6;
inline constexpr int notSameDevice = 17;  // a rename across devices
inline constexpr int diskReadError = 100;
inline constexpr int diskWriteError = 101;
inline constexpr int fileNotOpen = 103;
inline constexpr int fileExists = 80;  // a create-new of a name that exists
}  // namespace dos

// An orderly end: exit code 0, or 1 when scripted input ran out, or 130 for
// Ctrl-C. A non-empty message goes to standard error.
struct ProgramEnd {
  int exitCode = 0;
  std::string message;
};

inline constexpr int exitInputExhausted = 1;
// The self-check found the program file changed.
inline constexpr int exitAlteredProgram = 1;
inline constexpr int exitInterrupted = 130;

// A stop caused by missing or unusable input (no list or several, a table
// that is missing, unreadable or too long, a phone directory that cannot be
// made): the screen is the DOS program's, and a script sees exit code 1 and
// one line on standard error that names the file and says why.
inline constexpr int exitUnusableInput = 1;
inline ProgramEnd unusableInput(std::string_view file, std::string_view reason) {
  std::string message = "kwartel: ";
  message += file;
  message += ": ";
  message += reason;
  return ProgramEnd{exitUnusableInput, std::move(message)};
}

// A stop found where the screen is not at hand (an output that cannot be
// made writes and asks nothing): the layer that leads the run shows it as
// the user's stop is shown, "KWARTEL afgebroken." on a cleared work area,
// and then ends with `end`.
struct AbortedRun {
  ProgramEnd end;
};

// A failed file operation that no routine handles: "Runtime error N: ...",
// exit code N.
struct RuntimeError {
  int code = 0;
  std::string failed;  // what failed, e.g. "writing a record of the phone directory"
  std::string file;    // the file as the program names it
  std::string reason;  // the system's reason

  std::string message() const {
    std::string text = "Runtime error " + std::to_string(code) + ": " + failed;
    if (!file.empty() || !reason.empty()) {
      text += " (";
      text += file;
      if (!file.empty() && !reason.empty()) text += ": ";
      text += reason;
      text += ")";
    }
    return text;
  }
};

}  // namespace kwartel
