// The gathered writes of an output: whatever the buffer's size, the file
// holds the bytes in the order they were appended, the header written last
// stands at its place, and the bytes reach the file a full buffer at a time.

#include "output/buffered_replacement.h"

#include "support/failing_file_system.h"
#include "support/test_support.h"

namespace kwartel {
namespace {

// Pieces of every length from 0 to 9 bytes, 45 bytes in all, each byte
// telling its place.
std::vector<std::string> pieces() {
  std::vector<std::string> result;
  char next = 'a';
  for (std::size_t length = 0; length <= 9; ++length) {
    std::string piece;
    for (std::size_t i = 0; i < length; ++i) {
      piece += next;
      next = next == 'z' ? 'A' : static_cast<char>(next + 1);
    }
    result.push_back(piece);
  }
  return result;
}

struct Written {
  std::string bytes;
  long operations = 0;  // of the file system, from creating the file to its commit
};

Written writeThrough(std::size_t capacity, bool header) {
  test::MemoryFileSystem folder;
  folder.write("OUT.DAT", "the old file");
  FailingFileSystem files(folder);  // fails nothing; counts
  IoStatus status;
  auto file = ReplacementFile::create(files, "OUT.DAT", status);
  EXPECT_TRUE(file) << status.reason;
  if (!file) return {};
  BufferedReplacement out(std::move(file), capacity);
  if (header) { EXPECT_TRUE(out.append("HEAD", 4).ok()); }
  for (const std::string& piece : pieces()) EXPECT_TRUE(out.append(piece.data(), piece.size()).ok());
  if (header) { EXPECT_TRUE(out.writeAt(0, "head", 4).ok()); }
  EXPECT_TRUE(out.commit().status.ok());
  return {folder.read("OUT.DAT").value_or("<none>"), files.operations()};
}

TEST(OutputBufferedReplacement, EveryBufferSizeWritesTheSameBytes) {
  std::string all;
  for (const std::string& piece : pieces()) all += piece;
  ASSERT_EQ(all.size(), 45u);
  for (std::size_t capacity = 1; capacity <= all.size() + 5; ++capacity) {
    SCOPED_TRACE("buffer of " + std::to_string(capacity));
    EXPECT_EQ(writeThrough(capacity, false).bytes, all);
    EXPECT_EQ(writeThrough(capacity, true).bytes, "head" + all);
  }
}

// One write per full buffer and one for the rest: the operations beyond
// those of a buffer that takes everything at once.
TEST(OutputBufferedReplacement, PassesTheBytesOnAFullBufferAtATime) {
  const long once = writeThrough(BufferedReplacement::defaultCapacity, false).operations;
  for (std::size_t capacity = 1; capacity <= 50; ++capacity) {
    long writes = static_cast<long>((45 + capacity - 1) / capacity);
    EXPECT_EQ(writeThrough(capacity, false).operations - once, writes - 1) << "buffer of " << capacity;
  }
}

}  // namespace
}  // namespace kwartel
