/*
 * Supplies the defaults a file system inherits, and the path and name helpers they build on.
 * FileSystem::walk lets the derived class's followLinks settle the path, splits the result into
 * folder and name, and returns a PathFolder, which joins each name to its stored path and passes
 * the call back to the same FileSystem. The helpers take '/' as the only separator and fold the
 * case of ASCII letters alone.
 */
#include "platform/file_system.h"

#include "platform/program_end.h"

namespace kwartel {

IoStatus File::link(const std::string&) { return IoStatus{dos::invalidHandle, "the file has a name already"}; }

std::unique_ptr<File> FileSystem::openUnnamed(const std::string&, IoStatus& status, const std::string&) {
  status = {};
  return nullptr;
}

namespace {

// A folder named by its path, for file systems whose paths cannot be
// swapped under the program (in memory, or a wrapper that passes on); they
// keep no permissions to ask for.
class PathFolder : public Folder {
 public:
  // Holds a reference, so the file system must outlive each folder that walk hands out.
  PathFolder(FileSystem& files, std::string path) : files_(files), path_(std::move(path)) {}
  const std::string& path() const override { return path_; }
  // The new-file bits are dropped, as FileSystem::open takes none. An empty permissionsFrom must
  // stay empty: at() would turn it into the folder's own path.
  std::unique_ptr<File> open(const std::string& name, OpenMode mode, IoStatus& status,
                             const std::string& permissionsFrom, unsigned) override {
    return files_.open(at(name), mode, status, permissionsFrom.empty() ? std::string() : at(permissionsFrom));
  }
  std::unique_ptr<File> openUnnamed(IoStatus& status, const std::string& permissionsFrom, unsigned) override {
    return files_.openUnnamed(path_, status, permissionsFrom.empty() ? std::string() : at(permissionsFrom));
  }
  IoStatus link(File& unnamed, const std::string& name) override { return unnamed.link(at(name)); }
  IoStatus rename(const std::string& from, const std::string& to) override { return files_.rename(at(from), at(to)); }
  IoStatus remove(const std::string& name) override { return files_.remove(at(name)); }
  IoStatus sync() override { return files_.syncFolder(path_); }
  IoStatus checkReplaceable(const std::string& name) override { return files_.checkReplaceable(at(name)); }
  IoStatus checkWritable() override { return files_.checkFolderWritable(path_); }
  std::string hostPath(const std::string& name) const override { return files_.hostPath(at(name)); }

 private:
  std::string at(const std::string& name) const { return joinPath(path_, name); }
  FileSystem& files_;
  std::string path_;
};

}  // namespace

IoStatus FileSystem::walk(const std::string& path, WalkedPath& walked, bool toFolder) {
  walked = {};
  IoStatus status = followLinks(path, walked.file);
  if (!status.ok()) {
    // Any followLinks failure counts as a refusal here, and the folder stays null from the reset
    // above.
    walked.refused = true;
    return status;
  }
  walked.name = toFolder ? std::string() : nameOf(walked.file);
  walked.folder = std::make_unique<PathFolder>(*this, toFolder ? walked.file : folderOf(walked.file));
  return {};
}

std::string FileSystem::resolveLinks(const std::string& path) {
  std::string file;
  followLinks(path, file);
  return file;
}

std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // "/a" must give "/": an empty result would mean the working folder.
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
  // The last star seen and where its run ends. On a mismatch that star takes one more byte and
  // matching resumes behind it; earlier stars need no retry. For "*.txt" against "a.b.txt" the
  // star grows until it holds "a.b".
  std::size_t starAt = std::string::npos, resumeAt = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      resumeAt = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || lowerCase(pattern[p]) == lowerCase(name[n]))) {
      ++p;
      ++n;
    } else if (starAt != std::string::npos) {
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
  // A path ending in a slash has no name to match. Otherwise only the last part is matched; folder
  // parts keep their typed case.
  if (name.empty()) return path;
  std::string folder = folderOf(path);
  auto match = files.matchName(folder, name);
  if (!match) return path;
  return joinPath(folder, *match);
}

}  // namespace kwartel
