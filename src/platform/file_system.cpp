/*
 * Gives the file interfaces their default behaviour and holds the helpers for paths and names.
 * folderOf and nameOf cut a path at its last slash, and joinPath puts the parts together again;
 * resolveCaseBlind uses all three to swap the name for the one on disk. Most helpers work on the
 * strings alone.
 */
#include "platform/file_system.h"

#include "platform/program_end.h"

namespace kwartel {

IoStatus File::link(const std::string&) { return IoStatus{dos::invalidHandle, "the file has a name already"}; }

std::unique_ptr<File> FileSystem::openUnnamed(const std::string&, IoStatus& status, const std::string&) {
  status = {};
  return nullptr;
}

std::string FileSystem::resolveLinks(const std::string& path) {
  std::string file;
  followLinks(path, file);
  return file;
}

std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // The root keeps its slash: an empty result would mean the working folder.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

namespace {

char lowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool sameNameCaseBlind(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lowerCase(a[i]) != lowerCase(b[i])) return false;
  return true;
}

bool wildcardMatches(const std::string& pattern, const std::string& name) {
  std::size_t p = 0, n = 0;
  std::size_t starAt = std::string::npos, resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      resumeAt = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || lowerCase(pattern[p]) == lowerCase(name[n]))) {
      ++p;
      ++n;
    } else if (starAt != std::string::npos) {
      // On a mismatch only the latest star is retried, taking one byte more. With *ab on aab, b
      // fails against the second a, so the star takes the first a and ab matches the rest.
      p = starAt + 1;
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::string resolveCaseBlind(FileSystem& files, const std::string& path) {
  std::string name = nameOf(path);
  // An empty path or one ending in a slash has no name to look up.
  if (name.empty()) return path;
  std::string folder = folderOf(path);
  auto match = files.matchName(folder, name);
  if (!match) return path;
  return joinPath(folder, *match);
}

}  // namespace kwartel
