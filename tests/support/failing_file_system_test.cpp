/*
 * Tests the failing double on top of a file system in memory. A fixed script of ten operations
 * first runs without failures to fix the count, and then runs again with a different operation
 * failing each time. A second test sets the failing number halfway through a run, relative to the
 * operations already done.
 */
#include "support/failing_file_system.h"

#include "support/test_support.h"

namespace kwartel {
namespace {

// One of every counted operation, in order; each returns its status.
std::vector<IoStatus> everyOperation(FileSystem& files) {
  std::vector<IoStatus> results;
  IoStatus status;
  auto file = files.open("A.DAT", OpenMode::createOrReplace, status);
  results.push_back(status);
  // Without a file the script cannot go on, so a failed open gives one result instead of ten.
  if (!file) return results;
  results.push_back(file->write("abcd", 4));
  results.push_back(file->seek(1));
  char byte = 0;
  std::size_t got = 0;
  results.push_back(file->read(&byte, 1, got));
  std::uint64_t size = 0;
  results.push_back(file->size(size));
  results.push_back(file->sync());
  results.push_back(file->close());
  results.push_back(files.rename("A.DAT", "B.DAT"));
  results.push_back(files.syncFolder(""));
  results.push_back(files.remove("B.DAT"));
  return results;
}

TEST(PlatformFailingFileSystem, FailsExactlyTheNthOperation) {
  test::MemoryFileSystem real;
  FailingFileSystem counting(real);
  auto clean = everyOperation(counting);
  ASSERT_EQ(clean.size(), 10u);
  for (const auto& status : clean) EXPECT_TRUE(status.ok()) << status.reason;
  EXPECT_EQ(counting.operations(), 10);

  // Looking is not counted and never fails.
  counting.findFiles("", "*");
  counting.matchName("", "x");
  counting.isFolder("");
  EXPECT_EQ(counting.operations(), 10);

  // Starts at 2 because a failing open ends the script early; that case is tested on its own
  // below.
  for (long n = 2; n <= 10; ++n) {
    FailingFileSystem files(real, n, 5);
    auto results = everyOperation(files);
    ASSERT_EQ(results.size(), 10u) << n;
    // Only the Nth is injected; what follows may fail only as a consequence
    // (no B.DAT to remove when the rename failed).
    for (long i = 1; i <= 10; ++i) {
      // Operations are numbered from 1, results from 0.
      const IoStatus& status = results[i - 1];
      if (i == n) {
        EXPECT_EQ(status.code, 5) << "operation " << i;
        EXPECT_EQ(status.reason, "injected failure") << "operation " << i;
      } else {
        EXPECT_NE(status.reason, "injected failure") << "operation " << i << " with " << n << " failing";
        if (i < n) { EXPECT_TRUE(status.ok()) << "operation " << i; }
      }
    }
    // The failed operation counts too, and the script carries on after it, so the total stays ten.
    EXPECT_EQ(files.operations(), 10);
    // The rounds share one file system. A failed rename leaves A.DAT behind and a failed remove
    // leaves B.DAT, so both are cleared for the next round.
    real.remove("A.DAT");
    real.remove("B.DAT");
  }

  FailingFileSystem failOpen(real, 1, 4);
  auto results = everyOperation(failOpen);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].code, 4);
  // The injected failure came before the inner open, so nothing was created.
  EXPECT_FALSE(real.exists("A.DAT"));
}

TEST(PlatformFailingFileSystem, FailAtCountsFromTheStart) {
  test::MemoryFileSystem folder;
  FailingFileSystem files(folder);
  IoStatus status;
  auto file = files.open("A.DAT", OpenMode::createOrReplace, status);
  ASSERT_NE(file, nullptr);
  // The open was operation 1, so this picks number 3: the first write is 2 and passes, the second
  // is 3 and fails, the third is 4 and passes.
  files.failAt(files.operations() + 2, 101);
  EXPECT_TRUE(file->write("a", 1).ok());
  EXPECT_EQ(file->write("b", 1).code, 101);
  EXPECT_TRUE(file->write("c", 1).ok());
  EXPECT_TRUE(file->close().ok());
  // The failed write did not reach the file or move its position, so "c" lands right after "a".
  EXPECT_EQ(folder.read("A.DAT"), "ac");
}

}  // namespace
}  // namespace kwartel
