// Journeys of the built program in a real terminal (tmux, 80x25), for what
// only the terminal back end does: keys as the terminal sends them, Esc at
// once, colours on screen, and the terminal restored on Ctrl-C and hang-up
// with the old phone directory untouched and no temporary file left.

#include <gtest/gtest.h>

#include <csignal>

#include "support/test_support.h"
#include "support/tmux_session.h"

namespace kwartel {
namespace {

using test::expectTerminalRestored;
using test::TmuxSession;

class ProgramJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    test::copyExamples(folder, {"ZEB0101.LST", "PTTBASIS.DAT"});
    folder.write("TELIX.FON", "the old phone directory");
  }
  void start(TmuxSession& session) {
    test::startIn(session, folder.path(), KWARTEL_BINARY);
    ASSERT_TRUE(session.waitForText("Type uw netnummer in")) << session.screen();
  }
  // The answers that lead from the area-code question to the existing-file
  // question and past it (O: overwrite) to the manual selection form.
  void answerUpToTheForm(TmuxSession& session) {
    session.type("020");
    ASSERT_TRUE(session.waitForText("basisgebied konverteren")) << session.screen();
    ASSERT_NO_FATAL_FAILURE(test::answerDefaultsUpToTheTelixFolder(session));
    ASSERT_NO_FATAL_FAILURE(test::answerTheFolderAndOverwrite(session, "j"));
    ASSERT_TRUE(session.waitForText("Handmatige Selektie")) << session.screen();
  }
  void expectOldDirectoryAndNoTemporary() {
    EXPECT_EQ(folder.read("TELIX.FON"), "the old phone directory");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"PTTBASIS.DAT", "TELIX.FON", "ZEB0101.LST"}));
  }
  test::TempFolder folder;
};

TEST_F(ProgramJourney, BannerInWhiteOnBlueAndEscAbortsAtOnce) {
  TmuxSession session(80, 25, "tmux-256color");
  ASSERT_TRUE(session.started());
  start(session);
  std::string coloured = session.screen(true);
  // Banner: white on blue; the question: light grey on black.
  EXPECT_NE(coloured.find("\x1b[97m\x1b[44m\xE2\x95\x92"), std::string::npos) << coloured;
  session.type("020");
  ASSERT_TRUE(session.waitForText("basisgebied konverteren (j/N)?")) << session.screen();
  session.send("Escape");
  ASSERT_TRUE(session.waitForText("EXIT=0", std::chrono::milliseconds(1500))) << session.screen();
  std::vector<std::string> screen = test::lines(session.screen());
  ASSERT_GE(screen.size(), 7u);
  // The last screen stays, with the shell below it.
  EXPECT_EQ(screen[1].substr(0, 17), "│ KWARTEL 4.00 ");
  EXPECT_EQ(screen[5], "KWARTEL afgebroken.");
  expectOldDirectoryAndNoTemporary();
}

TEST_F(ProgramJourney, ArrowKeyAnswersTwoQuestions) {
  TmuxSession session(80, 25, "tmux-256color");
  ASSERT_TRUE(session.started());
  start(session);
  session.type("020");
  ASSERT_TRUE(session.waitForText("basisgebied konverteren")) << session.screen();
  // Up is two key presses, 0 and 72: a "no" to the base-area question and a
  // "no" to the marking question; the speed question follows.
  session.send("Up");
  ASSERT_TRUE(session.waitForText("Hoogste lijnsnelheid van uw modem")) << session.screen();
  session.send("C-c");
  ASSERT_TRUE(session.waitForText("EXIT=130")) << session.screen();
}

// Ctrl-C and a hang-up on the manual selection form: ReleaseTerminalInterrupt.

TEST_F(ProgramJourney, ResizeDuringARunRedrawsAndTheRunFinishes) {
  TmuxSession session(80, 25, "tmux-256color");
  ASSERT_TRUE(session.started());
  start(session);
  answerUpToTheForm(session);
  // Too small: the request replaces the form, and the run waits.
  session.resize(50, 12);
  ASSERT_TRUE(session.waitForText("minstens 80x25")) << session.screen();
  session.resize(80, 25);
  // tmux brings the lines it scrolled away back first; the program's redraw
  // then replaces the request with the whole form.
  ASSERT_TRUE(session.waitFor([](const std::string& screen) {
    return screen.find("minstens 80x25") == std::string::npos &&
           screen.find("Naam van het BBS: Grachtengordel BBS") != std::string::npos &&
           screen.find("Kies: [N]iet Selekteren") != std::string::npos;
  })) << session.screen();
  // A: the rest goes automatically; the run finishes and replaces the old
  // directory with the complete new one.
  session.send("a");
  ASSERT_TRUE(session.waitForText("EXIT=0")) << session.screen();
  EXPECT_NE(session.screen().find("Totaal gekonverteerd       : 9"), std::string::npos) << session.screen();
  std::string directory = folder.read("TELIX.FON").value_or("");
  EXPECT_EQ(directory.size(), 64u + 9 * 86u);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"PTTBASIS.DAT", "TELIX.FON", "ZEB0101.LST"}));
  expectTerminalRestored(session);
}

