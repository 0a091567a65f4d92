#include "platform/dos_text_blocks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/bytes_file.h"

namespace kwartel {

namespace {

constexpr char carriageReturn = 13;
constexpr char lineFeed = 10;

// The four bytes before a place and the one at it decide; the search reads
// its windows overlapping by this much.
constexpr std::uint64_t lookBehind = 4;
constexpr std::size_t firstSearchWindow = 4 * 1024;
constexpr std::size_t searchWindow = 64 * 1024;

}  // namespace

bool startsAfterEmptyLine(std::string_view bytes, std::uint64_t base, std::uint64_t at, LineEnd lineEnd) {
  // The byte at an offset, or -1 before the file's start.
  auto byte = [&](std::uint64_t offset, std::uint64_t back) -> int {
    if (offset < back || offset - back < base) return -1;
    return static_cast<unsigned char>(bytes[static_cast<std::size_t>(offset - back - base)]);
  };
  if (at == 0 || at < base || at - base >= bytes.size()) return false;
  if (lineEnd == LineEnd::lineFeed) {
    // The line that ended at the line feed before `at` is empty, or holds
    // only the carriage return of a CR LF.
    if (byte(at, 1) != lineFeed) return false;
    if (at == 1 || byte(at, 2) == lineFeed) return true;
    return byte(at, 2) == carriageReturn && (at == 2 || byte(at, 3) == lineFeed);
  }
  // The carriage return that ended the line before `at`; a line feed right
  // after it belongs to that line end.
  std::uint64_t end;
  if (byte(at, 1) == lineFeed && byte(at, 2) == carriageReturn)
    end = at - 2;
  else if (byte(at, 1) == carriageReturn && byte(at, 0) != lineFeed)
    end = at - 1;
  else
    return false;
  // That line is empty when a line starts at its carriage return.
  if (end == 0 || byte(end, 1) == carriageReturn) return true;
  return byte(end, 1) == lineFeed && byte(end, 2) == carriageReturn;
}

std::optional<std::uint64_t> findBlockStart(File& file, std::uint64_t from, std::uint64_t limit, LineEnd lineEnd,
                                            IoStatus& status) {
  status = {};
  from = std::max<std::uint64_t>(from, 1);
  // A block start is mostly a few lines on: a small read first, larger
  // ones when the blocks are long.
  std::vector<char> window(firstSearchWindow);
  std::uint64_t at = from;
  while (at - from <= limit) {
    const std::uint64_t base = at > lookBehind ? at - lookBehind : 0;
    std::size_t got = 0;
    status = file.readAt(base, window.data(), window.size(), got);
    if (!status.ok()) return std::nullopt;
    const std::string_view bytes(window.data(), got);
    for (; at < base + got && at - from <= limit; ++at)
      if (startsAfterEmptyLine(bytes, base, at, lineEnd)) return at;
    if (got < window.size()) return std::nullopt;  // the end of the data
    if (window.size() < searchWindow) window.resize(window.size() * 2);
  }
  return std::nullopt;
}

LineEnd lineEndOfFile(File& file, IoStatus& status) {
  status = {};
  std::vector<char> window(searchWindow);
  for (std::uint64_t at = 0;;) {
    std::size_t got = 0;
    status = file.readAt(at, window.data(), window.size(), got);
    if (!status.ok()) break;
    if (std::optional<LineEnd> decided = lineEndOf(std::string_view(window.data(), got))) return *decided;
    if (got < window.size()) break;
    at += got;
  }
  return LineEnd::carriageReturn;
}

std::unique_ptr<DosTextReader> readerOfBytes(std::string_view bytes, std::string name, LineEnd lineEnd) {
  const std::size_t buffer =
      std::min<std::size_t>(std::max<std::size_t>(bytes.size(), 1), DosTextReader::defaultBufferSize);
  return std::make_unique<DosTextReader>(std::make_unique<BytesFile>(bytes), std::move(name), buffer, lineEnd);
}

}  // namespace kwartel
