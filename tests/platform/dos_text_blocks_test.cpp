#include "platform/dos_text_blocks.h"

#include <random>

#include "support/test_support.h"

namespace kwartel {
namespace {

constexpr char CR = 13, LF = 10;

// The places where a line starts right after an empty line, found the slow
// way: the lines walked one byte at a time as the reader splits them (a
// byte 26 counts as an ordinary byte here; the pieces after it are the
// reader's to drop).
std::vector<std::uint64_t> blockStartsWalked(const std::string& bytes, LineEnd lineEnd) {
  std::vector<std::uint64_t> starts;
  std::size_t lineStart = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    if (bytes[at] != static_cast<char>(lineEnd)) {
      ++at;
      continue;
    }
    bool empty = at == lineStart;
    if (lineEnd == LineEnd::lineFeed) empty = empty || (at == lineStart + 1 && bytes[lineStart] == CR);
    ++at;
    if (lineEnd == LineEnd::carriageReturn && at < bytes.size() && bytes[at] == LF) ++at;
    lineStart = at;
    if (empty && at < bytes.size()) starts.push_back(at);
  }
  return starts;
}

std::vector<std::uint64_t> blockStartsFound(const std::string& bytes, LineEnd lineEnd) {
  std::vector<std::uint64_t> starts;
  for (std::uint64_t at = 0; at < bytes.size(); ++at)
    if (startsAfterEmptyLine(bytes, 0, at, lineEnd)) starts.push_back(at);
  return starts;
}

// The lines as a run reads them: the first piece from the file's start
// (a line read, then the end looked at), a later one only while it has a
// byte left, as the run goes on after the line that ended the piece before.
std::vector<std::string> linesOf(std::string_view bytes, bool first, LineEnd lineEnd, bool& hitMark) {
  auto reader = readerOfBytes(bytes, "ZEB.LST", lineEnd);
  std::vector<std::string> lines;
  BoundedText<255> line;
  if (first) {
    reader->readLine(line);
    lines.push_back(line.str());
  }
  while (!reader->atEnd()) {
    reader->readLine(line);
    lines.push_back(line.str());
  }
  hitMark = bytes.find('\x1a') != bytes.npos;
  return lines;
}

// Hostile bytes: the line end bytes in every order, byte 26, long lines.
std::string hostileBytes(std::mt19937& random, std::size_t size) {
  static const std::string alphabet = std::string("ab ") + CR + CR + CR + LF + LF + '\x1a';
  std::string bytes;
  while (bytes.size() < size) {
    if (random() % 50 == 0) {
      bytes.append(260 + random() % 40, 'x');  // a line over 255 characters
      continue;
    }
    bytes.push_back(alphabet[random() % (alphabet.size() - (random() % 20 == 0 ? 0 : 1))]);
  }
  return bytes;
}

TEST(PlatformDosTextBlocks, FindsExactlyTheLineStartsAfterAnEmptyLine) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::uint64_t> starts;  // with CR line ends
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"CR LF blocks", "head\r\n\r\nA\r\nd\r\n\r\nB\r\n", {8, 16}},
      {"CR alone", "h\r\rA\r\rB", {3, 6}},
      {"a line feed after CR belongs to the line end", "h\r\n\r\nA", {5}},
      {"a line feed alone is an ordinary byte", "h\n\nA\r\nB", {}},
      {"a line of a line feed is not empty", "h\r\n\n\rA", {}},
      {"empty line at the very start", "\r\nA", {2}},
      {"two empty lines", "h\r\n\r\n\r\nA", {5, 7}},
      {"a CR at the end of the data starts nothing", "h\r\n\r", {}},
      {"a long line's end counts", std::string(300, 'x') + "\r\r" + "A", {302}},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(blockStartsFound(c.bytes, LineEnd::carriageReturn), c.starts) << c.what;
    EXPECT_EQ(blockStartsWalked(c.bytes, LineEnd::carriageReturn), c.starts) << c.what;
  }
  EXPECT_EQ(blockStartsFound("h\n\nA\r\n\r\nB\n\r\nC", LineEnd::lineFeed), (std::vector<std::uint64_t>{3, 8, 12}));
  EXPECT_EQ(blockStartsFound("\r\nA", LineEnd::lineFeed), (std::vector<std::uint64_t>{2}));

  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = hostileBytes(random, 1 + random() % 400);
    for (LineEnd lineEnd : {LineEnd::carriageReturn, LineEnd::lineFeed})
      ASSERT_EQ(blockStartsFound(bytes, lineEnd), blockStartsWalked(bytes, lineEnd))
          << "round " << round << (lineEnd == LineEnd::lineFeed ? " LF" : " CR");
  }
}

