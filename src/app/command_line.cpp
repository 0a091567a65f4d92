/*
 * Turns the program's arguments into a CommandLine, and then checks that the options it holds can
 * go together. Parsing first sets aside the old one-dash words, hands the rest to getopt_long,
 * stores each option through takeValue or takeFlag, and finally puts the plain words back in typed
 * order. The check is a separate call because it needs the kind of run, which the caller can only
 * settle from the parsed words and --format. Both steps report a failure as text for standard
 * error and print nothing themselves. The scan uses getopt's process-wide variables, so two parses
 * must not run at the same time.
 */
#include "app/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include "basearea/base_area_file.h"
#include "list/line_speeds.h"
#include "output/output_writer.h"
#include "output/telix_directory.h"
#include "platform/file_system.h"

namespace kwartel {

namespace {

// getopt_long's codes for the options that have no short letter.
enum OptionCode : int {
  // An option with a short letter uses that letter as its code, so -h and --help, or -o and
  // --output, arrive at the same case.
  optHelp = 'h',
  optOutput = 'o',
  // Codes from 256 up lie above every character value, so they cannot be mistaken for a short
  // letter or for the '?' and ':' that getopt returns on errors.
  optVersion = 256,
  optFormat,
  optList,
  optSummary,
  // The order counts from here on: isAnswer takes this code and every later one for an answer of
  // the dialogue. An option that is not an answer belongs above this line.
  optAreaCode,
  optAreaCodeUnknown,
  optOnlyBaseArea,
  optMarkBaseArea,
  optSpeed,
  optOnlyMaxSpeed,
  optOnlyNew,
  optOnly24h,
  optDropNoNumber,
  optOnlyKeyword,
  optMarkKeyword,
  optProtocol,
  optEmulation,
  optPasswordFile,
  optScript,
  optTelixFolder,
  optExisting,
  optByHand,
};

// getopt_long finds the end of the table by the row of zeros. Loops here that look at names must
// stop before that row or test for its null name.
const option longOptions[] = {
    {"help", no_argument, nullptr, optHelp},
    {"version", no_argument, nullptr, optVersion},
    {"format", required_argument, nullptr, optFormat},
    {"list", required_argument, nullptr, optList},
    {"output", required_argument, nullptr, optOutput},
    {"summary", required_argument, nullptr, optSummary},
    {"area-code", required_argument, nullptr, optAreaCode},
    {"area-code-unknown", required_argument, nullptr, optAreaCodeUnknown},
    {"only-base-area", no_argument, nullptr, optOnlyBaseArea},
    {"mark-base-area", no_argument, nullptr, optMarkBaseArea},
    {"speed", required_argument, nullptr, optSpeed},
    {"only-max-speed", no_argument, nullptr, optOnlyMaxSpeed},
    {"only-new", no_argument, nullptr, optOnlyNew},
    {"only-24h", no_argument, nullptr, optOnly24h},
    {"drop-no-number", no_argument, nullptr, optDropNoNumber},
    {"only-keyword", required_argument, nullptr, optOnlyKeyword},
    {"mark-keyword", required_argument, nullptr, optMarkKeyword},
    {"protocol", required_argument, nullptr, optProtocol},
    {"emulation", required_argument, nullptr, optEmulation},
    {"password-file", required_argument, nullptr, optPasswordFile},
    {"script", required_argument, nullptr, optScript},
    {"telix-folder", required_argument, nullptr, optTelixFolder},
    {"existing", required_argument, nullptr, optExisting},
    {"by-hand", no_argument, nullptr, optByHand},
    {nullptr, 0, nullptr, 0},
};

// The leading colon makes getopt return ':' for a missing value instead of '?', which is how
// refused() learns the difference. The colon after the o says that -o takes a value.
constexpr const char* shortOptions = ":ho:";
constexpr const char* tryHelp = "Try 'kwartel --help'.";

// The answers of the dialogue's questions that the Telix phone directory
// alone asks (the markings, its settings, its folder, its existing file).
constexpr int telixOnly[] = {optMarkBaseArea, optMarkKeyword, optProtocol,    optEmulation,
                             optPasswordFile, optScript,      optTelixFolder, optExisting};

// Gives the full long name of a code. Error lines and answerOptions both use it, so given() can
// find an option by comparing these texts.
std::string spelled(int code) {
  for (const option& o : longOptions)
    if (o.name != nullptr && o.val == code) return std::string("--") + o.name;
  return "--?";
}

bool isAnswer(int code) { return code >= optAreaCode; }

// The index of `value` among the names of `table` (from 1, whole text, any
// case), 0 when none.
template <typename Table>
int choiceIndex(const Table& table, std::string_view value) {
  // Row 0 of the table is not a choice that can be named, which leaves 0 free to mean no match;
  // callers test the result directly as a condition.
  for (std::size_t i = 1; i < table.size(); ++i)
    if (sameNameCaseBlind(table[i].name, std::string(value))) return static_cast<int>(i);
  return 0;
}

template <typename Table>
std::string choiceNames(const Table& table) {
  std::string names;
  for (std::size_t i = 1; i < table.size(); ++i) names += std::string(i > 1 ? ", " : "") + "'" + table[i].name + "'";
  return names;
}

// The option is named by its full spelling, even when the user typed a shortened form.
std::string notAChoice(int code, std::string_view value, const std::string& choices) {
  return "kwartel: " + spelled(code) + ": '" + std::string(value) + "' is not one of " + choices;
}

// The long option that `text` (a word starting with "--", without "=")
// stands for, exactly or as the start of one name only.
const option* longOptionNamed(std::string_view text) {
  // Follows getopt's own rule for shortened names, because the words are sorted before getopt sees
  // them. "su" gives --summary; "only-" fits several names and gives null; "area-code" hits its
  // own row before the longer "area-code-unknown" is looked at.
  const option* found = nullptr;
  for (const option& o : longOptions) {
    if (o.name == nullptr) break;
    std::string_view name = o.name;
    if (name == text) return &o;
    if (name.substr(0, text.size()) == text) {
      // A second name with the same start makes the text ambiguous. The caller gets the same null
      // as for an unknown name; refused() tells the two apart.
      if (found != nullptr) return nullptr;
      found = &o;
    }
  }
  return found;
}

// A word of one dash that is not -h or -o stays a word, as it always was
// (-Edit starts the editor), and is kept from getopt: the option letters of
// this program are only these two.
bool isOldWord(std::string_view argument) {
  // A lone "-" and anything starting with "--" are left to getopt. So is every word starting with
  // -o, since "-oNAME" carries its value in the same word, while -h counts only when it stands
  // alone.
  if (argument.size() < 2 || argument[0] != '-' || argument[1] == '-') return false;
  return argument != "-h" && argument[1] != 'o';
}

// Whether the word after `argument` is its value: an option with a value
// that is not given with "=".
bool takesNextWord(std::string_view argument) {
  if (argument == "-o") return true;
  if (argument.substr(0, 2) != "--" || argument.find('=') != std::string_view::npos) return false;
  const option* o = longOptionNamed(argument.substr(2));
  // An unknown or ambiguous name takes no next word; getopt will refuse it anyway.
  return o != nullptr && o->has_arg == required_argument;
}

// The line for an option getopt refused: `argument` as typed.
std::string refused(std::string_view argument, int optionCharacter, bool missingValue) {
  // For a long option the name is cut from the typed word up to any "=". For a short one only the
  // character getopt reports is used.
  std::string name;
  if (argument.substr(0, 2) == "--") {
    name = std::string(argument.substr(0, argument.find('=')));
  } else {
    name = std::string("-") + static_cast<char>(optionCharacter);
  }
  std::string line;
  if (missingValue) {
    line = "kwartel: option '" + name + "' needs a value";
  } else if (argument.substr(0, 2) == "--" && argument.find('=') != std::string_view::npos &&
             longOptionNamed(name.substr(2)) != nullptr) {
    // A known name with "=" that getopt still refused, and not for a missing value, can only be a
    // flag, as in "--help=x".
    line = "kwartel: option '" + name + "' takes no value";
  } else if (argument.substr(0, 2) == "--" && longOptionNamed(name.substr(2)) == nullptr &&
             std::any_of(std::begin(longOptions), std::end(longOptions) - 1, [&](const option& o) {
               // The name still has its two dashes, hence the 2 taken off its length. The range
               // stops one row early because the closing row has a null name.
               return std::string_view(o.name).substr(0, name.size() - 2) == name.substr(2);
             })) {
    line = "kwartel: option '" + name + "' is ambiguous";
  } else {
    line = "kwartel: unknown option '" + name + "'";
  }
  return line + "\n" + tryHelp;
}

// Stores the value of one option. On false, error holds the line to print and parsing stops; on
// true, error is left alone.
bool takeValue(CommandLine& c, int code, const std::string& value, std::string& error) {
  DialogueOptions& a = c.answers;
  switch (code) {
    case optFormat:
      // A pointer to a row of the output table, not a copy; null means that no row has this format
      // word.
      c.format = outputKindOfFormat(value);
      if (!c.format) error = notAChoice(code, value, formatWordChoices());
      return c.format != nullptr;
    case optList: c.list = value; return true;
    case optOutput: c.output = value; return true;
    case optSummary: c.summary = value; return true;
    case optAreaCode: a.areaCode = value; return true;
    case optAreaCodeUnknown:
      if (value != "continue") {
        error = notAChoice(code, value, "continue");
        return false;
      }
      a.continueUnknownAreaCode = true;
      return true;
    case optSpeed:
      for (int k = 1; k <= speedChoices; ++k)
        if (lineSpeedOfChoice(k).text == value) a.speedChoice = k;
      if (!a.speedChoice) error = notAChoice(code, value, "1200, 2400, 9600, 14400, 19200, 28800");
      return a.speedChoice.has_value();
    case optOnlyKeyword: a.onlyKeyword = value; return true;
    case optMarkKeyword: a.markKeyword = value; return true;
    case optProtocol:
      if (int i = choiceIndex(protocolTable, value)) {
        a.protocolChoice = i;
        return true;
      }
      error = notAChoice(code, value, choiceNames(protocolTable));
      return false;
    case optEmulation:
      if (int i = choiceIndex(emulationTable, value)) {
        a.emulationChoice = i;
        return true;
      }
      error = notAChoice(code, value, choiceNames(emulationTable));
      return false;
    case optPasswordFile: a.passwordFile = value; return true;
    case optScript: a.script = value; return true;
    case optTelixFolder: a.telixFolder = value; return true;
    case optExisting:
      if (value == "replace") {
        c.existing = ExistingFileAnswer::replace;
      } else if (value == "stop") {
        // The 7 is the length of "rename=". "rename=OLD.FON" stores the name "OLD.FON", while
        // "rename=" with nothing after it falls through to the refusal.
        c.existing = ExistingFileAnswer::stop;
      } else if (value.rfind("rename=", 0) == 0 && value.size() > 7) {
        c.existing = ExistingFileAnswer::rename;
        c.existingName = value.substr(7);
      } else {
        error = notAChoice(code, value, "replace, stop, rename=NAME");
        return false;
      }
      return true;
    default: return true;
  }
}

// Flags are only ever switched on, so giving one twice changes nothing.
void takeFlag(CommandLine& c, int code) {
  DialogueOptions& a = c.answers;
  switch (code) {
    case optHelp: c.help = true; break;
    case optVersion: c.version = true; break;
    case optOnlyBaseArea: a.onlyBaseArea = true; break;
    case optMarkBaseArea: a.markBaseArea = true; break;
    case optOnlyMaxSpeed: a.onlyMaxSpeed = true; break;
    case optOnlyNew: a.onlyNew = true; break;
    case optOnly24h: a.only24Hours = true; break;
    case optDropNoNumber: a.dropNoNumber = true; break;
    case optByHand: a.byHand = true; break;
    default: break;
  }
}

bool given(const CommandLine& c, int code) {
  return std::find(c.answerOptions.begin(), c.answerOptions.end(), spelled(code)) != c.answerOptions.end();
}

}  // namespace

// Returns nothing at the first option that is refused, with error set. Help and version are only
// noted here; acting on them is left to the caller.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& arguments, std::string& error) {
  CommandLine c;
  // What getopt sees, with the position of each word in `arguments`, so
  // that the words keep their order whichever getopt moved.
  std::vector<std::string> kept;
  std::vector<std::size_t> keptAt;
  std::vector<std::pair<std::size_t, std::string>> words;
  // valueNext is true while the current word is the value of the option before it, so in "--script
  // -Edit" the second word stays a value. ended is set by "--", after which nothing is set aside
  // any more and getopt treats the rest as plain words.
  bool valueNext = false, ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!ended && !valueNext && isOldWord(argument)) {
      words.emplace_back(i, argument);
      continue;
    }
    if (!valueNext && argument == "--") ended = true;
    // A word that is itself a value cannot claim the next one: in "--list --output x", "--output"
    // is the list's name and x is a plain word.
    valueNext = !ended && !valueNext && takesNextWord(argument);
    kept.push_back(argument);
    keptAt.push_back(i);
  }

  std::string programName = "kwartel";
  // These pointers lead into the strings of kept, so kept must not grow or change from here until
  // the words are copied out below.
  std::vector<char*> argv{programName.data()};
  for (std::string& argument : kept) argv.push_back(argument.data());
  // getopt reorders the pointers in argv but not the texts they point to. The address therefore
  // still identifies a word afterwards, even when two words read the same.
  std::map<const char*, std::size_t> positionOf;
  for (std::size_t i = 0; i < kept.size(); ++i) positionOf[argv[i + 1]] = keptAt[i];
  argv.push_back(nullptr);
  const int argc = static_cast<int>(argv.size() - 1);

  optind = 0;  // a fresh scan, also after an earlier one in this process
  // Silences getopt's own messages; refused() writes the line instead.
  opterr = 0;
  for (;;) {
    int code = getopt_long(argc, argv.data(), shortOptions, longOptions, nullptr);
    if (code == -1) break;
    if (code == '?' || code == ':') {
      // getopt has gone past the word it refused; this program's letters
      // stand alone, so that word is the option as typed.
      const int at = std::clamp(optind - 1, 1, argc);
      error = refused(argv[static_cast<std::size_t>(at)], optopt, code == ':');
      return std::nullopt;
    }
    // The full name is recorded, not the typed form: "--pass" is kept as "--password-file".
    if (isAnswer(code)) c.answerOptions.push_back(spelled(code));
    // getopt clears optarg on each call and the table has no options with an optional value, so a
    // null here means a flag.
    if (optarg != nullptr) {
      if (!takeValue(c, code, optarg, error)) return std::nullopt;
    } else {
      takeFlag(c, code);
    }
  }
  for (int i = optind; i < argc; ++i) words.emplace_back(positionOf[argv[static_cast<std::size_t>(i)]], argv[i]);
  // Positions are unique, so this restores the typed order. For "a --list x -Edit b" the pairs are
  // -Edit at 3, a at 0 and b at 4, and the words come out as a, -Edit, b.
  std::sort(words.begin(), words.end());
  for (auto& [position, word] : words) c.words.push_back(std::move(word));
  return c;
}

