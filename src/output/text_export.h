#pragma once
// The readable report KWARTEL.TXT: a boxed heading, then a block of seven
// lines per BBS; DOS line ends, code page 437 bytes as the list holds them.

#include <string>

#include "list/run_state.h"

namespace kwartel {

inline constexpr const char* textExportFileName = "KWARTEL.TXT";

// The report's host path: KWARTEL.TXT in the working folder, or the
// existing file whose name differs from it only in case.
std::string textExportPath(RunState& state);

// Creates the replacement of the report with its heading and makes it the
// run's output.
void openTextExport(RunState& state);
// Appends the seven-line block of the current entry.
void writeExportEntry(RunState& state);
// Puts the finished report in the place of the old one.
void closeTextExport(RunState& state);

}  // namespace kwartel
