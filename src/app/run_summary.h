#pragma once
// The run's end as a script reads it (--summary): one flat JSON object with
// how the run ended, the kind, the files and the counts of the summary
// screen by name.

#include <string>

#include "list/run_state.h"

namespace kwartel {

// The object for a run that ended with `exitCode` and, on standard error,
// `error` (its lines joined by line ends), followed by a line end.
std::string runSummaryJson(RunState& state, int exitCode, const std::string& error);

// Writes it to `path` as every output is written (a replacement that takes
// the old file's place when it is complete), or to standard output for "-".
// A failure is a run-time error.
void writeRunSummary(RunState& state, const std::string& path, const std::string& json);

}  // namespace kwartel
