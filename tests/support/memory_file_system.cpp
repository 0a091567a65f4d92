/*
 * Keeps file contents as shared strings in a map, and folders in a set, both keyed by the path
 * that `normal` gives. Operations that look a path up normalise it first and then consult the map
 * and the set. Opening hands out a MemoryFile that shares the string with the map, so changes to
 * names and changes to bytes stay apart. A folder in the set has its parents there too, which
 * makeFolder and rename both preserve.
 */
#include "support/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/program_end.h"

namespace kwartel::test {

namespace {

// The code and the words are given separately because one system error can go with different DOS
// codes: ENOENT serves both a missing file and a missing folder.
IoStatus failure(int code, int error) { return IoStatus{code, std::strerror(error)}; }

}  // namespace

// One open handle. Position and open flag belong to the handle, while the bytes are shared with
// the map and with other handles on the same file, so a write through one is seen through the
// others.
class MemoryFile : public File {
 public:
  MemoryFile(std::shared_ptr<std::string> bytes, bool writable) : bytes_(std::move(bytes)), writable_(writable) {}
  // A file of `files` without a name yet.
  MemoryFile(std::shared_ptr<std::string> bytes, MemoryFileSystem& files)
      : bytes_(std::move(bytes)), writable_(true), unnamedIn_(&files) {}

  IoStatus read(void* buffer, std::size_t n, std::size_t& got) override {
    IoStatus status = readAt(position_, buffer, n, got);
    // On a failure `got` is 0, so the position stays where it was.
    position_ += got;
    return status;
  }
  // Many threads may read at once while nobody writes, as on a disk.
  IoStatus readAt(std::uint64_t offset, void* buffer, std::size_t n, std::size_t& got) override {
    got = 0;
    if (!open_) return notOpen();
    // Reading at or past the end succeeds with `got` at 0, and near the end it gives what is left:
    // 4 bytes asked at offset 8 of a 10-byte file give 2.
    if (offset < bytes_->size()) {
      got = std::min(n, static_cast<std::size_t>(bytes_->size() - offset));
      std::memcpy(buffer, bytes_->data() + offset, got);
    }
    return {};
  }
  bool canReadAt() const override { return open_; }
  IoStatus write(const void* buffer, std::size_t n) override {
    if (!open_) return notOpen();
    // A file opened for reading only: the descriptor refuses the write.
    if (!writable_) return failure(dos::invalidHandle, EBADF);
    // Leaves before the resize, so an empty write after a seek past the end does not lengthen the
    // file.
    if (n == 0) return {};
    // Past the end the gap reads as zeros, as on a disk.
    if (bytes_->size() < position_ + n) bytes_->resize(static_cast<std::size_t>(position_ + n), '\0');
    std::memcpy(bytes_->data() + position_, buffer, n);
    position_ += n;
    return {};
  }
  IoStatus seek(std::uint64_t position) override {
    if (!open_) return notOpen();
    // A position past the end is accepted and changes no bytes; a later write there makes the file
    // longer.
    position_ = position;
    return {};
  }
  IoStatus size(std::uint64_t& bytes) override {
    bytes = 0;
    if (!open_) return notOpen();
    bytes = bytes_->size();
    return {};
  }
  IoStatus sync() override { return open_ ? IoStatus{} : notOpen(); }
  IoStatus close() override {
    // Closing twice succeeds. The bytes live on for as long as the map or a handle still holds
    // them.
    open_ = false;
    return {};
  }
  IoStatus link(const std::string& path) override {
    // A file that already has a name gets the base class's answer.
    if (unnamedIn_ == nullptr) return File::link(path);
    IoStatus status = unnamedIn_->link(path, bytes_);
    // Cleared only on success, so after a failed link the file can still be given another name.
    if (status.ok()) unnamedIn_ = nullptr;
    return status;
  }

 private:
  static IoStatus notOpen() { return IoStatus{dos::fileNotOpen, "file not open"}; }

