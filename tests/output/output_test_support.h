#pragma once
// What the output tests share: a run prepared for writing.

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

}  // namespace kwartel::test
