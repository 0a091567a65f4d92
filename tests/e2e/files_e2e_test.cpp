// The built program and the files around it: outputs that cannot be
// replaced are refused before the work, links and owners are kept, a table
// that is no file never blocks, outside text reaches standard error
// harmless, and a lost last screen is an error. Where permissions matter the
// program runs as the nobody user (setpriv), since root ignores them.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "support/test_support.h"
#include "support/tmux_session.h"

namespace kwartel {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& p) {
  return p.param.name;
}

const std::string finishedRun = "ZEBlijst is gekonverteerd!";
const std::string finishedEditor = "Klaar! Rename PTTBASIS.NEW naar PTTBASIS.DAT.";

// The dialogue with its defaults and own area code 020; the Telix folder is
// typed before its Enter. Then O at the existing-file question.
std::string telixAnswers(const std::string& folder = {}) { return "020\nnn\nnnnnnn\n\nnn" + folder + "\nnO"; }
const std::string exportAnswers = "020\nn\nnnnnnn";
// The editor: slot 3 of the first row becomes 555, then a key per row.
const std::string editorAnswers = "V3\n555\nxxxxx";

struct Mode {
  const char* name;
  std::vector<std::string> arguments;
  std::string keys;
  std::string output;
  std::string finished;
};
const Mode telixMode{"PhoneDirectory", {}, telixAnswers(), "TELIX.FON", finishedRun};
const Mode exportMode{"Report", {"EXPORT"}, exportAnswers, "KWARTEL.TXT", finishedRun};
const Mode editorMode{"Editor", {"EDIT"}, editorAnswers, "PTTBASIS.NEW", finishedEditor};
const Mode csvMode{"Csv", {"CSV"}, exportAnswers, "KWARTEL.CSV", finishedRun};
const Mode syncTermMode{"SyncTerm", {"SYNCTERM"}, exportAnswers, "syncterm.lst", finishedRun};
const Mode qodemMode{"Qodem", {"QODEM"}, exportAnswers, "fonebook.txt", finishedRun};

