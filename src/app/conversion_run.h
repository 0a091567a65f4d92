#pragma once

#include <string_view>

#include "app/parallel_conversion.h"
#include "list/run_state.h"
#include "output/output_writer.h"

namespace kwartel {

// Reads the whole list, writes the output, shows the summary; never returns.
[[noreturn]] void runConversion(RunState& state);
// The same with the list read in pieces as `pieces` says, whatever its
// length: for the tests that compare it with the reading on one thread.
[[noreturn]] void runConversion(RunState& state, const PieceReading& pieces);

// Whether the summary notes a boycotted BBS (" [1 BBS geboycot]"), and
// whether it warns that the reader of the output takes fewer entries than
// were written (the kind's limitTag).
bool showsBoycottNote(const OutputKind& kind, const RunCounters& counters);
bool showsLimitTag(const OutputKind& kind, const RunCounters& counters);

// The two progress lines of a run ("Konverteren ..." and "Aantal:"), naming
// the list as `listWord` and the output as its kind names it.
void writeProgressHeading(Console& console, const OutputKind& kind, std::string_view listWord);

}  // namespace kwartel
