// kwartel: the BBS list into Telix's phone directory, a report, data or the
// dialling list of a terminal program of today; or the base-area table's
// editor.

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

  // Before the self-check and the terminal: a question about the program
  // needs neither, nor a list or a table.
  if (std::optional<std::string> text = informationText(arguments)) {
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
  // text); scripted mode otherwise.
  std::unique_ptr<ConsoleBackend> backend;
  if (isatty(STDIN_FILENO)) {
    try {
      if (isatty(STDOUT_FILENO))
        backend = std::make_unique<TerminalBackend>();
      else
        backend = TerminalBackend::onControllingTerminal(stdout);
    } catch (const std::exception& error) {
      writeErrorLine(std::string("kwartel: ") + error.what());
      return 1;
    }
  }
  if (backend == nullptr) backend = std::make_unique<ScriptedBackend>(STDIN_FILENO, stdout);

  PosixFileSystem files;
  ExecutableSelfCheck selfCheck;
  NoMultitasker multitasker;
  Console console(*backend);
  ProgramContext context{console, files, selfCheck, multitasker, processEnvironment(), std::move(arguments)};
  return runProgram(context);
}
