#include "platform/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <limits>
#include <utility>
#include <vector>

#include "platform/program_end.h"

namespace kwartel {

namespace {

IoStatus failure(int code, int error) { return IoStatus{code, std::strerror(error)}; }

IoStatus notOpen() { return IoStatus{dos::fileNotOpen, "file not open"}; }

bool folderExists(const std::string& hostFolder) {
  struct stat info {};
  return ::stat(hostFolder.empty() ? "." : hostFolder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// DOS told a missing file (2) from a missing folder on the way to it (3);
// POSIX says ENOENT for both.
IoStatus pathFailure(const std::string& hostPath, int error, bool writing) {
  if (error == ENOENT && !folderExists(folderOf(hostPath))) return failure(dos::pathNotFound, error);
  return failure(dosErrorFromErrno(error, writing), error);
}

// The reason an entry that is not an ordinary file cannot be used as one.
const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return std::strerror(EISDIR);
  if (S_ISFIFO(mode)) return "is a named pipe, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
  if (S_ISSOCK(mode)) return "is a socket, not a file";
  return "is not an ordinary file";
}

// Links to links give up here, as the kernel does (ELOOP).
constexpr int maxLinkHops = 40;

std::vector<std::string> folderEntries(const std::string& hostFolder) {
  std::vector<std::string> names;
  DIR* folder = ::opendir(hostFolder.empty() ? "." : hostFolder.c_str());
  if (folder == nullptr) return names;
  while (const dirent* entry = ::readdir(folder)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    names.push_back(std::move(name));
  }
  ::closedir(folder);
  return names;
}

class PosixFile : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  IoStatus read(void* buffer, std::size_t n, std::size_t& got) override {
    return readAll(buffer, n, got,
                   [this](char* bytes, std::size_t want, std::size_t) { return ::read(fd_, bytes, want); });
  }

  IoStatus readAt(std::uint64_t offset, void* buffer, std::size_t n, std::size_t& got) override {
    return readAll(buffer, n, got, [this, offset](char* bytes, std::size_t want, std::size_t done) -> ssize_t {
      const std::uint64_t at = offset + done;
      if (at > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return 0;
      return ::pread(fd_, bytes, want, static_cast<off_t>(at));
    });
  }
  bool canReadAt() const override { return fd_ >= 0; }
  int descriptor() const { return fd_; }
  // A file made without a name takes one by a path of `files` (link).
  void nameBy(const PosixFileSystem* files) { unnamedIn_ = files; }

  // Up to `n` bytes by `readSome(to, want, done)` calls (read or pread),
  // fewer only at the end of the data.
  template <typename ReadSome>
  IoStatus readAll(void* buffer, std::size_t n, std::size_t& got, ReadSome readSome) {
    got = 0;
    if (fd_ < 0) return notOpen();
    char* bytes = static_cast<char*>(buffer);
    while (got < n) {
      ssize_t r = readSome(bytes + got, n - got, got);
      if (r < 0) {
        if (errno == EINTR) continue;
        return failure(dosErrorFromErrno(errno, false), errno);
      }
      if (r == 0) break;
      got += static_cast<std::size_t>(r);
    }
    return {};
  }

  IoStatus write(const void* buffer, std::size_t n) override {
    if (fd_ < 0) return notOpen();
    const char* bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < n) {
      ssize_t w = ::write(fd_, bytes + done, n - done);
      if (w < 0) {
        if (errno == EINTR) continue;
        return failure(dosErrorFromErrno(errno, true), errno);
      }
      // A write that takes nothing means the disk is full: DOS wrote
      // fewer bytes than asked, which the program reports as error 101.
      if (w == 0) return IoStatus{dos::diskWriteError, "short write: the disk is full"};
      done += static_cast<std::size_t>(w);
    }
    return {};
  }

  IoStatus seek(std::uint64_t position) override {
    if (fd_ < 0) return notOpen();
    if (position > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
      return failure(dos::diskReadError, EINVAL);
    if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0)
      return failure(dosErrorFromErrno(errno, false), errno);
    return {};
  }

  IoStatus size(std::uint64_t& bytes) override {
    bytes = 0;
    if (fd_ < 0) return notOpen();
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return failure(dosErrorFromErrno(errno, false), errno);
    bytes = static_cast<std::uint64_t>(info.st_size);
    return {};
  }

  IoStatus permissions(unsigned& bits) override {
    bits = defaultNewFileBits;
    if (fd_ < 0) return notOpen();
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return failure(dosErrorFromErrno(errno, false), errno);
    bits = info.st_mode & 0777;
    return {};
  }

  IoStatus sync() override {
    if (fd_ < 0) return notOpen();
    // EINVAL: the file is of a kind that keeps nothing to sync.
    if (::fsync(fd_) != 0 && errno != EINVAL) return failure(dosErrorFromErrno(errno, true), errno);
    return {};
  }

  void startWriteBack() override {
#ifdef __linux__
    // Offset and length 0: the whole file. Pages already on their way are
    // passed over, so this costs little more than the pages it queues.
    if (fd_ >= 0) ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
  }

  IoStatus close() override {
    if (fd_ < 0) return {};
    int fd = fd_;
    fd_ = -1;
    // On Linux the descriptor is gone even when close is interrupted.
    if (::close(fd) != 0 && errno != EINTR) return failure(dosErrorFromErrno(errno, true), errno);
    return {};
  }

  IoStatus link(const std::string& path) override {
    if (fd_ < 0) return notOpen();
    if (unnamedIn_ == nullptr) return File::link(path);
    std::string host = unnamedIn_->hostPath(path);
    // The way through /proc needs no privilege, unlike AT_EMPTY_PATH;
    // openUnnamed made sure it is there.
    std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, host.c_str(), AT_SYMLINK_FOLLOW) != 0)
      return pathFailure(host, errno, true);
    unnamedIn_ = nullptr;
    return {};
  }

