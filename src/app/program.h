#pragma once
// The program from start-up to its end.

#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "console/console.h"
#include "console/multitasker.h"
#include "platform/dos_path.h"
#include "platform/file_system.h"
#include "platform/self_check.h"

namespace kwartel {

struct ProgramContext {
  Console& console;
  FileSystem& files;
  SelfCheck& selfCheck;
  Multitasker& multitasker;
  EnvironmentLookup environment;
  std::vector<std::string> arguments;  // the command-line parameters, without the program name
  // Whether the keys come from a terminal (--by-hand needs one).
  bool keysFromTerminal = false;
};

// The command line read and checked against itself and against where the
// keys come from; nothing, with the lines for standard error, when it
// cannot run (exit code 2). --help and --version pass unchecked.
std::optional<CommandLine> acceptedCommandLine(const std::vector<std::string>& arguments, bool keysFromTerminal,
                                               std::string& error);
// Writes those lines to standard error, one by one.
void reportRefusal(const std::string& lines);

// Runs the program and gives its exit code. Every end, orderly or not, comes
// back here: the last screen is shown (Console::finish), the terminal
// restored, and only then a message goes to standard error.
int runProgram(ProgramContext& context);

}  // namespace kwartel
