/*
 * Turns a path as typed into one for the host: backslashes become slashes first, so the drive and
 * home tests after that have only '/' to deal with. The environment comes in as a function, so a
 * caller can supply its own variables.
 */
#include "platform/dos_path.h"

#include <cstdlib>

#include "platform/dos_text.h"

namespace kwartel {

EnvironmentLookup processEnvironment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
  };
}

std::string hostPathFromDos(std::string_view typed, const EnvironmentLookup& environment) {
  std::string path(typed);
  for (char& c : path)
    if (c == '\\') c = '/';

  auto lookup = [&](const std::string& name) -> std::optional<std::string> {
    if (!environment) return std::nullopt;
    return environment(name);
  };

  if (startsWithDriveLetter(path)) {
    char letter = upperCaseKey(path[0]);
    // With KWARTEL_DRIVE_C set to /data, "c:\telix\a.txt" gives /data/telix/a.txt. Slashes after
    // the colon are dropped, so "C:a.txt" and "C:\a.txt" name the same file.
    if (auto folder = lookup(std::string("KWARTEL_DRIVE_") + letter)) {
      std::string rest = path.substr(2);
      while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
      // Made whole at once: assigning "." afterwards draws a false
      // -Wrestrict from GCC 12 at -O3, which the release build uses.
      std::string base = folder->empty() ? std::string(".") : *folder;
      if (base.back() != '/') base += '/';
      return base + rest;
    }
    return path;
  }
  if (path.size() >= 2 && path[0] == '~' && path[1] == '/') {
    if (auto home = lookup("HOME")) return *home + path.substr(1);
  }
  return path;
}

}  // namespace kwartel
