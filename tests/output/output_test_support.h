#pragma once
// What the output tests share: a run prepared for writing, and the bytes a
// finished phone directory begins with.

#include <string>

#include "support/test_support.h"

namespace kwartel::test {

// A Telix run with the dialogue's defaults (Zmodem, ANSI, TELIX.FON in the
// working folder), on scripted keys.
struct OutputRun : ScriptedRun {
  explicit OutputRun(std::string keys = {}) : ScriptedRun(std::move(keys)) {
    state.settings.protocolChoice = 12;
    state.settings.emulationChoice = 6;
    state.settings.directoryFileName = "TELIX.FON";
    state.settings.maxSpeed = 28800;
  }
};

// The finished header: identification, version 1, the count, 56 zeros.
inline std::string telixHeader(int count) {
  return std::string("\x1A\x29\x2B\x2E", 4) + words16({1, count}) + std::string(56, '\0');
}

}  // namespace kwartel::test