  std::shared_ptr<std::string> bytes_;
  bool writable_;
  bool open_ = true;
  std::uint64_t position_ = 0;
  // Null for a file opened by name and for one that has been linked. Otherwise it points at the
  // file system that made the file, which must still exist when link is called.
  MemoryFileSystem* unnamedIn_ = nullptr;
};

namespace {

// Whether `path` lies inside `folder` (at any depth).
bool inside(const std::string& path, const std::string& folder) {
  // The working folder holds the relative paths, but not itself.
  if (folder.empty()) return !path.empty() && path.front() != '/';
  if (folder == "/") return path.size() > 1 && path.front() == '/';
  // The slash must follow directly, or "AB/C" would count as inside "A". The length test comes
  // first, so the index stays within the path and a folder is not inside itself.
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

}  // namespace

// The working folder and the root exist from the start; makeFolder relies on them to end its
// climb.
MemoryFileSystem::MemoryFileSystem() { folders_ = {"", "/"}; }

std::string MemoryFileSystem::normal(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(start, slash - start);
    // Takes back the part before it: "a/./b/../c" becomes "a/c". With nothing to take back, a
    // relative path keeps it ("../x" stays) and an absolute one drops it ("/../x" becomes "/x").
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..")
        parts.pop_back();
      else if (path.front() != '/')
        parts.push_back(part);
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  // Only the leading slash tells "/" from the working folder: "/." gives "/", while "a/.." gives
  // "".
  std::string result = !path.empty() && path.front() == '/' ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) result += (i > 0 ? "/" : "") + parts[i];
  return result;
}

bool MemoryFileSystem::folderExists(const std::string& folder) const { return folders_.count(folder) > 0; }

IoStatus MemoryFileSystem::missing(const std::string& path) const {
  return failure(folderExists(folderOf(path)) ? dos::fileNotFound : dos::pathNotFound, ENOENT);
}

void MemoryFileSystem::makeFolder(const std::string& path) {
  std::string folder = normal(path);
  // Climbs until it meets a folder that exists, adding the missing ones: for "a/b/c" in an empty
  // file system that is "a/b/c", "a/b" and "a".
  while (!folderExists(folder)) {
    folders_.insert(folder);
    folder = folderOf(folder);
  }
}

void MemoryFileSystem::write(const std::string& path, const std::string& bytes) {
  std::string name = normal(path);
  makeFolder(folderOf(name));
  // Puts a new string in the map instead of changing the old one, so a handle already open keeps
  // the earlier bytes. An open with createOrReplace does the opposite and empties the shared
  // string.
  files_[name] = std::make_shared<std::string>(bytes);
}

std::optional<std::string> MemoryFileSystem::read(const std::string& path) const {
  auto file = files_.find(normal(path));
  if (file == files_.end()) return std::nullopt;
  return *file->second;
}

bool MemoryFileSystem::exists(const std::string& path) const {
  std::string name = normal(path);
  return files_.count(name) > 0 || folderExists(name);
}

std::vector<std::string> MemoryFileSystem::names(const std::string& folder) const {
  std::string within = normal(folder);
  std::vector<std::string> result;
  for (const auto& [path, bytes] : files_)
    if (folderOf(path) == within) result.push_back(nameOf(path));
  // The `inside` test keeps the folder from being listed as a name in itself.
  for (const auto& path : folders_)
    if (inside(path, within) && folderOf(path) == within) result.push_back(nameOf(path));
  std::sort(result.begin(), result.end());
  return result;
}

std::unique_ptr<File> MemoryFileSystem::open(const std::string& path, OpenMode mode, IoStatus& status,
                                             const std::string&) {
  status = {};
  std::string name = normal(path);
  auto file = files_.find(name);
  // Looked at before the mode, since a folder can be opened in none of them; createNew reports the
  // name as taken, the others report access denied.
  if (folderExists(name)) {
    status = failure(mode == OpenMode::createNew ? dos::fileExists : dos::accessDenied,
                     mode == OpenMode::createNew ? EEXIST : EISDIR);
    return nullptr;
  }
  switch (mode) {
    case OpenMode::read:
    case OpenMode::readWrite:
      if (file == files_.end()) {
        status = missing(name);
        return nullptr;
      }
      return std::make_unique<MemoryFile>(file->second, mode == OpenMode::readWrite);
    case OpenMode::createNew:
      if (file != files_.end()) {
        status = failure(dos::fileExists, EEXIST);
        return nullptr;
      }
      // The name is free here, so this goes on as createOrReplace does and creates the file.
      [[fallthrough]];
    case OpenMode::createOrReplace:
      // Unlike the setup method `write`, opening does not make missing folders.
      if (!folderExists(folderOf(name))) {
        status = failure(dos::pathNotFound, ENOENT);
        return nullptr;
      }
      // Truncated in place: whoever has the file open sees it empty too.
      if (file != files_.end()) {
        file->second->clear();
        return std::make_unique<MemoryFile>(file->second, true);
      }
      Bytes bytes = std::make_shared<std::string>();
      files_[name] = bytes;
      return std::make_unique<MemoryFile>(bytes, true);
  }
  return nullptr;
}

std::unique_ptr<File> MemoryFileSystem::openUnnamed(const std::string& folder, IoStatus& status, const std::string&) {
  status = {};
  std::string within = normal(folder);
  if (!folderExists(within)) {
    // The DOS code is the same either way; only the words tell a file in the folder's place from
    // nothing there.
    status = failure(dos::pathNotFound, files_.count(within) > 0 ? ENOTDIR : ENOENT);
    return nullptr;
  }
  return std::make_unique<MemoryFile>(std::make_shared<std::string>(), *this);
}

IoStatus MemoryFileSystem::link(const std::string& path, const Bytes& bytes) {
  std::string name = normal(path);
  if (files_.count(name) > 0 || folderExists(name)) return failure(dos::fileExists, EEXIST);
  if (!folderExists(folderOf(name))) return missing(name);
  // The map now shares the handle's string, so what is written after the link also appears under
  // the name.
  files_[name] = bytes;
  return {};
}

IoStatus MemoryFileSystem::rename(const std::string& from, const std::string& to) {
  std::string source = normal(from), target = normal(to);
  auto file = files_.find(source);
  // The working folder and the root cannot be renamed; they are answered as missing.
  bool folder = file == files_.end() && folderExists(source) && !source.empty() && source != "/";
  if (file == files_.end() && !folder) return missing(source);
  if (!folderExists(folderOf(target))) return failure(dos::pathNotFound, ENOENT);
  // Comes after the check that the source exists, so renaming a missing file to itself still
  // fails. It must come before the folder checks, where a folder with something in it would be
  // refused as a target that is not empty.
  if (source == target) return {};
  if (!folder) {
    if (folderExists(target)) return failure(dos::accessDenied, EISDIR);
    // Held before the erase, which makes `file` unusable.
    Bytes bytes = file->second;
    files_.erase(file);
    files_[target] = std::move(bytes);
    return {};
  }
  // A folder moves with everything in it, onto nothing or an empty folder.
  if (files_.count(target) > 0) return failure(dos::pathNotFound, ENOTDIR);
  // A folder moved into itself would lose its link with the root: moving "a" to "a/b" would leave
  // "a/b" without its parent "a".
  if (inside(target, source)) return failure(dos::accessDenied, EINVAL);
  if (folderExists(target) && !names(target).empty()) return failure(dos::accessDenied, ENOTEMPTY);
  // Swaps the front of the path: with "a" going to "b", "a/x" becomes "b/x" and "a" itself becomes
  // "b".
  auto moved = [&](const std::string& path) { return target + path.substr(source.size()); };
  // Map keys cannot be changed in place, so both collections are built anew and put in together at
  // the end.
  std::map<std::string, Bytes> files;
  for (auto& [path, bytes] : files_) files[inside(path, source) ? moved(path) : path] = bytes;
  std::set<std::string> folders;
  // The folder itself must move along with what is inside it, hence the extra comparison that the
  // files do not need.
  for (const auto& path : folders_) folders.insert(path == source || inside(path, source) ? moved(path) : path);
  files_ = std::move(files);
  folders_ = std::move(folders);
  return {};
}

IoStatus MemoryFileSystem::remove(const std::string& path) {
  std::string name = normal(path);
  if (folderExists(name)) return failure(dos::accessDenied, EISDIR);
  // Drops only the map's share of the bytes.
  if (files_.erase(name) == 0) return missing(name);
  return {};
}

IoStatus MemoryFileSystem::syncFolder(const std::string&) { return {}; }

std::vector<std::string> MemoryFileSystem::findFiles(const std::string& folder, const std::string& pattern) {
  std::string within = normal(folder);
  std::vector<std::string> found;
  // Only files directly in the folder are found; folders are left out even when the pattern fits
  // their name.
  for (const auto& [path, bytes] : files_)
    if (folderOf(path) == within && wildcardMatches(pattern, nameOf(path))) found.push_back(nameOf(path));
  std::sort(found.begin(), found.end());
  return found;
}

std::optional<std::string> MemoryFileSystem::matchName(const std::string& folder, const std::string& name) {
  if (name.empty()) return std::nullopt;
  std::string within = normal(folder);
  // The exact spelling wins, so with "A.DAT" and "a.dat" side by side each is found under its own
  // name.
  if (exists(joinPath(within, name))) return name;
  std::vector<std::string> matches;
  for (auto& entry : names(within))
    if (sameNameCaseBlind(entry, name)) matches.push_back(std::move(entry));
  if (matches.empty()) return std::nullopt;
  // When several names differ only in case, the first in byte order is taken, so the answer is the
  // same each time: "A.DAT" before "a.dat".
  return *std::min_element(matches.begin(), matches.end());
}

bool MemoryFileSystem::isFolder(const std::string& path) { return folderExists(normal(path)); }

IoStatus MemoryFileSystem::followLinks(const std::string& path, std::string& file) {
  file = path;
  return {};
}

IoStatus MemoryFileSystem::checkReplaceable(const std::string& path) {
  // A path that does not exist passes as well; only a folder stands in the way.
  if (folderExists(normal(path))) return failure(dos::accessDenied, EISDIR);
  return {};
}

IoStatus MemoryFileSystem::checkFolderWritable(const std::string&) { return {}; }

std::string MemoryFileSystem::hostPath(const std::string& path) const {
  return "/dev/null/kwartel-memory/" + normal(path);
}

}  // namespace kwartel::test
