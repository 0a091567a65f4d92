#pragma once
// The outputs that replace a user's file, with their writes gathered: a list
// of a hundred megabytes must not cost a system call per record or line. The
// bytes pass to the replacement file when the buffer is full and before
// anything else is done with the file, so a failure still surfaces (at the
// next flush) and never after the file has been committed.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/replacement_file.h"

namespace kwartel {

class BufferedReplacement {
 public:
  static constexpr std::size_t defaultCapacity = 64 * 1024;

  // The buffer holds `capacity` bytes (at least 1).
  explicit BufferedReplacement(std::unique_ptr<ReplacementFile> file, std::size_t capacity = defaultCapacity);

  // Gathers the bytes; passes the buffer on when it is full. The report
  // appends some twenty pieces per BBS, so the common case is one memcpy.
  IoStatus append(const void* bytes, std::size_t n) {
    if (appendIfRoom(bytes, n)) return {};
    return appendSlow(bytes, n);
  }
  // The common case of append without building a status: true when the
  // bytes fit in the buffer and were taken; false, with nothing taken, when
  // append must pass the buffer on.
  bool appendIfRoom(const void* bytes, std::size_t n) {
    if (n > capacity_ - used_) return false;
    if (n != 0) std::memcpy(buffer_.get() + used_, bytes, n);
    used_ += n;
    return true;
  }
  // Room for up to `n` bytes at the end of what is gathered, for a record
  // built in place: the buffer is passed on first when it has too little.
  // nullptr when `n` is more than the buffer holds (status ok) or passing it
  // on failed (status set); else the bytes up to `end` are taken with took.
  char* room(std::size_t n, IoStatus& status) {
    status = {};
    if (n > capacity_) return nullptr;
    if (n > capacity_ - used_) {
      status = flush();
      if (!status.ok()) return nullptr;
    }
    return reinterpret_cast<char*>(buffer_.get() + used_);
  }
  void took(const char* end) {
    used_ = static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(end) - buffer_.get());
  }
  // Everything gathered goes to the file now.
  IoStatus flush();
  // Flushes, then writes `n` bytes to the file at once.
  IoStatus writeNow(const void* bytes, std::size_t n);
  // Flushes, then writes `n` bytes at `position` (a header written last).
  IoStatus writeAt(std::uint64_t position, const void* bytes, std::size_t n);
  // Flushes, then puts the file in the target's place.
  ReplacementFile::CommitResult commit();

  const std::string& target() const { return file_->target(); }

 private:
  IoStatus appendSlow(const void* bytes, std::size_t n);
  std::unique_ptr<ReplacementFile> file_;
  std::size_t capacity_;
  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t used_ = 0;
};

}  // namespace kwartel