 private:
  int fd_;
  // The file system whose paths name the file, for one made without a
  // name (nameBy); nullptr for a file that has one.
  const PosixFileSystem* unnamedIn_ = nullptr;
};

// The permission bits, owner and group a new file takes from the file it
// replaces, as `open` with createNew and `openUnnamed` give them.
struct PermissionsModel {
  bool found = false;
  struct stat info {};
  mode_t otherwise = defaultNewFileBits;  // asked for when no file gives them; the umask applies
  mode_t permissions() const { return found ? info.st_mode & 0777 : otherwise; }
};

PermissionsModel permissionsModel(const std::string& hostFrom) {
  PermissionsModel model;
  if (!hostFrom.empty()) model.found = ::stat(hostFrom.c_str(), &model.info) == 0;
  return model;
}

// 0, or the errno of the step that failed.
int takePermissions(int fd, const struct stat& created, const PermissionsModel& model) {
  if (!model.found) return 0;
  // The replacement belongs to whom the old file belonged, where the user
  // may give it away (root may; others only to a group they are in): a
  // run as root must not take a user's file from them. The owner first,
  // as a change of owner clears the set-id bits that fchmod then sets.
  if ((model.info.st_uid != created.st_uid || model.info.st_gid != created.st_gid) &&
      ::fchown(fd, model.info.st_uid, model.info.st_gid) != 0 && errno != EPERM)
    return errno;
  // The umask must not narrow the permissions of the file being replaced.
  if (::fchmod(fd, model.permissions()) != 0) return errno;
  return 0;
}

// A descriptor, closed with its owner.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int fd_;
};

// Whether the user may move a new file over `info`, an entry of `folder`:
// in a sticky folder (as /tmp) only the entry's or the folder's owner may;
// root may always.
bool mayReplaceIn(int folder, const struct stat& info) {
  const uid_t user = ::geteuid();
  struct stat folderInfo {};
  return user == 0 || ::fstat(folder, &folderInfo) != 0 || (folderInfo.st_mode & S_ISVTX) == 0 || info.st_uid == user ||
         folderInfo.st_uid == user;
}

