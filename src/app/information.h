#pragma once
// --help, -h and --version: plain English on standard output, answered
// before anything else (the self-check, the terminal, the list and the
// table), so they work in any folder and with no terminal at all.

#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace kwartel {

// The project's version, which the build passes in.
inline constexpr const char* programVersion = KWARTEL_VERSION;

// The text for --help (-h) or --version, nothing without them.
std::optional<std::string> informationText(const CommandLine& commandLine);

}  // namespace kwartel
