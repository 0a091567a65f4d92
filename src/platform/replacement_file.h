#pragma once
// An output that replaces a user's file only when it is finished: the bytes
// go to a temporary file created exclusively beside the target (with the old
// file's permissions), and commit() syncs it, closes it with the close
// checked, renames it over the target and syncs the folder. Until then the
// old file is untouched; a destroyed, uncommitted replacement removes its
// temporary file, and so does the interrupt handler (interrupt_cleanup.h).

#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_system.h"

namespace kwartel {

class ReplacementFile {
 public:
  // Creates the temporary file; nullptr with `status` set when it cannot be.
  static std::unique_ptr<ReplacementFile> create(FileSystem& files, const std::string& target, IoStatus& status);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  IoStatus write(const void* bytes, std::size_t n);
  IoStatus seek(std::uint64_t position);

  // Step that failed, for messages: "sync", "close", "rename" or "folder sync".
  struct CommitResult {
    IoStatus status;
    const char* step = "";
  };
  CommitResult commit();
  // Removes the temporary file now; the target stays as it was.
  void discard();

  const std::string& target() const { return target_; }
  const std::string& temporaryPath() const { return temporary_; }

 private:
  ReplacementFile(FileSystem& files, std::string target, std::string temporary, std::unique_ptr<File> file);
  FileSystem& files_;
  std::string target_;
  std::string temporary_;
  std::unique_ptr<File> file_;
  bool done_ = false;
};

}  // namespace kwartel
