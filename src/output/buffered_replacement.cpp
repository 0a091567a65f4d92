/*
 * Spreads bytes that exceed the free room over successive buffer fills, and keeps direct writes,
 * seeks and the commit in call order with the gathered bytes.
 */
#include "output/buffered_replacement.h"

#include <cstring>

namespace kwartel {

// A capacity of 0 becomes 1, since appendSlow could never advance with an empty buffer.
BufferedReplacement::BufferedReplacement(std::unique_ptr<ReplacementFile> file, std::size_t capacity)
    : file_(std::move(file)), capacity_(capacity > 0 ? capacity : 1), buffer_(new unsigned char[capacity_]) {}

IoStatus BufferedReplacement::appendSlow(const void* bytes, std::size_t n) {
  const auto* from = static_cast<const unsigned char*>(bytes);
  while (n > 0) {
    // Tested before copying, so a just-filled buffer waits for the next byte: with capacity 10 and
    // 8 used, 15 bytes go in as 2, 10 and 3.
    if (used_ == capacity_) {
      IoStatus status = flush();
      if (!status.ok()) return status;
    }
    std::size_t part = n < capacity_ - used_ ? n : capacity_ - used_;
    std::memcpy(buffer_.get() + used_, from, part);
    used_ += part;
    from += part;
    n -= part;
  }
  return {};
}

IoStatus BufferedReplacement::flush() {
  if (used_ == 0) return {};
  IoStatus status = file_->write(buffer_.get(), used_);
  // What failed to reach the file is not offered again: the run ends on the
  // error, and the temporary file goes with it.
  used_ = 0;
  return status;
}

IoStatus BufferedReplacement::writeNow(const void* bytes, std::size_t n) {
  IoStatus status = flush();
  if (!status.ok()) return status;
  return file_->write(bytes, n);
}

IoStatus BufferedReplacement::writeAt(std::uint64_t position, const void* bytes, std::size_t n) {
  // Must precede the seek, or gathered bytes would land at `position`; the flush inside writeNow
  // then finds nothing.
  IoStatus status = flush();
  if (!status.ok()) return status;
  status = file_->seek(position);
  if (!status.ok()) return status;
  return writeNow(bytes, n);
}

ReplacementFile::CommitResult BufferedReplacement::commit() {
  IoStatus status = flush();
  if (!status.ok()) return {status, CommitStep::write};
  return file_->commit();
}

}  // namespace kwartel
