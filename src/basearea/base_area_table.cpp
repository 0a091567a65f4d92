/*
 * Puts a table back to its freshly constructed state, row 0 included.
 */
#include "basearea/base_area_table.h"

namespace kwartel {

void clearBaseAreaTable(BaseAreaTable& table) {
  for (auto& row : table.rows) row.slots.fill(0);
  table.rowCount = 0;
  table.filePermissions = BaseAreaTable{}.filePermissions;
}

}  // namespace kwartel