namespace {
// Written last, a summary on the output's or the list's path would take
// that file's place and the run would still end well: the same name,
// however many "./" it starts with, is refused.
bool sameName(std::string_view a, std::string_view b) {
  // Strips "./" only while something is left after it: "././OUT" becomes "OUT", but "./" alone
  // stays as it is.
  auto bare = [](std::string_view name) {
    while (name.size() > 2 && name.substr(0, 2) == "./") name.remove_prefix(2);
    return name;
  };
  return bare(a) == bare(b);
}
}  // namespace

// The first rule broken decides the message, so the order of the tests is also the order in which
// conflicts are reported.
std::string checkCommandLine(const CommandLine& c, const std::optional<RunKind>& kind, bool keysFromTerminal) {
  const DialogueOptions& a = c.answers;
  // Without a kind there is no conversion, so any option that only a conversion uses is refused,
  // and the later tests may rely on kind having a value.
  if (!kind) {
    // The editor and the usage screen: no list, no output, no answers.
    const char* conversionOnly = c.list ? "--list" : c.output ? "--output" : c.summary ? "--summary" : nullptr;
    if (conversionOnly == nullptr && c.format) conversionOnly = "--format";
    if (conversionOnly == nullptr && c.answersGiven()) conversionOnly = c.answerOptions.front().c_str();
    if (conversionOnly != nullptr)
      return std::string("kwartel: ") + conversionOnly + ": only a conversion takes it, not the option word '" +
             (c.words.empty() ? "" : c.words.front()) + "'";
    return {};
  }
  if (kind->offlineReport && c.answersGiven())
    return "kwartel: " + c.answerOptions.front() + ": OFFLINE asks no questions, so it takes no answers";
  if (a.onlyBaseArea && a.markBaseArea)
    return "kwartel: --only-base-area and --mark-base-area contradict: the dialogue asks only one of them";
  if (a.onlyKeyword && a.markKeyword)
    return "kwartel: --only-keyword and --mark-keyword contradict: the dialogue asks only one of them";
  // The options are tried in the order of telixOnly, so with several given the one named is not
  // necessarily the first typed.
  if (kind->mode != OutputMode::telixDirectory)
    for (int code : telixOnly)
      if (given(c, code))
        return "kwartel: " + spelled(code) + ": only the Telix phone directory asks this, not --format " +
               std::string(outputKindOfRun(kind->mode, kind->offlineReport).formatWord);
  if (a.telixFolder && c.output)
    return "kwartel: --telix-folder and --output contradict: a named output is not looked for in the Telix folder";
  if (a.byHand && c.list && *c.list == "-")
    return "kwartel: --by-hand and --list - contradict: the manual form reads its keys from standard input";
  if (a.byHand && !keysFromTerminal)
    return "kwartel: --by-hand: the manual form reads its keys from a terminal, and standard input is not one";
  // One answer option is enough to replace the whole dialogue, and the area code is the one answer
  // that has no default to fall back on.
  if (c.answersGiven() && !a.areaCode)
    return "kwartel: " + c.answerOptions.front() + ": the answers given as options need --area-code too";
  if (a.continueUnknownAreaCode && (a.onlyBaseArea || a.markBaseArea))
    return std::string("kwartel: --area-code-unknown=continue and ") +
           (a.onlyBaseArea ? "--only-base-area" : "--mark-base-area") +
           " contradict: going on without the area code asks nothing about the base area";
  // The dialogue runs only when no answer came as an option and the run is not an offline report.
  // The tests below need this to know whether standard input is free.
  const bool dialogue = !kind->offlineReport && !c.answersGiven();
  if (c.list && *c.list == "-" && dialogue)
    return "kwartel: --list -: standard input holds the dialogue's keys; give the answers as options to read the "
           "list from it";
  if (c.output && *c.output == "-" && kind->mode == OutputMode::telixDirectory)
    return "kwartel: --output -: the Telix phone directory is a binary file, not for standard output";
  if (c.output && c.summary && *c.output == "-" && *c.summary == "-")
    return "kwartel: --output - and --summary - contradict: both would take standard output";
  // A summary to standard output replaces no file, so only a named one is compared.
  if (c.summary && *c.summary != "-") {
    // Without --output the output has its fixed name; the Telix folder is
    // only known here when no dialogue asks for it.
    std::string output = c.output.value_or("");
    // The name stays empty when the dialogue or --telix-folder decides the place, and the loop
    // below skips empty names. With --area-code alone and a Telix run it is "TELIX.FON", so
    // "--summary ./TELIX.FON" is refused.
    if (!c.output && kind->mode != OutputMode::telixDirectory)
      output = outputKindOfRun(kind->mode, kind->offlineReport).fileName;
    else if (!c.output && !dialogue && !a.telixFolder)
      output = "TELIX.FON";
    const std::pair<const char*, std::string> taken[] = {
        {"the output", output}, {"the list", c.list.value_or("")}, {"the base-area table", baseAreaFileName}};
    for (const auto& [what, name] : taken)
      if (!name.empty() && name != "-" && sameName(*c.summary, name))
        return "kwartel: --summary: the summary would take the place of " + std::string(what) + ", " + name;
  }
  // An option given with an empty value still counts as given, so it passes the tests above and
  // has to be caught here.
  if (c.list && c.list->empty()) return "kwartel: --list: the name is empty";
  if (c.output && c.output->empty()) return "kwartel: --output: the name is empty";
  if (c.summary && c.summary->empty()) return "kwartel: --summary: the name is empty";
  return {};
}

}  // namespace kwartel
