#include "platform/dos_text_reader.h"

#include <cstdint>
#include <cstring>

#include "platform/dos_text.h"
#include "platform/file_error.h"
#include "platform/program_end.h"

namespace kwartel {

namespace {

constexpr char carriageReturn = 13;
constexpr char lineFeed = 10;
constexpr char endOfFileMark = 26;  // DOS editors ended text files with ^Z

}  // namespace

DosTextReader::DosTextReader(std::unique_ptr<File> file, std::string name, std::size_t bufferSize)
    : file_(std::move(file)), name_(std::move(name)), buffer_(bufferSize > 0 ? bufferSize : 1) {}

bool DosTextReader::fill() {
  if (endOfData_) return false;
  std::size_t got = 0;
  IoStatus status = file_->read(buffer_.data(), buffer_.size(), got);
  if (!status.ok()) throw fileError(FileAccess::reading, "reading a text line", name_, status);
  position_ = 0;
  filled_ = got;
  const void* mark = std::memchr(buffer_.data(), endOfFileMark, got);
  markAt_ = mark ? static_cast<std::size_t>(static_cast<const char*>(mark) - buffer_.data()) : npos;
  if (got == 0) endOfData_ = true;
  return got != 0;
}

// Where the line that starts at position_ ends within the buffer: at its
// carriage return, at the byte 26 that ends the file, or at the end of the
// buffer. Reading never passes a byte 26, so the buffer's first one (found
// once per fill) is the only one that matters.
std::size_t DosTextReader::lineEnd() const {
  const std::size_t limit = markAt_ < filled_ ? markAt_ : filled_;
  const char* const data = buffer_.data();
  std::size_t at = position_;
  // A list line is a few dozen bytes: eight at a time for its carriage
  // return costs less than the call of a library search, which takes over
  // for a long line.
  constexpr std::size_t shortLine = 128;
  const std::size_t stretch = limit - position_ < shortLine ? limit : position_ + shortLine;
  while (at + sizeof(std::uint64_t) <= stretch) {
    const std::size_t k = firstByteEqualTo(eightBytesAt(data + at), carriageReturn);
    if (k < sizeof(std::uint64_t)) return at + k;
    at += sizeof(std::uint64_t);
  }
  const void* cr = std::memchr(data + at, carriageReturn, limit - at);
  return cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - data) : limit;
}

void DosTextReader::readLine(BoundedText<255>& line) {
  // Most lines lie whole in the buffer, their carriage return and the byte
  // after it included: one search and one copy.
  if (position_ < filled_) {
    const std::size_t end = lineEnd();
    if (end + 1 < filled_ && buffer_[end] == carriageReturn) {
      line = std::string_view(buffer_.data() + position_, end - position_);
      position_ = end + 1;
      if (buffer_[position_] == lineFeed) ++position_;
      return;
    }
  }
  line.clear();
  for (;;) {
    if (position_ == filled_ && !fill()) return;
    std::size_t end = lineEnd();
    line.append(std::string_view(buffer_.data() + position_, end - position_));
    if (end == filled_) {
      position_ = filled_;
      continue;
    }
    if (buffer_[end] == endOfFileMark) {
      // Nothing after the mark belongs to the file.
      position_ = filled_ = end;
      endOfData_ = true;
      return;
    }
    position_ = end + 1;
    if (position_ == filled_ && !fill()) return;
    if (buffer_[position_] == lineFeed) ++position_;
    return;
  }
}

bool DosTextReader::atEnd() {
  if (position_ == filled_ && !fill()) return true;
  if (buffer_[position_] == endOfFileMark) {
    filled_ = position_;
    endOfData_ = true;
    return true;
  }
  return false;
}

void DosTextReader::close() {
  if (!file_) return;
  IoStatus status = file_->close();
  file_.reset();
  if (!status.ok()) throw fileError(FileAccess::reading, "closing a text file", name_, status);
}

}  // namespace kwartel
