#pragma once
// Bytes in memory read as a file: a piece of a list handed to a reader,
// standard input held whole. The bytes are not owned and must outlive it.

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/file_system.h"
#include "platform/program_end.h"

namespace kwartel {

class BytesFile : public File {
 public:
  explicit BytesFile(std::string_view bytes) : bytes_(bytes) {}
  IoStatus read(void* buffer, std::size_t n, std::size_t& got) override {
    readAt(position_, buffer, n, got);
    position_ += got;
    return {};
  }
  IoStatus readAt(std::uint64_t offset, void* buffer, std::size_t n, std::size_t& got) override {
    got = offset < bytes_.size() ? std::min<std::uint64_t>(n, bytes_.size() - offset) : 0;
    if (got != 0) std::memcpy(buffer, bytes_.data() + offset, got);
    return {};
  }
  bool canReadAt() const override { return true; }
  IoStatus write(const void*, std::size_t) override { return IoStatus{dos::accessDenied, "read only"}; }
  IoStatus seek(std::uint64_t position) override {
    position_ = std::min<std::uint64_t>(position, bytes_.size());
    return {};
  }
  IoStatus size(std::uint64_t& bytes) override {
    bytes = bytes_.size();
    return {};
  }
  IoStatus sync() override { return {}; }
  IoStatus close() override { return {}; }

 private:
  std::string_view bytes_;
  std::uint64_t position_ = 0;
};

}  // namespace kwartel
