#pragma once
// The DOS file services the program relies on, over a case-sensitive host
// file system. Paths are host paths relative to the file system's working
// folder (the DOS "current directory"); dos_path.h turns typed DOS paths into
// them. Every failure carries a DOS error number and the system's reason.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kwartel {

// The permission bits a new file is asked for when nothing gives others:
// the umask then takes its share.
inline constexpr unsigned defaultNewFileBits = 0666;

struct IoStatus {
  int code = 0;        // 0, or a DOS error number
  std::string reason;  // the system's words for it
  bool ok() const { return code == 0; }
};

class File {
 public:
  virtual ~File() = default;
  // Reads up to `n` bytes; fewer only at the end of the data.
  virtual IoStatus read(void* buffer, std::size_t n, std::size_t& got) = 0;
  // Reads up to `n` bytes from `offset` without moving the position, so that
  // several threads may read one file at once; fewer only at the end of the
  // data. Only where canReadAt() is true; elsewhere it fails.
  virtual IoStatus readAt(std::uint64_t offset, void* buffer, std::size_t n, std::size_t& got) {
    (void)offset, (void)buffer, (void)n;
    got = 0;
    return IoStatus{1, "reading at an offset is not supported"};
  }
  virtual bool canReadAt() const { return false; }
  // Writes all `n` bytes at the current position; a short write is error 101.
  virtual IoStatus write(const void* buffer, std::size_t n) = 0;
  virtual IoStatus seek(std::uint64_t position) = 0;
  virtual IoStatus size(std::uint64_t& bytes) = 0;
  // The file's permission bits (0777 at most); where there are none, those
  // of a new file before the umask (0666).
  virtual IoStatus permissions(unsigned& bits) {
    bits = defaultNewFileBits;
    return {};
  }
  virtual IoStatus sync() = 0;
  // Asks the system to start writing the bytes written so far to the disk
  // and returns without waiting: the final sync then has less left to wait
  // for. Only a hint; its failures are the sync's to report.
  virtual void startWriteBack() {}
  // Closing twice is harmless; the destructor closes an open file unchecked.
  virtual IoStatus close() = 0;
  // Gives a file made without a name (FileSystem::openUnnamed) the name
  // `path` in the folder it was made in; file exists (80) when the name is
  // taken. Files that have a name have nothing to gain from it.
  virtual IoStatus link(const std::string& path);
};

enum class OpenMode {
  read,             // existing file, reading only
  readWrite,        // existing file, reading and writing, not truncated
  createOrReplace,  // created, or truncated to length 0
  createNew,        // created exclusively; fails when the name exists
};

// A folder reached by FileSystem::walk and held for as long as this lives:
// a name given here is looked up in that folder and in no other, so a part
// of the path swapped for a link after the walk changes nothing. Names are
// single parts, never paths; the permissions of a new file come from
// `permissionsFrom`, a name in the same folder (empty: the usual defaults).
class Folder {
 public:
  virtual ~Folder() = default;
  // The folder as the program names it ("" the working folder).
  virtual const std::string& path() const = 0;
  virtual std::unique_ptr<File> open(const std::string& name, OpenMode mode, IoStatus& status,
                                     const std::string& permissionsFrom = {},
                                     unsigned newFileBits = defaultNewFileBits) = 0;
  // As FileSystem::openUnnamed, in this folder.
  virtual std::unique_ptr<File> openUnnamed(IoStatus& status, const std::string& permissionsFrom = {},
                                            unsigned newFileBits = defaultNewFileBits) = 0;
  // Gives a file that openUnnamed made here the name `name`.
  virtual IoStatus link(File& unnamed, const std::string& name) = 0;
  virtual IoStatus rename(const std::string& from, const std::string& to) = 0;
  virtual IoStatus remove(const std::string& name) = 0;
  // Makes a rename here durable.
  virtual IoStatus sync() = 0;
  // FileSystem::checkReplaceable and checkFolderWritable, here.
  virtual IoStatus checkReplaceable(const std::string& name) = 0;
  virtual IoStatus checkWritable() = 0;
  // The host path of `name` here, for the interrupt handler.
  virtual std::string hostPath(const std::string& name) const = 0;
};

