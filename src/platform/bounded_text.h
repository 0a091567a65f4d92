#pragma once
// A text of at most N bytes that keeps its length, as the DOS program's
// strings did: assigning a longer text keeps the first N bytes and drops the
// rest without notice. Bytes are code page 437 and are never converted.

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace kwartel {

// Copies `n` bytes of a short text. A plain memcpy of a length the compiler
// knows to be below 256 may become a string move instruction, whose start-up
// costs more than a list line: here every move has a fixed width, and the
// last two of a short tail overlap rather than reach past the text.
inline void copyShortText(char* to, const char* from, std::size_t n) {
  if (n >= 16 && n <= 32) {
    std::memcpy(to, from, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
    return;
  }
  while (n >= 16) {
    std::memcpy(to, from, 16);
    to += 16;
    from += 16;
    n -= 16;
  }
  if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n >= 2) {
    std::memcpy(to, from, 2);
    std::memcpy(to + n - 2, from + n - 2, 2);
  } else if (n == 1) {
    *to = *from;
  }
}

template <std::size_t N>
class BoundedText {
  static_assert(N >= 1 && N <= 255, "a bounded text holds 1 to 255 bytes");

 public:
  static constexpr std::size_t capacity = N;

  BoundedText() = default;
  BoundedText(std::string_view text) { assign(text); }  // NOLINT: implicit on purpose
  // Only the bytes in use are copied: a text of 255 is mostly short, and the
  // entry reader copies texts for every line of the list.
  BoundedText(const BoundedText& other) { assign(other.view()); }
  BoundedText& operator=(const BoundedText& other) {
    if (this != &other) assign(other.view());
    return *this;
  }

  BoundedText& operator=(std::string_view text) {
    assign(text);
    return *this;
  }

  void assign(std::string_view text) {
    length_ = text.size() < N ? text.size() : N;
    copyShortText(bytes_.data(), text.data(), length_);
  }

  // assign for a text whose first `readable` bytes may all be read: the
  // copy moves whole blocks of 32 bytes where they fit both the readable
  // bytes and this text, so a line costs no branch on its exact length.
  void assignFromBlocks(std::string_view text, std::size_t readable) {
    constexpr std::size_t block = 32;
    const std::size_t n = text.size() < N ? text.size() : N;
    const std::size_t rounded = (n + block - 1) / block * block;
    if (rounded > readable || rounded > N) {
      assign(text);
      return;
    }
    for (std::size_t at = 0; at < n; at += block) std::memcpy(bytes_.data() + at, text.data() + at, block);
    length_ = n;
  }

  void append(std::string_view text) {
    std::size_t room = N - length_;
    std::size_t n = text.size() < room ? text.size() : room;
    copyShortText(bytes_.data() + length_, text.data(), n);
    length_ += n;
  }

  void clear() { length_ = 0; }
  void resize(std::size_t n) {
    if (n < length_) length_ = n;
  }

  std::string_view view() const { return {bytes_.data(), length_}; }
  operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }

  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }

  // Zero-based access, as for std::string.
  char operator[](std::size_t i) const { return bytes_[i]; }
  char& operator[](std::size_t i) { return bytes_[i]; }
  char* data() { return bytes_.data(); }
  const char* data() const { return bytes_.data(); }

  friend bool operator==(const BoundedText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const BoundedText& a, const BoundedText& b) { return a.view() == b.view(); }

 private:
  // Bytes past length_ are never read (a copy takes only the bytes in use,
  // assignFromBlocks writes past them but reads none); leaving them unset
  // spares clearing 255 bytes for every text made on the entry reader's
  // path.
  std::array<char, N> bytes_;
  std::size_t length_ = 0;
};

}  // namespace kwartel
