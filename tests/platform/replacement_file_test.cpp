#include "platform/replacement_file.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "platform/interrupt_cleanup.h"
#include "platform/program_end.h"
#include "support/failing_file_system.h"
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
  EXPECT_TRUE(result.status.ok()) << commitStepName(result.step) << ": " << result.status.reason;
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
    std::unique_ptr<ReplacementFile> output;
    try {
      output = ReplacementFile::create(files, "TELIX.FON", status);
    } catch (const RuntimeError& refused) { return {refused.code, "check"}; }
    if (!output) return {status.code, "create"};
    for (int i = 0; i < 3; ++i) {
      status = output->write("record", 6);
      if (!status.ok()) return {status.code, "write"};
    }
    auto result = output->commit();
    if (result.committed() && !result.status.ok()) { EXPECT_EQ(result.step, CommitStep::folderSync); }
    return {result.status.code, commitStepName(result.step)};
  };

  FailingFileSystem counting(real);
  folder.write("TELIX.FON", "old");
  ASSERT_EQ(replace(counting).first, 0);
  long operations = counting.operations();
  // the checks of the file and its folder, open, three writes, sync, close,
  // rename, folder sync
  EXPECT_EQ(operations, 10);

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

// A long file's write-back is started after each few MiB while it is
// written, and the commit still syncs before the rename: the start is a
// head start, never the commit point.
TEST(PlatformReplacementFile, StartsTheWriteBackAfterEachFewMiBAndStillSyncsAtTheCommit) {
  test::TempFolder folder;
  PosixFileSystem real(folder.path());
  FailingFileSystem files(real);
  folder.write("TELIX.FON", "old");
  IoStatus status;
  auto output = ReplacementFile::create(files, "TELIX.FON", status);
  ASSERT_NE(output, nullptr) << status.reason;
  long opened = files.operations();  // the checks of the file and its folder, open
  const std::string mib(1 << 20, 'x');
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(output->write(mib.data(), mib.size()).ok());
  EXPECT_EQ(files.writeBackStarts(), (std::vector<long>{opened + 4, opened + 8}));
  EXPECT_EQ(folder.read("TELIX.FON"), "old");

  // After the sync fails, the new file never takes the old one's place.
  files.failAt(files.operations() + 1);
  auto failed = output->commit();
  EXPECT_EQ(failed.step, CommitStep::sync);
  EXPECT_EQ(folder.read("TELIX.FON"), "old");
  EXPECT_EQ(folder.names(), Names{"TELIX.FON"});

  files.failAt(0);
  output = ReplacementFile::create(files, "TELIX.FON", status);
  ASSERT_NE(output, nullptr) << status.reason;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(output->write(mib.data(), mib.size()).ok());
  EXPECT_TRUE(output->commit().status.ok());
  EXPECT_EQ(folder.read("TELIX.FON").value_or("").size(), std::size_t{5} << 20);
}

std::string linkTarget(const std::string& path) {
  std::error_code error;
  auto target = std::filesystem::read_symlink(path, error);
  return error ? std::string("(not a link)") : target.string();
}

// A link stays a link: the file it leads to is replaced, beside which the
// temporary file is made; a link that leads nowhere yet gets its file.
TEST(PlatformReplacementFile, ReplacesTheFileALinkLeadsToAndKeepsTheLink) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link, target as stored
    bool oldFileExists;
    std::string replaced;  // the file, relative to the test folder, that gets the bytes
  };
  const Case cases[] = {
      {"relative link into another folder", {{"TELIX.FON", "emu/dir.fon"}}, true, "emu/dir.fon"},
      {"link to a link, each relative to its own folder",
       {{"TELIX.FON", "emu/link.fon"}, {"emu/link.fon", "real/dir.fon"}},
       true,
       "emu/real/dir.fon"},
      {"absolute link", {{"TELIX.FON", "@/emu/dir.fon"}}, true, "emu/dir.fon"},
      {"dangling link", {{"TELIX.FON", "emu/new.fon"}}, false, "emu/new.fon"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder folder;
    std::filesystem::create_directories(folder.file("emu/real"));
    for (const auto& [link, stored] : c.links) {
      std::string target = stored[0] == '@' ? folder.path() + stored.substr(1) : stored;
      std::filesystem::create_symlink(target, folder.file(link));
    }
    if (c.oldFileExists) folder.write(c.replaced, "old directory");
    PosixFileSystem files(folder.path());
    IoStatus status;
    auto output = ReplacementFile::create(files, "TELIX.FON", status);
    ASSERT_NE(output, nullptr) << status.reason;
    EXPECT_EQ(files.hostPath(folderOf(output->temporaryPath())), folder.file(folderOf(c.replaced)))
        << output->temporaryPath();
    ASSERT_TRUE(output->write("new", 3).ok());
    ASSERT_TRUE(output->commit().status.ok());
    for (const auto& [link, stored] : c.links)
      EXPECT_EQ(linkTarget(folder.file(link)), stored[0] == '@' ? folder.path() + stored.substr(1) : stored) << link;
    EXPECT_EQ(folder.read(c.replaced), "new");
    EXPECT_EQ(folder.read("TELIX.FON"), "new");
    EXPECT_EQ(folder.names(), (Names{"TELIX.FON", "emu"})) << "a temporary file was left";
  }
}