// Where FileSystem::walk ended.
struct WalkedPath {
  std::unique_ptr<Folder> folder;  // the folder the file is (or would be) in; the folder itself for a folder
  std::string name;                // the file's name in it, no link; "" for a folder
  std::string file;                // the file as messages name it (as followLinks gives it)
  bool refused = false;            // a link on the way was not followed
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // `permissionsFrom`, for createNew: an existing file whose permission bits
  // the new file takes (empty: the usual defaults). On a disk the path is
  // walked first (walk): a file is never opened through a refused link.
  virtual std::unique_ptr<File> open(const std::string& path, OpenMode mode, IoStatus& status,
                                     const std::string& permissionsFrom = {}) = 0;
  // A new file in `folder` that has no name until File::link gives it one,
  // so that nothing is left of it when the process dies first; otherwise as
  // open with createNew. nullptr with `status` fine: the file system cannot
  // make such files (here), and a named one must do.
  virtual std::unique_ptr<File> openUnnamed(const std::string& folder, IoStatus& status,
                                            const std::string& permissionsFrom = {});
  virtual IoStatus rename(const std::string& from, const std::string& to) = 0;
  virtual IoStatus remove(const std::string& path) = 0;
  // Makes a rename in `folder` ("" is the working folder) durable.
  virtual IoStatus syncFolder(const std::string& folder) = 0;

  // DOS find-first/find-next: the names in `folder` ("" for the working
  // folder) matching a wildcard pattern (* and ?) without regard to case;
  // ordinary files only (a link to one counts), sorted by name.
  virtual std::vector<std::string> findFiles(const std::string& folder, const std::string& pattern) = 0;

  // The name of an existing entry of any kind in `folder` that equals `name`
  // without regard to case; an exact match wins over others.
  virtual std::optional<std::string> matchName(const std::string& folder, const std::string& name) = 0;

  virtual bool isFolder(const std::string& path) = 0;

  // The file a symbolic link at `path` finally names: links to links are
  // followed, a relative target is read from the link's own folder, and the
  // named file need not exist; `path` itself when it is no link. On a disk
  // every link on the way is held to the rule below, a folder of the path
  // as well as the name (walk). Refused, with `file` the link where it
  // stopped: a link in a folder that is sticky and that everyone may write
  // (as /tmp) that belongs neither to the user nor to the folder's owner,
  // as anyone may have planted it (access denied, 5: the rule the system
  // keeps for an open through a link, fs.protected_symlinks, which a rename
  // onto the file the link names passes by); and a 41st link in a row (3,
  // where the system gives up too).
  virtual IoStatus followLinks(const std::string& path, std::string& file) = 0;
  // followLinks where only the file matters: where the links stop.
  std::string resolveLinks(const std::string& path);
  // Whether an output may take the place of `path`: fine when nothing is
  // there or it is an ordinary file the user may write; otherwise access
  // denied (5) with the reason (a folder, pipe, device or socket, or a file
  // the user may not write).
  virtual IoStatus checkReplaceable(const std::string& path) = 0;
  // Whether a file can be made in `folder` ("" the working folder): fine
  // when the user may write it, and when it does not exist (creating the
  // file then says so); otherwise access denied (5) with the reason.
  virtual IoStatus checkFolderWritable(const std::string& folder) = 0;

  // The host path that a path of this file system stands for, for the
  // interrupt handler, which can only unlink host paths.
  virtual std::string hostPath(const std::string& path) const { return path; }

  // Every output and input of the program is reached through this: `path`
  // walked part by part, every link on the way (folder parts and the name
  // alike) held to the rule of followLinks and followed by the program
  // itself, down to the folder that holds the file, which `walked` then
  // holds open. Refused (`walked.refused`, `walked.file` the path as far as
  // the refused link): the rule's refusals. Other failures (a folder on the
  // way missing, closed or not a folder) leave `walked.folder` empty and
  // are what creating the file would say. With `toFolder` the whole path
  // is a folder, which is then the one held. Here: the links by
  // followLinks and the folder by its path, which a file system with no
  // links of its own needs no more than.
  virtual IoStatus walk(const std::string& path, WalkedPath& walked, bool toFolder = false);
};

// The folder part and the name part of a host path ("" when there is no folder).
std::string folderOf(const std::string& path);
std::string nameOf(const std::string& path);
std::string joinPath(const std::string& folder, const std::string& name);

// Whether two names are the same to DOS: case-blind for the letters a to z,
// other bytes matching only themselves.
bool sameNameCaseBlind(const std::string& a, const std::string& b);
// Whether a name matches a DOS wildcard pattern: * stands for any run of
// bytes, ? for exactly one, letters case-blind.
bool wildcardMatches(const std::string& pattern, const std::string& name);

// `path` with its name part replaced by the name of an existing entry that
// differs only in case, when there is one: DOS names are case-blind.
std::string resolveCaseBlind(FileSystem& files, const std::string& path);

}  // namespace kwartel
