#include "output/buffered_replacement.h"

#include <cstring>

namespace kwartel {

BufferedReplacement::BufferedReplacement(std::unique_ptr<ReplacementFile> file) : file_(std::move(file)) {
  buffer_.reserve(capacity);
}

IoStatus BufferedReplacement::append(const void* bytes, std::size_t n) {
  const auto* from = static_cast<const unsigned char*>(bytes);
  while (n > 0) {
    if (buffer_.size() == capacity) {
      IoStatus status = flush();
      if (!status.ok()) return status;
    }
    std::size_t room = capacity - buffer_.size();
    std::size_t part = n < room ? n : room;
    buffer_.insert(buffer_.end(), from, from + part);
    from += part;
    n -= part;
  }
  return {};
}

IoStatus BufferedReplacement::flush() {
  if (buffer_.empty()) return {};
  IoStatus status = file_->write(buffer_.data(), buffer_.size());
  // What failed to reach the file is not offered again: the run ends on the
  // error, and the temporary file goes with it.
  buffer_.clear();
  return status;
}

IoStatus BufferedReplacement::writeAt(std::uint64_t position, const void* bytes, std::size_t n) {
  IoStatus status = flush();
  if (!status.ok()) return status;
  status = file_->seek(position);
  if (!status.ok()) return status;
  return file_->write(bytes, n);
}

ReplacementFile::CommitResult BufferedReplacement::commit() {
  IoStatus status = flush();
  if (!status.ok()) return {status, "write"};
  return file_->commit();
}

}  // namespace kwartel
