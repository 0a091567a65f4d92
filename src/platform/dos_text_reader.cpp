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

std::optional<LineEnd> lineEndOf(std::string_view firstBytes) {
  for (char c : firstBytes) {
    if (c == lineFeed) return LineEnd::lineFeed;
    if (c == carriageReturn || c == endOfFileMark) return LineEnd::carriageReturn;
  }
  return std::nullopt;
}

RuntimeError lineReadFailure(const std::string& name, const IoStatus& status) {
  return fileError(FileAccess::reading, "reading a text line", name, status);
}

DosTextReader::DosTextReader(std::unique_ptr<File> file, std::string name, std::size_t bufferSize,
                             std::optional<LineEnd> decided)
    : file_(std::move(file)),
      name_(std::move(name)),
      buffer_(bufferSize > 0 ? bufferSize : 1),
      lineEnd_(decided ? static_cast<char>(*decided) : 0) {}

bool DosTextReader::fill() {
  if (endOfData_) return false;
  std::size_t got = 0;
  IoStatus status = file_->read(buffer_.data(), buffer_.size(), got);
  if (!status.ok()) throw lineReadFailure(name_, status);
  position_ = 0;
  filled_ = got;
  if (got == 0) endOfData_ = true;
  return got != 0;
}

void DosTextReader::decideLineEnd() {
  const std::optional<LineEnd> decided = lineEndOf(std::string_view(buffer_.data() + position_, filled_ - position_));
  if (decided) lineEnd_ = static_cast<char>(*decided);
}

// Where the line that starts at position_ ends within the buffer: at its
// line end byte `End`, at the byte 26 that ends the file, or at the end of
// the buffer. With SSE2 (every x86-64 has it) sixteen bytes at a time are
// compared with both; the rest, and every byte without SSE2, is tested
// eight bytes at a time for a control byte (both are one), and only those
// are looked at one by one.
template <char End>
std::size_t DosTextReader::lineEnd() const {
  const char* const data = buffer_.data();
  std::size_t at = position_;
#if defined(__SSE2__)
  const __m128i ends = _mm_set1_epi8(End);
  const __m128i marks26 = _mm_set1_epi8(endOfFileMark);
  for (; at + sizeof(__m128i) <= filled_; at += sizeof(__m128i)) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(bytes, ends), _mm_cmpeq_epi8(bytes, marks26));
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (found != 0) return at + static_cast<std::size_t>(std::countr_zero(found));
  }
#endif
  for (; at + sizeof(std::uint64_t) <= filled_; at += sizeof(std::uint64_t)) {
    for (std::uint64_t marks = bytesBelow(eightBytesAt(data + at), ' '); marks != 0; marks &= marks - 1) {
      const std::size_t k = at + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
      if (data[k] == End || data[k] == endOfFileMark) return k;
    }
  }
  for (; at < filled_; ++at)
    if (data[at] == End || data[at] == endOfFileMark) return at;
  return filled_;
}

// Most lines lie whole in the buffer, their line end and the byte after it
// included: one search and one copy. The copy may read on past the line
// into the rest of the buffer, whose bytes are all set (the vector was made
// with them), and never beyond it. False, and nothing read, for any other.
template <char End>
bool DosTextReader::readLineInBuffer(BoundedText<255>& line) {
  const std::size_t end = lineEnd<End>();
  if (end + 1 >= filled_ || buffer_[end] != End) return false;
  std::size_t length = end - position_;
  if constexpr (End == lineFeed) {
    if (length > 0 && buffer_[end - 1] == carriageReturn) --length;
  }
  line.assignFromBlocks(std::string_view(buffer_.data() + position_, length), buffer_.size() - position_);
  position_ = end + 1;
  if constexpr (End == carriageReturn) {
    if (buffer_[position_] == lineFeed) ++position_;
  }
  return true;
}

void DosTextReader::readLine(BoundedText<255>& line) {
  if (position_ < filled_) {
    if (lineEnd_ == carriageReturn) {
      if (readLineInBuffer<carriageReturn>(line)) return;
    } else if (lineEnd_ == lineFeed && readLineInBuffer<lineFeed>(line)) {
      return;
    }
  }
  line.clear();
  std::size_t length = 0;  // of the whole line, also past the bytes kept
  char last = 0;           // the line's last byte so far
  for (;;) {
    if (position_ == filled_ && !fill()) return;
    if (lineEnd_ == 0) decideLineEnd();
    const std::size_t end = lineEnd_ == lineFeed ? lineEnd<lineFeed>() : lineEnd<carriageReturn>();
    line.append(std::string_view(buffer_.data() + position_, end - position_));
    if (end > position_) {
      length += end - position_;
      last = buffer_[end - 1];
    }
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
    if (lineEnd_ == lineFeed) {
      // The carriage return of a CR LF, which may lie in an earlier buffer;
      // a line cut before it never kept it.
      if (last == carriageReturn && length <= line.capacity) line.resize(length - 1);
      return;
    }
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
