// How the dialogue's questions and choices look: text and colour of every
// cell from (1,6), the columns of the choices, and where the cursor shows.

#include "output/telix_directory.h"
#include "settings_dialogue_support.h"

namespace kwartel {
namespace {

using test::DialogueRun;
using test::look;
using test::screenRow;
using test::screenText;
namespace to = test::to;

struct LookCase {
  const char* name;
  std::string keys;  // the screen is looked at when these have run out
  int row;
  int column;
  std::string look;
  bool cursorVisible;
  int cursorColumn = 0;  // 0: not checked
};

const LookCase looks[] = {
    {"AreaCode", "", 6, 1, "7:Type uw netnummer in (daarna ENTER):", true, 38},
    {"AreaCodeEchoYellow", "05", 6, 1, "7:Type uw netnummer in (daarna ENTER): |14:05", true, 40},
    {"Menu", to::menu, 6, 1, "7:Netnummer niet herkend! [|14:O|7:]pnieuw, [|14:D|7:]oorgaan, [|14:S|7:]toppen?", false},
    {"Question2", to::q2, 6, 1, "7:Alleen BBS-en in uw |14:basisgebied|7: konverteren (j/|14:N|7:)?", false},
    {"Question3", to::q3, 6, 1, "7:Wel BBS-en in uw |14:basisgebied|7: markeren (j/|14:N|7:)?", false},
    {"Speed", to::q4, 6, 1, "7:Hoogste lijnsnelheid van uw modem [|14:Gebruik Spatie, daarna ENTER|7:] |14:14400",
     false},
    {"SpeedBar", to::q4, 7, 1, "7:" + std::string(67, ' ') + "\xB3", false},
    {"SpeedModulation", to::q4, 8, 56, "7:Protocol: |14:V32Bis", false},
    {"Question5", to::q5, 6, 1,
     "7:Selekteer alleen BBS-en die |14:max. snelheid|7: van uw modem aankunnen (j/|14:N|7:)?", false},
    {"Question6", to::q6, 6, 1, "7:Alleen |14:nieuwe|7: BBS-en konverteren (j/|14:N|7:)?", false},
    {"Question7", to::q7, 6, 1, "7:Selekteer alleen BBS-en die |14:24|7: uur beschikbaar zijn (j/|14:N|7:)?", false},
    {"Question8", to::q8, 6, 1, "7:Verwijder BBS-en waarvan geen |14:telefoonnummer |7:bij is vermeld (j/|14:N|7:)?",
     false},
    {"Question9", to::q9, 6, 1,
     "7:Alleen BBS-en met een |14:sleutelwoord|7: in de omschrijving konverteren (j/|14:N|7:)?", false},
    {"Question10", to::q10, 6, 1, "7:Wel BBS-en met een |14:sleutelwoord|7: in de omschrijving markeren (j/|14:N|7:)?",
     false},
    {"Keyword", to::q11 + "ab", 6, 1, "7:Wat is het sleutelwoord: |14:ab", true, 28},
    {"Protocol", to::q12, 6, 1, "7:Selekteer standaard protocol [|14:Gebruik Spatie|7:]: |14:Zmodem", false},
    {"Emulation", to::q13, 6, 1, "7:Selekteer standaard emulatie [|14:Gebruik Spatie|7:]: |14:ANSI", false},
    {"Question14", to::q14, 6, 1, "7:Voeg een globaal |14:paswoord |7:aan elk BBS toe (j/|14:N|7:)?", false},
    {"PasswordKeepsTheQuestion", to::password, 6, 1, "7:Voeg een globaal |14:paswoord |7:aan elk BBS toe (j/|14:N|7:)?",
     true},
    {"Password", to::password, 7, 1, "7:Globaal paswoord:", true, 19},
    {"PasswordEchoStars", to::password + "geheim", 7, 1, "7:Globaal paswoord: |14:******", true, 25},
    {"Question15", to::q15, 6, 1, "7:Voeg een globaal |14:script |7:aan elk BBS toe (j/|14:N|7:)?", false},
    {"ScriptEchoYellow", to::script + "go", 7, 1, "7:Globaal Script: |14:go", true, 19},
    {"Directory", to::q16, 6, 1, "7:In welke directory staat Telix [|14:Enter=Huidige|7:] :", true, 50},
    {"DirectoryEchoGrey", to::q16 + "C:", 6, 1, "7:In welke directory staat Telix [|14:Enter=Huidige|7:] : C:", true,
     52},
    {"Question17", to::q17, 6, 1, "7:Wilt U |14:handmatig|7: de ZEB-lijst konverteren (j/|14:N|7:)?", false},
};

void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }

class AppDialogueLookTest : public ::testing::TestWithParam<LookCase> {};

TEST_P(AppDialogueLookTest, ShowsTheQuestionInItsColours) {
  const LookCase& c = GetParam();
  DialogueRun run(c.keys);
  ASSERT_EQ(run.run(), exitInputExhausted) << "the dialogue did not wait where expected";
  const ScreenBuffer& screen = run.screen();
  EXPECT_EQ(look(screen, c.row, c.column), c.look);
  EXPECT_EQ(screen.cursorVisible(), c.cursorVisible);
  if (c.cursorColumn != 0) {
    EXPECT_EQ(screen.column(), c.cursorColumn);
    EXPECT_EQ(screen.row(), c.row);
  }
  // The banner stays; what stood below the question is gone.
  EXPECT_EQ(screenRow(screen, 3).substr(0, 17), "\xB3 DESQview aware.");
  // The speed choice writes down to row 8, the password and script inputs
  // stand on row 7 under their question.
  bool underQuestion = c.keys.starts_with(to::password) || c.keys.starts_with(to::script);
  int lastUsedRow = c.keys == to::q4 ? 8 : underQuestion ? 7 : c.row;
  for (int row = lastUsedRow + 1; row <= 25; ++row) EXPECT_EQ(screenRow(screen, row), "") << row;
}

INSTANTIATE_TEST_SUITE_P(AppDialogueLook, AppDialogueLookTest, ::testing::ValuesIn(looks),
                         [](const auto& param) { return std::string(param.param.name); });

// The same question in text-export mode looks the same.
TEST(AppDialogueScreen, ExportAsksTheLastQuestionAlike) {
  DialogueRun run("050\rN\rNNNNN", OutputMode::textExport);
  ASSERT_EQ(run.run(), exitInputExhausted);
  EXPECT_EQ(look(run.screen(), 6), "7:Wilt U |14:handmatig|7: de ZEB-lijst konverteren (j/|14:N|7:)?");
}

std::string padded(std::string_view text, std::size_t width) {
  std::string result(text);
  result.resize(width, ' ');
  return result;
}

// Every entry stands in yellow at its column, over a blank run wide enough
// to wipe the longest entry.
void expectEntry(const ScreenBuffer& screen, int column, int row, int width, std::string_view text) {
  EXPECT_EQ(screenText(screen, column, row, width), padded(text, static_cast<std::size_t>(width)))
      << "at " << column << "," << row;
  for (int i = 0; i < static_cast<int>(text.size()); ++i)
    EXPECT_EQ(test::foregroundAt(screen, column + i, row), colour::yellow) << "at " << column + i << "," << row;
}

TEST(AppDialogueScreen, SpeedStepsThroughItsSpeedsAndModulationsAndWraps) {
  const char* speeds[] = {"", "1200", "2400", "9600", "14400", "19200", "28800"};
  const char* modulations[] = {"", "V22", "V22Bis", "V32", "V32Bis", "V32Terbo", "V34"};
  const int steps = 8;
  DialogueRun run(to::q4 + std::string(steps, ' ') + "\rNNNNNN\r\rNN\rN");
  ASSERT_EQ(run.run(), std::nullopt);
  EXPECT_EQ(run.settings().speedChoice, 6);  // 4, then eight steps round six entries
  for (int k = 0; k <= steps; ++k) {
    SCOPED_TRACE(k);
    const ScreenBuffer& shot = run.backend.snapshots[to::q4.size() + k];
    int index = (4 - 1 + k) % 6 + 1;
    expectEntry(shot, 66, 6, 5, speeds[index]);
    expectEntry(shot, 66, 8, 12, modulations[index]);
    EXPECT_EQ(look(shot, 7, 68), "7:\xB3");
    EXPECT_EQ(look(shot, 8, 56).substr(0, 12), "7:Protocol: ");
    EXPECT_FALSE(shot.cursorVisible());
  }
}

TEST(AppDialogueScreen, ProtocolStepsThroughTheTelixNamesAtColumn48) {
  const int steps = 14;
  DialogueRun run(to::q12 + std::string(steps, ' ') + "\r\rNN\rN");
  ASSERT_EQ(run.run(), std::nullopt);
  EXPECT_EQ(run.settings().protocolChoice, 13);  // 12, then fourteen steps round thirteen entries
  for (int k = 0; k <= steps; ++k) {
    SCOPED_TRACE(k);
    const ScreenBuffer& shot = run.backend.snapshots[to::q12.size() + k];
    int index = (12 - 1 + k) % 13 + 1;
    expectEntry(shot, 48, 6, 23, protocolTable[index].name);
    EXPECT_EQ(screenRow(shot, 6).substr(0, 47), "Selekteer standaard protocol [Gebruik Spatie]: ");
  }
}

TEST(AppDialogueScreen, EmulationStepsThroughTheTelixNamesAtColumn48) {
  const int steps = 7;
  DialogueRun run(to::q13 + std::string(steps, ' ') + "\rNN\rN");
  ASSERT_EQ(run.run(), std::nullopt);
  EXPECT_EQ(run.settings().emulationChoice, 1);  // 6, then seven steps round six entries
  for (int k = 0; k <= steps; ++k) {
    SCOPED_TRACE(k);
    const ScreenBuffer& shot = run.backend.snapshots[to::q13.size() + k];
    int index = (6 - 1 + k) % 6 + 1;
    expectEntry(shot, 48, 6, 10, emulationTable[index].name);
  }
}

}  // namespace
}  // namespace kwartel