// The file at `name` gives its permissions only when the new file may take
// its place: another user's file put there in a shared folder after the
// checks would otherwise hand her output her own bits (0666, say), which
// the failed rename comes too late to take back.
PermissionsModel permissionsModelIn(int folder, const std::string& name, unsigned otherwise) {
  PermissionsModel model;
  model.otherwise = static_cast<mode_t>(otherwise & 0777);
  if (!name.empty())
    model.found = ::fstatat(folder, name.c_str(), &model.info, AT_SYMLINK_NOFOLLOW) == 0 &&
                  S_ISREG(model.info.st_mode) && mayReplaceIn(folder, model.info);
  return model;
}

// `name` in the folder `folder` opened, never through a link: the walk has
// followed the links already, and one put there since is refused (ELOOP).
std::unique_ptr<File> openIn(int folder, const std::string& name, OpenMode mode, const PermissionsModel& model,
                             IoStatus& status) {
  status = {};
  int flags = O_CLOEXEC | O_NOFOLLOW;
  bool writing = mode != OpenMode::read;
  switch (mode) {
    // Not blocking while it opens: a named pipe would wait for a writer for
    // ever. What is not an ordinary file is refused below, and an ordinary
    // file reads the same either way; the flag is cleared for good measure.
    case OpenMode::read: flags |= O_RDONLY | O_NONBLOCK | O_NOCTTY; break;
    case OpenMode::readWrite: flags |= O_RDWR; break;
    case OpenMode::createOrReplace: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case OpenMode::createNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
  }
  bool creating = mode == OpenMode::createOrReplace || mode == OpenMode::createNew;
  int fd = ::openat(folder, name.c_str(), flags, model.permissions());
  if (fd < 0) {
    int error = errno;
    // The folder is held, so a missing name is the file; only a folder
    // removed since the walk makes a create miss.
    status = failure(error == ENOENT && creating ? dos::pathNotFound : dosErrorFromErrno(error, writing), error);
    return nullptr;
  }
  auto file = std::make_unique<PosixFile>(fd);

  // Linux opens a folder for reading; DOS refused to open one as a file.
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    status = failure(dosErrorFromErrno(errno, writing), errno);
    return nullptr;
  }
  if (S_ISDIR(info.st_mode)) {
    status = failure(dos::accessDenied, EISDIR);
    return nullptr;
  }
  if (mode == OpenMode::read) {
    // DOS opened files only; a pipe, device or socket is no table or list.
    if (!S_ISREG(info.st_mode)) {
      status = IoStatus{dos::accessDenied, kindOf(info.st_mode)};
      return nullptr;
    }
    int fileFlags = ::fcntl(fd, F_GETFL);
    if (fileFlags >= 0) ::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK);
  }
  if (mode == OpenMode::createNew) {
    if (int error = takePermissions(fd, info, model)) {
      file.reset();
      ::unlinkat(folder, name.c_str(), 0);
      status = failure(dosErrorFromErrno(error, true), error);
      return nullptr;
    }
  }
  return file;
}

// A new file without a name in `folder`: nullptr with `status` fine when
// the file system makes none, or when the file could be named only with a
// privilege (no /proc).
std::unique_ptr<PosixFile> openUnnamedIn(int folder, const PermissionsModel& model, IoStatus& status) {
  status = {};
  int fd = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, model.permissions());
  if (fd < 0) {
    int error = errno;
    // The file system (or the kernel, which then takes O_TMPFILE for the
    // O_DIRECTORY in it) makes no unnamed files.
    if (error == EOPNOTSUPP || error == EISDIR || error == EINVAL) return nullptr;
    // ENOENT: the folder, not a file in it, is what is missing.
    status = failure(error == ENOENT ? dos::pathNotFound : dosErrorFromErrno(error, true), error);
    return nullptr;
  }
  auto file = std::make_unique<PosixFile>(fd);
  // Without /proc the file could only be named with a privilege
  // (AT_EMPTY_PATH): better a named file from the start than none at all.
  struct stat self {};
  if (::lstat(("/proc/self/fd/" + std::to_string(fd)).c_str(), &self) != 0) return nullptr;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    status = failure(dosErrorFromErrno(errno, true), errno);
    return nullptr;
  }
  if (int error = takePermissions(fd, info, model)) {
    status = failure(dosErrorFromErrno(error, true), error);
    return nullptr;
  }
  return file;
}

