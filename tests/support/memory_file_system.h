#pragma once
// A test double: the file services in memory, files and folders in a map,
// with the DOS answers of the real file system (the same error numbers and
// the system's words for them), so a unit test or a fuzz target needs no
// disk. An open file holds its bytes as an open descriptor holds its inode:
// it goes on reading and writing them after a rename or a remove, and a
// file replaced by a rename keeps its bytes for whoever still has it open.
//
// A file made without a name is in no folder until it is linked, as a
// Linux disk makes them. What only a disk has (permissions, links, pipes,
// sockets, fsync, another process) is not here: tests of those stay on
// disk. Failures are injected by wrapping it in a FailingFileSystem.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace kwartel::test {

class MemoryFileSystem : public FileSystem {
 public:
  MemoryFileSystem();

  // Setting up and looking at the files, by path from the working folder.
  // `write` makes the folders on the way; `read` is nothing for a missing
  // file; `names` are the names in a folder, files and folders, sorted.
  void write(const std::string& path, const std::string& bytes);
  std::optional<std::string> read(const std::string& path) const;
  bool exists(const std::string& path) const;
  std::vector<std::string> names(const std::string& folder = {}) const;
  void makeFolder(const std::string& path);

  std::unique_ptr<File> open(const std::string& path, OpenMode mode, IoStatus& status,
                             const std::string& permissionsFrom = {}) override;
  std::unique_ptr<File> openUnnamed(const std::string& folder, IoStatus& status,
                                    const std::string& permissionsFrom = {}) override;
  IoStatus rename(const std::string& from, const std::string& to) override;
  IoStatus remove(const std::string& path) override;
  IoStatus syncFolder(const std::string& folder) override;
  std::vector<std::string> findFiles(const std::string& folder, const std::string& pattern) override;
  std::optional<std::string> matchName(const std::string& folder, const std::string& name) override;
  bool isFolder(const std::string& path) override;
  IoStatus followLinks(const std::string& path, std::string& file) override;
  IoStatus checkReplaceable(const std::string& path) override;
  IoStatus checkFolderWritable(const std::string& folder) override;
  // A path on the disk that names nothing and never can (below /dev/null),
  // so the interrupt handler, which removes host paths, removes nothing.
  std::string hostPath(const std::string& path) const override;

 private:
  using Bytes = std::shared_ptr<std::string>;
  // A path with "." and empty parts left out and ".." taken back; "" is
  // the working folder.
  static std::string normal(const std::string& path);
  bool folderExists(const std::string& folder) const;
  // Error 2 for a missing name in an existing folder, 3 for a missing folder.
  IoStatus missing(const std::string& path) const;

  friend class MemoryFile;
  // Gives an unnamed file's bytes the name `path`.
  IoStatus link(const std::string& path, const Bytes& bytes);

  std::map<std::string, Bytes> files_;
  std::set<std::string> folders_;
};

}  // namespace kwartel::test
