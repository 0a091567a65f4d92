#include "platform/dos_text_reader.h"

#include "platform/program_end.h"

namespace kwartel {

namespace {

constexpr std::size_t bufferSize = 64 * 1024;
constexpr char carriageReturn = 13;
constexpr char lineFeed = 10;
constexpr char endOfFileMark = 26;  // DOS editors ended text files with ^Z

}  // namespace

DosTextReader::DosTextReader(std::unique_ptr<File> file, std::string name)
    : file_(std::move(file)), name_(std::move(name)), buffer_(bufferSize) {}

bool DosTextReader::fill() {
  if (endOfData_) return false;
  if (!file_) throw RuntimeError{dos::fileNotOpen, "reading a text line", name_, "file not open"};
  std::size_t got = 0;
  IoStatus status = file_->read(buffer_.data(), buffer_.size(), got);
  if (!status.ok()) throw RuntimeError{dos::diskReadError, "reading a text line", name_, status.reason};
  position_ = 0;
  filled_ = got;
  if (got == 0) endOfData_ = true;
  return got != 0;
}

void DosTextReader::readLine(BoundedText<255>& line) {
  line.clear();
  for (;;) {
    if (position_ == filled_ && !fill()) return;
    std::size_t end = position_;
    while (end < filled_ && buffer_[end] != carriageReturn && buffer_[end] != endOfFileMark) ++end;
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
  // A closed file reads as DOS's "file not open", not as its leftover bytes.
  position_ = filled_ = 0;
  endOfData_ = false;
  if (!status.ok()) throw RuntimeError{dos::diskReadError, "closing a text file", name_, status.reason};
}

}  // namespace kwartel