std::string oldBytesOf(const std::string& output) { return "the user's old " + output + "\r\n\x1a"; }

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The bytes of an ordinary file; "(no file)" for anything else, which must
// not be opened here either (a named pipe would block the test).
std::string bytesOf(const std::string& path) {
  if (!fs::is_regular_file(path)) return "(no file)";
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

Names namesIn(const std::string& folder) {
  Names names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct Folder {
  Folder() { test::copyExamples(folder, {"ZEB0101.LST", "PTTBASIS.DAT"}); }
  test::TempFolder folder;
};

// A program that does not end is ended by timeout (exit 124): a test that
// would block fails instead.
test::BinaryResult runKwartel(const std::string& folder, const std::vector<std::string>& arguments,
                              const std::string& keys, bool unprivileged = false) {
  std::vector<std::string> command;
  if (unprivileged && ::geteuid() == 0)
    command = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  command.insert(command.end(), {"/usr/bin/timeout", "10", KWARTEL_BINARY});
  command.insert(command.end(), arguments.begin(), arguments.end());
  return test::runBinary(command.front(), std::vector<std::string>(command.begin() + 1, command.end()), folder, keys);
}

// Whether the nobody user can run the program here; the folder and the
// files the program reads are opened to it.
bool readyForNobody(const test::TempFolder& folder) {
  if (::geteuid() != 0) return true;
  std::string probe = "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups test -x " +
                      std::string(KWARTEL_BINARY) + " 2>/dev/null";
  if (std::system(probe.c_str()) != 0) return false;
  ::chmod(folder.path().c_str(), 0755);
  return true;
}

void giveToNobody(const std::string& path) {
  if (::geteuid() == 0) { EXPECT_EQ(::lchown(path.c_str(), 65534, 65534), 0) << path; }
}

// ---- Outputs that cannot be replaced: refused when the output is opened,
// before the first record (and, for the phone directory, before the
// question about the existing file), with run-time error 5 naming the file.

struct Obstacle {
  const char* name;
  std::function<void(const std::string& path)> make;  // puts it at the output's path
  std::string reason;
  bool unprivileged = false;
  bool needsRoot = false;  // to leave a file that belongs to another user
};

const Obstacle obstacles[] = {
    {"Folder", [](const std::string& p) { fs::create_directories(p + "/inside"); }, "Is a directory"},
    {"LinkToFolder",
     [](const std::string& p) {
       fs::create_directories(p + ".d/inside");
       fs::create_symlink(fs::path(p + ".d").filename(), p);
     },
     "Is a directory"},
    {"NamedPipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); }, "is a named pipe, not a file"},
    {"LinkToDevice", [](const std::string& p) { fs::create_symlink("/dev/null", p); }, "is a device, not a file"},
    {"Socket", [](const std::string& p) { test::makeSocketAt(p); }, "is a socket, not a file"},
    {"ReadOnlyFile",
     [](const std::string& p) {
       std::ofstream(p, std::ios::binary) << oldBytesOf(fs::path(p).filename().string());
       ::chmod(p.c_str(), 0444);
       giveToNobody(p);
     },
     "Permission denied", true},
    // Writable, but in a sticky folder (as /tmp) where only its owner may
    // move another file over it.
    {"OtherUsersFileInAStickyFolder",
     [](const std::string& p) {
       std::ofstream(p, std::ios::binary) << oldBytesOf(fs::path(p).filename().string());
       ::chmod(p.c_str(), 0666);
       ::chmod(fs::path(p).parent_path().c_str(), 01777);
     },
     "Operation not permitted", true, true},
};

struct RefusalCase {
  std::string name;
  Mode mode;
  Obstacle obstacle;
};

std::vector<RefusalCase> refusalCases() {
  std::vector<RefusalCase> cases;
  for (const Mode& mode : {telixMode, exportMode, editorMode, csvMode, syncTermMode, qodemMode})
    for (const Obstacle& obstacle : obstacles)
      cases.push_back({std::string(mode.name) + obstacle.name, mode, obstacle});
  return cases;
}

class E2EFilesRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(E2EFilesRefusal, IsRuntimeErrorFiveBeforeTheWorkAndLeavesEverythingAsItWas) {
  const RefusalCase& c = GetParam();
  Folder run;
  if (c.obstacle.unprivileged && !readyForNobody(run.folder)) GTEST_SKIP() << "the nobody user cannot run the program";
  if (c.obstacle.needsRoot && ::geteuid() != 0) GTEST_SKIP() << "only root can leave a file of another user";
  c.obstacle.make(run.folder.file(c.mode.output));
  const Names before = run.folder.names();
  const std::string oldBytes = bytesOf(run.folder.file(c.mode.output));

  test::BinaryResult result = runKwartel(run.folder.path(), c.mode.arguments, c.mode.keys, c.obstacle.unprivileged);
  EXPECT_EQ(result.exitCode, 5) << result.err << result.out;
  EXPECT_EQ(result.err, "Runtime error 5: replacing the file (" + c.mode.output + ": " + c.obstacle.reason + ")\n");
  EXPECT_FALSE(contains(result.out, c.mode.finished)) << result.out;
  EXPECT_FALSE(contains(result.out, "bestaat reeds")) << "asked about a file it cannot replace\n" << result.out;
  EXPECT_EQ(run.folder.names(), before) << "a temporary file was left";
  EXPECT_EQ(bytesOf(run.folder.file(c.mode.output)), oldBytes);
}

INSTANTIATE_TEST_SUITE_P(Outputs, E2EFilesRefusal, ::testing::ValuesIn(refusalCases()), caseName<RefusalCase>);

// The editor's work is the user's edits: a PTTBASIS.NEW it could never
// replace is refused before the first of them, not after the last. With no
// key typed at all the program must end with the refusal, not wait for one.
TEST(E2EFiles, TheEditorRefusesAnOutputItCannotReplaceBeforeTheFirstEdit) {
  Folder run;
  obstacles[0].make(run.folder.file(editorMode.output));
  test::BinaryResult result = runKwartel(run.folder.path(), editorMode.arguments, "");
  EXPECT_EQ(result.exitCode, 5) << result.err << result.out;
  EXPECT_EQ(result.err, "Runtime error 5: replacing the file (PTTBASIS.NEW: Is a directory)\n");
  EXPECT_FALSE(contains(result.out, "eranderen")) << "the editor's first row was shown\n" << result.out;
}

// A writable output in a folder that may not be written: the temporary file
// could not be made beside it, so it is refused at once, naming the folder.
struct FolderCase {
  const char* name;
  Mode mode;
  std::string subfolder;  // "" for the working folder
  std::string shownFolder;
};

class E2EFilesClosedFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(E2EFilesClosedFolder, IsRuntimeErrorFiveNamingTheFolder) {
  const FolderCase& c = GetParam();
  Folder run;
  if (!readyForNobody(run.folder)) GTEST_SKIP() << "the nobody user cannot run the program";
  std::string folder = c.subfolder.empty() ? run.folder.path() : run.folder.file(c.subfolder);
  fs::create_directories(folder);
  std::string target = folder + "/" + c.mode.output;
  std::ofstream(target, std::ios::binary) << oldBytesOf(c.mode.output);
  giveToNobody(target);
  ::chmod(target.c_str(), 0666);
  const Names before = namesIn(folder);
  ::chmod(folder.c_str(), 0555);
  test::BinaryResult result = runKwartel(run.folder.path(), c.mode.arguments, c.mode.keys, true);
  ::chmod(folder.c_str(), 0755);
  EXPECT_EQ(result.exitCode, 5) << result.err << result.out;
  EXPECT_EQ(result.err, "Runtime error 5: creating a file in the folder (" + c.shownFolder + ": Permission denied)\n");
  EXPECT_FALSE(contains(result.out, c.mode.finished)) << result.out;
  EXPECT_EQ(namesIn(folder), before);
  std::ifstream in(target, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), oldBytesOf(c.mode.output));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, E2EFilesClosedFolder,
    ::testing::Values(FolderCase{"TelixFolder",
                                 {"PhoneDirectory", {}, telixAnswers("telix"), "TELIX.FON", finishedRun},
                                 "telix",
                                 "telix"},
                      FolderCase{"ReportInTheWorkingFolder", exportMode, "", "."},
                      FolderCase{"EditorInTheWorkingFolder", editorMode, "", "."}),
    caseName<FolderCase>);

// A Telix folder that may be written and searched but not read (0300): the
// folder cannot be opened to sync it after the move. The move is the commit
// point, so the run has succeeded and says so.
TEST(E2EFiles, AFolderThatCannotBeSyncedAfterTheMoveIsNoFailure) {
  Folder run;
  if (!readyForNobody(run.folder)) GTEST_SKIP() << "the nobody user cannot run the program";
  std::string telix = run.folder.file("telix");
  fs::create_directory(telix);
  run.folder.write("telix/TELIX.FON", oldBytesOf("TELIX.FON"));
  giveToNobody(telix);
  giveToNobody(telix + "/TELIX.FON");
  ::chmod(telix.c_str(), 0300);
  test::BinaryResult result = runKwartel(run.folder.path(), {}, telixAnswers("telix"), true);
  ::chmod(telix.c_str(), 0755);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(contains(result.out, finishedRun)) << result.out;
  std::string now = run.folder.read("telix/TELIX.FON").value_or("");
  EXPECT_EQ(now.substr(0, 4), std::string("\x1a\x29\x2b\x2e", 4)) << "the new directory is not in place";
  EXPECT_EQ(namesIn(telix), Names{"TELIX.FON"});
}

// ---- Links and owners.

// A link stays a link and the file it leads to gets the new bytes; a link
// that leads to no file yet gets its file.
struct LinkCase {
  const char* name;
  Mode mode;
  bool dangling;
};

class E2EFilesLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(E2EFilesLink, IsKeptAndTheFileItLeadsToReplaced) {
  const LinkCase& c = GetParam();
  Folder run;
  fs::create_directory(run.folder.file("emu"));
  const std::string stored = "emu/" + c.mode.output + ".real";
  fs::create_symlink(stored, run.folder.file(c.mode.output));
  if (!c.dangling) run.folder.write(stored, oldBytesOf(c.mode.output));
  test::BinaryResult result = runKwartel(run.folder.path(), c.mode.arguments, c.mode.keys);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(contains(result.out, c.mode.finished)) << result.out;
  ASSERT_TRUE(fs::is_symlink(run.folder.file(c.mode.output))) << "the link was replaced by a file";
  EXPECT_EQ(fs::read_symlink(run.folder.file(c.mode.output)).string(), stored);
  std::string now = run.folder.read(stored).value_or("(missing)");
  EXPECT_NE(now, oldBytesOf(c.mode.output));
  EXPECT_NE(now, "(missing)");
  EXPECT_EQ(namesIn(run.folder.file("emu")), Names{c.mode.output + ".real"}) << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(Outputs, E2EFilesLink,
                         ::testing::Values(LinkCase{"PhoneDirectory", telixMode, false},
                                           LinkCase{"Report", exportMode, false}, LinkCase{"Editor", editorMode, false},
                                           LinkCase{"DanglingPhoneDirectory",
                                                    {"PhoneDirectory", {}, telixAnswers(), "TELIX.FON", finishedRun},
                                                    true},
                                           LinkCase{"DanglingReport", exportMode, true},
                                           LinkCase{"SyncTerm", syncTermMode, false},
                                           LinkCase{"DanglingQodem", qodemMode, true},
                                           LinkCase{"DanglingEditor", editorMode, true}),
                         caseName<LinkCase>);

// ---- Links in a shared folder (sticky and world-writable, as /tmp).

// Another user plants an output's name there as a link to the victim's
// file, or to a name where the victim may create one; the victim's run
// must not follow it, whether the victim is root or not. A link of the
// victim's own is followed as anywhere else.
constexpr uid_t otherUser = 4243;  // the one who plants the link; needs no account

const Mode jsonMode{"Json", {"JSON"}, exportAnswers, "KWARTEL.JSON", finishedRun};
const Mode everyOutput[] = {telixMode, exportMode, csvMode, jsonMode, syncTermMode, qodemMode, editorMode};

struct SharedLinkCase {
  std::string name;
  Mode mode;
  bool dangling;      // the link names a file that does not exist yet
  bool planted;       // the link belongs to the other user, not to the victim
  bool unprivileged;  // the victim is the nobody user rather than root
};
std::vector<SharedLinkCase> sharedLinkCases() {
  std::vector<SharedLinkCase> cases;
  for (const Mode& mode : everyOutput) {
    std::string m = mode.name;
    cases.push_back({m + "PlantedLinkToAFile", mode, false, true, false});
    cases.push_back({m + "PlantedLinkToAFileOfAnUnprivilegedUser", mode, false, true, true});
    cases.push_back({m + "PlantedLinkToNoFileYet", mode, true, true, false});
    cases.push_back({m + "OwnLinkToAFile", mode, false, false, false});
    cases.push_back({m + "OwnLinkOfAnUnprivilegedUser", mode, false, false, true});
  }
  return cases;
}

class E2EFilesSharedFolderLink : public ::testing::TestWithParam<SharedLinkCase> {};

TEST_P(E2EFilesSharedFolderLink, IsFollowedOnlyWhenItIsTheUsersOwn) {
  const SharedLinkCase& c = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make links that belong to two other users";
  test::TempFolder top;
  if (c.unprivileged && !readyForNobody(top)) GTEST_SKIP() << "the nobody user cannot run the program";
  ::chmod(top.path().c_str(), 0755);
  const uid_t victim = c.unprivileged ? 65534 : 0;
  const std::string shared = top.file("shared");
  const std::string home = top.file("home");
  fs::create_directories(shared);
  fs::create_directories(home);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  ASSERT_EQ(::chown(home.c_str(), victim, victim), 0);
  for (const char* name : {"ZEB0101.LST", "PTTBASIS.DAT"}) test::copyExample(top, name, std::string("shared/") + name);
  const std::string victimsFile = home + "/.bashrc";
  const std::string oldBytes = oldBytesOf(c.mode.output);
  if (!c.dangling) {
    std::ofstream(victimsFile, std::ios::binary) << oldBytes;
    ASSERT_EQ(::chown(victimsFile.c_str(), victim, victim), 0);
  }
  const std::string link = shared + "/" + c.mode.output;
  fs::create_symlink(victimsFile, link);
  const uid_t linkOwner = c.planted ? otherUser : victim;
  ASSERT_EQ(::lchown(link.c_str(), linkOwner, linkOwner), 0);
  const Names sharedBefore = namesIn(shared);

  test::BinaryResult result = runKwartel(shared, c.mode.arguments, c.mode.keys, c.unprivileged);

  EXPECT_EQ(fs::read_symlink(link).string(), victimsFile) << "the link was replaced";
  EXPECT_EQ(namesIn(shared), sharedBefore) << "a temporary file was left";
  if (c.planted) {
    EXPECT_EQ(result.exitCode, 5) << result.err << result.out;
    EXPECT_EQ(result.err, "Runtime error 5: replacing the file (" + c.mode.output +
                              ": is another user's link in a shared folder)\n");
    EXPECT_FALSE(contains(result.out, c.mode.finished)) << result.out;
    EXPECT_EQ(namesIn(home), c.dangling ? Names{} : Names{".bashrc"});
    if (!c.dangling) { EXPECT_EQ(bytesOf(victimsFile), oldBytes); }
  } else {
    EXPECT_EQ(result.exitCode, 0) << result.err << result.out;
    EXPECT_TRUE(contains(result.out, c.mode.finished)) << result.out;
    EXPECT_EQ(namesIn(home), Names{".bashrc"});
    std::string now = bytesOf(victimsFile);
    EXPECT_NE(now, oldBytes);
    EXPECT_NE(now, "(no file)");
  }
}

INSTANTIATE_TEST_SUITE_P(Outputs, E2EFilesSharedFolderLink, ::testing::ValuesIn(sharedLinkCases()),
                         caseName<SharedLinkCase>);

// In a real terminal: the refusal comes before the dialogue's first
// question, and the user sees it on a restored terminal.
TEST(E2EFiles, APlantedLinkIsRefusedInARealTerminal) {
  if (!test::haveTmux()) GTEST_SKIP() << "tmux is not installed";
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a link that belongs to another user";
  test::TempFolder top;
  const std::string shared = top.file("shared");
  fs::create_directories(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  for (const char* name : {"ZEB0101.LST", "PTTBASIS.DAT"}) test::copyExample(top, name, std::string("shared/") + name);
  top.write("bashrc", oldBytesOf("KWARTEL.TXT"));
  fs::create_symlink(top.file("bashrc"), shared + "/KWARTEL.TXT");
  ASSERT_EQ(::lchown((shared + "/KWARTEL.TXT").c_str(), otherUser, otherUser), 0);

  test::TmuxSession session(80, 25, "tmux-256color");
  ASSERT_TRUE(session.started());
  session.type("clear; cd " + test::shellQuoted(shared) + " && " + KWARTEL_BINARY + " EXPORT; echo EXIT=$?");
  ASSERT_TRUE(session.waitForText("EXIT=5")) << session.screen();
  EXPECT_FALSE(contains(session.screen(), "Type uw netnummer")) << session.screen();
  // The line is longer than the terminal is wide: it is read across the wrap.
  std::string screen = session.screen();
  std::erase(screen, '\n');
  EXPECT_TRUE(
      contains(screen, "Runtime error 5: replacing the file (KWARTEL.TXT: is another user's link in a shared folder)"))
      << session.screen();
  test::expectTerminalRestored(session);
  EXPECT_EQ(bytesOf(top.file("bashrc")), oldBytesOf("KWARTEL.TXT"));
  EXPECT_EQ(namesIn(shared), (Names{"KWARTEL.TXT", "PTTBASIS.DAT", "ZEB0101.LST"}));
}

// A chain longer than the 40 links the system follows is refused as links
// in a ring are (run-time error 3): nothing is written at its 40th link nor
// at its end. 40 links are still followed.
TEST(E2EFiles, AChainOfMoreThanFortyLinksIsRefusedLikeARing) {
  for (int links : {40, 41, 45}) {
    SCOPED_TRACE(std::to_string(links) + " links");
    Folder run;
    fs::create_directory(run.folder.file("chain"));
    run.folder.write("chain/end", oldBytesOf("KWARTEL.TXT"));
    // KWARTEL.TXT -> chain/1 -> chain/2 ... -> chain/end
    for (int i = 1; i <= links; ++i) {
      std::string from = i == 1 ? run.folder.file("KWARTEL.TXT") : run.folder.file("chain/" + std::to_string(i - 1));
      std::string to = i == links ? run.folder.file("chain/end") : run.folder.file("chain/" + std::to_string(i));
      fs::create_symlink(to, from);
    }
    const Names before = namesIn(run.folder.file("chain"));
    test::BinaryResult result = runKwartel(run.folder.path(), exportMode.arguments, exportMode.keys);
    EXPECT_EQ(namesIn(run.folder.file("chain")), before) << "a link was replaced or a temporary left";
    for (int i = 1; i < links; ++i) EXPECT_TRUE(fs::is_symlink(run.folder.file("chain/" + std::to_string(i)))) << i;
    if (links <= 40) {
      EXPECT_EQ(result.exitCode, 0) << result.err;
      EXPECT_NE(bytesOf(run.folder.file("chain/end")), oldBytesOf("KWARTEL.TXT"));
    } else {
      EXPECT_EQ(result.exitCode, 3) << result.err << result.out;
      EXPECT_EQ(result.err, "Runtime error 3: replacing the file (KWARTEL.TXT: Too many levels of symbolic links)\n");
      EXPECT_EQ(bytesOf(run.folder.file("chain/end")), oldBytesOf("KWARTEL.TXT"));
    }
  }
}

// A run as root must not take a user's file from them.
TEST(E2EFiles, TheNewFileKeepsTheOwnerGroupAndModeOfTheOld) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  Folder run;
  run.folder.write("KWARTEL.TXT", oldBytesOf("KWARTEL.TXT"));
  ASSERT_EQ(::chown(run.folder.file("KWARTEL.TXT").c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(run.folder.file("KWARTEL.TXT").c_str(), 0640), 0);
  test::BinaryResult result = runKwartel(run.folder.path(), exportMode.arguments, exportMode.keys);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  struct stat info {};
  ASSERT_EQ(::stat(run.folder.file("KWARTEL.TXT").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_NE(run.folder.read("KWARTEL.TXT"), oldBytesOf("KWARTEL.TXT"));
}

// "A" and then no name: nothing changes, the question comes again, and O
// then replaces the directory; no hidden ".FON" appears.
TEST(E2EFiles, AnEmptyNewDirectoryNameAsksTheQuestionAgain) {
  Folder run;
  run.folder.write("TELIX.FON", oldBytesOf("TELIX.FON"));
  test::BinaryResult result = runKwartel(run.folder.path(), {}, "020\nnn\nnnnnnn\n\nnn\nnA  \nO");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(contains(result.out, finishedRun)) << result.out;
  EXPECT_EQ(run.folder.names(), (Names{"PTTBASIS.DAT", "TELIX.FON", "ZEB0101.LST"}));
  EXPECT_NE(run.folder.read("TELIX.FON"), oldBytesOf("TELIX.FON"));
}

// ---- A table that is no file.

// A named pipe would block the open until someone writes to it; it is
// refused as a folder is, in the conversion and the editor alike.
TEST(E2EFiles, ABaseAreaTableThatIsANamedPipeIsUnreadableAtOnce) {
  for (const Mode& mode : {telixMode, editorMode}) {
    SCOPED_TRACE(mode.name);
    test::TempFolder folder;
    test::copyExamples(folder, {"ZEB0101.LST"});
    ASSERT_EQ(::mkfifo(folder.file("PTTBASIS.DAT").c_str(), 0644), 0);
    test::BinaryResult result = runKwartel(folder.path(), mode.arguments, mode.keys);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.err, "kwartel: PTTBASIS.DAT: the base-area table cannot be read: is a named pipe, not a file\n");
    std::vector<std::string> screen = test::outputLines(result.out);
    ASSERT_GE(screen.size(), 7u) << result.out;
    EXPECT_EQ(screen[5], "Fout bij lezen PTTBASIS.DAT!");
    EXPECT_EQ(screen[6], "KWARTEL afgebroken.");
  }
}

// ---- Standard error and standard output.

// A list whose name holds escape sequences and that cannot be read: the
// message names it with its control bytes as \xNN, and not one raw control
// byte reaches the terminal.
TEST(E2EFiles, ControlBytesOfAFileNameReachStandardErrorEscaped) {
  test::TempFolder folder;
  if (!readyForNobody(folder)) GTEST_SKIP() << "the nobody user cannot run the program";
  test::copyExamples(folder, {"PTTBASIS.DAT"});
  const std::string name = "ZEB\x1b]0;pwned\x07\x1b[41m.LST";
  folder.write(name, "\r\n");
  ::chmod(folder.file(name).c_str(), 0);
  // The off-line report asks nothing before it opens the list.
  test::BinaryResult result = runKwartel(folder.path(), {"OFFLINE"}, "", true);
  EXPECT_EQ(result.exitCode, 5) << result.err;
  EXPECT_EQ(result.err,
            "Runtime error 5: opening the BBS list failed (ZEB\\x1B]0;pwned\\x07\\x1B[41m.LST: Permission denied)\n");
  for (char c : result.err) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
}

// The same in a real terminal: the window keeps its title and the shell
// after the program is not painted red.
TEST(E2EFiles, AFileNameWithEscapeSequencesDoesNotActOnTheTerminal) {
  if (!test::haveTmux()) GTEST_SKIP() << "tmux is not installed";
  test::TempFolder folder;
  if (!readyForNobody(folder)) GTEST_SKIP() << "the nobody user cannot run the program";
  test::copyExamples(folder, {"PTTBASIS.DAT"});
  const std::string name = "ZEB\x1b]2;pwned\x07\x1b[41m.LST";
  folder.write(name, "\r\n");
  ::chmod(folder.file(name).c_str(), 0);
  test::TmuxSession session(80, 25, "tmux-256color");
  ASSERT_TRUE(session.started());
  std::string title = session.display("#{pane_title}");
  std::string program = std::string(KWARTEL_BINARY) + " OFFLINE";
  if (::geteuid() == 0) program = "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups " + program;
  session.type("clear; cd " + test::shellQuoted(folder.path()) + " && " + program + "; echo EXIT=$?; echo AFTER");
  ASSERT_TRUE(session.waitForText("EXIT=5")) << session.screen();
  ASSERT_TRUE(session.waitForText("AFTER")) << session.screen();
  EXPECT_TRUE(contains(session.screen(), "ZEB\\x1B]2;pwned\\x07\\x1B[41m.LST")) << session.screen();
  EXPECT_EQ(session.display("#{pane_title}"), title);
  // No red background (SGR 41) anywhere on the screen the shell shows.
  EXPECT_FALSE(contains(session.screen(true), "\x1b[41m")) << session.screen(true);
}

// The last screen is the result of a scripted run: when it cannot be
// written, that is run-time error 101 naming standard output.
test::BinaryResult runWithStandardOutput(const std::string& folder, const std::vector<std::string>& arguments,
                                         int output) {
  int err[2];
  if (::pipe(err) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = ::fork();
  if (pid == 0) {
    int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    ::dup2(output, 1);
    ::dup2(err[1], 2);
    ::close(err[0]);
    ::close(err[1]);
    test::execIn(folder, KWARTEL_BINARY, arguments);
  }
  ::close(err[1]);
  test::BinaryResult result;
  char buffer[4096];
  for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;)
    result.err.append(buffer, static_cast<std::size_t>(n));
  ::close(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

TEST(E2EFiles, ALostLastScreenIsRuntimeError101) {
  Folder run;
  struct Case {
    const char* name;
    std::function<int()> open;  // the standard output to give the program
    std::string reason;
  };
  const Case cases[] = {
      {"a full disk", [] { return ::open("/dev/full", O_WRONLY); }, "No space left on device"},
      {"a pipe nobody reads",
       [] {
         int p[2];
         if (::pipe(p) != 0) return -1;
         ::close(p[0]);
         return p[1];
       },
       "Broken pipe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The usage screen: an orderly end that only shows a screen.
    int output = c.open();
    ASSERT_GE(output, 0);
    test::BinaryResult result = runWithStandardOutput(run.folder.path(), {"x"}, output);
    ::close(output);
    EXPECT_EQ(result.exitCode, 101) << result.err;
    EXPECT_EQ(result.err, "Runtime error 101: writing the last screen (standard output: " + c.reason + ")\n");
  }
}

// ---- --help, -h and --version: plain English on standard output, in any
// folder, with no list, table or terminal.

TEST(E2EFiles, HelpAndVersionNeedNoListTableOrTerminal) {
  test::TempFolder empty;
  for (const char* parameter : {"--help", "-h"}) {
    SCOPED_TRACE(parameter);
    test::BinaryResult result =
        test::runBinary("/usr/bin/env", {"-i", KWARTEL_BINARY, parameter, "ignored"}, empty.path(), "");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out.rfind("kwartel - ", 0), 0u) << result.out;
    for (const char* part : {"Usage: kwartel [OPTION]",
                             "EDIT",
                             "OFFLINE",
                             "EXPORT",
                             "--version",
                             "ZEB*.LST",
                             "ABN*.LST",
                             "NODELIST.*",
                             "PTTBASIS.DAT",
                             "TELIX.FON",
                             "KWARTEL.TXT",
                             "PTTBASIS.NEW",
                             "SYNCTERM",
                             "QODEM",
                             "syncterm -bsyncterm.lst",
                             "fonebook.txt",
                             "Enter",
                             "Esc",
                             "Ctrl-C",
                             "Space bar",
                             "Exit status",
                             "130",
                             "101"})
      EXPECT_TRUE(contains(result.out, part)) << part;
    for (char c : result.out) EXPECT_TRUE(c == '\n' || (c >= ' ' && c < 0x7f)) << "not plain text: " << int(c);
  }
  test::BinaryResult version = test::runBinary("/usr/bin/env", {"-i", KWARTEL_BINARY, "--version"}, empty.path(), "");
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out.rfind("kwartel 4.00\n", 0), 0u) << version.out;
  EXPECT_EQ(empty.names(), Names{});
}

// A word of two dashes that is no option is refused as GNU tools refuse it;
// anything else, however close, is an option word search as always: with no
// list the program says so.
TEST(E2EFiles, OtherParametersAreNoHelp) {
  test::TempFolder empty;
  const struct {
    const char* parameter;
    const char* err;
  } refused[] = {{"--HELP", "kwartel: unknown option '--HELP'\nTry 'kwartel --help'.\n"},
                 {"--help=all", "kwartel: option '--help' takes no value\nTry 'kwartel --help'.\n"},
                 {"--versions", "kwartel: unknown option '--versions'\nTry 'kwartel --help'.\n"}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.parameter);
    test::BinaryResult result = test::runBinary(KWARTEL_BINARY, {c.parameter}, empty.path(), "");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out, "");
  }
  for (const char* parameter : {"-H", "help", "/?"}) {
    SCOPED_TRACE(parameter);
    test::BinaryResult result = test::runBinary(KWARTEL_BINARY, {parameter}, empty.path(), "");
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_TRUE(contains(result.out, "ZEBxx.LST niet gevonden in huidige directory.")) << result.out;
  }
}

}  // namespace
}  // namespace kwartel
