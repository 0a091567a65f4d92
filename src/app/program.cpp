#include "app/program.h"

#include <exception>
#include <memory>

#include "app/command_line.h"
#include "app/conversion_run.h"
#include "app/run_summary.h"
#include "app/settings_dialogue.h"
#include "app/startup.h"
#include "basearea/base_area_file.h"
#include "console/prompts.h"
#include "list/run_state.h"
#include "output/output_writer.h"
#include "output/replacement_output.h"
#include "output/telix_directory.h"
#include "platform/error_output.h"
#include "platform/program_end.h"
#include "platform/replacement_file.h"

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

// The kind of conversion the option word and --format ask for; nothing for
// the editor and the usage screen.
std::optional<RunKind> runKindOf(const CommandLine& commandLine, std::string& error) {
  OptionWord word = optionWordMeaning(commandLine.words);
  if (word.meaning != OptionWord::conversion) return std::nullopt;
  RunKind kind{word.mode, word.offlineReport};
  if (const OutputKind* format = commandLine.format) {
    if (!commandLine.words.empty() && (format->mode != kind.mode || format->offlineReport != kind.offlineReport))
      error = "kwartel: --format " + std::string(format->formatWord) + " and the option word '" +
              commandLine.words.front() + "' contradict";
    kind = {format->mode, format->offlineReport};
  }
  return kind;
}

// The first line of --password-file, without its line end.
std::string passwordFromFile(RunState& state, const std::string& path) {
  IoStatus status;
  std::unique_ptr<File> file = state.files.open(path, OpenMode::read, status);
  std::string line;
  if (file) {
    char buffer[256];
    std::size_t got = 0;
    while ((status = file->read(buffer, sizeof buffer, got)).ok() && got > 0) {
      line.append(buffer, got);
      if (line.find('\n') != std::string::npos) break;
    }
  }
  if (!status.ok())
    endAborted(state.console,
               ProgramEnd{exitBadCommandLine, "kwartel: --password-file: " + path + ": " + status.reason});
  line = line.substr(0, line.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// What the command line says about the output, for the run.
void takeOutputOptions(RunState& state, const CommandLine& commandLine) {
  ConversionSettings& s = state.settings;
  if (commandLine.output) s.outputPath = *commandLine.output;
  s.existingFile = commandLine.existing;
  s.existingRename = commandLine.existingName;
  // Answers as options ask nothing: a phone directory that exists must be
  // answered for as well.
  if (commandLine.answersGiven() && s.existingFile == ExistingFileAnswer::ask)
    s.existingFile = ExistingFileAnswer::refuse;
}

// A run whose file goes to the current folder, or to a path named on the
// command line, finds out before its first question that the file can be
// replaced there and the folder can take a new one, as the editor does for
// its table: not after every answer has been given. The phone directory's
// folder is asked for, and checked when it has been; the off-line report
// asks nothing.
void checkOutputBeforeQuestions(RunState& state) {
  const ConversionSettings& s = state.settings;
  if (s.offlineReport) return;
  const bool telix = s.outputMode == OutputMode::telixDirectory;
  if (telix && s.outputPath.empty()) return;
  const std::string path =
      telix ? directoryPath(state) : outputPathOf(state, std::string(outputKind(s.outputMode).fileName));
  // Standard output is no file to replace.
  if (path == standardOutputPath) return;
  ReplacementFile::checkTarget(state.files, path);
}

// Start-up in its fixed order, then the mode the option asks for.
[[noreturn]] void startUp(ProgramContext& context, RunState& state, const CommandLine& commandLine) {
  Console& console = context.console;
  setUpMultitasker(console, context.multitasker);
  showBanner(console);
  resetRunState(state);
  clearBaseAreaTable(state.baseAreas);
  checkOwnExecutable(state, context.selfCheck);
  if (commandLine.list)
    state.listFile = *commandLine.list;
  else
    findListFile(state);
  readOption(state, commandLine.words);
  if (commandLine.words.empty() && commandLine.format) {
    state.settings.outputMode = commandLine.format->mode;
    state.settings.offlineReport = commandLine.format->offlineReport;
    if (state.settings.outputMode != OutputMode::telixDirectory) showExportHeader(state);
  }
  takeOutputOptions(state, commandLine);
  std::string password;
  if (commandLine.answers.passwordFile) password = passwordFromFile(state, *commandLine.answers.passwordFile);
  loadBaseAreaTable(state.baseAreas, console, state.files);
  checkOutputBeforeQuestions(state);
  if (!state.settings.offlineReport) {
    if (commandLine.answersGiven())
      answerSettingsDialogue(state, commandLine.answers, password);
    else
      runSettingsDialogue(state);
  }
  runConversion(state);
}

void report(const std::string& message) {
  if (message.empty()) return;
  writeErrorLine(message);
}

}  // namespace

std::optional<CommandLine> acceptedCommandLine(const std::vector<std::string>& arguments, bool keysFromTerminal,
                                               std::string& error) {
  std::optional<CommandLine> commandLine = parseCommandLine(arguments, error);
  if (!commandLine || commandLine->help || commandLine->version) return commandLine;
  std::optional<RunKind> kind = runKindOf(*commandLine, error);
  if (error.empty()) error = checkCommandLine(*commandLine, kind, keysFromTerminal);
  if (!error.empty()) return std::nullopt;
  return commandLine;
}

void reportRefusal(const std::string& lines) {
  for (std::size_t at = 0; at < lines.size();) {
    std::size_t end = lines.find('\n', at);
    if (end == std::string::npos) end = lines.size();
    writeErrorLine(lines.substr(at, end - at));
    at = end + 1;
  }
}

int runProgram(ProgramContext& context) {
  std::string refused;
  std::optional<CommandLine> commandLine = acceptedCommandLine(context.arguments, context.keysFromTerminal, refused);
  if (!commandLine) {
    reportRefusal(refused);
    return exitBadCommandLine;
  }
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
    // The summary for a script comes last, in place of the last screen
    // when it goes to standard output, and tells what standard error says.
    std::string lostSummary;
    if (commandLine->summary) {
      std::string error = message;
      if (!lostScreen.empty()) error += (error.empty() ? "" : "\n") + lostScreen;
      try {
        writeRunSummary(state, *commandLine->summary, runSummaryJson(state, exitCode, error));
      } catch (const RuntimeError& failure) {
        lostSummary = failure.message();
        if (exitCode == 0) exitCode = failure.code;
      }
    }
    for (const std::string& warning : state.warnings) report(warning);
    report(message);
    report(lostScreen);
    report(lostSummary);
    return exitCode;
  };
  try {
    startUp(context, state, *commandLine);
  } catch (const AbortedRun& aborted) {
    try {
      abortRun(context.console, aborted.end);
    } catch (const ProgramEnd& programEnd) { return end(programEnd.message, programEnd.exitCode); }
  } catch (const ProgramEnd& programEnd) {
    return end(programEnd.message, programEnd.exitCode);
  } catch (const RuntimeError& error) { return end(error.message(), error.code); } catch (const std::exception& error) {
    return end(std::string("kwartel: internal error: ") + error.what(), exitInternalError);
  }
}

}  // namespace kwartel
