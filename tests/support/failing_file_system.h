#pragma once
// A test double: passes every operation to another file system, counting
// them, and fails the Nth one (open, open without a name, read, write,
// seek, size, sync, link, close, rename, remove, folder sync, following a
// target's links, the checks of a target and its folder), so tests can
// break a run at every step; or, narrowed to one kind of operation and one
// path, the Nth of those. It wraps the disk or a file system in memory. It
// can also stand for a file system that makes no unnamed files.

#include <atomic>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace kwartel {

enum class FileOperation {
  open,
  openUnnamed,  // the path is the folder's
  read,         // and a read at an offset
  write,
  seek,
  size,
  sync,
  link,  // the path is the file's until it has its name
  close,
  rename,  // the path is the one renamed
  remove,
  syncFolder,
  followLinks,
  checkReplaceable,
  checkFolderWritable,
};

class FailingFileSystem : public FileSystem {
 public:
  explicit FailingFileSystem(FileSystem& inner, long failAt = 0, int failCode = 101);

  // Whether openUnnamed passes on, or says that no unnamed files are made.
  void makeUnnamedFiles(bool make) { unnamedFiles_ = make; }

  // 0: never fail. Otherwise the operation with this number (from 1) fails.
  void failAt(long operation, int code = 101);
  // From now on only the operations of `kind` count, and only on `path`
  // when it is given (as the program names it: the path of the open for a
  // file's reads and writes); failAt then numbers those.
  void countOnly(FileOperation kind, const std::string& path = {});
  long operations() const { return count_; }
  // The number of operations done before each start of a file's write-back
  // (a hint that cannot fail, so not counted as an operation itself).
  const std::vector<long>& writeBackStarts() const { return writeBacks_; }
  void noteWriteBack() { writeBacks_.push_back(count_); }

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
  std::string hostPath(const std::string& path) const override;

  // Counts one operation; gives the failure when it is the one to fail.
  bool shouldFail(FileOperation kind, const std::string& path, IoStatus& status);

 private:
  FileSystem& inner_;
  long failAt_;
  int failCode_;
  std::atomic<long> count_ = 0;  // the list may be read on several threads
  bool narrowed_ = false;
  FileOperation kind_ = FileOperation::open;
  std::string path_;
  std::vector<long> writeBacks_;
  bool unnamedFiles_ = true;
};

}  // namespace kwartel
