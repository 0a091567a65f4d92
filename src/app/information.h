#pragma once
// --help, -h and --version: plain English on standard output, answered
// before anything else (the self-check, the terminal, the list and the
// table), so they work in any folder and with no terminal at all.

#include <optional>
#include <string>
#include <vector>

namespace kwartel {

// The project's version, which the build passes in.
inline constexpr const char* programVersion = KWARTEL_VERSION;

// The text for exactly these first parameters, nothing for any other.
std::optional<std::string> informationText(const std::vector<std::string>& arguments);

}  // namespace kwartel
