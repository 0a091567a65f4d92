// A long run in a real terminal (tmux, 80x25) that writes nothing for a long
// while: a list of a thousand BBSes with a keyword followed by millions
// without it, and only the BBSes with the keyword converted. Keys and the count must be
// looked at while the list is read, not only when an entry is written.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/test_support.h"
#include "support/tmux_session.h"

namespace kwartel {
namespace {

using namespace std::chrono_literals;
using test::TmuxSession;

const std::string oldDirectory = "the old phone directory";

const std::string keyword = "KWARTELWOORD";

// One entry in the list's columns: name 1-27, status 31, area code 32-36,
// the dash 37, the local number 38-45, speed flags from 48; the description
// from column 29.
std::string entryWithTheKeyword(int n) {
  std::string name = "Testbank " + std::to_string(n) + " BBS";
  name.resize(30, ' ');
  return name + " 020  -6231234   1294\r\n" + std::string(28, ' ') + keyword + "\r\n\r\n";
}

class ProgramLongRunJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    test::copyExamples(folder, {"PTTBASIS.DAT"});
    folder.write("TELIX.FON", oldDirectory);
  }
  // The list: `selected` entries that qualify, then entries that do not
  // (the run takes a few seconds over them).
  void writeList(int selected) {
    std::ofstream list(folder.file("ZEB0101.LST"), std::ios::binary);
    list << "ZEB-lijst voor een lange run\r\nNaam\r\n\r\n";
    for (int n = 1; n <= selected; ++n) list << entryWithTheKeyword(n);
    const std::string block = [] {
      std::string b;
      for (int i = 0; i < 65536; ++i) b += "A\r\n\r\n";
      return b;
    }();
    for (int i = 0; i < 300; ++i) list.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  // From the area code to the start of the run: every answer the default
  // but "only the BBSes with a keyword", and O at the existing directory.
  // On one thread the run takes seconds; read in pieces on `threads`
  // threads it takes less.
  void startTheRun(TmuxSession& session, int threads = 1) {
    test::startIn(session, folder.path(), "KWARTEL_THREADS=" + std::to_string(threads) + " " + KWARTEL_BINARY);
    ASSERT_TRUE(session.waitForText("Type uw netnummer in")) << session.screen();
    session.type("020");
    ASSERT_TRUE(session.waitForText("basisgebied konverteren")) << session.screen();
    for (const char* key : {"n", "n", "Enter", "n", "n", "n", "n", "j"}) session.send(key);
    ASSERT_TRUE(session.waitForText("Wat is het sleutelwoord")) << session.screen();
    session.type(keyword);
    for (const char* key : {"Enter", "Enter", "n", "n"}) session.send(key);
    ASSERT_TRUE(session.waitForText("In welke directory staat Telix")) << session.screen();
    ASSERT_NO_FATAL_FAILURE(test::answerTheFolderAndOverwrite(session, "n"));
    ASSERT_TRUE(session.waitForText("Aantal:")) << session.screen();
  }
  // Ctrl-C: exit status 130, the old directory byte for byte, no temporary.
  void interruptAndCheck(TmuxSession& session) {
    session.send("C-c");
    ASSERT_TRUE(session.waitForText("EXIT=130")) << session.screen();
    EXPECT_EQ(folder.read("TELIX.FON"), oldDirectory);
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"PTTBASIS.DAT", "TELIX.FON", "ZEB0101.LST"}));
    session.type("stty -a | tr ' ' '\\n' | grep -x -e icanon -e echo | tr '\\n' ' '; echo STTY");
    EXPECT_TRUE(session.waitForText("icanon echo STTY")) << session.screen();
  }
  test::TempFolder folder;
};

TEST_F(ProgramLongRunJourney, CtrlCEndsARunThatSelectsNothing) {
  writeList(0);
  TmuxSession session(80, 25, "tmux-256color");
  ASSERT_TRUE(session.started());
  startTheRun(session);
  std::this_thread::sleep_for(300ms);
  ASSERT_EQ(session.screen().find("EXIT="), std::string::npos) << "the run ended before the Ctrl-C";
  interruptAndCheck(session);
}

TEST_F(ProgramLongRunJourney, TheCountShowsTheLastEntryWrittenWhileTheRunGoesOn) {
  writeList(1000);
  TmuxSession session(80, 25, "tmux-256color");
  ASSERT_TRUE(session.started());
  startTheRun(session);
  ASSERT_TRUE(session.waitFor([](const std::string& screen) {
    return screen.find("Aantal: 1000\n") != std::string::npos || screen.find("EXIT=") != std::string::npos;
  })) << session.screen();
  std::string screen = session.screen();
  ASSERT_NE(screen.find("Aantal: 1000\n"), std::string::npos) << "the run ended before its count was shown\n" << screen;
  interruptAndCheck(session);
}

// Read in pieces on two threads, the list shows its count while it is read
// and answers Ctrl-C as on one thread.
TEST_F(ProgramLongRunJourney, InPiecesTheCountShowsAndCtrlCEndsTheRun) {
  writeList(1000);
  TmuxSession session(80, 25, "tmux-256color");
  ASSERT_TRUE(session.started());
  startTheRun(session, 2);
  ASSERT_TRUE(session.waitFor([](const std::string& screen) {
    return screen.find("Aantal: 1000\n") != std::string::npos || screen.find("EXIT=") != std::string::npos;
  })) << session.screen();
  ASSERT_EQ(session.screen().find("EXIT="), std::string::npos) << "the run ended before the Ctrl-C";
  interruptAndCheck(session);
}

TEST_F(ProgramLongRunJourney, CtrlZStopsTheRunAndAfterFgItFinishes) {
  writeList(1000);
  TmuxSession session(80, 25, "tmux-256color");
  ASSERT_TRUE(session.started());
  startTheRun(session);
  session.send("C-z");
  ASSERT_TRUE(session.waitForText("Stopped")) << session.screen();
  // Stopped half-way: the old directory is still there, and the new one
  // has no name yet (or a temporary one, where it cannot be made without).
  EXPECT_EQ(folder.read("TELIX.FON"), oldDirectory);
  EXPECT_EQ(folder.names().size(), test::namesWhileWriting(folder, 3));
  test::expectTerminalRestored(session);
  session.type("fg >/dev/null; echo RESUMED=$?");
  ASSERT_TRUE(session.waitForText("RESUMED=0", 20s)) << session.screen();
  EXPECT_NE(session.screen().find("Totaal gekonverteerd       : 1000"), std::string::npos) << session.screen();
  EXPECT_EQ(folder.read("TELIX.FON").value_or("").size(), 64u + 1000 * 86u);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"PTTBASIS.DAT", "TELIX.FON", "ZEB0101.LST"}));
}

}  // namespace
}  // namespace kwartel
