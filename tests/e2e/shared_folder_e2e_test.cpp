// The built program as a victim whose files another user tries to reach
// through links: in a typed Telix folder, and as the inputs of a run in a
// shared folder. And a folder the run cannot write, found before the first
// question rather than after the last.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "support/two_users.h"

namespace kwartel {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using test::otherUser;
using test::victimUser;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

Names namesIn(const std::string& folder) {
  Names names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Why the program cannot be run as the victim here; "" when it can.
std::string whyNotAsVictim() {
  if (std::string why = test::whyNoTwoUsers(); !why.empty()) return why;
  std::string probe = "/usr/bin/setpriv --reuid=" + std::to_string(victimUser) +
                      " --regid=" + std::to_string(victimUser) + " --clear-groups test -x " + KWARTEL_BINARY +
                      " 2>/dev/null";
  if (std::system(probe.c_str()) != 0) return "the program cannot be run as another user here";
  return {};
}

test::BinaryResult runAsVictim(const std::string& folder, const std::vector<std::string>& arguments,
                               const std::string& keys) {
  std::vector<std::string> command{"--reuid=" + std::to_string(victimUser), "--regid=" + std::to_string(victimUser),
                                   "--clear-groups", KWARTEL_BINARY};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return test::runBinary("/usr/bin/setpriv", command, folder, keys);
}

// The dialogue's answers up to the Telix folder's Enter, and no more.
std::string upToTheTelixFolder(const std::string& folder = {}) {
  std::string keys = test::telixDialogue(folder);
  keys.pop_back();  // the answer to "by hand?"
  return keys;
}

// The examples the run reads, the victim's, in `folder` of the test folder.
void giveTheVictimARun(const test::SharedFolders& shared, const std::string& folder) {
  for (const char* name : {"ZEB0101.LST", "PTTBASIS.DAT"}) {
    test::copyExample(shared.folder, name, folder + "/" + name);
    shared.own(folder + "/" + name, victimUser, 0644);
  }
}

// T/work, the victim's folder, with a run's files.
void makeTheVictimsWorkFolder(const test::SharedFolders& shared) {
  shared.make("work", 0755, victimUser);
  giveTheVictimARun(shared, "work");
}

// The Telix folder typed as S/telix, a link of the other user's in the
// shared folder S to a folder M of her own, where TELIX.FON is her link to
// the victim's file; the victim answers O to the question about the old
// directory. Refused as soon as the folder is typed: the keys end there,
// and no further question waits for one; nothing is written.
TEST(E2ESharedFolder, ATelixFolderThroughAnotherUsersLinkIsRefusedWhenTyped) {
  if (std::string why = whyNotAsVictim(); !why.empty()) GTEST_SKIP() << why;
  test::SharedFolders shared;
  makeTheVictimsWorkFolder(shared);
  shared.link("S/telix", "@/M", otherUser);
  shared.link("M/TELIX.FON", "@/home/file", otherUser);
  const std::string typed = shared.folder.file("S/telix");

  test::BinaryResult result = runAsVictim(shared.folder.file("work"), {}, upToTheTelixFolder(typed));
  EXPECT_EQ(result.exitCode, 5) << result.err << result.out;
  EXPECT_EQ(result.err, "Runtime error 5: replacing the file (" + typed + "/TELIX.FON: leads through " + typed +
                            ", another user's link in a shared folder)\n");
  EXPECT_EQ(shared.folder.read("home/file"), shared.victimsBytes);
  EXPECT_EQ(namesIn(shared.folder.file("M")), Names{"TELIX.FON"});
  EXPECT_EQ(namesIn(shared.folder.file("home")), Names{"file"});
  EXPECT_EQ(namesIn(shared.folder.file("work")), (Names{"PTTBASIS.DAT", "ZEB0101.LST"}));
}

// The same folder link of the victim's own, or the other user's in a
// folder that is not sticky, is followed as the user asked.
TEST(E2ESharedFolder, ATelixFolderLinkTheUserOwnsOrInAFolderNotStickyIsFollowed) {
  if (std::string why = whyNotAsVictim(); !why.empty()) GTEST_SKIP() << why;
  struct Case {
    const char* name;
    std::string link;
    uid_t owner;
  };
  for (const Case& c : {Case{"the victim's link in the shared folder", "S/telix", victimUser},
                        Case{"the other user's link in a folder that is not sticky", "open/telix", otherUser}}) {
    SCOPED_TRACE(c.name);
    test::SharedFolders shared;
    makeTheVictimsWorkFolder(shared);
    shared.make("home/telix", 0755, victimUser);
    shared.link(c.link, "@/home/telix", c.owner);
    test::BinaryResult result =
        runAsVictim(shared.folder.file("work"), {}, test::telixDialogue(shared.folder.file(c.link)));
    EXPECT_EQ(result.exitCode, 0) << result.err << result.out;
    EXPECT_TRUE(contains(result.out, "ZEBlijst is gekonverteerd!")) << result.out;
    EXPECT_EQ(namesIn(shared.folder.file("home/telix")), Names{"TELIX.FON"});
  }
}

// ---- Inputs: the run takes place in the shared folder S, where the other
// user has planted the table or the list as a link to the victim's private
// file. Neither is read: the table as one that cannot be read, the list as
// one that cannot be opened, each naming the link; nothing is written.

TEST(E2ESharedFolder, APlantedTableIsRefusedAsOneThatCannotBeRead) {
  if (std::string why = whyNotAsVictim(); !why.empty()) GTEST_SKIP() << why;
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
  };
  for (const Case& c :
       {Case{"the editor", {"EDIT"}}, Case{"the report", {"EXPORT"}}, Case{"the phone directory", {}}}) {
    SCOPED_TRACE(c.name);
    test::SharedFolders shared;
    test::copyExample(shared.folder, "ZEB0101.LST", "S/ZEB0101.LST");
    shared.own("S/ZEB0101.LST", victimUser, 0644);
    shared.link("S/PTTBASIS.DAT", "@/home/file", otherUser);
    test::BinaryResult result = runAsVictim(shared.folder.file("S"), c.arguments, "");
    EXPECT_EQ(result.exitCode, 1) << result.err << result.out;
    EXPECT_EQ(result.err,
              "kwartel: PTTBASIS.DAT: the base-area table cannot be read: is another user's link in a shared folder\n");
    std::vector<std::string> screen = test::outputLines(result.out);
    ASSERT_GE(screen.size(), 7u) << result.out;
    EXPECT_EQ(screen[5], "Fout bij lezen PTTBASIS.DAT!");
    EXPECT_EQ(screen[6], "KWARTEL afgebroken.");
    EXPECT_EQ(namesIn(shared.folder.file("S")), (Names{"PTTBASIS.DAT", "ZEB0101.LST"}));
  }
}

TEST(E2ESharedFolder, APlantedListIsRefusedAsOneThatCannotBeOpened) {
  if (std::string why = whyNotAsVictim(); !why.empty()) GTEST_SKIP() << why;
  test::SharedFolders shared;
  test::copyExample(shared.folder, "PTTBASIS.DAT", "S/PTTBASIS.DAT");
  shared.own("S/PTTBASIS.DAT", victimUser, 0644);
  shared.link("S/ZEB0101.LST", "@/home/file", otherUser);
  // The off-line report asks nothing before it opens the list.
  test::BinaryResult result = runAsVictim(shared.folder.file("S"), {"OFFLINE"}, "");
  EXPECT_EQ(result.exitCode, 5) << result.err << result.out;
  EXPECT_EQ(result.err,
            "Runtime error 5: opening the BBS list failed (ZEB0101.LST: is another user's link in a shared folder)\n");
  EXPECT_EQ(namesIn(shared.folder.file("S")), (Names{"PTTBASIS.DAT", "ZEB0101.LST"}));
}

// ---- A folder the run cannot write: every mode that writes into the
// current folder ends before its first question, so that it needs no key;
// the Telix mode as soon as its folder (here the current one) is typed,
// with no key after it. The files stay as they were.

struct ReadOnlyCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string keys;  // all there are: one more question would run out
};

