#include "app/list_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "console/cp437.h"
#include "list/list_format.h"
#include "platform/dos_text.h"
#include "platform/dos_text_reader.h"
#include "platform/utf8.h"

namespace kwartel {

namespace {

constexpr std::size_t chunkSize = 64 * 1024;
constexpr char endOfText = 26;
constexpr char missingGlyph = '?';
constexpr std::size_t longestCharacter = 4;

// The code point of the valid character of `length` bytes at `at`.
char32_t codePointAt(std::string_view text, std::size_t at, std::size_t length) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
  static constexpr std::uint8_t leadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t point = byte(0) & leadBits[length];
  for (std::size_t i = 1; i < length; ++i) point = (point << 6) | (byte(i) & 0x3Fu);
  return point;
}

// The byte of the glyph table for a code point: the control codes stand
// for themselves (a line end is a line end), every other glyph for its
// code.
char cp437Of(char32_t point) {
  if (point <= 0x7F) return static_cast<char>(point);
  static const std::unordered_map<char32_t, char> codes = [] {
    std::unordered_map<char32_t, char> table;
    for (int code = 1; code < 256; ++code) {
      if (code == ' ') code = 0x7F;
      table.emplace(cp437::toUnicode(static_cast<std::uint8_t>(code)), static_cast<char>(code));
    }
    return table;
  }();
  const auto found = codes.find(point);
  return found == codes.end() ? missingGlyph : found->second;
}

// Eight bytes that are all ASCII and none of them the end of the text.
bool plainAscii(std::uint64_t word) { return (word & 0x8080808080808080u) == 0 && !wordHoldsByte(word, endOfText); }

}  // namespace

bool readsAsUtf8(File& file, IoStatus& status) {
  std::vector<char> buffer(chunkSize + longestCharacter);
  std::size_t kept = 0;
  bool beyondAscii = false;
  for (;;) {
    std::size_t got = 0;
    status = file.read(buffer.data() + kept, chunkSize, got);
    if (!status.ok()) return false;
    const std::size_t n = kept + got;
    const std::string_view text(buffer.data(), n);
    const bool last = got == 0;
    std::size_t at = 0;
    for (;;) {
      while (n - at >= 8 && plainAscii(eightBytesAt(text.data() + at))) at += 8;
      if (at == n) break;
      const char c = text[at];
      if (c == endOfText) return beyondAscii;
      if (static_cast<unsigned char>(c) < 0x80) {
        ++at;
        continue;
      }
      const std::size_t length = utf8Length(text, at);
      if (length == 0) {
        // A character cut by the end of the read is finished by the next.
        if (!last && n - at < longestCharacter) break;
        return false;
      }
      beyondAscii = true;
      at += length;
    }
    if (last) return beyondAscii;
    kept = n - at;
    std::memmove(buffer.data(), buffer.data() + at, kept);
  }
}

std::size_t appendCp437OfUtf8(std::string_view utf8, std::string& out, bool last) {
  std::size_t at = 0;
  while (at < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    if (lead < 0x80) {
      out.push_back(utf8[at++]);
      continue;
    }
    const std::size_t length = utf8Length(utf8, at);
    if (length == 0) {
      if (!last && utf8.size() - at < longestCharacter) return at;
      // Not UTF-8 after all (the file changed since it was judged).
      out.push_back(missingGlyph);
      ++at;
      continue;
    }
    out.push_back(cp437Of(codePointAt(utf8, at, length)));
    at += length;
  }
  return at;
}

namespace {

class Utf8ListFile : public File {
 public:
  explicit Utf8ListFile(std::unique_ptr<File> file) : file_(std::move(file)) {}