// Names the unnamed `file` `name` in `folder`. The way through /proc needs
// no privilege, unlike AT_EMPTY_PATH; openUnnamedIn made sure it is there.
IoStatus linkUnnamed(const PosixFile& file, int folder, const std::string& name) {
  if (file.descriptor() < 0) return notOpen();
  std::string self = "/proc/self/fd/" + std::to_string(file.descriptor());
  if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) != 0)
    return failure(errno == ENOENT ? dos::pathNotFound : dosErrorFromErrno(errno, true), errno);
  return {};
}

// Whether an output may take the place of `name` in `folder` (see
// FileSystem::checkReplaceable). The walk has followed a link there; one
// put there since is no ordinary file, and the rename would replace the
// link, not what it names.
IoStatus replaceableIn(int folder, const std::string& name) {
  struct stat info {};
  // Nothing there: creating the file says whatever else is wrong.
  if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return {};
  if (!S_ISREG(info.st_mode)) return IoStatus{dos::accessDenied, kindOf(info.st_mode)};
  // DOS refused to replace a read-only file.
  if (::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0) return failure(dosErrorFromErrno(errno, true), errno);
  if (!mayReplaceIn(folder, info)) return failure(dosErrorFromErrno(EPERM, true), EPERM);
  return {};
}

IoStatus writableFolder(int folder) {
  if (::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) != 0) return failure(dosErrorFromErrno(errno, true), errno);
  return {};
}

IoStatus syncFolderAt(int folder) {
  // A folder that may be written and searched but not read (mode 0300)
  // cannot be opened to sync it. That takes nothing from the rename, which
  // the file system keeps in its own time: only a failed sync is a failure.
  int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {};
  IoStatus status;
  if (::fsync(fd) != 0 && errno != EINVAL) status = failure(dosErrorFromErrno(errno, true), errno);
  ::close(fd);
  return status;
}

IoStatus renameBetween(int fromFolder, const std::string& from, int toFolder, const std::string& to) {
  if (::renameat(fromFolder, from.c_str(), toFolder, to.c_str()) == 0) return {};
  int error = errno;
  if (error == ENOENT) {
    struct stat info {};
    if (::fstatat(fromFolder, from.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return failure(dos::fileNotFound, error);
    return failure(dos::pathNotFound, error);  // the target's folder is gone
  }
  return failure(dosErrorFromErrno(error, true), error);
}

class PosixFolder : public Folder {
 public:
  // `host`: the folder's host path, for the interrupt handler.
  PosixFolder(Descriptor fd, std::string path, std::string host)
      : fd_(std::move(fd)), path_(std::move(path)), host_(std::move(host)) {}

  const std::string& path() const override { return path_; }
  std::unique_ptr<File> open(const std::string& name, OpenMode mode, IoStatus& status,
                             const std::string& permissionsFrom, unsigned newFileBits) override {
    PermissionsModel model;
    if (mode == OpenMode::createNew) model = permissionsModelIn(fd_.get(), permissionsFrom, newFileBits);
    return openIn(fd_.get(), name, mode, model, status);
  }
  std::unique_ptr<File> openUnnamed(IoStatus& status, const std::string& permissionsFrom,
                                    unsigned newFileBits) override {
    return openUnnamedIn(fd_.get(), permissionsModelIn(fd_.get(), permissionsFrom, newFileBits), status);
  }
  IoStatus link(File& unnamed, const std::string& name) override {
    auto* file = dynamic_cast<PosixFile*>(&unnamed);
    if (file == nullptr) return unnamed.link(name);
    return linkUnnamed(*file, fd_.get(), name);
  }
  IoStatus rename(const std::string& from, const std::string& to) override {
    return renameBetween(fd_.get(), from, fd_.get(), to);
  }
  IoStatus remove(const std::string& name) override {
    if (::unlinkat(fd_.get(), name.c_str(), 0) == 0) return {};
    return failure(dosErrorFromErrno(errno, true), errno);
  }
  IoStatus sync() override { return syncFolderAt(fd_.get()); }
  IoStatus checkReplaceable(const std::string& name) override { return replaceableIn(fd_.get(), name); }
  IoStatus checkWritable() override { return writableFolder(fd_.get()); }
  std::string hostPath(const std::string& name) const override { return joinPath(host_, name); }
  int descriptor() const { return fd_.get(); }

 private:
  Descriptor fd_;
  std::string path_;
  std::string host_;
};

// A part of a path still to walk. Parts that a folder link leads to are
// walked but not shown: messages name the folder as the user typed it, as
// the system resolves it.
struct Part {
  std::string name;
  bool shown;
};

void pushParts(std::deque<Part>& parts, const std::string& path, bool shown) {
  std::vector<Part> split;
  std::size_t from = 0;
  while (from <= path.size()) {
    std::size_t slash = path.find('/', from);
    if (slash == std::string::npos) slash = path.size();
    if (slash > from) split.push_back({path.substr(from, slash - from), shown});
    from = slash + 1;
  }
  parts.insert(parts.begin(), split.begin(), split.end());
}

Descriptor openRoot() { return Descriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)); }

