#include "output/text_export.h"

#include <stdexcept>

namespace kwartel {

void openTextExport(RunState&) { throw std::logic_error("not built yet"); }
void writeExportEntry(RunState&) { throw std::logic_error("not built yet"); }
void closeTextExport(RunState&) { throw std::logic_error("not built yet"); }

}  // namespace kwartel