  IoStatus read(void* buffer, std::size_t n, std::size_t& got) override {
    got = 0;
    while (decoded_.size() - taken_ < n && !ended_) {
      const std::size_t kept = raw_.size();
      raw_.resize(kept + chunkSize);
      std::size_t more = 0;
      IoStatus status = file_->read(raw_.data() + kept, chunkSize, more);
      if (!status.ok()) {
        raw_.resize(kept);
        return status;
      }
      raw_.resize(kept + more);
      ended_ = more == 0;
      decoded_.erase(0, taken_);
      taken_ = 0;
      const std::size_t used = appendCp437OfUtf8(raw_, decoded_, ended_);
      raw_.erase(0, used);
    }
    got = std::min(n, decoded_.size() - taken_);
    std::memcpy(buffer, decoded_.data() + taken_, got);
    taken_ += got;
    return {};
  }
  IoStatus write(const void* buffer, std::size_t n) override { return file_->write(buffer, n); }
  IoStatus seek(std::uint64_t position) override {
    raw_.clear();
    decoded_.clear();
    taken_ = 0;
    ended_ = false;
    return file_->seek(position);
  }
  IoStatus size(std::uint64_t& bytes) override { return file_->size(bytes); }
  IoStatus sync() override { return file_->sync(); }
  IoStatus close() override { return file_->close(); }

 private:
  std::unique_ptr<File> file_;
  std::string raw_;
  std::string decoded_;
  std::size_t taken_ = 0;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<File> utf8ListFile(std::unique_ptr<File> file) {
  return std::make_unique<Utf8ListFile>(std::move(file));
}

namespace {

// A list that cannot be read twice (a pipe): its first bytes, read to tell
// its kind, and then the rest from where they ended (none without a file).
class FirstBytesAgain : public File {
 public:
  FirstBytesAgain(std::string first, std::unique_ptr<File> file) : first_(std::move(first)), file_(std::move(file)) {}
  IoStatus read(void* buffer, std::size_t n, std::size_t& got) override {
    got = 0;
    if (taken_ == first_.size()) return file_ ? file_->read(buffer, n, got) : IoStatus{};
    got = std::min(n, first_.size() - taken_);
    std::memcpy(buffer, first_.data() + taken_, got);
    taken_ += got;
    return {};
  }
  IoStatus write(const void* buffer, std::size_t n) override { return file_->write(buffer, n); }
  IoStatus seek(std::uint64_t position) override { return file_->seek(position); }
  IoStatus size(std::uint64_t& bytes) override { return file_->size(bytes); }
  IoStatus sync() override { return file_->sync(); }
  IoStatus close() override { return file_ ? file_->close() : IoStatus{}; }

 private:
  std::string first_;
  std::size_t taken_ = 0;
  std::unique_ptr<File> file_;
};

}  // namespace

std::unique_ptr<File> readListAsItsContentSays(RunState& state, std::unique_ptr<File> file) {
  IoStatus status;
  auto check = [&] {
    if (!status.ok()) throw lineReadFailure(state.listFile, status);
  };
  std::string first(listKindBytes, '\0');
  std::size_t got = 0;
  if (file->canReadAt()) {
    status = file->readAt(0, first.data(), first.size(), got);
    check();
  } else {
    while (got < first.size()) {
      std::size_t more = 0;
      status = file->read(first.data() + got, first.size() - got, more);
      check();
      if (more == 0) break;
      got += more;
    }
  }
  first.resize(got);
  state.listKind = listKindOf(first);
  bool utf8 = false;
  if (file->canReadAt() || file->seek(0).ok()) {
    utf8 = readsAsUtf8(*file, status);
    check();
    status = file->seek(0);
    check();
  } else {
    // Read once only: its code is told by its first bytes (a character cut
    // off at their end not counted), and they are read again before the
    // rest.
    std::size_t judged = first.size();
    if (judged == listKindBytes) {
      std::size_t back = judged;
      while (back > 0 && judged - back < longestCharacter && (first[back - 1] & 0xC0) == 0x80) --back;
      if (back > 0 && (static_cast<unsigned char>(first[back - 1]) & 0xC0) == 0xC0) judged = back - 1;
    }
    FirstBytesAgain firstOnly(first.substr(0, judged), nullptr);
    utf8 = readsAsUtf8(firstOnly, status);
    check();
    file = std::make_unique<FirstBytesAgain>(std::move(first), std::move(file));
  }
  if (!utf8) return file;
  state.warnings.push_back("kwartel: " + state.listFile + " is read as UTF-8");
  return utf8ListFile(std::move(file));
}

}  // namespace kwartel
