#pragma once
// Typed DOS paths on a POSIX host: a backslash is a folder separator; a drive
// letter at the start ("C:" or "C:\TELIX") stands for the folder that the
// environment variable KWARTEL_DRIVE_C (the letter in capitals) names, when it
// is set, and is otherwise kept as it stands; a leading "~/" is the home
// folder.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kwartel {

using EnvironmentLookup = std::function<std::optional<std::string>(const std::string&)>;

// The process environment.
EnvironmentLookup processEnvironment();

std::string hostPathFromDos(std::string_view typed, const EnvironmentLookup& environment);

// Whether a typed path starts with a drive letter and its colon ("C:").
inline bool startsWithDriveLetter(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

}  // namespace kwartel
