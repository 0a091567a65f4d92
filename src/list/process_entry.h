#pragma once
// One entry of the BBS list: parsing, the selection rules and marks, the
// manual selection screen, in the fixed order of their steps.

#include <cstdint>
#include <string_view>

#include "list/manual_selection.h"
#include "list/run_state.h"

namespace kwartel {

// Reads the entry line in state.currentLine and its description lines from
// state.list, judges the entry and counts it. Leaves in currentLine the last
// line it read: empty when the block has ended, the second description line
// when the block goes on. Returns what the user chose on the manual
// selection form: keep when the form was not shown.
ManualChoice processEntry(RunState& state);

// Telix's baud code for a line speed of `maxSpeed` (1200: 1, 2400: 2,
// 9600: 4, 14400 and 19200: 5, 28800: 6), for entries that no speed flag
// gives a speed of their own.
std::uint8_t baudCodeForMaxSpeed(long maxSpeed);

}  // namespace kwartel
