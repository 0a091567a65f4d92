#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "basearea/base_area_test_support.h"

namespace kwartel {
namespace {

using test::backgroundAt;
using test::baseAreaRecord;
using test::foregroundAt;
using test::runEditor;
using test::screenRow;
using test::screenText;
using test::ScriptedRun;

const std::string menuLine = "[V]eranderen, [S]pring basisgebied of andere toets voor verder.";
const std::string jumpPrompt = "Type Netnummer in (02153 --> 02150!) :";
const std::string slotPrompt = "Nummer [0-16] (0=Basisgebied):";
const std::string numberPrompt = "Nieuw basisgebied nummer:";
const std::string codePrompt = "Welk netnummer moet er voor in de plaats:";
const std::string stopQuestion = "Wilt u echt stoppen (j/n)?";
const std::string writtenText = "Klaar! Rename PTTBASIS.NEW naar PTTBASIS.DAT.";
const std::string esc = "\x1B";

// Four base areas; 20 is carried by rows 1 and 3, so a jump to it shows row 3.
const std::string fourRows = baseAreaRecord(20, {20, 2900, 2940}) + baseAreaRecord(2150, {2150, 2500}) +
                             baseAreaRecord(20, {2990}) + baseAreaRecord(-5, {-20, 0, 7});

// The editor over `table` with `keys`; the run stays for the test to read.
struct Session {
  Session(const std::string& table, const std::string& keys) : run(keys) {
    run.folder.write("PTTBASIS.DAT", table);
    exitCode = runEditor(run);
  }
  ScriptedRun run;
  int exitCode = -1;
  const ScreenBuffer& screen() const { return run.screen(); }
  std::string heading() const { return screenRow(screen(), 7); }
  std::string prompt() const { return screenRow(screen(), 5); }
  std::optional<std::string> written() const { return run.folder.read("PTTBASIS.NEW"); }
};

std::string headingFor(int number) { return "Basisgebied: 0" + std::to_string(number) + "    [ESC] - Stoppen"; }

TEST(BaseAreaEditor, RowScreenShowsTheMenuTheHeadingAndSixteenSlotsInTheirColours) {
  Session s(baseAreaRecord(2150, {2150, 2500, 2520, 0, 0, 0, 0, 0, 0, 2230, 0, 0, 0, 0, 0, -2}), "");
  ASSERT_EQ(s.exitCode, 1);  // waiting for a key on row 1
  const ScreenBuffer& screen = s.screen();
  EXPECT_EQ(screenRow(screen, 2).substr(0, 14), "\xB3 KWARTEL 4.00");
  EXPECT_EQ(backgroundAt(screen, 40, 4), colour::blue);

  ASSERT_EQ(menuLine.size(), 63u);
  EXPECT_EQ(s.prompt(), menuLine);
  for (int column = 1; column <= 63; ++column) {
    bool keyLetter = column == 2 || column == 16;
    EXPECT_EQ(foregroundAt(screen, column, 5), keyLetter ? colour::yellow : colour::lightCyan) << column;
    EXPECT_EQ(backgroundAt(screen, column, 5), colour::black) << column;
  }
  EXPECT_EQ(screenRow(screen, 6), "");

  EXPECT_EQ(s.heading(), headingFor(2150));
  for (int column = 1; column <= 18; ++column) EXPECT_EQ(foregroundAt(screen, column, 7), colour::white) << column;
  for (int column = 19; column <= 37; ++column) EXPECT_EQ(foregroundAt(screen, column, 7), colour::lightGrey) << column;
  EXPECT_EQ(screenRow(screen, 8), "");

  const char* expected[16] = {"1 :   2150", "2 :   2500", "3 :   2520", "4 :   0",    "5 :   0", "6 :   0",
                              "7 :   0",    "8 :   0",    "9 :   0",    "10:   2230", "11:   0", "12:   0",
                              "13:   0",    "14:   0",    "15:   0",    "16:   -2"};
  for (int k = 1; k <= 16; ++k) {
    int row = 8 + k;
    SCOPED_TRACE("slot " + std::to_string(k));
    EXPECT_EQ(screenRow(screen, row), expected[k - 1]);
    EXPECT_EQ(foregroundAt(screen, 1, row), colour::cyan);
    if (k >= 10) { EXPECT_EQ(foregroundAt(screen, 2, row), colour::cyan); }
    EXPECT_EQ(foregroundAt(screen, 3, row), colour::green);
    EXPECT_EQ(foregroundAt(screen, 7, row), colour::lightGreen);
  }
  EXPECT_EQ(screenRow(screen, 25), "");
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.row(), 25);
  EXPECT_FALSE(screen.cursorVisible());
  EXPECT_EQ(screen.foreground(), colour::lightGreen);
  EXPECT_FALSE(s.written());
}

TEST(BaseAreaEditor, NegativeNumbersShowTheirSignAfterTheLiteralZero) {
  Session s(baseAreaRecord(-5, {-20}), "");
  EXPECT_EQ(s.heading(), headingFor(-5));
  EXPECT_EQ(s.heading().substr(0, 16), "Basisgebied: 0-5");
  EXPECT_EQ(screenRow(s.screen(), 9), "1 :   -20");
}

// What the editor shows after a key on row 1 of four, the keys then running out.
TEST(BaseAreaEditor, EachKeyLeadsToItsScreen) {
  struct Case {
    std::string keys;
    std::string row5;
    std::string row7;
  };
  const Case cases[] = {
      {"x", menuLine, headingFor(2150)},  // any other key: the next row
      {" ", menuLine, headingFor(2150)},
      {"\r", menuLine, headingFor(2150)},
      {"S", jumpPrompt, headingFor(20)},
      {"s", jumpPrompt, headingFor(20)},
      {"V", slotPrompt, headingFor(20)},
      {"v", slotPrompt, headingFor(20)},
      {"V0\r", numberPrompt, headingFor(20)},
      {"V16\r", codePrompt, headingFor(20)},
      {esc, menuLine, stopQuestion},
      {esc + "n", menuLine, headingFor(20)},  // declined: the same row again
      {esc + "x", menuLine, headingFor(20)},
      {"V3\r4\r", menuLine, headingFor(20)},  // changed: the same row again
      {"xx", menuLine, headingFor(20)},       // row 3
      {"xxx", menuLine, headingFor(-5)},      // row 4
      // A special key is two presses: 0 moves on, the scan code counts as a key.
      {std::string("\0H", 2), menuLine, headingFor(20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("keys: " + c.keys);
    Session s(fourRows, c.keys);
    EXPECT_EQ(s.exitCode, 1);
    EXPECT_EQ(s.prompt(), c.row5);
    EXPECT_EQ(s.heading(), c.row7);
    EXPECT_FALSE(s.screen().cursorVisible());
    EXPECT_FALSE(s.written());
  }
}

TEST(BaseAreaEditor, PromptsAreYellowOverTheBlankedMenuLine) {
  Session jump(fourRows, "S");
  EXPECT_EQ(foregroundAt(jump.screen(), 1, 5), colour::yellow);
  EXPECT_EQ(foregroundAt(jump.screen(), 39, 5), colour::yellow);
  // The blanks over the rest of the menu line took the slot lines' colour.
  EXPECT_EQ(foregroundAt(jump.screen(), 63, 5), colour::lightGreen);
  EXPECT_EQ(jump.screen().column(), 40);
  EXPECT_EQ(jump.screen().row(), 5);

  // The value prompt stands over 32 blanks: the slot prompt and its answer.
  Session value(fourRows, "V12\r");
  EXPECT_EQ(value.prompt(), codePrompt);
  EXPECT_EQ(foregroundAt(value.screen(), 1, 5), colour::yellow);
  EXPECT_EQ(value.screen().column(), 43);

  // The stop question is in the colour then current.
  Session stop(fourRows, esc);
  EXPECT_EQ(foregroundAt(stop.screen(), 1, 7), colour::lightGreen);
  EXPECT_EQ(stop.screen().column(), 27);
}

TEST(BaseAreaEditor, TheDeleteKeyMovesOnOneRowAndOpensTheJumpPromptThere) {
  Session s(fourRows, std::string("\0S", 2));
  EXPECT_EQ(s.exitCode, 1);
  EXPECT_EQ(s.heading(), headingFor(2150));
  EXPECT_EQ(s.prompt(), jumpPrompt);
}

// On the last row, V, a declined stop and a jump that finds nothing show the
// last row again; only another key ends the editor.
TEST(BaseAreaEditor, TheLastRowStaysUntilAnotherKeyOrAYes) {
  const std::string onLastRow = "xxx";
  const std::string stays[] = {"V3\r7\r", esc + "n", "S999\r", "S-1\r"};
  for (const std::string& keys : stays) {
    SCOPED_TRACE("keys: " + keys);
    {
      Session s(fourRows, onLastRow + keys);
      EXPECT_EQ(s.exitCode, 1);
      EXPECT_EQ(s.heading(), headingFor(-5));
      EXPECT_EQ(s.prompt(), menuLine);
      EXPECT_FALSE(s.written());
    }
    {
      Session s(fourRows, onLastRow + keys + "x");
      EXPECT_EQ(s.exitCode, 0);
      EXPECT_TRUE(s.written());
      EXPECT_EQ(s.heading(), writtenText);
    }
  }
}

TEST(BaseAreaEditor, AJumpShowsTheLastRowWithThatNumber) {
  struct Case {
    std::string keys;
    std::string row9;  // slot 1 tells the rows apart
  };
  const Case cases[] = {
      {"S20\r", "1 :   2990"},      // rows 1 and 3 carry 20: row 3
      {"xxS2150\r", "1 :   2150"},  // back to row 2
      {"xxS20\rx", "1 :   -20"},    // from row 3 on to row 4
      {"xxxS-5\r", "1 :   -20"},    // negative numbers match
      {"xS0\r", "1 :   2150"},      // nothing has 0: the same row
      {"S020\r", "1 :   2990"},     // leading zero: the same number
      {"S+2150\r", "1 :   2150"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("keys: " + c.keys);
    Session s(fourRows, c.keys);
    EXPECT_EQ(s.exitCode, 1);
    EXPECT_EQ(screenRow(s.screen(), 9), c.row9);
    EXPECT_EQ(s.prompt(), menuLine);
  }
}

TEST(BaseAreaEditor, AJumpCanReachRowOne) {
  const std::string table = baseAreaRecord(30, {1}) + baseAreaRecord(40, {2}) + baseAreaRecord(50, {3});
  Session s(table, "xxS30\r");
  EXPECT_EQ(s.heading(), headingFor(30));
  EXPECT_EQ(screenRow(s.screen(), 9), "1 :   1");
  // Row 1 is then the row on the screen: the next key goes on to row 2.
  Session on(table, "xxS30\rx");
  EXPECT_EQ(on.heading(), headingFor(40));
}

TEST(BaseAreaEditor, ZeroMatchesARowWhoseNumberIsZero) {
  Session s(baseAreaRecord(0, {11}) + baseAreaRecord(40, {22}), "xS0\r");
  EXPECT_EQ(screenRow(s.screen(), 9), "1 :   11");
}

TEST(BaseAreaEditor, TwoNumbersOnOneLineAnswerTwoPromptsButTheSlotPromptDropsItsRest) {
  // "3 99": slot 3, the 99 dropped. "123 5": the value 123, and the 5 answers
  // the next slot prompt without waiting. "77 2150": the value of slot 5, and
  // 2150 answers the jump prompt that follows.
  const std::string keys = std::string("V3 99\r123 5\r") + "V" + "77 2150\r" + "S" + esc + "j";
  Session s(fourRows, keys);
  ASSERT_EQ(s.exitCode, 0);
  std::string expected = baseAreaRecord(20, {20, 2900, 123, 0, 77}) + fourRows.substr(34);
  EXPECT_EQ(s.written(), expected);
  EXPECT_EQ(screenRow(s.screen(), 9), "1 :   2150");  // the jump went to row 2
}

TEST(BaseAreaEditor, AJumpAnswerLeavesTheRestOfItsLineForTheNextPrompt) {
  // The 4 after the jump's number is the slot number of the next change.
  Session s(fourRows, "S2150 4\rV555\r" + esc + "j");
  ASSERT_EQ(s.exitCode, 0);
  std::string expected = fourRows.substr(0, 34) + baseAreaRecord(2150, {2150, 2500, 0, 555}) + fourRows.substr(68);
  EXPECT_EQ(s.written(), expected);
}

TEST(BaseAreaEditor, AnEmptyLineAtANumberPromptMovesToTheNextRowAndWaits) {
  Session waiting(fourRows, "V\r");
  EXPECT_EQ(waiting.exitCode, 1);
  EXPECT_EQ(waiting.prompt(), slotPrompt);
  EXPECT_EQ(waiting.screen().column(), 1);
  EXPECT_EQ(waiting.screen().row(), 6);

  Session answered(fourRows, "V\r\r2\r\r-7\r" + esc + "j");
  ASSERT_EQ(answered.exitCode, 0);
  EXPECT_EQ(answered.written(), baseAreaRecord(20, {20, -7, 2940}) + fourRows.substr(34));
}

TEST(BaseAreaEditor, BothKindsOfValueAreStoredInTheRowOnTheScreen) {
  Session s(fourRows, "xV0\r2160\rV16\r-32768\rV1\r32767\r" + esc + "J");
  ASSERT_EQ(s.exitCode, 0);
  std::string expected = fourRows.substr(0, 34) +
                         baseAreaRecord(2160, {32767, 2500, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -32768}) +
                         fourRows.substr(68);
  EXPECT_EQ(s.written(), expected);
  // The row screen drawn again after each change shows the new values.
  EXPECT_EQ(screenRow(s.screen(), 9), "1 :   32767");
  EXPECT_EQ(screenRow(s.screen(), 10), "2 :   2500");
  EXPECT_EQ(screenRow(s.screen(), 24), "16:   -32768");
}

// The blanks over the menu line and the heading end exactly where they
// should: on row 1 the screen was cleared in light grey, and the blanks take
// the slot lines' light green.
TEST(BaseAreaEditor, TheBlankRunsOverTheMenuAndTheHeadingHaveTheirLength) {
  Session jump(fourRows, "S");
  EXPECT_EQ(foregroundAt(jump.screen(), 74, 5), colour::lightGreen);
  EXPECT_EQ(foregroundAt(jump.screen(), 75, 5), colour::lightGrey);

  Session stop(fourRows, esc);
  EXPECT_EQ(foregroundAt(stop.screen(), 38, 7), colour::lightGreen);
  EXPECT_EQ(foregroundAt(stop.screen(), 39, 7), colour::lightGrey);
  // A heading of 38 characters disappears whole under the stop question.
  Session longest(baseAreaRecord(-2150, {}), esc);
  EXPECT_EQ(longest.heading(), stopQuestion);
}

// A bad answer asks the same prompt again at (1,5), changes nothing and drops
// the rest of its line; the next good answer is taken.
TEST(BaseAreaEditor, ABadAnswerAsksTheSamePromptAgain) {
  struct Case {
    std::string before;  // keys up to the prompt
    std::string bad;     // the bad answer's line, with a good number after it
    std::string prompt;
    std::string after;  // a good answer, then the change's other answer
    std::string expected;
  };
  const std::string row1 = fourRows.substr(0, 34), rest = fourRows.substr(34);
  const std::vector<std::string> badWords = {"abc", "-", "+", "12x", "3.5", "99999999999999999999999"};
  std::vector<Case> cases;
  for (const std::string& word : badWords) {
    cases.push_back({"V", word + " 2", slotPrompt, "2\r444\r", baseAreaRecord(20, {20, 444, 2940}) + rest});
    cases.push_back({"V2\r", word + " 9", codePrompt, "444\r", baseAreaRecord(20, {20, 444, 2940}) + rest});
    cases.push_back({"V0\r", word + " 9", numberPrompt, "444\r", baseAreaRecord(444, {20, 2900, 2940}) + rest});
    cases.push_back(
        {"S", word + " 20", jumpPrompt, "2150\rV1\r9\r", row1 + baseAreaRecord(2150, {9, 2500}) + fourRows.substr(68)});
  }
  for (const char* slot : {"17", "-1", "256", "272"})  // 256 and 272 would be 0 and 16 in eight bits
    cases.push_back(
        {"V", std::string(slot) + " 2", slotPrompt, "2\r444\r", baseAreaRecord(20, {20, 444, 2940}) + rest});
  for (const char* value : {"32768", "-32769", "65536", "2147483648"}) {
    cases.push_back(
        {"V2\r", std::string(value) + " 9", codePrompt, "444\r", baseAreaRecord(20, {20, 444, 2940}) + rest});
    cases.push_back({"S", std::string(value) + " 20", jumpPrompt, "2150\rV1\r9\r",
                     row1 + baseAreaRecord(2150, {9, 2500}) + fourRows.substr(68)});
  }
  cases.push_back({"S", "-65516 20", jumpPrompt, "2150\rV1\r9\r",  // -65516 is 20 in sixteen bits
                   row1 + baseAreaRecord(2150, {9, 2500}) + fourRows.substr(68)});

  for (const Case& c : cases) {
    SCOPED_TRACE("keys: " + c.before + " then " + c.bad);
    {
      Session s(fourRows, c.before + c.bad + "\r");
      EXPECT_EQ(s.exitCode, 1);
      EXPECT_EQ(s.prompt(), c.prompt);
      EXPECT_EQ(foregroundAt(s.screen(), 1, 5), colour::yellow);
      EXPECT_EQ(s.screen().row(), 5);
      EXPECT_EQ(s.screen().column(), static_cast<int>(c.prompt.size()) + 2);
      EXPECT_EQ(s.heading(), headingFor(20));
    }
    {
      Session s(fourRows, c.before + c.bad + "\r" + c.after + esc + "j");
      ASSERT_EQ(s.exitCode, 0);
      EXPECT_EQ(s.written(), c.expected);
    }
  }
}

TEST(BaseAreaEditor, AnEmptyTableWritesAnEmptyNewTableAtOnce) {
  Session s("", "");
  ASSERT_EQ(s.exitCode, 0);
  EXPECT_EQ(s.written(), "");
  EXPECT_EQ(screenRow(s.screen(), 3).substr(0, 17), "\xB3 DESQview aware.");
  EXPECT_EQ(screenRow(s.screen(), 5), "");
  EXPECT_EQ(screenRow(s.screen(), 6), "");
  EXPECT_EQ(screenRow(s.screen(), 7), writtenText);
  EXPECT_EQ(foregroundAt(s.screen(), 1, 7), colour::lightGrey);
  EXPECT_EQ(s.screen().row(), 24);
  EXPECT_EQ(s.screen().column(), 1);
  EXPECT_TRUE(s.screen().cursorVisible());
}

TEST(BaseAreaEditor, SteppingThroughEveryRowWritesAnEqualFile) {
  std::string full;
  for (int r = 1; r <= 200; ++r) full += baseAreaRecord(r * 10 - 1000, {r, -r, 0, 32767, -32768});
  const std::string tables[] = {fourRows, baseAreaRecord(2150), full};
  for (const std::string& table : tables) {
    SCOPED_TRACE(std::to_string(table.size() / 34) + " rows");
    Session s(table, std::string(table.size() / 34, 'x'));
    ASSERT_EQ(s.exitCode, 0);
    EXPECT_EQ(s.written(), table);
    EXPECT_EQ(s.run.folder.read("PTTBASIS.DAT"), table);
    EXPECT_EQ(s.run.backend.keysLeft(), 0u);
  }
}

TEST(BaseAreaEditor, StoppingWithAYesWritesTheTableOverTheLastRowScreen) {
  for (const char* yes : {"J", "j"}) {
    SCOPED_TRACE(yes);
    Session s(fourRows, "x" + esc + yes);
    ASSERT_EQ(s.exitCode, 0);
    EXPECT_EQ(s.written(), fourRows);
    EXPECT_EQ(s.heading(), writtenText);
    EXPECT_EQ(foregroundAt(s.screen(), 1, 7), colour::lightGreen);
    // The rest of the last row screen stays.
    EXPECT_EQ(s.prompt(), menuLine);
    EXPECT_EQ(screenRow(s.screen(), 9), "1 :   2150");
    EXPECT_EQ(s.screen().row(), 24);
    EXPECT_EQ(s.screen().column(), 1);
    EXPECT_TRUE(s.screen().cursorVisible());
    EXPECT_EQ(s.run.backend.keysLeft(), 0u);
  }
}

TEST(BaseAreaEditor, AMissingTableEndsTheEditorWithItsMessage) {
  ScriptedRun run("x");
  ASSERT_EQ(runEditor(run), exitUnusableInput);
  EXPECT_EQ(screenRow(run.screen(), 5), "");
  EXPECT_EQ(screenRow(run.screen(), 6), "PTTBASIS.DAT niet gevonden!");
  EXPECT_EQ(screenRow(run.screen(), 7), "KWARTEL afgebroken.");
  EXPECT_TRUE(run.screen().cursorVisible());
  EXPECT_FALSE(run.folder.exists("PTTBASIS.NEW"));
  EXPECT_EQ(run.backend.keysLeft(), 1u);
}

// A whole session as a user types it: change the base-area number and an
// area code of row 1, jump to a base area, change a code there, look at the
// next row, and stop.
TEST(BaseAreaEditorSession, ChangesJumpsAndStopsWithYes) {
  const std::string table = baseAreaRecord(20, {20, 2900, 2940}) + baseAreaRecord(2150, {2150, 2500}) +
                            baseAreaRecord(2500, {2500, 2520}) + baseAreaRecord(-5, {-20});
  std::string keys;
  keys += "v0\r2990\r";   // row 1: the base-area number 20 becomes 2990
  keys += "V3\r2970\r";   // row 1: area code 3 (2940) becomes 2970
  keys += "s2500\r";      // to row 3
  keys += "V2\r-2520\r";  // row 3: area code 2 becomes -2520
  keys += "x";            // on to row 4
  keys += esc + "n";      // not yet
  keys += esc + "j";      // stop and write
  Session s(table, keys);
  ASSERT_EQ(s.exitCode, 0);
  const std::string expected = test::words16({2990, 20, 2900, 2970, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
                               test::words16({2150, 2150, 2500, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
                               test::words16({2500, 2500, -2520, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
                               test::words16({-5, -20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(s.written(), expected);
  EXPECT_EQ(s.run.folder.read("PTTBASIS.DAT"), table);
  EXPECT_EQ(s.run.folder.names(), (std::vector<std::string>{"PTTBASIS.DAT", "PTTBASIS.NEW"}));
  EXPECT_EQ(s.heading(), writtenText);
  EXPECT_EQ(screenRow(s.screen(), 9), "1 :   -20");  // the last row screen, row 4
  EXPECT_TRUE(s.screen().cursorVisible());
  EXPECT_EQ(s.run.backend.keysLeft(), 0u);
}

// The same kind of session through the built program in scripted mode: the
// keys on standard input, the last screen on standard output.
TEST(BaseAreaEditorSession, TheProgramInScriptedModeWritesTheNewTable) {
  test::TempFolder folder;
  folder.write("ZEB0101.LST", "");
  const std::string table = baseAreaRecord(20, {20, 2900}) + baseAreaRecord(2150, {2150, 2500});
  folder.write("PTTBASIS.DAT", table);
  folder.write("keys", "V3\r2940\rS2150\rV0\r2160\r" + esc + "j");
  std::string command = "cd '" + folder.path() + "' && '" KWARTEL_BINARY "' EDIT <keys >screen 2>errors";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << folder.read("errors").value_or("");
  EXPECT_EQ(folder.read("PTTBASIS.NEW"), baseAreaRecord(20, {20, 2900, 2940}) + baseAreaRecord(2160, {2150, 2500}));
  EXPECT_EQ(folder.read("PTTBASIS.DAT"), table);
  EXPECT_EQ(folder.read("errors"), "");
  std::string screen = folder.read("screen").value_or("");
  EXPECT_NE(screen.find("\n" + menuLine + "\n\n" + writtenText + "\n\n1 :   2150\n"), std::string::npos) << screen;
}

}  // namespace
}  // namespace kwartel