// Root must not take a user's file from them: the new file belongs to whom
// the old one belonged.
TEST(PlatformReplacementFile, KeepsTheOwnerAndGroupOfTheOldFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  test::TempFolder folder;
  folder.write("KWARTEL.TXT", "old report");
  ASSERT_EQ(::chown(folder.file("KWARTEL.TXT").c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(folder.file("KWARTEL.TXT").c_str(), 0604), 0);
  PosixFileSystem files(folder.path());
  IoStatus status;
  auto output = ReplacementFile::create(files, "KWARTEL.TXT", status);
  ASSERT_NE(output, nullptr) << status.reason;
  ASSERT_TRUE(output->write("new", 3).ok());
  ASSERT_TRUE(output->commit().status.ok());
  struct stat info {};
  ASSERT_EQ(::stat(folder.file("KWARTEL.TXT").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
  EXPECT_EQ(info.st_mode & 07777, 0604u);
  EXPECT_EQ(folder.read("KWARTEL.TXT"), "new");
}

// What is not an ordinary file is refused before a temporary file is made,
// whether it stands there itself or a link leads to it.
TEST(PlatformReplacementFile, RefusesATargetThatIsNoOrdinaryFile) {
  struct Case {
    const char* name;
    std::function<void(const test::TempFolder&)> make;
    std::string reason;
  };
  const Case cases[] = {
      {"a folder", [](const test::TempFolder& f) { std::filesystem::create_directory(f.file("TELIX.FON")); },
       "Is a directory"},
      {"a link to a folder",
       [](const test::TempFolder& f) {
         std::filesystem::create_directory(f.file("sub"));
         std::filesystem::create_symlink("sub", f.file("TELIX.FON"));
       },
       "Is a directory"},
      {"a named pipe", [](const test::TempFolder& f) { ASSERT_EQ(::mkfifo(f.file("TELIX.FON").c_str(), 0644), 0); },
       "is a named pipe, not a file"},
      {"a link to a device",
       [](const test::TempFolder& f) { std::filesystem::create_symlink("/dev/null", f.file("TELIX.FON")); },
       "is a device, not a file"},
      {"a socket", [](const test::TempFolder& f) { test::makeSocketAt(f.file("TELIX.FON")); },
       "is a socket, not a file"},
      {"links in a ring",
       [](const test::TempFolder& f) {
         std::filesystem::create_symlink("B.FON", f.file("TELIX.FON"));
         std::filesystem::create_symlink("TELIX.FON", f.file("B.FON"));
       },
       "Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder folder;
    c.make(folder);
    Names before = folder.names();
    PosixFileSystem files(folder.path());
    IoStatus status;
    try {
      ReplacementFile::create(files, "TELIX.FON", status);
      ADD_FAILURE() << "not refused";
    } catch (const RuntimeError& error) {
      EXPECT_EQ(error.code, c.reason.rfind("Too many", 0) == 0 ? dos::pathNotFound : dos::accessDenied);
      EXPECT_EQ(error.file, "TELIX.FON");
      EXPECT_EQ(error.reason, c.reason);
    }
    EXPECT_EQ(folder.names(), before) << "a temporary file was made";
  }
}

}  // namespace
}  // namespace kwartel
