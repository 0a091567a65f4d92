/*
 * Wraps a file system so that a chosen operation, picked by its number, returns an error instead
 * of being done. Folder-level calls and calls on open files both ask shouldFail first, and all
 * share the one counter in FailingFileSystem. On a hit the inner object is not called, except by
 * close; otherwise the call and its result pass straight through. Opened files come back wrapped
 * in CountedFile, which keeps a reference to the file system, so that must outlive them.
 */
#include "support/failing_file_system.h"

namespace kwartel {

namespace {

// A file of the double: each operation is counted by the file system it
// came from and may be the one that fails.
class CountedFile : public File {
 public:
  CountedFile(FailingFileSystem& files, std::string path, std::unique_ptr<File> inner)
      : files_(files), path_(std::move(path)), inner_(std::move(inner)) {}

  IoStatus read(void* buffer, std::size_t n, std::size_t& got) override {
    // Cleared before the check, so an injected failure reports no bytes instead of the caller's
    // old value.
    got = 0;
    IoStatus status;
    if (files_.shouldFail(FileOperation::read, path_, status)) return status;
    return inner_->read(buffer, n, got);
  }
  IoStatus readAt(std::uint64_t offset, void* buffer, std::size_t n, std::size_t& got) override {
    got = 0;
    IoStatus status;
    if (files_.shouldFail(FileOperation::read, path_, status)) return status;
    return inner_->readAt(offset, buffer, n, got);
  }
  bool canReadAt() const override { return inner_->canReadAt(); }
  IoStatus write(const void* buffer, std::size_t n) override {
    IoStatus status;
    if (files_.shouldFail(FileOperation::write, path_, status)) return status;
    return inner_->write(buffer, n);
  }
  IoStatus seek(std::uint64_t position) override {
    IoStatus status;
    if (files_.shouldFail(FileOperation::seek, path_, status)) return status;
    return inner_->seek(position);
  }
  IoStatus size(std::uint64_t& bytes) override {
    bytes = 0;
    IoStatus status;
    if (files_.shouldFail(FileOperation::size, path_, status)) return status;
    return inner_->size(bytes);
  }
  // Not an operation that fails here: what the bits are is the inner
  // file's to say.
  IoStatus permissions(unsigned& bits) override { return inner_->permissions(bits); }
  IoStatus sync() override {
    IoStatus status;
    if (files_.shouldFail(FileOperation::sync, path_, status)) return status;
    return inner_->sync();
  }
  void startWriteBack() override {
    // Noted before the hint is passed on; the count itself does not move, so hints never shift the
    // number of a later operation.
    files_.noteWriteBack();
    inner_->startWriteBack();
  }
  IoStatus link(const std::string& path) override {
    IoStatus status;
    if (files_.shouldFail(FileOperation::link, path_, status)) return status;
    status = inner_->link(path);
    // The link itself is matched under the old path, and the new one is taken only on success. A
    // file from openUnnamed on "out" linked as "out/a" counts its later sync and close under
    // "out/a"; after a failed link they still count under "out".
    if (status.ok()) path_ = path;
    return status;
  }
  IoStatus close() override {
    IoStatus status;
    bool fail = files_.shouldFail(FileOperation::close, path_, status);
    // A failed close still gives the descriptor back, as on POSIX.
    IoStatus closed = inner_->close();
    return fail ? status : closed;
  }