// The folder's host path as the system has it now, for removing a
// temporary file there on an interrupt.
std::string hostPathOf(int folder, const std::string& fallback) {
  std::vector<char> target(PATH_MAX);
  ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(folder)).c_str(), target.data(), target.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= target.size() || target[0] != '/') return fallback;
  return std::string(target.data(), static_cast<std::size_t>(n));
}

}  // namespace

int dosErrorFromErrno(int error, bool writing) {
  switch (error) {
    case 0: return 0;
    case ENOENT: return dos::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return dos::pathNotFound;
    case EMFILE:
    case ENFILE: return dos::tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY: return dos::accessDenied;
    case EEXIST: return dos::fileExists;
    case EBADF: return dos::invalidHandle;
    case EXDEV: return dos::notSameDevice;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return dos::diskWriteError;
    default: return writing ? dos::diskWriteError : dos::diskReadError;
  }
}

PosixFileSystem::PosixFileSystem(std::string workingFolder) : workingFolder_(std::move(workingFolder)) {}

std::string PosixFileSystem::hostPath(const std::string& path) const {
  if (workingFolder_.empty()) return path;
  if (path.empty()) return workingFolder_;
  if (path.front() == '/') return path;
  return joinPath(workingFolder_, path);
}

std::unique_ptr<File> PosixFileSystem::open(const std::string& path, OpenMode mode, IoStatus& status,
                                            const std::string& permissionsFrom) {
  WalkedPath walked;
  status = walk(path, walked);
  if (!status.ok()) return nullptr;
  auto& folder = static_cast<PosixFolder&>(*walked.folder);
  PermissionsModel model;
  if (mode == OpenMode::createNew) model = permissionsModel(permissionsFrom.empty() ? "" : hostPath(permissionsFrom));
  return openIn(folder.descriptor(), walked.name, mode, model, status);
}

std::unique_ptr<File> PosixFileSystem::openUnnamed(const std::string& folder, IoStatus& status,
                                                   const std::string& permissionsFrom) {
  WalkedPath walked;
  status = walk(folder, walked, true);
  if (!status.ok()) return nullptr;
  auto file = openUnnamedIn(static_cast<PosixFolder&>(*walked.folder).descriptor(),
                            permissionsModel(permissionsFrom.empty() ? "" : hostPath(permissionsFrom)), status);
  if (file) file->nameBy(this);
  return file;
}

// The folder of `path` walked (its links held to the rule; the name itself
// is not followed, as rename and unlink take a link as it is).
IoStatus PosixFileSystem::walkToFolderOf(const std::string& path, WalkedPath& walked) {
  return walk(folderOf(path), walked, true);
}

