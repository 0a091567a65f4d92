#pragma once
// Reads a DOS text file line by line, as the DOS program did: a line ends at
// a carriage return (13), a line feed (10) right after it belongs to the line
// end and anywhere else is an ordinary byte; a byte 26 or the end of the data
// ends the file; a line keeps its first 255 bytes and the rest is skipped; a
// read at the end gives an empty line. A file whose first line ends in a line
// feed alone (a list after dos2unix, or from a git checkout) is read with
// the line feed as the line end instead, a carriage return right before it
// belonging to the line end (see lineEndOf). Buffered, so a 100 MB list
// costs one pass and constant memory.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bounded_text.h"
#include "platform/file_system.h"
#include "platform/program_end.h"

namespace kwartel {

// The byte that ends the lines of a text file, by its value.
enum class LineEnd : char { carriageReturn = 13, lineFeed = 10 };

// The line end of a whole file, decided by its first line end: a line feed
// with no carriage return before it makes every line end at a line feed;
// a carriage return, or a byte 26 before either (the file ends before its
// first line does), keeps the DOS rules. Empty when `firstBytes` hold none
// of the three; the decision then lies in the bytes that follow, so a
// reader may feed its bytes piece by piece: lineEndOf(a + b) is
// lineEndOf(b) whenever lineEndOf(a) is empty. A file that ends still
// undecided is one line without a line end, read alike by both rules.
std::optional<LineEnd> lineEndOf(std::string_view firstBytes);

// The error that a failed read of the text file `name` ends the run with,
// wherever in the reading it fails.
RuntimeError lineReadFailure(const std::string& name, const IoStatus& status);

class DosTextReader {
 public:
  static constexpr std::size_t defaultBufferSize = 64 * 1024;

  // `name` is the file as messages name it. Failed reads throw RuntimeError
  // 100. The buffer holds `bufferSize` bytes (at least 1). `decided`: the
  // line end of the whole file, for a piece of it read apart.
  DosTextReader(std::unique_ptr<File> file, std::string name, std::size_t bufferSize = defaultBufferSize,
                std::optional<LineEnd> decided = std::nullopt);

  void readLine(BoundedText<255>& line);
  // True when no byte is left before the end of the data or a byte 26.
  bool atEnd();
  // Checked close; throws RuntimeError on failure. Harmless when closed.
  void close();

 private:
  bool fill();  // false at the end of the data
  template <char End>
  std::size_t lineEnd() const;
  template <char End>
  bool readLineInBuffer(BoundedText<255>& line);
  void decideLineEnd();
  std::unique_ptr<File> file_;
  std::string name_;
  std::vector<char> buffer_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool endOfData_ = false;
  // A LineEnd, or 0 until the first line end is seen: the first line is
  // searched for a carriage return meanwhile, and a stretch of it without
  // one holds no line feed either.
  char lineEnd_ = 0;
};

}  // namespace kwartel
