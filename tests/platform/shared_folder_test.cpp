// Every link on the way to a file, folder parts included, held to the rule
// for links in a shared folder, for outputs and inputs alike; and a folder
// part swapped for a link while outputs are made.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>

#include <vector>

#include "platform/posix_file_system.h"
#include "platform/program_end.h"
#include "platform/replacement_file.h"
#include "support/two_users.h"

namespace kwartel {
namespace {

using test::otherUser;
using test::victimUser;

struct Link {
  std::string at;
  std::string target;  // "@" stands for the test folder
  uid_t owner;
};

struct Case {
  const char* name;
  std::vector<Link> links;
  std::string path;     // walked by the victim, from the test folder
  std::string refusal;  // "" when the links are followed
  std::string reaches;  // the file the path leads to when followed
};

const std::string planted = "another user's link in a shared folder";

const Case cases[] = {
    {"another user's folder link in a shared folder, to a folder of links",
     {{"S/telix", "@/M", otherUser}, {"M/file", "@/home/file", otherUser}},
     "S/telix/file",
     "leads through S/telix, " + planted,
     ""},
    {"another user's relative folder link in a shared folder",
     {{"S/telix", "../home", otherUser}},
     "S/telix/file",
     "leads through S/telix, " + planted,
     ""},
    {"another user's folder link behind the user's own",
     {{"S/mine", "@/S/theirs", victimUser}, {"S/theirs", "@/home", otherUser}},
     "S/mine/file",
     "leads through @/S/theirs, " + planted,
     ""},
    {"the user's link to another user's folder link",
     {{"S/mine", "theirs/file", victimUser}, {"S/theirs", "@/home", otherUser}},
     "S/mine",
     "leads through S/theirs, " + planted,
     ""},
    {"the user's own folder link in a shared folder",
     {{"S/telix", "@/home", victimUser}},
     "S/telix/file",
     "",
     "home/file"},
    {"another user's folder link in a folder that is not sticky",
     {{"open/telix", "@/home", otherUser}},
     "open/telix/file",
     "",
     "home/file"},
    {"another user's folder link in a folder of that user's own",
     {{"M/telix", "@/home", otherUser}},
     "M/telix/file",
     "",
     "home/file"},
};

// The victim replaces the file at the end of the path, or reads it.
TEST(PlatformSharedFolder, EveryLinkOnTheWayIsHeldToTheRuleForOutputsAndInputs) {
  if (!test::whyNoTwoUsers().empty()) GTEST_SKIP() << test::whyNoTwoUsers();
  for (bool reading : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (reading ? ", read" : ", replaced"));
      test::SharedFolders shared;
      for (const Link& link : c.links) shared.link(link.at, link.target, link.owner);
      test::AsUser run = test::runAs(victimUser, [&](std::string& said) {
        PosixFileSystem files(shared.folder.path());
        IoStatus status;
        if (reading) {
          auto file = files.open(c.path, OpenMode::read, status);
          if (!file) {
            said = status.reason;
            return status.code;
          }
          std::string bytes(100, '\0');
          std::size_t got = 0;
          file->read(bytes.data(), bytes.size(), got);
          said = bytes.substr(0, got);
          return 0;
        }
        try {
          auto output = ReplacementFile::create(files, c.path, status);
          if (!output) {
            said = status.reason;
            return 202;
          }
          if (!output->write("new", 3).ok() || !output->commit().status.ok()) return 203;
        } catch (const RuntimeError& refused) {
          said = refused.file + ": " + refused.reason;
          return refused.code;
        }
        return 0;
      });
      if (run.exitCode == 200) GTEST_SKIP() << "cannot become another user here";
      if (c.refusal.empty()) {
        EXPECT_EQ(run.exitCode, 0) << run.said;
        EXPECT_EQ(reading ? std::optional<std::string>(run.said) : shared.folder.read(c.reaches),
                  reading ? shared.victimsBytes : "new");
      } else {
        EXPECT_EQ(run.exitCode, dos::accessDenied) << run.said;
        std::string refusal = c.refusal;
        if (refusal.find('@') != std::string::npos) refusal.replace(refusal.find('@'), 1, shared.folder.path());
        EXPECT_EQ(run.said, reading ? refusal : c.path + ": " + refusal);
        EXPECT_EQ(shared.folder.read("home/file"), shared.victimsBytes);
      }
      EXPECT_EQ(shared.folder.names(), (std::vector<std::string>{"M", "S", "home", "open"}));
    }
  }
}

// Renaming and removing by path walk the folders of the path under the
// same rule (the name itself is taken as it is, a link included): another
// user's folder link in the shared folder reaches nothing of the victim's.
TEST(PlatformSharedFolder, RenameAndRemoveThroughAnotherUsersFolderLinkAreRefused) {
  if (!test::whyNoTwoUsers().empty()) GTEST_SKIP() << test::whyNoTwoUsers();
  test::SharedFolders shared;
  shared.link("S/telix", "@/home", otherUser);
  test::AsUser run = test::runAs(victimUser, [&](std::string& said) {
    PosixFileSystem files(shared.folder.path());
    IoStatus removed = files.remove("S/telix/file");
    IoStatus renamed = files.rename("S/telix/file", "S/telix/moved");
    said = removed.reason + " | " + renamed.reason;
    return removed.code == dos::accessDenied && renamed.code == dos::accessDenied ? 0 : 1;
  });
  if (run.exitCode == 200) GTEST_SKIP() << "cannot become another user here";
  EXPECT_EQ(run.exitCode, 0) << run.said;
  EXPECT_EQ(run.said, "is " + planted + " | is " + planted);
  EXPECT_EQ(shared.folder.read("home/file"), shared.victimsBytes);
}

