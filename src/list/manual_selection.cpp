/*
 * Every call here ends in a std::logic_error that leaves the run state untouched, so control never
 * returns normally.
 */
#include "list/manual_selection.h"

#include <stdexcept>

namespace kwartel {

void drawManualFrame(RunState&) { throw std::logic_error("drawManualFrame: not built yet"); }
void askManualSelection(RunState&) { throw std::logic_error("askManualSelection: not built yet"); }
void writeProgressHeading(RunState&, std::string_view) { throw std::logic_error("not built yet"); }

}  // namespace kwartel
