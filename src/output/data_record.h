#pragma once
// One converted BBS as data: the fields of the CSV and JSON exports, in their
// order, taken from the processed entry. Texts are the list's code page 437
// bytes; the encoders turn them into UTF-8.

#include <array>
#include <cstddef>
#include <string_view>

#include "list/bbs_entry.h"
#include "list/line_speeds.h"

namespace kwartel {

enum class DataKind { text, number, boolean, numbers };

struct DataField {
  std::string_view name;  // the CSV header and the JSON key
  DataKind kind;
};

inline constexpr std::size_t dataFieldCount = 21;
inline constexpr std::array<DataField, dataFieldCount> dataFields = {{
    {"name", DataKind::text},
    {"directory_name", DataKind::text},
    {"status", DataKind::text},
    {"area_code", DataKind::text},
    {"local_number", DataKind::text},
    {"number", DataKind::text},
    {"speed_flags", DataKind::numbers},
    {"speed", DataKind::number},
    {"hours_from", DataKind::text},
    {"hours_to", DataKind::text},
    {"description_1", DataKind::text},
    {"description_2", DataKind::text},
    {"in_base_area", DataKind::boolean},
    {"keyword_match", DataKind::boolean},
    // What an ABN list or a nodelist adds; empty for a ZEB list but its kind.
    {"list_kind", DataKind::text},
    {"fidonet", DataKind::text},
    {"telnet", DataKind::text},
    {"system_type", DataKind::text},
    {"days", DataKind::text},
    {"flags", DataKind::text},
    {"more_descriptions", DataKind::text},
}};

// The value of one field; which member counts follows the field's kind.
struct DataValue {
  std::string_view text;
  long number = 0;
  bool boolean = false;
};

// The values in the order of dataFields; the speed flags' rates, the one
// field of the numbers kind, stand apart.
struct DataRecord {
  std::array<DataValue, dataFieldCount> values;
  std::array<long, lineSpeeds.size()> flagRates;
  std::size_t flagCount = 0;
  // The telnet address as the field writes it: host, or host:port.
  std::array<char, decltype(ListFormatFields::telnetHost)::capacity + 6> telnet;
};

// The record of the entry as processEntry and the selection rules left it.
// Its texts point into the entry.
DataRecord dataRecordOf(const BbsEntry& entry);

}  // namespace kwartel