// The screens that end the program at once, as the terminal shows them;
// after a stop for want of input, standard error's line stands below the
// screen, before the shell's prompt.
struct EndScreenCase {
  const char* name;
  std::vector<std::string> files;  // of the examples, copied into a fresh folder
  std::string arguments;
  std::vector<std::string> rows;  // rows 6 on
  int exitStatus = 0;
  std::string errorLine = {};
};

class ProgramJourneyEndScreen : public ::testing::TestWithParam<EndScreenCase> {};

TEST_P(ProgramJourneyEndScreen, StaysOnTheTerminal) {
  if (!test::haveTmux()) GTEST_SKIP() << "tmux is not installed";
  const EndScreenCase& c = GetParam();
  test::TempFolder folder;
  for (const auto& name : c.files) test::copyExample(folder, name == "ZEB2.LST" ? "ZEB0101.LST" : name, name);
  TmuxSession session(80, 25, "tmux-256color");
  ASSERT_TRUE(session.started());
  test::startIn(session, folder.path(), std::string(KWARTEL_BINARY) + " " + c.arguments);
  const std::string exit = "EXIT=" + std::to_string(c.exitStatus);
  ASSERT_TRUE(session.waitForText(exit)) << session.screen();
  std::vector<std::string> rows = c.rows;
  if (!c.errorLine.empty()) rows.push_back(c.errorLine);
  std::vector<std::string> screen = test::lines(session.screen());
  ASSERT_GE(screen.size(), 6 + rows.size()) << session.screen();
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(screen[5 + i], rows[i]) << c.name << " row " << 6 + i;
  EXPECT_EQ(screen[5 + rows.size()].rfind(exit, 0), 0u) << session.screen();
}

TEST(ProgramJourneyUsage, OptionWordsStandInYellow) {
  if (!test::haveTmux()) GTEST_SKIP() << "tmux is not installed";
  test::TempFolder folder;
  test::copyExamples(folder, {"ZEB0101.LST"});
  TmuxSession session(80, 25, "tmux-256color");
  ASSERT_TRUE(session.started());
  test::startIn(session, folder.path(), std::string(KWARTEL_BINARY) + " HELP");
  ASSERT_TRUE(session.waitForText("EXIT=0")) << session.screen();
  std::string coloured = session.screen(true);
  // Yellow (bright yellow, 93) for the option word, light grey (37) after it.
  EXPECT_NE(coloured.find("\x1b[93m         Edit\x1b[37m     - PTTBASIS.DAT editor."), std::string::npos) << coloured;
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ProgramJourneyEndScreen,
    ::testing::Values(EndScreenCase{"usage", {"ZEB0101.LST"}, "HELP", test::usageRows},
                      EndScreenCase{"no list",
                                    {"PTTBASIS.DAT"},
                                    "",
                                    {"ZEBxx.LST niet gevonden in huidige directory.", "KWARTEL afgebroken."},
                                    1,
                                    "kwartel: ZEB*.LST: no BBS list in the current folder"},
                      EndScreenCase{
                          "two lists",
                          {"ZEB0101.LST", "ZEB2.LST"},
                          "",
                          {"Meerdere ZEB-lijsten gevonden, delete de oude ZEB-lijst(en)!", "KWARTEL afgebroken."},
                          1,
                          "kwartel: ZEB*.LST: 2 BBS lists in the current folder (ZEB0101.LST, ZEB2.LST)"},
                      EndScreenCase{"no table",
                                    {"ZEB0101.LST"},
                                    "",
                                    {"PTTBASIS.DAT niet gevonden!", "KWARTEL afgebroken."},
                                    1,
                                    "kwartel: PTTBASIS.DAT: the base-area table is not in the current folder"}),
    [](const auto& p) { return test::caseTitle(p.param.name); });

}  // namespace
}  // namespace kwartel
