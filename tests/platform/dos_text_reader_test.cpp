#include "platform/dos_text_reader.h"

#include <cstring>

#include "platform/program_end.h"
#include "support/failing_file_system.h"
#include "support/test_support.h"

namespace kwartel {
namespace {

// The bytes of a file in memory, read as the file layer reads.
class MemoryFile : public File {
 public:
  explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}
  IoStatus read(void* buffer, std::size_t n, std::size_t& got) override {
    got = std::min(n, bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, got);
    position_ += got;
    return {};
  }
  IoStatus write(const void*, std::size_t) override { return {5, "read only"}; }
  IoStatus seek(std::uint64_t position) override {
    position_ = std::min<std::size_t>(position, bytes_.size());
    return {};
  }
  IoStatus size(std::uint64_t& n) override {
    n = bytes_.size();
    return {};
  }
  IoStatus sync() override { return {}; }
  IoStatus close() override { return {}; }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
};

std::vector<std::string> readAll(const std::string& bytes, std::size_t bufferSize = DosTextReader::defaultBufferSize) {
  DosTextReader reader(std::make_unique<MemoryFile>(bytes), "TEST.TXT", bufferSize);
  std::vector<std::string> lines;
  BoundedText<255> line;
  while (!reader.atEnd()) {
    reader.readLine(line);
    lines.push_back(line.str());
    if (lines.size() > 100000) break;  // a reader that never ends
  }
  // At the end every further read gives an empty line.
  line = "left over";
  reader.readLine(line);
  EXPECT_EQ(line.str(), "");
  EXPECT_TRUE(reader.atEnd());
  return lines;
}

using Lines = std::vector<std::string>;

struct LineCase {
  const char* what;
  std::string bytes;
  Lines lines;
};

const std::string x255(255, 'x');

const LineCase lineCases[] = {
    {"CR LF ends a line", "ab\r\ncd\r\n", {"ab", "cd"}},
    {"a CR alone ends a line", "ab\rcd\r", {"ab", "cd"}},
    {"a lone LF is an ordinary byte", "ab\r\ncd\nef\r\n", {"ab", "cd\nef"}},
    {"a LF after a line end starts the next line", "ab\r\n\ncd\r\n", {"ab", "\ncd"}},
    {"CR CR LF is a line and an empty line", "ab\r\r\ncd", {"ab", "", "cd"}},
    {"empty lines", "\r\n\r\n", {"", ""}},
    {"byte 26 part-way ends the file",
     "ab\r\ncd\x1A"
     "ef\r\ngh\r\n",
     {"ab", "cd"}},
    {"byte 26 at the start of a line", "ab\r\n\x1A\r\nxx\r\n", {"ab"}},
    {"byte 26 right after a CR", "ab\r\x1A\ncd", {"ab"}},
    {"no final line end", "ab\r\ncd", {"ab", "cd"}},
    {"empty file", "", {}},
    {"only byte 26", "\x1A", {}},
    {"one line without a line end", "ab", {"ab"}},
    {"NUL and bytes above 127 are kept", std::string("a\0b\x82\xFF\r\n", 7), {std::string("a\0b\x82\xFF", 5)}},
    {"a line of 255 bytes", x255 + "\r\nnext\r\n", {x255, "next"}},
    {"a line of 256 bytes keeps 255", x255 + "y\r\nnext\r\n", {x255, "next"}},
    {"a line of 300 bytes keeps 255", x255 + std::string(45, 'z') + "\r\nnext", {x255, "next"}},
    {"a long line cut where a LF stands", "ab\r" + x255 + "\n\r\nnext", {"ab", x255, "next"}},
    {"a first line of 300 bytes ended by CR LF keeps the DOS rules",
     x255 + std::string(45, 'z') + "\r\nab\ncd\r\n",
     {x255, "ab\ncd"}},
    {"a CR before the first LF keeps the DOS rules", "ab\rcd\nef\n", {"ab", "cd\nef\n"}},
    {"a byte 26 before the first line end", "ab\x1A\ncd\n", {"ab"}},

    // A file whose first line ends in a LF alone.
    {"LF ends every line", "ab\ncd\n", {"ab", "cd"}},
    {"LF lines and an empty line", "ab\n\ncd\n", {"ab", "", "cd"}},
    {"LF, then a CR LF line", "ab\ncd\r\nef\n", {"ab", "cd", "ef"}},
    {"LF lines, no final line end", "ab\ncd", {"ab", "cd"}},
    {"LF lines: a CR elsewhere is an ordinary byte", "ab\ncd\ref\n\rgh\r\r\nij\r", {"ab", "cd\ref", "\rgh\r", "ij\r"}},
    {"LF lines: CR LF as an empty line", "\n\r\n\n", {"", "", ""}},
    {"LF lines: byte 26 ends the file",
     "ab\ncd\x1A"
     "ef\n",
     {"ab", "cd"}},
    {"LF lines: byte 26 between a CR and its LF", "ab\ncd\r\x1A\nef\n", {"ab", "cd\r"}},
    {"LF lines: a line of 255 bytes before CR LF", "a\n" + x255 + "\r\nb\n", {"a", x255, "b"}},
    {"LF lines: a line of 254 bytes before CR LF", "a\n" + x255.substr(1) + "\r\nb\n", {"a", x255.substr(1), "b"}},
    {"LF lines: a line of 254 bytes and a CR before CR LF",
     "a\n" + x255.substr(1) + "\r\r\nb\n",
     {"a", x255.substr(1) + "\r", "b"}},
    {"LF lines: a line of 300 bytes keeps 255", "a\n" + x255 + std::string(45, 'z') + "\r\nb\n", {"a", x255, "b"}},
    {"the first line end far away: a first line of 300 bytes ended by LF",
     x255 + std::string(45, 'z') + "\nab\r\ncd\n",
     {x255, "ab", "cd"}},
    {"the first line end right after 255 bytes", x255 + "\n\r\nnext", {x255, "", "next"}},
};

TEST(PlatformDosTextReader, ReadsLinesByTheDosRulesOrByLineFeeds) {
  for (const auto& c : lineCases) EXPECT_EQ(readAll(c.bytes), c.lines) << c.what;
}

// A buffer of every size from one byte to more than the whole text puts a
// buffer boundary at every byte: before and after each CR and LF, between a
// CR and its LF, at a byte 26, inside a line longer than 255 bytes and
// before the first line end.
TEST(PlatformDosTextReader, EveryBufferSizeReadsTheSameLines) {
  for (const auto& c : lineCases) {
    for (std::size_t size = 1; size <= c.bytes.size() + 1; ++size)
      EXPECT_EQ(readAll(c.bytes, size), c.lines) << c.what << ", buffer of " << size;
  }
}

// A line of every length up to past the stretch that is searched eight
// bytes at a time, ended by CR LF, by CR alone and by a LF-only break that
// is part of the line; and in a file of LF lines, by LF and by CR LF.
TEST(PlatformDosTextReader, LinesOfEveryLengthEndAtTheirLineEnd) {
  for (std::size_t length = 0; length <= 300; ++length) {
    std::string line;
    for (std::size_t i = 0; i < length; ++i) line.push_back(static_cast<char>('a' + i % 23));
    const std::string kept = line.substr(0, 255);
    EXPECT_EQ(readAll(line + "\r\n" + line + "\rnext\r\n"), (Lines{kept, kept, "next"})) << length;
    EXPECT_EQ(readAll("first\r\n" + line + "\n" + line + "\r\n"), (Lines{"first", (line + "\n" + line).substr(0, 255)}))
        << length;
    EXPECT_EQ(readAll(line + "\n" + line + "\r\n" + line + "\rnext\n"),
              (Lines{kept, kept, (line + "\rnext").substr(0, 255)}))
        << length;
  }
}

// The rules read the plain way, for the reader's fast scans to be held
// against.
Lines plainLines(const std::string& bytes) {
  const std::string data = bytes.substr(0, bytes.find('\x1A'));
  const std::size_t firstEnd = data.find_first_of("\r\n");
  const bool lineFeeds = firstEnd != std::string::npos && data[firstEnd] == '\n';
  Lines lines;
  for (std::size_t at = 0; at < data.size();) {
    const std::size_t end = std::min(data.find(lineFeeds ? '\n' : '\r', at), data.size());
    std::string line = data.substr(at, end - at);
    if (lineFeeds && end < data.size() && line.ends_with('\r')) line.pop_back();
    lines.push_back(line.substr(0, 255));
    at = end + 1;
    if (!lineFeeds && at < data.size() && data[at] == '\n') ++at;
  }
  return lines;
}

// The line's end is searched many bytes at a time: a line that starts at
// every place of those blocks, of every length across two of them, with
// control bytes and bytes that differ from CR, LF or 26 only in the high
// bit at every place, ended by CR, CR LF, LF or a byte 26, in a DOS file and
// in a file of LF lines, in buffers that end at every place of a block as
// well.
TEST(PlatformDosTextReader, TheFastScansAgreeWithThePlainRulesAtEveryPlace) {
  const char decoys[] = {'\0',   '\t',   '\n',   '\r',   '\f',   '\x0E', '\x19', '\x1B',
                         '\x1F', '\x8A', '\x8D', '\x9A', '\xFF', 'a',    'b'};
  const std::string ends[] = {"\r", "\r\n", "\n", "\x1A"};
  const std::size_t bufferSizes[] = {DosTextReader::defaultBufferSize, 16, 17, 31, 32, 33, 47, 64};
  for (char firstEnd : {'\r', '\n'}) {
    for (std::size_t start = 0; start <= 33; ++start) {
      for (std::size_t length = 0; length <= 40; ++length) {
        for (const std::string& end : ends) {
          std::string bytes(start, 's');
          if (start > 0) bytes.back() = firstEnd;
          for (std::size_t i = 0; i < length; ++i) bytes.push_back(decoys[(i + length + start) % sizeof decoys]);
          bytes += end + "next\r\n" + std::string(length, 'n') + "\r";
          const Lines expected = plainLines(bytes);
          for (std::size_t size : bufferSizes)
            ASSERT_EQ(readAll(bytes, size), expected)
                << "first line end " << static_cast<int>(firstEnd) << ", start " << start << ", length " << length
                << ", end " << static_cast<int>(end.back()) << ", buffer of " << size;
        }
      }
    }
  }
}

constexpr std::size_t bufferSize = DosTextReader::defaultBufferSize;

TEST(PlatformDosTextReader, LineEndingExactlyAtTheBufferBoundary) {
  // 256 lines of 254 bytes and CR LF fill the buffer to its last byte.
  std::string bytes;
  Lines expected;
  for (int i = 0; i < 256; ++i) {
    std::string line(254, static_cast<char>('a' + i % 26));
    bytes += line + "\r\n";
    expected.push_back(line);
  }
  ASSERT_EQ(bytes.size(), bufferSize);
  bytes += "after\r\n";
  expected.push_back("after");
  EXPECT_EQ(readAll(bytes), expected);
}

TEST(PlatformDosTextReader, CrLfSplitAcrossTheBufferBoundary) {
  std::string bytes;
  Lines expected;
  for (int i = 0; i < 255; ++i) {
    bytes += std::string(254, 'p') + "\r\n";
    expected.push_back(std::string(254, 'p'));
  }
  // The CR is the buffer's last byte, its LF the next buffer's first.
  bytes += x255 + "\r";
  ASSERT_EQ(bytes.size(), bufferSize);
  bytes += "\ntail\r\n";
  expected.push_back(x255);
  expected.push_back("tail");
  EXPECT_EQ(readAll(bytes), expected);
}

TEST(PlatformDosTextReader, LineLongerThanTheBufferKeepsItsFirst255Bytes) {
  std::string bytes = "q" + std::string(3 * bufferSize, 'w') + "\r\nlast";
  EXPECT_EQ(readAll(bytes), (Lines{"q" + std::string(254, 'w'), "last"}));
}

// The first line end lies buffers away from the start: LF decides there.
TEST(PlatformDosTextReader, FirstLineEndBeyondTheBuffer) {
  const std::string first = "q" + std::string(3 * bufferSize, 'w');
  EXPECT_EQ(readAll(first + "\nab\r\ncd\n"), (Lines{"q" + std::string(254, 'w'), "ab", "cd"}));
  EXPECT_EQ(readAll(first + "\r\nab\ncd\r\n"), (Lines{"q" + std::string(254, 'w'), "ab\ncd"}));
}

TEST(PlatformDosTextReader, LineEndsDecidedByTheFirstLineEnd) {
  struct Decision {
    std::string bytes;
    std::optional<LineEnd> lineEnd;
  };
  const Decision decisions[] = {
      {"", std::nullopt},
      {"no line end yet", std::nullopt},
      {std::string("\0\t\x8A\x8D", 4), std::nullopt},
      {"ab\ncd\r\n", LineEnd::lineFeed},
      {"\n", LineEnd::lineFeed},
      {"ab\r\ncd\n", LineEnd::carriageReturn},
      {"ab\rcd\n", LineEnd::carriageReturn},
      {"ab\x1A\n", LineEnd::carriageReturn},
  };
  for (const auto& d : decisions) EXPECT_EQ(lineEndOf(d.bytes), d.lineEnd) << d.bytes;
}

TEST(PlatformDosTextReader, ByteTwentySixInALaterBuffer) {
  std::string bytes = std::string(bufferSize + 10, 'k') +
                      "\x1A"
                      "after\r\n";
  EXPECT_EQ(readAll(bytes), (Lines{std::string(255, 'k')}));
}

TEST(PlatformDosTextReader, FailedReadAndCloseAreRuntimeError100NamingTheFile) {
  test::MemoryFileSystem real;
  real.write("ZEB1.LST", "one\r\ntwo\r\n");

  // Operation 1 is the open, 2 the read of the data, 3 the read that finds
  // the end, 4 the close.
  const char* steps[] = {"", "", "first read", "end read", "close"};
  for (long failing = 2; failing <= 4; ++failing) {
    FailingFileSystem files(real, failing, 100);
    IoStatus status;
    DosTextReader reader(files.open("ZEB1.LST", OpenMode::read, status), "ZEB1.LST");
    ASSERT_TRUE(status.ok()) << status.reason;
    BoundedText<255> line;
    std::string failedAt = "nothing";
    try {
      failedAt = "first read";
      reader.readLine(line);
      reader.readLine(line);
      failedAt = "end read";
      reader.atEnd();
      failedAt = "close";
      reader.close();
      failedAt = "nothing";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.code, 100);
      EXPECT_EQ(error.file, "ZEB1.LST");
      EXPECT_EQ(error.reason, "injected failure");
      EXPECT_EQ(error.message().rfind("Runtime error 100: ", 0), 0u) << error.message();
    }
    EXPECT_EQ(failedAt, steps[failing]);
    EXPECT_EQ(files.operations(), failing);
  }
}

TEST(PlatformDosTextReader, ReadsARealFile) {
  test::TempFolder folder;
  folder.write("list.txt", "eerste\r\ntweede\x1A");
  PosixFileSystem files(folder.path());
  IoStatus status;
  DosTextReader reader(files.open("list.txt", OpenMode::read, status), "list.txt");
  ASSERT_TRUE(status.ok()) << status.reason;
  BoundedText<255> line;
  reader.readLine(line);
  EXPECT_EQ(line.str(), "eerste");
  reader.readLine(line);
  EXPECT_EQ(line.str(), "tweede");
  EXPECT_TRUE(reader.atEnd());
  reader.close();
  reader.close();  // harmless
}

}  // namespace
}  // namespace kwartel
