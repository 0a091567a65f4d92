#pragma once
// The real file services on POSIX.

#include "platform/file_system.h"

namespace kwartel {

class PosixFileSystem : public FileSystem {
 public:
  // `workingFolder` plays the DOS current directory; "" is the process's own.
  explicit PosixFileSystem(std::string workingFolder = {});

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
  // The folder is held by its descriptor; the parts are opened one by one
  // without following links (O_PATH, O_NOFOLLOW), and each link is read
  // where it was opened (readlinkat), so what is checked is what is used.
  IoStatus walk(const std::string& path, WalkedPath& walked, bool toFolder = false) override;
  IoStatus checkReplaceable(const std::string& path) override;
  IoStatus checkFolderWritable(const std::string& folder) override;

  // The host path that a path of this file system stands for.
  std::string hostPath(const std::string& path) const override;

 private:
  IoStatus walkToFolderOf(const std::string& path, WalkedPath& walked);
  std::string workingFolder_;
};

// DOS error number for an errno value.
int dosErrorFromErrno(int error, bool writing);

}  // namespace kwartel