 private:
  FailingFileSystem& files_;
  std::string path_;
  std::unique_ptr<File> inner_;
};

}  // namespace

FailingFileSystem::FailingFileSystem(FileSystem& inner, long failAt, int failCode)
    : inner_(inner), failAt_(failAt), failCode_(failCode) {}

// The count is not reset, so the number is absolute: after 5 counted operations, 6 fails the next
// one and 3 fails nothing.
void FailingFileSystem::failAt(long operation, int code) {
  failAt_ = operation;
  failCode_ = code;
}

void FailingFileSystem::countOnly(FileOperation kind, const std::string& path) {
  narrowed_ = true;
  kind_ = kind;
  path_ = path;
}

bool FailingFileSystem::shouldFail(FileOperation kind, const std::string& path, IoStatus& status) {
  // Operations outside the narrowing return before the increment and use up no number. An empty
  // path_ matches every path.
  if (narrowed_ && (kind != kind_ || (!path_.empty() && path != path_))) return false;
  // The incremented value is kept in a local, so two threads reading at once get different numbers
  // and only one can match failAt_.
  const long operation = ++count_;
  // Equality makes the failure happen once: with failAt_ 3, operations 1 and 2 pass, 3 fails, and
  // 4 passes again. When nothing fails, status is left untouched.
  if (failAt_ == 0 || operation != failAt_) return false;
  status = IoStatus{failCode_, "injected failure"};
  return true;
}

std::unique_ptr<File> FailingFileSystem::open(const std::string& path, OpenMode mode, IoStatus& status,
                                              const std::string& permissionsFrom) {
  if (shouldFail(FileOperation::open, path, status)) return nullptr;
  auto file = inner_.open(path, mode, status, permissionsFrom);
  if (!file) return nullptr;
  return std::make_unique<CountedFile>(*this, path, std::move(file));
}

std::unique_ptr<File> FailingFileSystem::openUnnamed(const std::string& folder, IoStatus& status,
                                                     const std::string& permissionsFrom) {
  // Taken before shouldFail, so this answer uses up no number.
  if (!unnamedFiles_) return FileSystem::openUnnamed(folder, status, permissionsFrom);
  if (shouldFail(FileOperation::openUnnamed, folder, status)) return nullptr;
  auto file = inner_.openUnnamed(folder, status, permissionsFrom);
  if (!file) return nullptr;
  return std::make_unique<CountedFile>(*this, folder, std::move(file));
}

IoStatus FailingFileSystem::rename(const std::string& from, const std::string& to) {
  IoStatus status;
  // Matched by the old name only; narrowing to the target's path does not catch a rename.
  if (shouldFail(FileOperation::rename, from, status)) return status;
  return inner_.rename(from, to);
}

IoStatus FailingFileSystem::remove(const std::string& path) {
  IoStatus status;
  if (shouldFail(FileOperation::remove, path, status)) return status;
  return inner_.remove(path);
}

IoStatus FailingFileSystem::syncFolder(const std::string& folder) {
  IoStatus status;
  if (shouldFail(FileOperation::syncFolder, folder, status)) return status;
  return inner_.syncFolder(folder);
}

// This and the other queries without an IoStatus have no way to report an injected error, so they
// pass through uncounted.
std::vector<std::string> FailingFileSystem::findFiles(const std::string& folder, const std::string& pattern) {
  return inner_.findFiles(folder, pattern);
}

std::optional<std::string> FailingFileSystem::matchName(const std::string& folder, const std::string& name) {
  return inner_.matchName(folder, name);
}

bool FailingFileSystem::isFolder(const std::string& path) { return inner_.isFolder(path); }

IoStatus FailingFileSystem::followLinks(const std::string& path, std::string& file) {
  IoStatus status;
  if (shouldFail(FileOperation::followLinks, path, status)) {
    // The caller still gets a usable name, the path unresolved, along with the error.
    file = path;
    return status;
  }
  return inner_.followLinks(path, file);
}

IoStatus FailingFileSystem::checkReplaceable(const std::string& path) {
  IoStatus status;
  if (shouldFail(FileOperation::checkReplaceable, path, status)) return status;
  return inner_.checkReplaceable(path);
}

IoStatus FailingFileSystem::checkFolderWritable(const std::string& folder) {
  IoStatus status;
  if (shouldFail(FileOperation::checkFolderWritable, folder, status)) return status;
  return inner_.checkFolderWritable(folder);
}

std::string FailingFileSystem::hostPath(const std::string& path) const { return inner_.hostPath(path); }

}  // namespace kwartel
