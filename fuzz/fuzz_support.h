#pragma once
// What the fuzz targets share: a reader that takes the settings out of the
// front of an input. The files they feed to the file layer are kept in
// memory (tests/support/memory_file_system.h), not on the disk.

#include <algorithm>
#include <cstdint>
#include <string>

namespace kwartel::fuzz {

// Bytes taken one by one from the front of the input; zeros once it is used up.
class ByteSource {
 public:
  ByteSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t next() { return position_ < size_ ? data_[position_++] : 0; }
  std::string take(std::size_t n) {
    n = std::min(n, size_ - position_);
    std::string text(reinterpret_cast<const char*>(data_ + position_), n);
    position_ += n;
    return text;
  }
  const std::uint8_t* rest() const { return data_ + position_; }
  std::size_t restSize() const { return size_ - position_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

}  // namespace kwartel::fuzz
