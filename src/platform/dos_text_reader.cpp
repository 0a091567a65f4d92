#include "platform/dos_text_reader.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  if (got == 0) endOfData_ = true;
  return got != 0;
}

// Where the line that starts at position_ ends within the buffer: at its
// carriage return, at the byte 26 that ends the file, or at the end of the
// buffer. With SSE2 (every x86-64 has it) sixteen bytes at a time are
// compared with both; the rest, and every byte without SSE2, is tested eight
// bytes at a time for a control byte (both are one), and only those are
// looked at one by one.
std::size_t DosTextReader::lineEnd() const {
  const char* const data = buffer_.data();
  std::size_t at = position_;
#if defined(__SSE2__)
  const __m128i returns = _mm_set1_epi8(carriageReturn);
  const __m128i marks26 = _mm_set1_epi8(endOfFileMark);
  for (; at + sizeof(__m128i) <= filled_; at += sizeof(__m128i)) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(bytes, returns), _mm_cmpeq_epi8(bytes, marks26));
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (found != 0) return at + static_cast<std::size_t>(std::countr_zero(found));
  }
#endif
  for (; at + sizeof(std::uint64_t) <= filled_; at += sizeof(std::uint64_t)) {
    for (std::uint64_t marks = bytesBelow(eightBytesAt(data + at), ' '); marks != 0; marks &= marks - 1) {
      const std::size_t k = at + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
      if (data[k] == carriageReturn || data[k] == endOfFileMark) return k;
    }
  }
  for (; at < filled_; ++at)
    if (data[at] == carriageReturn || data[at] == endOfFileMark) return at;
  return filled_;
}

void DosTextReader::readLine(BoundedText<255>& line) {
  // Most lines lie whole in the buffer, their carriage return and the byte
  // after it included: one search and one copy. The copy may read on past
  // the line into the rest of the buffer, whose bytes are all set (the
  // vector was made with them), and never beyond it.
  if (position_ < filled_) {
    const std::size_t end = lineEnd();
    if (end + 1 < filled_ && buffer_[end] == carriageReturn) {
      line.assignFromBlocks(std::string_view(buffer_.data() + position_, end - position_), buffer_.size() - position_);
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
