#pragma once
// One entry of the BBS list: parsing, the selection rules and marks, the
// manual selection screen, in the fixed order of their steps.

#include <string_view>

#include "list/run_state.h"

namespace kwartel {

// Entries whose line holds one of these texts are never converted (unless a
// keyword match with "only keyword", or the off-line report, selects them).
inline constexpr std::string_view exclusionTexts[] = {"De Kwartelslag BBS", "099  -123456", "099  -654321"};

void processEntry(RunState& state);

// The area code of an entry in the normalised form of the base-area table.
std::int16_t normalisedEntryAreaCode(std::string_view areaCodePart);

}  // namespace kwartel
