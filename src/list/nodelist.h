#pragma once
// The FidoNet nodelist: one system a line (keyword, number, name, location,
// sysop, phone, baud rate, flags, comma-separated, `_` for a blank), `;`
// lines comments. The BBSes read from it are the systems of Region 28, the
// Dutch region: from its Region line, that line included, up to the next
// Region or Zone line. Each such line is an entry, its block that one line,
// given as the ZEB list's entry and description lines that hold its fields
// in their columns, so that every rule reads it as it reads the ZEB list.

#include <cstdint>
#include <optional>
#include <string_view>

#include "list/list_blocks.h"
#include "platform/dos_text_reader.h"
#include "platform/file_system.h"

namespace kwartel {

// The Dutch region of the nodelist.
inline constexpr long dutchRegion = 28;

// Where a reading of the nodelist stands: what the last Zone, Region and
// Host lines said.
struct NodelistPlace {
  long zone = 2;  // a list without zones (the first ones) is zone 2's
  long net = 0;
  bool inDutchRegion = false;
};

enum class NodelistKeyword : std::uint8_t { none, zone, region, host, hub, pvt, hold, down };

// The keyword and number of a system line: a keyword (Zone, Region, Host,
// Hub, Pvt, Hold, Down, or nothing), a comma, a number and a comma. Nullopt
// for any other line (comments, empty lines, a point list's Boss lines).
struct NodelistSystem {
  NodelistKeyword keyword;
  long number;
};
std::optional<NodelistSystem> nodelistSystemOf(std::string_view line);

// Reads one line of the nodelist from `place`, which it moves on. True when
// the line is an entry, with `block` its block.
bool readNodelistLine(std::string_view line, NodelistPlace& place, ListBlock& block);

// Where a long nodelist may be cut into pieces read apart: the start of a
// Zone, Region or Host line, whose system sets the net of the lines after
// it. A reader started there reads what a reading of the whole list reads
// when it knows the place before it (moveNodelistPlace). The first offset
// at or after `from` (at least 1); nullopt when none lies within `limit`
// bytes of `from` or the data ends first, with `status` set when a read
// fails.
std::optional<std::uint64_t> nodelistBlockStart(File& list, std::uint64_t from, std::uint64_t limit, LineEnd lineEnd,
                                                IoStatus& status);

// Moves `place` over the lines of `list` from `from` (the start of a line)
// up to `to`: the zone and the region of the last Zone and Region lines
// among them. The net is the next block start's own.
void moveNodelistPlace(File& list, std::uint64_t from, std::uint64_t to, LineEnd lineEnd, NodelistPlace& place,
                       IoStatus& status);

}  // namespace kwartel
