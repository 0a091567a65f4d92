#pragma once
// The program from start-up to its end.

#include <string>
#include <vector>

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
};

// Runs the program and gives its exit code. Every end, orderly or not, comes
// back here: the last screen is shown (Console::finish), the terminal
// restored, and only then a message goes to standard error.
int runProgram(ProgramContext& context);

}  // namespace kwartel
