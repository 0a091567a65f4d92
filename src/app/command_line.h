#pragma once
// The command line in the GNU way: long options (--name value and
// --name=value), -h and -o, "--" to end them, and the words that are not
// options, of which the first keeps its old meaning (the option word). Every
// answer of the settings dialogue has its option, so that a script need not
// feed the dialogue a string of keys whose shape depends on the mode and on
// earlier answers.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "list/conversion_settings.h"
#include "output/output_writer.h"

namespace kwartel {

// Exit code of a command line that cannot be carried out.
inline constexpr int exitBadCommandLine = 2;

// The dialogue's answers given as options; what is not given is the
// dialogue's default (what Enter or N gives).
struct DialogueOptions {
  std::optional<std::string> areaCode;
  bool continueUnknownAreaCode = false;  // the D of "Netnummer niet herkend!"
  bool onlyBaseArea = false;
  bool markBaseArea = false;
  std::optional<int> speedChoice;  // 1..6
  bool onlyMaxSpeed = false;
  bool onlyNew = false;
  bool only24Hours = false;
  bool dropNoNumber = false;
  std::optional<std::string> onlyKeyword;
  std::optional<std::string> markKeyword;
  std::optional<int> protocolChoice;   // index of protocolTable
  std::optional<int> emulationChoice;  // index of emulationTable
  std::optional<std::string> passwordFile;
  std::optional<std::string> script;
  std::optional<std::string> telixFolder;
  bool byHand = false;
};

struct CommandLine {
  bool help = false;
  bool version = false;
  // The words that are not options, in the order given.
  std::vector<std::string> words;
  const OutputKind* format = nullptr;  // --format's row of the output table
  // The answer options given, as spelled in --help ("--area-code"), in order.
  std::vector<std::string> answerOptions;
  DialogueOptions answers;
  ExistingFileAnswer existing = ExistingFileAnswer::ask;
  std::string existingName;  // for rename, as typed
  std::optional<std::string> list;
  std::optional<std::string> output;
  std::optional<std::string> summary;

  bool answersGiven() const { return !answerOptions.empty(); }
};

// The options and words of `arguments` (without the program's name), every
// value checked against its choices; nothing and `error` set (the lines for
// standard error) when they do not parse.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& arguments, std::string& error);

// The kind a conversion makes once the option word and --format are read.
struct RunKind {
  OutputMode mode;
  bool offlineReport;
};

// The checks of the options against each other, against the kind `kind`
// (nothing: the option word starts the editor or shows the usage screen) and
// against whether the keys come from a terminal: "" when they may run, else
// the line for standard error.
std::string checkCommandLine(const CommandLine& commandLine, const std::optional<RunKind>& kind, bool keysFromTerminal);

}  // namespace kwartel
