#pragma once
// The base areas: rows 1 to 200, each the number of a base area and up to 16
// area codes, all in the normalised form (leading 0 dropped, the last digit
// replaced by 0 when more than two digits remain; 0 is an empty slot).

#include <array>
#include <cstdint>

namespace kwartel {

struct BaseAreaRow {
  static constexpr int slotCount = 17;  // slot 0 the base-area number, 1 to 16 the area codes
  std::array<std::int16_t, slotCount> slots{};
  std::int16_t baseAreaNumber() const { return slots[0]; }
  std::int16_t areaCode(int k) const { return slots[k]; }  // k = 1 to 16
};

struct BaseAreaTable {
  static constexpr int maxRows = 200;
  static constexpr int areaCodesPerRow = 16;

  std::array<BaseAreaRow, maxRows + 1> rows{};  // rows[0] unused: rows count from 1
  int rowCount = 0;
  // The permission bits of the file the rows were loaded from, which the
  // editor's new file takes (the umask limiting them, as a copy has them):
  // a private table stays private.
  unsigned filePermissions = 0666;

  BaseAreaRow& row(int r) { return rows[r]; }
  const BaseAreaRow& row(int r) const { return rows[r]; }
  std::int16_t slot(int r, int s) const { return rows[r].slots[s]; }
  void setSlot(int r, int s, std::int16_t value) { rows[r].slots[s] = value; }
};

void clearBaseAreaTable(BaseAreaTable& table);

}  // namespace kwartel