// The permissions a new output takes come from the file it is to replace.
// Another user who puts a file of her own at the output's name in the
// shared folder after the checks (here: before the new file is made) must
// give the new file nothing: the rename could never replace her file, and
// her 0666 would leave the output, or its temporary file while it waits
// for the rename, open to her. A file the rename may replace gives its
// bits as always: the user's own, or anyone's in a folder that is not
// sticky.
TEST(PlatformSharedFolder, ANewFileTakesNoPermissionsFromAFileItMayNotReplace) {
  if (!test::whyNoTwoUsers().empty()) GTEST_SKIP() << test::whyNoTwoUsers();
  struct Bits {
    const char* folder;
    uid_t owner;      // of the file at the name
    mode_t mode;      // its permission bits
    mode_t expected;  // the new file's, under the umask 022
  };
  const Bits table[] = {
      {"S", otherUser, 0666, 0644},
      {"S", victimUser, 0600, 0600},
      {"open", otherUser, 0666, 0666},
  };
  for (const Bits& row : table) {
    for (bool unnamed : {true, false}) {
      SCOPED_TRACE(std::string(row.folder) + (row.owner == victimUser ? ", the user's file" : ", another user's file") +
                   (unnamed ? ", unnamed" : ", named"));
      test::SharedFolders shared;
      const std::string at = std::string(row.folder) + "/name";
      shared.folder.write(at, "hers\n");
      shared.own(at, row.owner, row.mode);
      test::AsUser run = test::runAs(victimUser, [&](std::string& said) {
        ::umask(022);
        PosixFileSystem files(shared.folder.path());
        WalkedPath walked;
        IoStatus status = files.walk(row.folder, walked, true);
        if (!status.ok()) {
          said = status.reason;
          return 1;
        }
        std::unique_ptr<File> made = unnamed ? walked.folder->openUnnamed(status, "name")
                                             : walked.folder->open("name.new", OpenMode::createNew, status, "name");
        if (!made && status.ok()) return 3;  // no unnamed files here
        if (!made) {
          said = status.reason;
          return 2;
        }
        unsigned bits = 0;
        made->permissions(bits);
        char octal[8];
        std::snprintf(octal, sizeof octal, "%o", bits);
        said = octal;
        return 0;
      });
      if (run.exitCode == 200) GTEST_SKIP() << "cannot become another user here";
      if (run.exitCode == 3) continue;
      EXPECT_EQ(run.exitCode, 0) << run.said;
      char expected[8];
      std::snprintf(expected, sizeof expected, "%o", static_cast<unsigned>(row.expected));
      EXPECT_EQ(run.said, expected);
    }
  }
}

// The other user owns a folder S/d in the shared folder and swaps it, as
// fast as she can, with a link S/x to the victim's home (renameat2 with
// RENAME_EXCHANGE swaps the two names at once). The victim makes
// S/d/file again and again: each time in her folder or refused, never in
// the victim's home; and reads it back each time, never the victim's file.
TEST(PlatformSharedFolder, AFolderSwappedForALinkDuringTheRunsNeverGetsTheVictimsFileWrittenOrRead) {
  if (!test::whyNoTwoUsers().empty()) GTEST_SKIP() << test::whyNoTwoUsers();
  test::SharedFolders shared;
  shared.make("S/d", 0777, otherUser);
  shared.link("S/x", "@/home", otherUser);
  const std::string S = shared.folder.file("S");
  pid_t swapper = ::fork();
  if (swapper == 0) {
    if (::setresgid(otherUser, otherUser, otherUser) != 0 || ::setresuid(otherUser, otherUser, otherUser) != 0)
      ::_exit(200);
    int folder = ::open(S.c_str(), O_PATH | O_DIRECTORY);
    for (;;)
      if (::renameat2(folder, "d", folder, "x", RENAME_EXCHANGE) != 0) ::_exit(201);
  }
  int written = 0, refused = 0, read = 0, leaked = 0;
  test::AsUser run = test::runAs(victimUser, [&](std::string& said) {
    PosixFileSystem files(shared.folder.path());
    for (int i = 0; i < 300; ++i) {
      IoStatus status;
      try {
        auto output = ReplacementFile::create(files, "S/d/file", status);
        if (output && output->write("new", 3).ok() && output->commit().committed()) ++written;
      } catch (const RuntimeError& error) {
        if (error.code != dos::accessDenied) said += error.message() + "\n";
        ++refused;
      }
      if (auto input = files.open("S/d/file", OpenMode::read, status)) {
        std::string bytes(100, '\0');
        std::size_t got = 0;
        if (input->read(bytes.data(), bytes.size(), got).ok()) ++read;
        if (bytes.substr(0, got) == shared.victimsBytes) ++leaked;
      }
    }
    said += std::to_string(written) + " written, " + std::to_string(refused) + " refused, " + std::to_string(read) +
            " read, " + std::to_string(leaked) + " of them the victim's file";
    return leaked == 0 ? 0 : 1;
  });
  ::kill(swapper, SIGKILL);
  int status = 0;
  ::waitpid(swapper, &status, 0);
  if (run.exitCode == 200) GTEST_SKIP() << "cannot become another user here";
  ASSERT_TRUE(WIFSIGNALED(status)) << "the swapping stopped early: " << WEXITSTATUS(status);
  EXPECT_EQ(run.exitCode, 0) << run.said;
  EXPECT_EQ(shared.folder.read("home/file"), shared.victimsBytes) << run.said;
  std::vector<std::string> inHome;
  for (const auto& entry : std::filesystem::directory_iterator(shared.folder.file("home")))
    inHome.push_back(entry.path().filename().string());
  EXPECT_EQ(inHome, std::vector<std::string>{"file"}) << run.said;
}

}  // namespace
}  // namespace kwartel
