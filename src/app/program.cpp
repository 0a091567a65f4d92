#include "app/program.h"

#include <exception>

#include "app/conversion_run.h"
#include "app/settings_dialogue.h"
#include "app/startup.h"
#include "basearea/base_area_file.h"
#include "console/prompts.h"
#include "list/run_state.h"
#include "platform/error_output.h"
#include "platform/program_end.h"

namespace kwartel {

namespace {

constexpr int exitInternalError = 70;

void checkOwnExecutable(RunState& state, SelfCheck& selfCheck) {
  if (selfCheck.executableIntact()) return;
  Console& console = state.console;
  console.setForeground(colour::red);
  console.write("Het programmabestand KWARTEL is veranderd, mogelijk door een virus!");
  console.lineEnd();
  console.setForeground(colour::lightGrey);
  endAborted(console, ProgramEnd{exitAlteredProgram,
                                 "kwartel: the program file is not as it was built (its digest does "
                                 "not match): it may have been damaged or infected; reinstall it"});
}

// Start-up in its fixed order, then the mode the option asks for.
[[noreturn]] void startUp(ProgramContext& context, RunState& state) {
  Console& console = context.console;
  setUpMultitasker(console, context.multitasker);
  showBanner(console);
  resetRunState(state);
  clearBaseAreaTable(state.baseAreas);
  checkOwnExecutable(state, context.selfCheck);
  findListFile(state);
  readOption(state, context.arguments);
  loadBaseAreaTable(state.baseAreas, console, state.files);
  if (!state.settings.offlineReport) runSettingsDialogue(state);
  runConversion(state);
}

void report(const std::string& message) {
  if (message.empty()) return;
  writeErrorLine(message);
}

}  // namespace

int runProgram(ProgramContext& context) {
  RunState state(context.console, context.files, context.environment);
  // The terminal is restored (and the last screen shown) before any message
  // goes to standard error. An unfinished output went with the run that
  // owned it (the old file kept) before an end reaches here.
  auto end = [&](const std::string& message, int exitCode) {
    std::string lostScreen;
    try {
      context.console.finish();
    } catch (const RuntimeError& error) {
      // The last screen could not be written: an orderly end becomes that
      // error; an end that already failed keeps its own code.
      lostScreen = error.message();
      if (exitCode == 0) exitCode = error.code;
    }
    for (const std::string& warning : state.warnings) report(warning);
    report(message);
    report(lostScreen);
    return exitCode;
  };
  try {
    startUp(context, state);
  } catch (const ProgramEnd& programEnd) {
    return end(programEnd.message, programEnd.exitCode);
  } catch (const RuntimeError& error) { return end(error.message(), error.code); } catch (const std::exception& error) {
    return end(std::string("kwartel: internal error: ") + error.what(), exitInternalError);
  }
}

}  // namespace kwartel
