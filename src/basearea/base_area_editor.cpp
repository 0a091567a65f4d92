#include "basearea/base_area_editor.h"

#include <stdexcept>

namespace kwartel {

void runBaseAreaEditor(BaseAreaTable&, Console&, FileSystem&) { throw std::logic_error("runBaseAreaEditor: not built yet"); }

}  // namespace kwartel