TEST(E2ESharedFolder, AFolderTheRunCannotWriteEndsItBeforeTheQuestions) {
  if (std::string why = whyNotAsVictim(); !why.empty()) GTEST_SKIP() << why;
  const ReadOnlyCase cases[] = {
      {"report", {"EXPORT"}, ""},
      {"CSV", {"CSV"}, ""},
      {"JSON", {"JSON"}, ""},
      {"SyncTERM", {"SYNCTERM"}, ""},
      {"Qodem", {"QODEM"}, ""},
      {"editor", {"EDIT"}, ""},
      {"phone directory", {}, upToTheTelixFolder()},
  };
  for (const ReadOnlyCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::SharedFolders shared;
    makeTheVictimsWorkFolder(shared);
    ::chmod(shared.folder.file("work").c_str(), 0555);
    test::BinaryResult result = runAsVictim(shared.folder.file("work"), c.arguments, c.keys);
    EXPECT_EQ(result.exitCode, 5) << result.err << result.out;
    EXPECT_EQ(result.err, "Runtime error 5: creating a file in the folder (.: Permission denied)\n");
    EXPECT_EQ(namesIn(shared.folder.file("work")), (Names{"PTTBASIS.DAT", "ZEB0101.LST"}));
  }
}

}  // namespace
}  // namespace kwartel

namespace kwartel {
namespace {

// A file named with --output is checked the same way before the first
// question, through a folder link of the other user's included; standard
// output (-) is no file, and a folder the run cannot write does not stop
// a run that writes there.
TEST(E2ESharedFolder, TheNamedOutputIsCheckedBeforeTheQuestionsStandardOutputIsNot) {
  if (std::string why = whyNotAsVictim(); !why.empty()) GTEST_SKIP() << why;
  {
    SCOPED_TRACE("a named output through another user's folder link");
    test::SharedFolders shared;
    makeTheVictimsWorkFolder(shared);
    shared.link("S/out", "@/M", otherUser);
    shared.link("M/list.csv", "@/home/file", otherUser);
    const std::string named = shared.folder.file("S/out/list.csv");
    test::BinaryResult result = runAsVictim(shared.folder.file("work"), {"CSV", "--output", named}, "");
    EXPECT_EQ(result.exitCode, 5) << result.err << result.out;
    EXPECT_EQ(result.err, "Runtime error 5: replacing the file (" + named + ": leads through " +
                              shared.folder.file("S/out") + ", another user's link in a shared folder)\n");
    EXPECT_EQ(shared.folder.read("home/file"), shared.victimsBytes);
  }
  {
    SCOPED_TRACE("standard output from a folder the run cannot write");
    test::SharedFolders shared;
    makeTheVictimsWorkFolder(shared);
    ::chmod(shared.folder.file("work").c_str(), 0555);
    test::BinaryResult result =
        runAsVictim(shared.folder.file("work"), {"CSV", "--output", "-"}, test::reportDialogue());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(contains(result.out, "Grachtengordel BBS")) << result.out;
    EXPECT_EQ(namesIn(shared.folder.file("work")), (Names{"PTTBASIS.DAT", "ZEB0101.LST"}));
  }
}

}  // namespace
}  // namespace kwartel
