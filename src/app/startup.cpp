/*
 * Prepares a run before any conversion: puts the settings and counters at their defaults, settles
 * on the one list file to read and turns the first command-line word into an output mode. The
 * steps share the RunState, while optionWordMeaning only classifies words and changes nothing.
 * Control comes back only for a conversion with exactly one list; the editor, the usage screen and
 * a missing or ambiguous list end the program.
 */
#include "app/startup.h"

#include <algorithm>

#include "basearea/base_area_editor.h"
#include "console/prompts.h"
#include "list/line_speeds.h"
#include "list/list_format.h"
#include "output/output_writer.h"
#include "platform/dos_text.h"

namespace kwartel {

namespace {
constexpr std::string_view listPattern = "ZEB*.LST";
constexpr std::string_view listPatterns[] = {listPattern, "ABN*.LST", "NODELIST.*"};
constexpr std::size_t optionCapacity = 255;
}  // namespace

void resetRunState(RunState& state) {
  ConversionSettings& s = state.settings;
  // Replaces all settings, outputMode and offlineReport included, so a reset after readOption
  // would lose the chosen mode.
  s = ConversionSettings{};
  // The off-line report runs without the dialogue: it needs values for the
  // settings the entry reader uses. The empty area code of the defaults
  // shortens no number.
  s.speedChoice = fastestSpeedChoice;
  s.maxSpeed = lineSpeedOfChoice(fastestSpeedChoice).rate;

  state.counters = RunCounters{};
}

void findListFile(RunState& state) {
  // The ZEB list, its successor and the nodelist; the nodelist as it comes
  // packed for distribution is no list.
  std::vector<std::string> lists;
  // Matches of the three patterns are pooled: one ZEB*.LST beside one ABN*.LST already makes two
  // lists and stops the run.
  for (std::string_view pattern : listPatterns)
    for (std::string& name : state.files.findFiles("", std::string(pattern)))
      if (!isPackedNodelistName(name)) lists.push_back(std::move(name));
  Console& console = state.console;
  if (lists.size() == 1) {
    state.listFile = lists.front();
    return;
  }
  console.write(lists.empty() ? "ZEBxx.LST niet gevonden in huidige directory."
                              : "Meerdere ZEB-lijsten gevonden, delete de oude ZEB-lijst(en)!");
  console.lineEnd();
  if (lists.empty()) endAborted(console, unusableInput(listPattern, "no BBS list in the current folder"));
  // From here there are at least two names; sorting makes the message independent of the order in
  // which they were found.
  std::sort(lists.begin(), lists.end());
  std::string names;
  for (const std::string& name : lists) names += (names.empty() ? "" : ", ") + name;
  endAborted(console, unusableInput(listPattern,
                                    std::to_string(lists.size()) + " BBS lists in the current folder (" + names + ")"));
}

OptionWord optionWordMeaning(const std::vector<std::string>& words) {
  if (words.empty()) return {OptionWord::conversion, OutputMode::telixDirectory, false};
  // Only the first 255 characters take part in the search.
  std::string option = words.front().substr(0, optionCapacity);
  upperCaseInPlace(option);
  // Tested before the output kinds, so EDIT anywhere in the word wins: "credit" becomes CREDIT and
  // opens the editor.
  if (containsText(option, "EDIT")) return {OptionWord::editor, OutputMode::telixDirectory, false};
  const OutputKind* kind = outputKindOfOption(option);
  if (kind == nullptr) return {OptionWord::usage, OutputMode::telixDirectory, false};
  return {OptionWord::conversion, kind->mode, kind->offlineReport};
}

void readOption(RunState& state, const std::vector<std::string>& arguments) {
  OptionWord word = optionWordMeaning(arguments);
  // Neither this call nor showUsage returns, so the mode stored below always belongs to a
  // conversion.
  if (word.meaning == OptionWord::editor) runBaseAreaEditor(state.baseAreas, state.console, state.files);
  if (word.meaning == OptionWord::usage) showUsage(state);
  ConversionSettings& s = state.settings;
  s.outputMode = word.mode;
  s.offlineReport = word.offlineReport;
  // Drawn after outputMode is stored, because the banner label is looked up from it; without a
  // word there is no header.
  if (!arguments.empty()) showExportHeader(state);
}

void showExportHeader(RunState& state) {
  Console& console = state.console;
  console.gotoXY(20, 3);
  console.setBackground(colour::blue);
  console.setForeground(colour::yellow);
  console.write(outputKind(state.settings.outputMode).bannerLabel);
  // Later text would otherwise inherit yellow on blue.
  console.setForeground(colour::lightGrey);
  console.setBackground(colour::black);
  console.gotoXY(1, 5);
}

void showUsage(RunState& state) {
  Console& console = state.console;
  struct UsageLine {
    std::string_view yellow;
    std::string_view grey;
  };
  static constexpr UsageLine usage[] = {
      {"", "KWARTEL <Optie>"},
      {"", ""},
      {"", ""},
      {"         Edit", "     - PTTBASIS.DAT editor."},
      {"", ""},
      {"         Export", "   - Exporteert de ZEB-lijst met de gekonverteerde"},
      {"", "                    opties naar KWARTEL.TXT (ASCII-formaat) toe."},
      {"", ""},
      {"         Offline", "  - Exporteert een lijst van BBS-en die offline zijn"},
      {"", "                    naar KWARTEL.TXT (ASCII-formaat) toe."},
  };
  for (const UsageLine& line : usage) {
    writePieces(console, {{colour::yellow, line.yellow}, {colour::lightGrey, line.grey}});
    console.lineEnd();
  }
  endProgram(console);
}

}  // namespace kwartel
