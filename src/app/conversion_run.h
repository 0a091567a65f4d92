#pragma once

#include <string_view>

#include "list/run_state.h"
#include "output/output_writer.h"

namespace kwartel {

// Reads the whole list, writes the output, shows the summary; never returns.
[[noreturn]] void runConversion(RunState& state);

// The two progress lines of a run ("Konverteren ..." and "Aantal:"), naming
// the list as `listWord` and the output as its kind names it.
void writeProgressHeading(Console& console, const OutputKind& kind, std::string_view listWord);

}  // namespace kwartel
