#pragma once
// What the base-area tests share: records of the table file as literals, and
// the editor run to its end on a scripted console.

#include <string>
#include <vector>

#include "basearea/base_area_editor.h"
#include "basearea/base_area_file.h"
#include "console/prompts.h"
#include "platform/program_end.h"
#include "support/test_support.h"

namespace kwartel::test {

// One 34-byte record: the base-area number, then the area codes given,
// the remaining slots 0.
inline std::string baseAreaRecord(int number, std::vector<int> areaCodes = {}) {
  std::vector<int> slots{number};
  slots.insert(slots.end(), areaCodes.begin(), areaCodes.end());
  slots.resize(17, 0);
  return words16(slots);
}

// The editor as EDIT starts it: under the start-up banner. The exit code of
// the end it takes: 0 for an orderly end, 1 when the scripted keys ran out
// while the editor was waiting.
inline int runEditor(ScriptedRun& run) {
  showBanner(run.console);
  std::optional<int> exitCode = exitCodeOf([&] { runBaseAreaEditor(run.state.baseAreas, run.console, run.files); });
  if (!exitCode) ADD_FAILURE() << "the editor returned";
  return exitCode.value_or(-1);
}

}  // namespace kwartel::test
