#include "platform/replacement_file.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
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

// The file layer over a test folder, making the new file without a name
// (where the file system can) or named from the start (as where it cannot).
struct FileLayer {
  FileLayer(const test::TempFolder& folder, bool unnamed) : posix(folder.path()), files(posix) {
    files.makeUnnamedFiles(unnamed);
  }
  PosixFileSystem posix;
  FailingFileSystem files;
};

// The tests of this fixture run both ways.
class PlatformReplacementFileEitherWay : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!unnamed()) return;
    test::TempFolder probe;
    PosixFileSystem files(probe.path());
    IoStatus status;
    if (!files.openUnnamed("", status))
      GTEST_SKIP() << "the test folder's file system makes no unnamed files (O_TMPFILE) " << status.reason;
  }
  bool unnamed() const { return GetParam(); }
  // The names in the folder while the new file is written: the old file,
  // and the temporary file when it has a name from the start.
  std::size_t namesWhileWriting(std::size_t oldFiles) const { return oldFiles + (unnamed() ? 0 : 1); }
};

INSTANTIATE_TEST_SUITE_P(Ways, PlatformReplacementFileEitherWay, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Unnamed" : "Named"; });

TEST_P(PlatformReplacementFileEitherWay, OldFileUntouchedUntilCommitThenReplacedWithItsPermissions) {
  test::TempFolder folder;
  folder.write("TELIX.FON", "old contents");
  ASSERT_EQ(::chmod(folder.file("TELIX.FON").c_str(), 0640), 0);
  FileLayer layer(folder, unnamed());
  FileSystem& files = layer.files;

  IoStatus status;
  auto output = ReplacementFile::create(files, "TELIX.FON", status);
  ASSERT_NE(output, nullptr) << status.reason;
  // A named temporary has the permissions from the start.
  EXPECT_EQ(output->temporaryPath().empty(), unnamed()) << output->temporaryPath();
  if (!unnamed()) { EXPECT_EQ(permissionsOf(folder.file(output->temporaryPath())), 0640u); }
  ASSERT_TRUE(output->write(newBytes.data(), newBytes.size()).ok());
  ASSERT_TRUE(output->seek(0).ok());
  ASSERT_TRUE(output->write("\x41", 1).ok());
  EXPECT_EQ(folder.read("TELIX.FON"), "old contents");
  EXPECT_EQ(folder.names().size(), namesWhileWriting(1));

  auto result = output->commit();
  EXPECT_TRUE(result.status.ok()) << commitStepName(result.step) << ": " << result.status.reason;
  EXPECT_EQ(folderOf(output->temporaryPath()), "");
  EXPECT_EQ(nameOf(output->temporaryPath()).rfind("TELIX.FON.kwartel-", 0), 0u) << output->temporaryPath();
  std::string expected = newBytes;
  expected[0] = '\x41';
  EXPECT_EQ(folder.read("TELIX.FON"), expected);
  EXPECT_EQ(permissionsOf(folder.file("TELIX.FON")), 0640u);
  EXPECT_EQ(folder.names(), Names{"TELIX.FON"});
  EXPECT_EQ(output->write("x", 1).code, dos::fileNotOpen);

  output.reset();  // a committed output stays
  EXPECT_EQ(folder.read("TELIX.FON"), expected);
}

TEST_P(PlatformReplacementFileEitherWay, CreatesATargetThatDidNotExistInAFolder) {
  test::TempFolder folder;
  std::filesystem::create_directory(folder.file("telix"));
  FileLayer layer(folder, unnamed());
  IoStatus status;
  auto output = ReplacementFile::create(layer.files, "telix/NEW.FON", status);
  ASSERT_NE(output, nullptr) << status.reason;
  ASSERT_TRUE(output->write("abc", 3).ok());
  EXPECT_TRUE(output->commit().status.ok());
  EXPECT_EQ(folderOf(output->temporaryPath()), "telix");
  EXPECT_EQ(folder.read("telix/NEW.FON"), "abc");
  Names inTelix;
  for (const auto& entry : std::filesystem::directory_iterator(folder.file("telix")))
    inTelix.push_back(entry.path().filename().string());
  EXPECT_EQ(inTelix, Names{"NEW.FON"});
}

TEST_P(PlatformReplacementFileEitherWay, DestroyedOrDiscardedWithoutCommitLeavesOnlyTheOldFile) {
  test::TempFolder folder;
  folder.write("KWARTEL.TXT", "old report");
  FileLayer layer(folder, unnamed());
  IoStatus status;
  {
    auto output = ReplacementFile::create(layer.files, "KWARTEL.TXT", status);
    ASSERT_NE(output, nullptr);
    output->write("half", 4);
    EXPECT_EQ(folder.names().size(), namesWhileWriting(1));
  }
  EXPECT_EQ(folder.names(), Names{"KWARTEL.TXT"});
  EXPECT_EQ(folder.read("KWARTEL.TXT"), "old report");

  auto output = ReplacementFile::create(layer.files, "KWARTEL.TXT", status);
  ASSERT_NE(output, nullptr);
  output->discard();
  EXPECT_EQ(folder.names(), Names{"KWARTEL.TXT"});
  EXPECT_EQ(output->commit().status.code, dos::fileNotOpen);
  EXPECT_EQ(folder.read("KWARTEL.TXT"), "old report");
}

TEST_P(PlatformReplacementFileEitherWay, TargetInAMissingFolderFailsWith3) {
  test::TempFolder folder;
  FileLayer layer(folder, unnamed());
  IoStatus status;
  EXPECT_EQ(ReplacementFile::create(layer.files, "nowhere/TELIX.FON", status), nullptr);
  EXPECT_EQ(status.code, dos::pathNotFound);
  EXPECT_FALSE(status.reason.empty());
}

TEST_P(PlatformReplacementFileEitherWay, TheInterruptHandlerKnowsOnlyTheUnfinishedTemporary) {
  test::TempFolder folder;
  folder.write("TELIX.FON", "old");
  FileLayer layer(folder, unnamed());
  IoStatus status;
  auto committed = ReplacementFile::create(layer.files, "TELIX.FON", status);
  ASSERT_NE(committed, nullptr);
  committed->write("new", 3);
  ASSERT_TRUE(committed->commit().status.ok());

  auto unfinished = ReplacementFile::create(layer.files, "TELIX.FON", status);
  ASSERT_NE(unfinished, nullptr);
  EXPECT_EQ(folder.names().size(), namesWhileWriting(1));
  interrupt::removeAllTemporaries();
  EXPECT_EQ(folder.names(), Names{"TELIX.FON"});
  EXPECT_EQ(folder.read("TELIX.FON"), "new");
}

// When the interrupt handler's list has no room left, the temporary file is
// refused when it gets its name (as it is made, or, unnamed, at the commit),
// with the reason, rather than named unknown to the handler; the old file
// stays and no name is left.
TEST_P(PlatformReplacementFileEitherWay, IsRefusedWhenTheInterruptHandlerCouldNotRemoveIt) {
  test::TempFolder folder;
  folder.write("TELIX.FON", "old");
  FileLayer layer(folder, unnamed());
  std::vector<std::string> others;
  for (;;) {
    std::string other = folder.file("other" + std::to_string(others.size()));
    if (interrupt::addTemporary(other.c_str()) != interrupt::Registration::added) break;
    others.push_back(other);
  }
  IoStatus status;
  auto output = ReplacementFile::create(layer.files, "TELIX.FON", status);
  if (output) {
    EXPECT_TRUE(unnamed());
    ASSERT_TRUE(output->write("new", 3).ok());
    ReplacementFile::CommitResult result = output->commit();
    EXPECT_EQ(result.step, CommitStep::link);
    status = result.status;
  }
  EXPECT_EQ(status.code, dos::tooManyOpenFiles);
  EXPECT_EQ(status.reason, "too many unfinished outputs to remove on an interrupt");
  EXPECT_EQ(folder.names(), Names{"TELIX.FON"});
  EXPECT_EQ(folder.read("TELIX.FON"), "old");
  for (const std::string& other : others) interrupt::removeTemporary(other.c_str());

  output = ReplacementFile::create(layer.files, "TELIX.FON", status);
  ASSERT_NE(output, nullptr) << status.reason;
  ASSERT_TRUE(output->write("new", 3).ok());
  EXPECT_TRUE(output->commit().status.ok());
  EXPECT_EQ(folder.read("TELIX.FON"), "new");
}

// Every operation of a replacement in turn fails: the old file stays whole
// (or, once the rename is done, the new one is), and no temporary is left.
TEST_P(PlatformReplacementFileEitherWay, FailureAtEveryStepKeepsTheOldFileAndLeavesNoTemporary) {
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
  counting.makeUnnamedFiles(unnamed());
  folder.write("TELIX.FON", "old");
  ASSERT_EQ(replace(counting).first, 0);
  long operations = counting.operations();
  // following the links, the checks of the file and its folder, open,
  // three writes, sync, (for an unnamed file) link, close, rename, folder
  // sync
  EXPECT_EQ(operations, unnamed() ? 12 : 11);

  for (long failing = 1; failing <= operations; ++failing) {
    folder.write("TELIX.FON", "old");
    FailingFileSystem files(real, failing, 101);
    files.makeUnnamedFiles(unnamed());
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
  long opened = files.operations();  // following the links, the checks of the file and its folder, open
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

// The name a file without one is given at the end may be taken by then
// (another run that drew the same random digits): another is drawn.
class FirstNameTakenFileSystem : public PosixFileSystem {
 public:
  using PosixFileSystem::PosixFileSystem;
  std::vector<std::string> taken;

  IoStatus walk(const std::string& path, WalkedPath& walked, bool toFolder) override {
    IoStatus status = PosixFileSystem::walk(path, walked, toFolder);
    if (walked.folder) walked.folder = std::make_unique<TakingFolder>(*this, std::move(walked.folder));
    return status;
  }

 private:
  // The disk's folder, but the first name given to an unnamed file is
  // taken just before.
  class TakingFolder : public Folder {
   public:
    TakingFolder(FirstNameTakenFileSystem& files, std::unique_ptr<Folder> inner)
        : files_(files), inner_(std::move(inner)) {}
    const std::string& path() const override { return inner_->path(); }
    std::unique_ptr<File> open(const std::string& name, OpenMode mode, IoStatus& status,
                               const std::string& permissionsFrom, unsigned newFileBits) override {
      return inner_->open(name, mode, status, permissionsFrom, newFileBits);
    }
    std::unique_ptr<File> openUnnamed(IoStatus& status, const std::string& permissionsFrom,
                                      unsigned newFileBits) override {
      return inner_->openUnnamed(status, permissionsFrom, newFileBits);
    }
    IoStatus link(File& unnamed, const std::string& name) override {
      if (files_.taken.empty()) {
        std::ofstream(inner_->hostPath(name), std::ios::binary) << "another run's";
        files_.taken.push_back(joinPath(path(), name));
      }
      return inner_->link(unnamed, name);
    }
    IoStatus rename(const std::string& from, const std::string& to) override { return inner_->rename(from, to); }
    IoStatus remove(const std::string& name) override { return inner_->remove(name); }
    IoStatus sync() override { return inner_->sync(); }
    IoStatus checkReplaceable(const std::string& name) override { return inner_->checkReplaceable(name); }
    IoStatus checkWritable() override { return inner_->checkWritable(); }
    std::string hostPath(const std::string& name) const override { return inner_->hostPath(name); }

   private:
    FirstNameTakenFileSystem& files_;
    std::unique_ptr<Folder> inner_;
  };
};

TEST(PlatformReplacementFile, AnUnnamedFileWhoseNameIsTakenIsGivenAnother) {
  test::TempFolder folder;
  folder.write("TELIX.FON", "old");
  FirstNameTakenFileSystem files(folder.path());
  IoStatus status;
  auto output = ReplacementFile::create(files, "TELIX.FON", status);
  ASSERT_NE(output, nullptr) << status.reason;
  if (!output->temporaryPath().empty()) GTEST_SKIP() << "the test folder's file system makes no unnamed files";
  ASSERT_TRUE(output->write("new", 3).ok());
  auto result = output->commit();
  ASSERT_TRUE(result.status.ok()) << commitStepName(result.step) << ": " << result.status.reason;
  ASSERT_EQ(files.taken.size(), 1u);
  EXPECT_NE(output->temporaryPath(), files.taken.front());
  EXPECT_EQ(folder.read("TELIX.FON"), "new");
  EXPECT_EQ(folder.read(files.taken.front()), "another run's");
  EXPECT_EQ(folder.names(), (Names{"TELIX.FON", files.taken.front()}));
}

std::string linkTarget(const std::string& path) {
  std::error_code error;
  auto target = std::filesystem::read_symlink(path, error);
  return error ? std::string("(not a link)") : target.string();
}

// A link stays a link: the file it leads to is replaced, beside which the
// temporary file is made; a link that leads nowhere yet gets its file.
TEST_P(PlatformReplacementFileEitherWay, ReplacesTheFileALinkLeadsToAndKeepsTheLink) {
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
    FileLayer layer(folder, unnamed());
    FileSystem& files = layer.files;
    IoStatus status;
    auto output = ReplacementFile::create(files, "TELIX.FON", status);
    ASSERT_NE(output, nullptr) << status.reason;
    ASSERT_TRUE(output->write("new", 3).ok());
    ASSERT_TRUE(output->commit().status.ok());
    EXPECT_EQ(files.hostPath(folderOf(output->temporaryPath())), folder.file(folderOf(c.replaced)))
        << output->temporaryPath();
    for (const auto& [link, stored] : c.links)
      EXPECT_EQ(linkTarget(folder.file(link)), stored[0] == '@' ? folder.path() + stored.substr(1) : stored) << link;
    EXPECT_EQ(folder.read(c.replaced), "new");
    EXPECT_EQ(folder.read("TELIX.FON"), "new");
    EXPECT_EQ(folder.names(), (Names{"TELIX.FON", "emu"})) << "a temporary file was left";
  }
}

// A link in a shared folder (sticky and world-writable, as /tmp) is
// followed only when it is the user's own or the folder owner's, the rule
// the kernel applies to an open() (fs.protected_symlinks) but not to the
// rename that puts the new file in place; every link of a chain is held to
// it. The replacement runs as `user` in a child process.
TEST(PlatformReplacementFile, FollowsALinkInASharedFolderOnlyWhenItsOwnerMayBeTrusted) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make links and folders that belong to other users";
  constexpr uid_t victim = 4242, other = 4243;  // no accounts needed
  struct Link {
    std::string at;      // relative to the test folder
    std::string target;  // as stored; "@" stands for the test folder
    uid_t owner;
  };
  struct Case {
    const char* name;
    mode_t sharedMode;  // of the folders "a" and "b"
    uid_t sharedOwner;
    std::vector<Link> links;  // the first is the target of the replacement
    uid_t user;
    bool fileExists;
    std::string refusal;  // "" when the link is followed
  };
  const std::string planted = "is another user's link in a shared folder";
  const Case cases[] = {
      {"another user's link, the user root", 01777, 0, {{"a/TELIX.FON", "@/home/file", other}}, 0, true, planted},
      {"another user's link", 01777, 0, {{"a/TELIX.FON", "@/home/file", other}}, victim, true, planted},
      {"another user's link to no file yet", 01777, 0, {{"a/TELIX.FON", "@/home/file", other}}, 0, false, planted},
      {"another user's relative link", 01777, 0, {{"a/TELIX.FON", "../home/file", other}}, victim, true, planted},
      {"the user's own link", 01777, 0, {{"a/TELIX.FON", "@/home/file", victim}}, victim, true, ""},
      {"root's own link, the user root", 01777, 0, {{"a/TELIX.FON", "@/home/file", 0}}, 0, true, ""},
      {"the link of the folder's owner", 01777, other, {{"a/TELIX.FON", "@/home/file", other}}, victim, true, ""},
      {"a folder that is not sticky", 0777, 0, {{"a/TELIX.FON", "@/home/file", other}}, 0, true, ""},
      {"a sticky folder that not everyone may write", 01775, 0, {{"a/TELIX.FON", "@/home/file", other}}, 0, true, ""},
      {"the user's link to another user's link",
       01777,
       0,
       {{"a/TELIX.FON", "@/b/next", victim}, {"b/next", "@/home/file", other}},
       victim,
       true,
       "leads through @/b/next, another user's link in a shared folder"},
      {"the user's link to another user's link to no file yet",
       01777,
       0,
       {{"a/TELIX.FON", "../b/next", 0}, {"b/next", "@/home/file", other}},
       0,
       false,
       "leads through a/../b/next, another user's link in a shared folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder folder;
    auto real = [&](const std::string& s) { return s[0] == '@' ? folder.path() + s.substr(1) : s; };
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    for (const char* shared : {"a", "b"}) {
      std::filesystem::create_directory(folder.file(shared));
      ASSERT_EQ(::chown(folder.file(shared).c_str(), c.sharedOwner, c.sharedOwner), 0);
      ASSERT_EQ(::chmod(folder.file(shared).c_str(), c.sharedMode), 0);
    }
    std::filesystem::create_directory(folder.file("home"));
    ASSERT_EQ(::chown(folder.file("home").c_str(), c.user, c.user), 0);
    if (c.fileExists) {
      folder.write("home/file", "old");
      ASSERT_EQ(::chown(folder.file("home/file").c_str(), c.user, c.user), 0);
    }
    for (const Link& link : c.links) {
      std::filesystem::create_symlink(real(link.target), folder.file(link.at));
      ASSERT_EQ(::lchown(folder.file(link.at).c_str(), link.owner, link.owner), 0);
    }

    int reasonPipe[2];
    ASSERT_EQ(::pipe(reasonPipe), 0);
    pid_t child = ::fork();
    if (child == 0) {
      ::close(reasonPipe[0]);
      if (c.user != 0 && (::setgid(c.user) != 0 || ::setuid(c.user) != 0)) ::_exit(200);
      PosixFileSystem files(folder.path());
      IoStatus status;
      try {
        auto output = ReplacementFile::create(files, c.links.front().at, status);
        if (!output) ::_exit(201);
        if (!output->write("new", 3).ok() || !output->commit().status.ok()) ::_exit(202);
      } catch (const RuntimeError& refused) {
        std::string said = refused.file + ": " + refused.reason;
        if (::write(reasonPipe[1], said.data(), said.size()) < 0) ::_exit(203);
        ::_exit(refused.code);
      }
      ::_exit(0);
    }
    ::close(reasonPipe[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = ::read(reasonPipe[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
    ::close(reasonPipe[0]);
    int wstatus = 0;
    ::waitpid(child, &wstatus, 0);
    ASSERT_TRUE(WIFEXITED(wstatus));
    if (WEXITSTATUS(wstatus) == 200) GTEST_SKIP() << "cannot give up root in this environment";

    for (const Link& link : c.links) EXPECT_EQ(linkTarget(folder.file(link.at)), real(link.target)) << link.at;
    EXPECT_EQ(folder.names(), (Names{"a", "b", "home"}));
    Names inHome;
    for (const auto& entry : std::filesystem::directory_iterator(folder.file("home")))
      inHome.push_back(entry.path().filename().string());
    if (c.refusal.empty()) {
      EXPECT_EQ(WEXITSTATUS(wstatus), 0) << said;
      EXPECT_EQ(folder.read("home/file"), "new");
      EXPECT_EQ(inHome, Names{"file"}) << "a temporary file was left";
    } else {
      EXPECT_EQ(WEXITSTATUS(wstatus), dos::accessDenied);
      std::string refusal = c.refusal;
      if (refusal.find('@') != std::string::npos) refusal.replace(refusal.find('@'), 1, folder.path());
      EXPECT_EQ(said, c.links.front().at + ": " + refusal);
      EXPECT_EQ(folder.read("home/file"), c.fileExists ? std::optional<std::string>("old") : std::nullopt);
      EXPECT_EQ(inHome, c.fileExists ? Names{"file"} : Names{}) << "a file was made";
    }
  }
}

// The system follows at most 40 links in a row (ELOOP past them); the
// program resolves the chain itself and must give up where the system does,
// rather than take the 41st link for the file.
TEST(PlatformReplacementFile, AChainOfMoreThanFortyLinksIsRefusedAsARingIs) {
  for (int links : {40, 41, 45}) {
    SCOPED_TRACE(std::to_string(links) + " links");
    test::TempFolder folder;
    folder.write("end", "old");
    for (int i = 1; i <= links; ++i) {
      std::string from = i == 1 ? "TELIX.FON" : "L" + std::to_string(i - 1);
      std::string to = i == links ? "end" : "L" + std::to_string(i);
      std::filesystem::create_symlink(to, folder.file(from));
    }
    PosixFileSystem files(folder.path());
    IoStatus status;
    try {
      auto output = ReplacementFile::create(files, "TELIX.FON", status);
      ASSERT_NE(output, nullptr) << status.reason;
      ASSERT_TRUE(output->write("new", 3).ok());
      ASSERT_TRUE(output->commit().status.ok());
      EXPECT_LE(links, 40) << "not refused";
    } catch (const RuntimeError& refused) {
      EXPECT_GT(links, 40) << refused.message();
      EXPECT_EQ(refused.code, dos::pathNotFound);
      EXPECT_EQ(refused.reason, std::strerror(ELOOP));
    }
    for (int i = 1; i < links; ++i) EXPECT_NE(linkTarget(folder.file("L" + std::to_string(i))), "(not a link)") << i;
    EXPECT_EQ(folder.read("end"), links <= 40 ? "new" : "old");
    EXPECT_EQ(folder.names().size(), static_cast<std::size_t>(links + 1)) << "a temporary file was left";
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
