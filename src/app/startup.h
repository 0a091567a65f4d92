#pragma once

#include <string>
#include <vector>

#include "list/run_state.h"

namespace kwartel {

void resetRunState(RunState& state);
void findListFile(RunState& state);
// What the first of `words` (the words of the command line that are not
// options) asks for, found by containment, the first parameter upper-cased:
// the editor, the usage screen, or a conversion of a kind.
struct OptionWord {
  enum Meaning { conversion, editor, usage } meaning;
  OutputMode mode;
  bool offlineReport;
};
OptionWord optionWordMeaning(const std::vector<std::string>& words);
// The first word decides the mode; returns only for the conversions.
void readOption(RunState& state, const std::vector<std::string>& arguments);
void showExportHeader(RunState& state);
[[noreturn]] void showUsage(RunState& state);

}  // namespace kwartel
