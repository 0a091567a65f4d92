#include "platform/replacement_file.h"

#include <sys/stat.h>

#include "platform/failing_file_system.h"
#include "platform/interrupt_cleanup.h"
#include "platform/program_end.h"
#include "support/test_support.h"

namespace kwartel {
namespace {

using Names = std::vector<std::string>;

const std::string newBytes(
    "\x40\x00\x1A\r\n\xFF"
    "directory",
    15);

unsigned permissionsOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(PlatformReplacementFile, OldFileUntouchedUntilCommitThenReplacedWithItsPermissions) {
  test::TempFolder folder;
  folder.write("TELIX.FON", "old contents");
  ASSERT_EQ(::chmod(folder.file("TELIX.FON").c_str(), 0640), 0);
  PosixFileSystem files(folder.path());

  IoStatus status;
  auto output = ReplacementFile::create(files, "TELIX.FON", status);
  ASSERT_NE(output, nullptr) << status.reason;
  EXPECT_EQ(folderOf(output->temporaryPath()), "");
  EXPECT_EQ(permissionsOf(folder.file(output->temporaryPath())), 0640u);
  ASSERT_TRUE(output->write(newBytes.data(), newBytes.size()).ok());
  ASSERT_TRUE(output->seek(0).ok());
  ASSERT_TRUE(output->write("\x41", 1).ok());
  EXPECT_EQ(folder.read("TELIX.FON"), "old contents");
  EXPECT_EQ(folder.names().size(), 2u);

  auto result = output->commit();
  EXPECT_TRUE(result.status.ok()) << result.step << ": " << result.status.reason;
  std::string expected = newBytes;
  expected[0] = '\x41';
  EXPECT_EQ(folder.read("TELIX.FON"), expected);
  EXPECT_EQ(permissionsOf(folder.file("TELIX.FON")), 0640u);
  EXPECT_EQ(folder.names(), Names{"TELIX.FON"});
  EXPECT_EQ(output->write("x", 1).code, dos::fileNotOpen);

  output.reset();  // a committed output stays
  EXPECT_EQ(folder.read("TELIX.FON"), expected);
}

TEST(PlatformReplacementFile, CreatesATargetThatDidNotExistInAFolder) {
  test::TempFolder folder;
  std::filesystem::create_directory(folder.file("telix"));
  PosixFileSystem files(folder.path());
  IoStatus status;
  auto output = ReplacementFile::create(files, "telix/NEW.FON", status);
  ASSERT_NE(output, nullptr) << status.reason;
  EXPECT_EQ(folderOf(output->temporaryPath()), "telix");
  ASSERT_TRUE(output->write("abc", 3).ok());
  EXPECT_TRUE(output->commit().status.ok());
  EXPECT_EQ(folder.read("telix/NEW.FON"), "abc");
  Names inTelix;
  for (const auto& entry : std::filesystem::directory_iterator(folder.file("telix")))
    inTelix.push_back(entry.path().filename().string());
  EXPECT_EQ(inTelix, Names{"NEW.FON"});
}

TEST(PlatformReplacementFile, DestroyedOrDiscardedWithoutCommitLeavesOnlyTheOldFile) {
  test::TempFolder folder;
  folder.write("KWARTEL.TXT", "old report");
  PosixFileSystem files(folder.path());
  IoStatus status;
  {
    auto output = ReplacementFile::create(files, "KWARTEL.TXT", status);
    ASSERT_NE(output, nullptr);
    output->write("half", 4);
    EXPECT_EQ(folder.names().size(), 2u);
  }
  EXPECT_EQ(folder.names(), Names{"KWARTEL.TXT"});
  EXPECT_EQ(folder.read("KWARTEL.TXT"), "old report");

  auto output = ReplacementFile::create(files, "KWARTEL.TXT", status);
  ASSERT_NE(output, nullptr);
  output->discard();
  EXPECT_EQ(folder.names(), Names{"KWARTEL.TXT"});
  EXPECT_EQ(output->commit().status.code, dos::fileNotOpen);
  EXPECT_EQ(folder.read("KWARTEL.TXT"), "old report");
}

TEST(PlatformReplacementFile, TargetInAMissingFolderFailsWith3) {
  test::TempFolder folder;
  PosixFileSystem files(folder.path());
  IoStatus status;
  EXPECT_EQ(ReplacementFile::create(files, "nowhere/TELIX.FON", status), nullptr);
  EXPECT_EQ(status.code, dos::pathNotFound);
  EXPECT_FALSE(status.reason.empty());
}

TEST(PlatformReplacementFile, TheInterruptHandlerKnowsOnlyTheUnfinishedTemporary) {
  test::TempFolder folder;
  folder.write("TELIX.FON", "old");
  PosixFileSystem files(folder.path());
  IoStatus status;
  auto committed = ReplacementFile::create(files, "TELIX.FON", status);
  ASSERT_NE(committed, nullptr);
  committed->write("new", 3);
  ASSERT_TRUE(committed->commit().status.ok());

  auto unfinished = ReplacementFile::create(files, "TELIX.FON", status);
  ASSERT_NE(unfinished, nullptr);
  EXPECT_EQ(folder.names().size(), 2u);
  interrupt::removeAllTemporaries();
  EXPECT_EQ(folder.names(), Names{"TELIX.FON"});
  EXPECT_EQ(folder.read("TELIX.FON"), "new");
}

// Every operation of a replacement in turn fails: the old file stays whole
// (or, once the rename is done, the new one is), and no temporary is left.
TEST(PlatformReplacementFile, FailureAtEveryStepKeepsTheOldFileAndLeavesNoTemporary) {
  test::TempFolder folder;
  PosixFileSystem real(folder.path());
  auto replace = [&](FileSystem& files) -> std::pair<int, std::string> {
    IoStatus status;
    auto output = ReplacementFile::create(files, "TELIX.FON", status);
    if (!output) return {status.code, "create"};
    for (int i = 0; i < 3; ++i) {
      status = output->write("record", 6);
      if (!status.ok()) return {status.code, "write"};
    }
    auto result = output->commit();
    return {result.status.code, result.step};
  };

  FailingFileSystem counting(real);
  folder.write("TELIX.FON", "old");
  ASSERT_EQ(replace(counting).first, 0);
  long operations = counting.operations();
  EXPECT_EQ(operations, 8);  // open, three writes, sync, close, rename, folder sync

  for (long failing = 1; failing <= operations; ++failing) {
    folder.write("TELIX.FON", "old");
    FailingFileSystem files(real, failing, 101);
    auto [code, step] = replace(files);
    EXPECT_EQ(code, 101) << "operation " << failing;
    EXPECT_EQ(folder.names(), Names{"TELIX.FON"}) << "operation " << failing;
    if (step == std::string("folder sync"))
      EXPECT_EQ(folder.read("TELIX.FON"), "recordrecordrecord");
    else
      EXPECT_EQ(folder.read("TELIX.FON"), "old") << "operation " << failing << " at " << step;
  }
}

}  // namespace
}  // namespace kwartel
