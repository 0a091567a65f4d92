// Ctrl-Z and fg with the built program in a real terminal (tmux, 80x25): at
// a question, on the manual form and in the editor the program stops with
// the terminal restored, and after fg it shows its screen again and goes on
// where it was; the run then finishes and writes its file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/test_support.h"
#include "support/tmux_session.h"

namespace kwartel {
namespace {

using test::TmuxSession;

class ProgramSuspendJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    test::copyExamples(folder, {"ZEB0101.LST", "PTTBASIS.DAT"});
    folder.write("TELIX.FON", "the old phone directory");
  }
  void start(TmuxSession& session, const std::string& arguments = "") {
    test::startIn(session, folder.path(), KWARTEL_BINARY + arguments);
  }
  // Stops the program (Ctrl-Z typed, or SIGTSTP from outside), checks the
  // shell has the terminal, and continues it with fg; `resumed` is the
  // marker the shell prints when the program ends after this fg.
  void suspendAndResume(TmuxSession& session, bool fromOutside, const std::string& resumed,
                        const std::string& shownAgain) {
    if (fromOutside) {
      int status = 0;
      test::run("pkill -TSTP -P " + session.display("#{pane_pid}"), &status);
      ASSERT_EQ(status, 0);
    } else {
      session.send("C-z");
    }
    ASSERT_TRUE(session.waitForText("Stopped")) << session.screen();
    test::expectTerminalRestored(session);
    session.type("fg >/dev/null; echo " + resumed + "=$?");
    ASSERT_TRUE(session.waitFor([&](const std::string& screen) {
      return screen.find("Stopped") == std::string::npos && screen.find(shownAgain) != std::string::npos;
    })) << session.screen();
    EXPECT_EQ(session.display("#{alternate_on}"), "0");
  }
  test::TempFolder folder;
};

TEST_F(ProgramSuspendJourney, AtAQuestionAndOnTheFormThenTheRunFinishes) {
  TmuxSession session(80, 25, "tmux-256color");
  ASSERT_TRUE(session.started());
  start(session);
  ASSERT_TRUE(session.waitForText("Type uw netnummer in")) << session.screen();
  session.type("020");
  ASSERT_TRUE(session.waitForText("basisgebied konverteren")) << session.screen();
  suspendAndResume(session, false, "FIRST", "basisgebied konverteren");
  ASSERT_NO_FATAL_FAILURE(test::answerDefaultsUpToTheTelixFolder(session));
  ASSERT_NO_FATAL_FAILURE(test::answerTheFolderAndOverwrite(session, "j"));
  ASSERT_TRUE(session.waitForText("Naam van het BBS: Grachtengordel BBS")) << session.screen();
  suspendAndResume(session, true, "SECOND", "Naam van het BBS: Grachtengordel BBS");
  EXPECT_NE(session.screen().find("Kies: [N]iet Selekteren"), std::string::npos) << session.screen();
  // A: the rest goes automatically; the run finishes and replaces the old
  // directory with the complete new one.
  session.send("a");
  ASSERT_TRUE(session.waitForText("SECOND=0")) << session.screen();
  EXPECT_NE(session.screen().find("Totaal gekonverteerd       : 9"), std::string::npos) << session.screen();
  EXPECT_EQ(folder.read("TELIX.FON").value_or("").size(), 64u + 9 * 86u);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"PTTBASIS.DAT", "TELIX.FON", "ZEB0101.LST"}));
  test::expectTerminalRestored(session);
}

TEST_F(ProgramSuspendJourney, InTheEditor) {
  TmuxSession session(80, 25, "tmux-256color");
  ASSERT_TRUE(session.started());
  start(session, " EDIT");
  ASSERT_TRUE(session.waitForText("eranderen")) << session.screen();
  suspendAndResume(session, false, "RESUMED", "eranderen");
  session.send("V");
  ASSERT_TRUE(session.waitForText("Nummer [0-16]")) << session.screen();
  session.send("C-c");
  ASSERT_TRUE(session.waitForText("RESUMED=130")) << session.screen();
  test::expectTerminalRestored(session);
}

}  // namespace
}  // namespace kwartel