// Cut at any of those places, the pieces read apart give the lines of the
// whole file: none lost, none doubled, none changed; a piece with the byte
// 26 in it ends the list.
TEST(PlatformDosTextBlocks, PiecesReadApartGiveTheLinesOfTheWholeFile) {
  std::mt19937 random(11);
  int cutsTried = 0;
  for (int round = 0; round < 1500; ++round) {
    const std::string bytes = hostileBytes(random, 1 + random() % 600);
    // The whole file's line end, as its reader decides it; the pieces are
    // read with it.
    const LineEnd lineEnd = lineEndOf(bytes).value_or(LineEnd::carriageReturn);
    bool mark = false;
    const std::vector<std::string> whole = linesOf(bytes, true, lineEnd, mark);
    std::vector<std::uint64_t> cuts = blockStartsFound(bytes, lineEnd);
    // Every cut alone, and all of them at once.
    std::vector<std::vector<std::uint64_t>> ways;
    for (std::uint64_t cut : cuts) ways.push_back({cut});
    ways.push_back(cuts);
    for (const auto& way : ways) {
      std::vector<std::string> joined;
      std::uint64_t from = 0;
      for (std::size_t i = 0; i <= way.size(); ++i) {
        const std::uint64_t to = i < way.size() ? way[i] : bytes.size();
        const std::string_view piece = std::string_view(bytes).substr(from, to - from);
        const std::vector<std::string> lines = linesOf(piece, i == 0, lineEnd, mark);
        joined.insert(joined.end(), lines.begin(), lines.end());
        if (i < way.size() && !mark) { EXPECT_EQ(joined.back(), "") << "a piece ends in an empty line"; }
        from = to;
        if (mark) break;
      }
      ++cutsTried;
      ASSERT_EQ(joined, whole) << "round " << round << ", " << way.size() << " cuts";
    }
  }
  EXPECT_GT(cutsTried, 3000);
}

TEST(PlatformDosTextBlocks, SearchesTheFileAcrossItsReadsAndStopsAtTheLimit) {
  test::MemoryFileSystem files;
  // Blocks far apart, so the search reads several windows; one empty line
  // straddles the boundary of the first window.
  std::string bytes = "header\r\n";
  bytes.append(64 * 1024 - 2 - bytes.size(), 'a');
  bytes += "\r\n\r\nB\r\n";
  const std::uint64_t straddling = bytes.size() - 3;
  bytes.append(200000, 'c');
  bytes += "\r\rC\r\n";
  const std::uint64_t far = bytes.size() - 3;
  bytes.append(5000, 'd');
  files.write("ZEB.LST", bytes);
  IoStatus status;
  auto file = files.open("ZEB.LST", OpenMode::read, status);
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->canReadAt());
  auto find = [&](std::uint64_t from, std::uint64_t limit) {
    return findBlockStart(*file, from, limit, LineEnd::carriageReturn, status);
  };
  EXPECT_EQ(find(0, 1 << 20), straddling);
  EXPECT_EQ(find(straddling, 1 << 20), straddling);
  EXPECT_EQ(find(straddling + 1, 1 << 20), far);
  EXPECT_EQ(find(straddling + 1, far - straddling - 2), std::nullopt);  // beyond the limit
  EXPECT_EQ(find(far + 1, 1 << 20), std::nullopt);                      // the data ends first
  EXPECT_TRUE(status.ok());
  // Reading on does not move the file's own position.
  char first[6];
  std::size_t got = 0;
  ASSERT_TRUE(file->read(first, sizeof first, got).ok());
  EXPECT_EQ(std::string(first, got), "header");
}

}  // namespace
}  // namespace kwartel
