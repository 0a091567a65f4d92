#include "basearea/base_area_file.h"

#include <stdexcept>

namespace kwartel {

void loadBaseAreaTable(BaseAreaTable&, Console&, FileSystem&) { throw std::logic_error("loadBaseAreaTable: not built yet"); }
void writeBaseAreaFile(const BaseAreaTable&, Console&, FileSystem&) { throw std::logic_error("writeBaseAreaFile: not built yet"); }

}  // namespace kwartel