IoStatus PosixFileSystem::rename(const std::string& from, const std::string& to) {
  WalkedPath fromFolder, toFolder;
  IoStatus status = walkToFolderOf(from, fromFolder);
  if (status.ok()) status = walkToFolderOf(to, toFolder);
  if (!status.ok()) return status;
  return renameBetween(static_cast<PosixFolder&>(*fromFolder.folder).descriptor(), nameOf(from),
                       static_cast<PosixFolder&>(*toFolder.folder).descriptor(), nameOf(to));
}

IoStatus PosixFileSystem::remove(const std::string& path) {
  WalkedPath walked;
  IoStatus status = walkToFolderOf(path, walked);
  if (!status.ok()) return status;
  return walked.folder->remove(nameOf(path));
}

IoStatus PosixFileSystem::syncFolder(const std::string& folder) {
  // A folder that cannot be reached cannot be synced, and takes nothing
  // from the rename: only a failed sync is a failure.
  WalkedPath walked;
  if (!walk(folder, walked, true).ok()) return {};
  return walked.folder->sync();
}

std::vector<std::string> PosixFileSystem::findFiles(const std::string& folder, const std::string& pattern) {
  std::string host = hostPath(folder);
  std::vector<std::string> found;
  for (auto& name : folderEntries(host)) {
    if (!wildcardMatches(pattern, name)) continue;
    // stat follows a link, so a link to an ordinary file counts; folders,
    // pipes, sockets and devices never do, as DOS found only files.
    struct stat info {};
    if (::stat(joinPath(host, name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    found.push_back(std::move(name));
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::optional<std::string> PosixFileSystem::matchName(const std::string& folder, const std::string& name) {
  std::string host = hostPath(folder);
  if (name.empty()) return std::nullopt;
  struct stat info {};
  if (::lstat(joinPath(host, name).c_str(), &info) == 0) return name;
  std::vector<std::string> matches;
  for (auto& entry : folderEntries(host))
    if (sameNameCaseBlind(entry, name)) matches.push_back(std::move(entry));
  if (matches.empty()) return std::nullopt;
  // Of several spellings, always the same one.
  return *std::min_element(matches.begin(), matches.end());
}

bool PosixFileSystem::isFolder(const std::string& path) { return folderExists(hostPath(path)); }

IoStatus PosixFileSystem::followLinks(const std::string& path, std::string& file) {
  WalkedPath walked;
  IoStatus status = walk(path, walked);
  file = walked.file;
  // A folder on the way that is missing or closed: creating the file says
  // which.
  return walked.refused ? status : IoStatus{};
}

IoStatus PosixFileSystem::walk(const std::string& path, WalkedPath& walked, bool toFolder) {
  walked = {};
  const bool absolute = !path.empty() && path.front() == '/';
  Descriptor at =
      absolute
          ? openRoot()
          : Descriptor(::open(workingFolder_.empty() ? "." : workingFolder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!at.valid()) return failure(dos::pathNotFound, errno);
  // The way as the user gave it (a folder link stays as typed), and the
  // way as the links really go, which names a refused link where it is.
  std::string shown = absolute ? "/" : "";
  std::string actual = shown;
  std::deque<Part> parts;
  pushParts(parts, path, true);
  int hops = 0;
  std::string name;
  // The rest of the way as messages name it.
  auto rest = [&] {
    std::string way = shown;
    for (const Part& part : parts)
      if (part.shown) way = joinPath(way, part.name);
    return way;
  };
  auto stopped = [&](const IoStatus& status, bool refused) {
    walked.file = hops == 0 && !refused ? path : rest();
    walked.refused = refused;
    return status;
  };
  const uid_t user = ::geteuid();
  std::vector<char> target(PATH_MAX);
  while (!parts.empty()) {
    Part part = std::move(parts.front());
    parts.pop_front();
    const bool last = parts.empty();
    if (part.name == ".") continue;
    const std::string here = part.shown ? joinPath(shown, part.name) : shown;
    const std::string really = joinPath(actual, part.name);
    Descriptor entry(::openat(at.get(), part.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (entry.valid() && ::fstat(entry.get(), &info) != 0) return stopped(failure(dos::pathNotFound, errno), false);
    if (!entry.valid()) {
      int error = errno;
      // Nothing there yet: the file the output makes.
      if (error == ENOENT && last && !toFolder) {
        name = part.name;
        shown = here;
        break;
      }
      parts.push_front(std::move(part));
      return stopped(failure(error == ENOENT ? dos::pathNotFound : dosErrorFromErrno(error, true), error), false);
    }
    if (S_ISLNK(info.st_mode)) {
      auto fail = [&](const IoStatus& status) {
        parts.push_front(part);
        return stopped(status, false);
      };
      if (hops == maxLinkHops) {
        walked.file = really;
        walked.refused = true;
        return failure(dosErrorFromErrno(ELOOP, true), ELOOP);
      }
      // As the system decides for an open through the link, whatever
      // fs.protected_symlinks says: in a folder where anyone may make a
      // link, only one of the user's or of the folder's owner is trusted.
      // The folder is the one held, the link the one opened: both are what
      // is followed.
      struct stat folderInfo {};
      if (::fstat(at.get(), &folderInfo) != 0) return fail(failure(dosErrorFromErrno(errno, true), errno));
      constexpr mode_t shared = S_ISVTX | S_IWOTH;
      if ((folderInfo.st_mode & shared) == shared && info.st_uid != user && info.st_uid != folderInfo.st_uid) {
        const char* planted = "another user's link in a shared folder";
        walked.file = really;
        walked.refused = true;
        // The path itself is the link: no other link came before it.
        if (hops == 0 && last) return IoStatus{dos::accessDenied, std::string("is ") + planted};
        return IoStatus{dos::accessDenied, "leads through " + really + ", " + planted};
      }
      ssize_t n = ::readlinkat(entry.get(), "", target.data(), target.size());
      if (n < 0) return fail(failure(dosErrorFromErrno(errno, true), errno));
      if (static_cast<std::size_t>(n) >= target.size())
        return fail(failure(dosErrorFromErrno(ENAMETOOLONG, true), ENAMETOOLONG));
      ++hops;
      std::string next(target.data(), static_cast<std::size_t>(n));
      // The link's target is shown where the link is the name, as the file
      // it names is the one replaced; a folder link stays as typed.
      const bool showTarget = last && part.shown;
      if (!next.empty() && next.front() == '/') {
        at = openRoot();
        if (!at.valid()) return fail(failure(dos::pathNotFound, errno));
        if (showTarget) shown = "/";
        actual = "/";
      }
      pushParts(parts, next, showTarget);
      if (!last && part.shown) shown = here;
      continue;
    }
    if (S_ISDIR(info.st_mode) && !(last && !toFolder)) {
      at = std::move(entry);
      shown = here;
      actual = really;
      continue;
    }
    if (!last || toFolder) {
      parts.push_front(std::move(part));
      return stopped(failure(dos::pathNotFound, ENOTDIR), false);
    }
    name = part.name;
    shown = here;
  }
  if (name.empty() && !toFolder) return stopped(failure(dos::accessDenied, EISDIR), false);
  walked.name = name;
  walked.file = hops == 0 ? path : shown;
  std::string folderShown = toFolder ? walked.file : folderOf(walked.file);
  std::string host = hostPathOf(at.get(), hostPath(folderShown));
  walked.folder = std::make_unique<PosixFolder>(std::move(at), folderShown, std::move(host));
  return {};
}

IoStatus PosixFileSystem::checkReplaceable(const std::string& path) {
  WalkedPath walked;
  IoStatus status = walk(path, walked);
  if (walked.refused) return status;
  // Nothing there, or a folder on the way that is missing or closed:
  // creating the file says which.
  if (!status.ok()) return {};
  return walked.folder->checkReplaceable(walked.name);
}

IoStatus PosixFileSystem::checkFolderWritable(const std::string& folder) {
  WalkedPath walked;
  IoStatus status = walk(folder, walked, true);
  if (walked.refused) return status;
  // A folder that does not exist: creating the file says so.
  if (!status.ok()) return {};
  return walked.folder->checkWritable();
}

}  // namespace kwartel
