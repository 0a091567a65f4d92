/*
 * Exercises the POSIX file layer against real files and checks that it shows them the way a DOS
 * program expects: names match in either case, and failures come back as DOS error numbers. Tests
 * that need files make their own temporary folder, fill it directly through the system, and root a
 * file system object at it so that relative names resolve there. An open hands back a file object,
 * or null with the code and reason left in the status passed in; later operations on the file
 * return a status of their own. One check runs in a forked child, since giving up root cannot be
 * undone in the test process.
 */
#include "platform/posix_file_system.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/program_end.h"
#include "support/test_support.h"

namespace kwartel {
namespace {

using Names = std::vector<std::string>;

TEST(PlatformPaths, SplitsAndJoinsFolderAndName) {
  struct Case {
    std::string path, folder, name;
  } cases[] = {
      {"TELIX.FON", "", "TELIX.FON"},
      {"sub/TELIX.FON", "sub", "TELIX.FON"},
      {"a/b/c.txt", "a/b", "c.txt"},
      {"/c.txt", "/", "c.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(folderOf(c.path), c.folder) << c.path;
    EXPECT_EQ(nameOf(c.path), c.name) << c.path;
    // Joining must undo splitting: an empty folder adds no slash, so "TELIX.FON" does not become
    // "/TELIX.FON", and the root folder adds no second one to "/c.txt".
    EXPECT_EQ(joinPath(c.folder, c.name), c.path) << c.path;
  }
  EXPECT_EQ(joinPath("sub/", "x"), "sub/x");
}

TEST(PlatformFindFiles, MatchesWithoutRegardToCaseOrdinaryFilesOnlySorted) {
  test::TempFolder folder;
  folder.write("ZEB2.LST", "");
  folder.write("zeb1.lst", "");
  folder.write("Zeb9.Lst", "");
  folder.write("ZEB.TXT", "");
  folder.write("XZEB3.LST", "");
  folder.write("target.dat", "");
  // From here on come names that fit the pattern but differ in kind. ZEB4 is a link to an ordinary
  // file and counts as one; the folder ZEB3, the dangling link ZEB5, the folder link ZEB6 and the
  // pipe ZEB7 must be left out.
  std::filesystem::create_directory(folder.file("ZEB3.LST"));
  std::filesystem::create_symlink("target.dat", folder.file("ZEB4.LST"));
  std::filesystem::create_symlink("missing.dat", folder.file("ZEB5.LST"));
  std::filesystem::create_directory_symlink("ZEB3.LST", folder.file("ZEB6.LST"));
  ASSERT_EQ(::mkfifo(folder.file("ZEB7.LST").c_str(), 0600), 0);

  PosixFileSystem files(folder.path());
  // The order is by byte value, so capitals come before small letters: "ZEB4" precedes "Zeb9"
  // because 'E' is 0x45 and 'e' is 0x65, and "zeb1" comes last.
  EXPECT_EQ(files.findFiles("", "ZEB*.LST"), (Names{"ZEB2.LST", "ZEB4.LST", "Zeb9.Lst", "zeb1.lst"}));
  EXPECT_EQ(files.findFiles("", "zeb?.lst"), (Names{"ZEB2.LST", "ZEB4.LST", "Zeb9.Lst", "zeb1.lst"}));
  // The folder ZEB3.LST fits this pattern too, so a single result shows that the kind is checked
  // as well as the name.
  EXPECT_EQ(files.findFiles("", "*3.LST"), (Names{"XZEB3.LST"}));
  EXPECT_EQ(files.findFiles("", "ZEB1.LST"), (Names{"zeb1.lst"}));
  EXPECT_EQ(files.findFiles("", "ZEB*.DAT"), Names{});
  EXPECT_EQ(files.findFiles("", "*"),
            (Names{"XZEB3.LST", "ZEB.TXT", "ZEB2.LST", "ZEB4.LST", "Zeb9.Lst", "target.dat", "zeb1.lst"}));
}

TEST(PlatformFindFiles, SocketAndFolderNamedLikeAListAreNeverFound) {
  test::TempFolder folder;
  std::filesystem::create_directory(folder.file("ZEB1.LST"));
  PosixFileSystem files(folder.path());
  EXPECT_EQ(files.findFiles("", "ZEB*.LST"), Names{});

  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string socketPath = folder.file("ZEB2.LST");
  // A socket address holds a short path, and strcpy also needs room for the closing null. Under a
  // long temporary folder the socket part is therefore passed over instead of overrunning the
  // array.
  if (socketPath.size() < sizeof address.sun_path) {
    std::strcpy(address.sun_path, socketPath.c_str());
    // Binding is what creates the socket's name in the folder; before this call there is nothing
    // for the search to reject.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    EXPECT_EQ(files.findFiles("", "ZEB*.LST"), Names{});
  }
  ::close(fd);
}

TEST(PlatformFindFiles, LooksInTheGivenFolderRelativeToTheWorkingFolder) {
  test::TempFolder folder;
  std::filesystem::create_directory(folder.file("sub"));
  folder.write("sub/b.fon", "");
  folder.write("sub/A.FON", "");
  folder.write("c.fon", "");
  PosixFileSystem files(folder.path());
  // Results are bare names without "sub/", so a caller has to join the folder on again before
  // opening one.
  EXPECT_EQ(files.findFiles("sub", "*.FON"), (Names{"A.FON", "b.fon"}));
  // A missing folder gives an empty list, the same answer as a folder without matches.
  EXPECT_EQ(files.findFiles("missing", "*"), Names{});
}

TEST(PlatformMatchName, ExactSpellingWinsElseTheFirstCaseBlindMatch) {
  test::TempFolder folder;
  folder.write("Pttbasis.dat", "");
  folder.write("PTTBASIS.DAT", "");
  std::filesystem::create_directory(folder.file("Telix"));
  PosixFileSystem files(folder.path());
  EXPECT_EQ(files.matchName("", "Pttbasis.dat"), "Pttbasis.dat");
  EXPECT_EQ(files.matchName("", "PTTBASIS.DAT"), "PTTBASIS.DAT");
  // Both files fit this spelling and neither exactly. The capitals win because 'T' (0x54) sorts
  // before 't' (0x74).
  EXPECT_EQ(files.matchName("", "pttbasis.DAT"), "PTTBASIS.DAT");
  EXPECT_EQ(files.matchName("", "TELIX"), "Telix");  // entries of any kind
  EXPECT_EQ(files.matchName("", "PTTBASIS.NEW"), std::nullopt);
  EXPECT_EQ(files.matchName("missing", "x"), std::nullopt);

  folder.write("Telix/telix.fon", "");
  // With the folder part looked up as spelled, "TELIX" is not the existing "Telix", so nothing
  // matches and the path comes back unchanged.
  EXPECT_EQ(resolveCaseBlind(files, "TELIX/TELIX.FON"), "TELIX/TELIX.FON");  // only the name part
  EXPECT_EQ(resolveCaseBlind(files, "Telix/TELIX.FON"), "Telix/telix.fon");
  // A name without a match is kept as given, which lets a caller create the new file under the
  // spelling asked for.
  EXPECT_EQ(resolveCaseBlind(files, "Telix/NEW.FON"), "Telix/NEW.FON");
  EXPECT_TRUE(files.isFolder("Telix"));
  EXPECT_FALSE(files.isFolder("PTTBASIS.DAT"));
  EXPECT_FALSE(files.isFolder("nothing"));
}

struct OpenFailure {
  const char* what;
  std::string path;
  OpenMode mode;
  int code;
};

TEST(PlatformPosixFileSystem, FailedOpenGivesTheDosErrorNumberAndTheReason) {
  test::TempFolder folder;
  folder.write("present.dat", "x");
  std::filesystem::create_directory(folder.file("folder"));
  ASSERT_EQ(::mkfifo(folder.file("pipe").c_str(), 0644), 0);
  PosixFileSystem files(folder.path());
  // The system reports ENOENT both for a missing file and for a missing folder on the way to it,
  // yet these cases want different codes, so errno alone cannot decide between them.
  const OpenFailure cases[] = {
      {"missing file", "absent.dat", OpenMode::read, dos::fileNotFound},
      {"missing file for writing", "absent.dat", OpenMode::readWrite, dos::fileNotFound},
      {"missing folder", "nowhere/absent.dat", OpenMode::read, dos::pathNotFound},
      {"creating in a missing folder", "nowhere/new.dat", OpenMode::createOrReplace, dos::pathNotFound},
      {"a file taken for a folder", "present.dat/x", OpenMode::read, dos::pathNotFound},
      {"a folder opened for reading", "folder", OpenMode::read, dos::accessDenied},
      {"a folder opened for writing", "folder", OpenMode::readWrite, dos::accessDenied},
      {"a folder replaced", "folder", OpenMode::createOrReplace, dos::accessDenied},
      {"a new file that exists", "present.dat", OpenMode::createNew, dos::fileExists},
      // Not waited on: a named pipe would block the open until a writer came.
      {"a named pipe opened for reading", "pipe", OpenMode::read, dos::accessDenied},
      {"a device opened for reading", "/dev/zero", OpenMode::read, dos::accessDenied},
  };
  for (const auto& c : cases) {
    IoStatus status;
    auto file = files.open(c.path, c.mode, status);
    EXPECT_EQ(file, nullptr) << c.what;
    EXPECT_EQ(status.code, c.code) << c.what;
    EXPECT_FALSE(status.reason.empty()) << c.what;
  }
  IoStatus status;
  files.open("folder", OpenMode::read, status);
  // Several causes share the access denied code; the system's own text in the reason is what tells
  // a folder from a refused permission.
  EXPECT_EQ(status.reason, std::strerror(EISDIR));
}

// Root passes every permission check, so the check runs in a child that
// has given up root for the nobody user.
int openForWritingAsNobody(const std::string& path) {
  pid_t child = ::fork();
  if (child == 0) {
    // The group goes first, because after setuid the process no longer has the right to change it.
    // Exit values 200 and 201 mark a failed setup and stay apart from the DOS codes expected here.
    // A run that is not root skips this step and is refused as its own user.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(200);
    PosixFileSystem files;
    IoStatus status;
    // The file is reachable, so a refusal is about writing.
    if (!files.open(path, OpenMode::read, status)) ::_exit(201);
    auto file = files.open(path, OpenMode::readWrite, status);
    ::_exit(file ? 0 : status.code);
  }
  int wstatus = 0;
  ::waitpid(child, &wstatus, 0);
  // An exit status carries eight bits, enough for these codes. A child killed by a signal gives
  // -1, which no expected code equals.
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

TEST(PlatformPosixFileSystem, ReadOnlyFileOpenedForWritingIsAccessDenied) {
  test::TempFolder folder;
  folder.write("PTTBASIS.DAT", "x");
  // Others get the execute bit alone: the nobody user can pass through the folder to a known name,
  // while the owner keeps full rights to clean up.
  std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all | std::filesystem::perms::others_exec |
                                                  std::filesystem::perms::group_exec);
  ASSERT_EQ(::chmod(folder.file("PTTBASIS.DAT").c_str(), 0444), 0);
  // The child's file system object is built without a folder, so it is handed the whole path.
  int code = openForWritingAsNobody(folder.file("PTTBASIS.DAT"));
  if (code == 200) GTEST_SKIP() << "cannot drop root in this environment";
  EXPECT_EQ(code, dos::accessDenied);

  // Reading it is allowed, and is how the table is opened.
  PosixFileSystem files(folder.path());
  IoStatus status;
  EXPECT_NE(files.open("PTTBASIS.DAT", OpenMode::read, status), nullptr);
}

TEST(PlatformPosixFileSystem, ErrnoValuesBecomeDosErrorNumbers) {
  // EIO is listed both ways because its code depends on the direction: 100 when reading, 101 when
  // writing.
  struct Case {
    int error;
    bool writing;
    int code;
  } cases[] = {
      {ENOENT, false, 2},  {ENOTDIR, false, 3}, {EMFILE, false, 4}, {ENFILE, false, 4},  {EACCES, true, 5},
      {EPERM, true, 5},    {EROFS, true, 5},    {EISDIR, false, 5}, {ENOSPC, true, 101}, {EFBIG, true, 101},
      {EDQUOT, true, 101}, {EIO, false, 100},   {EIO, true, 101},
  };
  for (const auto& c : cases) EXPECT_EQ(dosErrorFromErrno(c.error, c.writing), c.code) << std::strerror(c.error);
}

TEST(PlatformPosixFileSystem, WritesReadsSeeksAndSizesRelativeToTheWorkingFolder) {
  test::TempFolder folder;
  PosixFileSystem files(folder.path());
  IoStatus status;
  auto file = files.open("DATA.BIN", OpenMode::createOrReplace, status);
  ASSERT_NE(file, nullptr) << status.reason;
  // The length is given because the data starts with a null byte, which would otherwise end the
  // string at once. Control-Z (0x1A) and the CR LF pair are bytes that a text mode would treat
  // specially; here they must pass through unchanged.
  std::string bytes("\x00\x1A\r\n\xFFrest", 9);
  EXPECT_TRUE(file->write(bytes.data(), bytes.size()).ok());
  // Overwriting the byte at offset 1 turns 0x1A into 'Q' without lengthening the file, so the size
  // below is still 9.
  EXPECT_TRUE(file->seek(1).ok());
  EXPECT_TRUE(file->write("Q", 1).ok());
  std::uint64_t size = 0;
  EXPECT_TRUE(file->size(size).ok());
  EXPECT_EQ(size, 9u);
  EXPECT_TRUE(file->sync().ok());
  EXPECT_TRUE(file->close().ok());
  EXPECT_TRUE(file->close().ok());  // twice is harmless
  EXPECT_EQ(file->write("x", 1).code, dos::fileNotOpen);
  EXPECT_EQ(folder.read("DATA.BIN"), std::string("\x00Q\r\n\xFFrest", 9));

  file = files.open("DATA.BIN", OpenMode::read, status);
  ASSERT_NE(file, nullptr);
  char buffer[32];
  std::size_t got = 0;
  EXPECT_TRUE(file->seek(4).ok());
  // Asking for 32 bytes from offset 4 of 9 yields 5 and still succeeds. The next read, at the end,
  // succeeds with 0, so callers must look at the count to notice the end of the file.
  EXPECT_TRUE(file->read(buffer, sizeof buffer, got).ok());
  EXPECT_EQ(std::string(buffer, got), "\xFFrest");
  EXPECT_TRUE(file->read(buffer, sizeof buffer, got).ok());
  EXPECT_EQ(got, 0u);

  // Replacing truncates.
  file = files.open("DATA.BIN", OpenMode::createOrReplace, status);
  ASSERT_NE(file, nullptr);
  file.reset();
  EXPECT_EQ(folder.read("DATA.BIN"), "");
}

TEST(PlatformPosixFileSystem, FullDiskIsWriteError101) {
  PosixFileSystem files;
  IoStatus status;
  // On Linux this device can be opened but answers a write with ENOSPC, which gives a full disk
  // without filling one.
  auto file = files.open("/dev/full", OpenMode::readWrite, status);
  if (!file) GTEST_SKIP() << "no /dev/full: " << status.reason;
  status = file->write("abc", 3);
  EXPECT_EQ(status.code, dos::diskWriteError);
  EXPECT_EQ(status.reason, std::strerror(ENOSPC));
}

TEST(PlatformPosixFileSystem, RenameAndRemoveGiveDosErrorNumbers) {
  test::TempFolder folder;
  folder.write("a.tmp", "new");
  folder.write("b.dat", "old");
  PosixFileSystem files(folder.path());
  // The target already exists and is replaced, as POSIX rename does; saving through a temporary
  // file depends on this.
  EXPECT_TRUE(files.rename("a.tmp", "b.dat").ok());
  EXPECT_EQ(folder.read("b.dat"), "new");
  EXPECT_FALSE(folder.exists("a.tmp"));
  // The first rename used up a.tmp, so its absence is now the failure. In the next two calls a
  // folder is missing, on the source side and then on the target side, and both give the path
  // code.
  EXPECT_EQ(files.rename("a.tmp", "c.dat").code, dos::fileNotFound);
  EXPECT_EQ(files.rename("nowhere/a.tmp", "c.dat").code, dos::pathNotFound);
  EXPECT_EQ(files.rename("b.dat", "nowhere/c.dat").code, dos::pathNotFound);
  // The empty name stands for the working folder itself.
  EXPECT_TRUE(files.syncFolder("").ok());
  // A folder that cannot be opened cannot be synced; that is no failure:
  // the rename stands, and the file system keeps it in its own time.
  EXPECT_TRUE(files.syncFolder("nowhere").ok());
  EXPECT_TRUE(files.remove("b.dat").ok());
  EXPECT_EQ(files.remove("b.dat").code, dos::fileNotFound);
  EXPECT_EQ(folder.names(), Names{});
}

}  // namespace
}  // namespace kwartel
