#pragma once
// The two moments every output that replaces a user's file shares
// (openReplacementFile and settleCommit), for the run: its replacement is
// made, or the run ends; the finished file takes the old one's place, or
// the run ends (a folder that could not be synced after the move is a
// warning, the file being in place). ReplacementWords says how.

#include <memory>
#include <string>

#include "list/run_state.h"
#include "output/buffered_replacement.h"

namespace kwartel {

// Where an output goes: the path the command line names, or else its fixed
// name in the working folder, matched without regard to case as on DOS.
// This path stands for standard output.
inline constexpr const char* standardOutputPath = "-";
std::string outputPathOf(RunState& state, const std::string& fileName);

// The replacement of `path`, buffered, or the end of the run; on
// standardOutputPath the bytes go to standard output as they come.
std::unique_ptr<BufferedReplacement> openReplacement(RunState& state, const std::string& path,
                                                     const ReplacementWords& words);

// Puts the finished file in the old one's place, or ends the run; the old
// file stays as it was when that fails.
void commitReplacement(RunState& state, BufferedReplacement& out, const ReplacementWords& words);

}  // namespace kwartel
