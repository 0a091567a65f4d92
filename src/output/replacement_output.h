#pragma once
// The two moments every output that replaces a user's file shares: its
// replacement is made, or the run ends; the finished file takes the old
// one's place, or the run ends (a folder that could not be synced after the
// move is a warning, the file being in place).

#include <memory>
#include <string>

#include "list/run_state.h"
#include "output/buffered_replacement.h"

namespace kwartel {

// How an output speaks of its file when it fails.
struct ReplacementWords {
  // What the run-time error says failed: "creating the report".
  const char* creating;
  // The same for the last moment, followed by the failed step in brackets:
  // "closing the report (rename)".
  const char* finishing;
  // When given, a file that cannot be made, or cannot take the old one's
  // place, ends the run as the user's stop does (AbortedRun), not with a
  // run-time error, and standard error says this and the system's reason:
  // the phone directory has always done so.
  const char* abortCreating = nullptr;
  const char* abortReplacing = nullptr;
};

// The replacement of `path`, buffered, or the end of the run.
std::unique_ptr<BufferedReplacement> openReplacement(RunState& state, const std::string& path,
                                                     const ReplacementWords& words);

// Puts the finished file in the old one's place, or ends the run; the old
// file stays as it was when that fails.
void commitReplacement(RunState& state, BufferedReplacement& out, const ReplacementWords& words);

}  // namespace kwartel
