#pragma once
// The base-area editor (option EDIT): one row of the table per screen; change
// a value, jump to a base area, or stop; then PTTBASIS.NEW is written and the
// program ends. It never returns.

#include "basearea/base_area_table.h"
#include "console/console.h"
#include "platform/file_system.h"

namespace kwartel {

[[noreturn]] void runBaseAreaEditor(BaseAreaTable& table, Console& console, FileSystem& files);

}  // namespace kwartel
