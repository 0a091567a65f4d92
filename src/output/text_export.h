#pragma once
// The readable report KWARTEL.TXT: a boxed heading, then a block of seven
// lines per BBS; DOS line ends, code page 437 bytes as the list holds them.

#include <string>

#include "list/run_state.h"

namespace kwartel {

inline constexpr const char* textExportFileName = "KWARTEL.TXT";

void openTextExport(RunState& state);
void writeExportEntry(RunState& state);
void closeTextExport(RunState& state);

}  // namespace kwartel
