#pragma once
// Reads a DOS text file line by line, as the DOS program did: a line ends at
// a carriage return (13), a line feed (10) right after it belongs to the line
// end and anywhere else is an ordinary byte; a byte 26 or the end of the data
// ends the file; a line keeps its first 255 bytes and the rest is skipped; a
// read at the end gives an empty line. Buffered, so a 100 MB list costs one
// pass and constant memory.

#include <memory>
#include <string>
#include <vector>

#include "platform/bounded_text.h"
#include "platform/file_system.h"

namespace kwartel {

class DosTextReader {
 public:
  static constexpr std::size_t defaultBufferSize = 64 * 1024;

  // `name` is the file as messages name it. Failed reads throw RuntimeError
  // 100. The buffer holds `bufferSize` bytes (at least 1).
  DosTextReader(std::unique_ptr<File> file, std::string name, std::size_t bufferSize = defaultBufferSize);

  void readLine(BoundedText<255>& line);
  // True when no byte is left before the end of the data or a byte 26.
  bool atEnd();
  // Checked close; throws RuntimeError on failure. Harmless when closed.
  void close();

 private:
  bool fill();  // false at the end of the data
  std::size_t lineEnd() const;
  std::unique_ptr<File> file_;
  std::string name_;
  std::vector<char> buffer_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
  bool endOfData_ = false;
};

}  // namespace kwartel
