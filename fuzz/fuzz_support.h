#pragma once
// What the fuzz targets share: a scratch folder for the files they feed to
// the file layer, and a reader that takes the settings out of the front of
// an input.

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace kwartel::fuzz {

// One folder for the whole fuzzing process; libFuzzer runs the inputs one
// after the other in it, and it is removed when the process ends.
inline const std::string& scratchFolder() {
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "kwartel-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    return pattern;
  }();
  static const struct Remover {
    ~Remover() {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  } remover;
  return folder;
}

inline void writeScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
  std::string path = scratchFolder() + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || (size > 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
    std::perror(path.c_str());
    std::abort();
  }
}

inline std::string readScratchFile(const std::string& name) {
  std::string path = scratchFolder() + "/" + name;
  std::string bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
    std::fclose(f);
  }
  return bytes;
}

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
