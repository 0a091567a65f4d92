// kwartel: the BBS list into Telix's phone directory, a report, data or the
// dialling list of a terminal program of today; or the base-area table's
// editor.

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/information.h"
#include "app/program.h"
#include "console/console.h"
#include "console/multitasker.h"
#include "console/scripted_backend.h"
#include "console/terminal_backend.h"
#include "platform/error_output.h"
#include "platform/interrupt_cleanup.h"
#include "platform/posix_file_system.h"
#include "platform/program_end.h"
#include "platform/self_check.h"
#include "platform/standard_output.h"

int main(int argc, char** argv) {
  using namespace kwartel;
  std::vector<std::string> arguments(argv + 1, argv + argc);
  interrupt::installHandlers();  // also turns a file-size limit and a closed pipe into failed writes

  const bool keysFromTerminal = isatty(STDIN_FILENO) != 0;
  std::string refused;
  std::optional<CommandLine> commandLine = acceptedCommandLine(arguments, keysFromTerminal, refused);
  if (!commandLine) {
    reportRefusal(refused);
    return exitBadCommandLine;
  }

  // Before the self-check and the terminal: a question about the program
  // needs neither, nor a list or a table.
  if (std::optional<std::string> text = informationText(*commandLine)) {
    try {
      writeStandardOutput(stdout, *text, "writing the help text");
    } catch (const RuntimeError& error) {
      writeErrorLine(error.message());
      return error.code;
    }
    return 0;
  }

  // Keys from a terminal: the screen on it, on the controlling terminal when
  // standard output is redirected (the final screen then goes there as
  // text); scripted mode otherwise. Standard output given to the output or
  // the summary gets no last screen, and a list read from standard input
  // leaves no keys there.
  const bool outputTaken = commandLine->output == "-" || commandLine->summary == "-";
  std::FILE* finalScreen = outputTaken ? nullptr : stdout;
  std::unique_ptr<ConsoleBackend> backend;
  if (keysFromTerminal && commandLine->list != "-") {
    try {
      if (isatty(STDOUT_FILENO) && !outputTaken)
        backend = std::make_unique<TerminalBackend>();
      else
        backend = TerminalBackend::onControllingTerminal(finalScreen);
    } catch (const std::exception& error) {
      writeErrorLine(std::string("kwartel: ") + error.what());
      return 1;
    }
  }
  if (backend == nullptr)
    backend = std::make_unique<ScriptedBackend>(commandLine->list == "-" ? -1 : STDIN_FILENO, finalScreen);

  PosixFileSystem files;
  ExecutableSelfCheck selfCheck;
  NoMultitasker multitasker;
  Console console(*backend);
  ProgramContext context{console,         files, selfCheck, multitasker, processEnvironment(), std::move(arguments),
                         keysFromTerminal};
  return runProgram(context);
}
