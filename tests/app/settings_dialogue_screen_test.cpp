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
    {"OnlyBaseArea", to::onlyBaseArea, 6, 1, "7:Alleen BBS-en in uw |14:basisgebied|7: konverteren (j/|14:N|7:)?",
     false},
    {"MarkBaseArea", to::markBaseArea, 6, 1, "7:Wel BBS-en in uw |14:basisgebied|7: markeren (j/|14:N|7:)?", false},
    {"Speed", to::speed, 6, 1, "7:Hoogste lijnsnelheid van uw modem [|14:Gebruik Spatie, daarna ENTER|7:] |14:14400",
     false},
    {"SpeedBar", to::speed, 7, 1, "7:" + std::string(67, ' ') + "\xB3", false},
    {"SpeedModulation", to::speed, 8, 56, "7:Protocol: |14:V32Bis", false},
    {"OnlyMaxSpeed", to::onlyMaxSpeed, 6, 1,
     "7:Selekteer alleen BBS-en die |14:max. snelheid|7: van uw modem aankunnen (j/|14:N|7:)?", false},
    {"OnlyNew", to::onlyNew, 6, 1, "7:Alleen |14:nieuwe|7: BBS-en konverteren (j/|14:N|7:)?", false},
    {"Only24Hours", to::only24Hours, 6, 1, "7:Selekteer alleen BBS-en die |14:24|7: uur beschikbaar zijn (j/|14:N|7:)?",
     false},
    {"DropNoNumber", to::dropNoNumber, 6, 1,
     "7:Verwijder BBS-en waarvan geen |14:telefoonnummer |7:bij is vermeld (j/|14:N|7:)?", false},
    {"OnlyKeyword", to::onlyKeyword, 6, 1,
     "7:Alleen BBS-en met een |14:sleutelwoord|7: in de omschrijving konverteren (j/|14:N|7:)?", false},
    {"MarkKeyword", to::markKeyword, 6, 1,
     "7:Wel BBS-en met een |14:sleutelwoord|7: in de omschrijving markeren (j/|14:N|7:)?", false},
    {"Keyword", to::keyword + "ab", 6, 1, "7:Wat is het sleutelwoord: |14:ab", true, 28},
    {"Protocol", to::protocol, 6, 1, "7:Selekteer standaard protocol [|14:Gebruik Spatie|7:]: |14:Zmodem", false},
    {"Emulation", to::emulation, 6, 1, "7:Selekteer standaard emulatie [|14:Gebruik Spatie|7:]: |14:ANSI", false},
    {"PasswordQuestion", to::passwordQuestion, 6, 1, "7:Voeg een globaal |14:paswoord |7:aan elk BBS toe (j/|14:N|7:)?",
     false},
    {"PasswordKeepsTheQuestion", to::passwordInput, 6, 1,
     "7:Voeg een globaal |14:paswoord |7:aan elk BBS toe (j/|14:N|7:)?", true},
    {"Password", to::passwordInput, 7, 1, "7:Globaal paswoord:", true, 19},
    {"PasswordEchoStars", to::passwordInput + "geheim", 7, 1, "7:Globaal paswoord: |14:******", true, 25},
    {"ScriptQuestion", to::scriptQuestion, 6, 1, "7:Voeg een globaal |14:script |7:aan elk BBS toe (j/|14:N|7:)?",
     false},
    {"ScriptEchoYellow", to::scriptInput + "go", 7, 1, "7:Globaal Script: |14:go", true, 19},
    {"TelixFolder", to::telixFolder, 6, 1, "7:In welke directory staat Telix [|14:Enter=Huidige|7:] :", true, 50},
    {"TelixFolderEchoGrey", to::telixFolder + "C:", 6, 1,
     "7:In welke directory staat Telix [|14:Enter=Huidige|7:] : C:", true, 52},
    {"ByHand", to::byHand, 6, 1, "7:Wilt U |14:handmatig|7: de ZEB-lijst konverteren (j/|14:N|7:)?", false},
};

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
  bool underQuestion = c.keys.starts_with(to::passwordInput) || c.keys.starts_with(to::scriptInput);
  int lastUsedRow = c.keys == to::speed ? 8 : underQuestion ? 7 : c.row;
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

// The three choices: each space steps to the next entry and wraps after the
// last, every step redraws the entry in yellow after the question's text,
// over a blank run as wide as the longest entry, and Enter keeps the entry
// shown. The choice is made anew for each number of steps up to `steps`.
struct ChoiceCase {
  const char* name;
  std::string keysTo;  // the dialogue up to the choice
  std::string rest;    // the answers after it
  std::string lead;    // row 6 up to the entry
  int width;
  struct {
    int entries, first, steps;  // how many entries; the one shown first; steps tried
  } cycle;
  std::string (*entryText)(int index);
  int (*chosen)(const ConversionSettings&);
  std::string (*kept)(const ConversionSettings&);      // what the settings keep
  std::vector<std::pair<int, std::string>> keptAfter;  // after so many steps
  bool withModulation = false;                         // the speed's modulation below it
};

const char* const speeds[] = {"", "1200", "2400", "9600", "14400", "19200", "28800"};
const char* const modulations[] = {"", "V22", "V22Bis", "V32", "V32Bis", "V32Terbo", "V34"};

const ChoiceCase choices[] = {
    {"Speed",
     to::speed,
     "NNNNNN\r\rNN\rN",
     "Hoogste lijnsnelheid van uw modem [Gebruik Spatie, daarna ENTER] ",
     5,
     {6, 4, 8},
     [](int i) { return std::string(speeds[i]); },
     [](const ConversionSettings& s) { return s.speedChoice; },
     [](const ConversionSettings& s) { return std::to_string(s.maxSpeed); },
     {{0, "14400"}, {1, "19200"}, {2, "28800"}, {3, "1200"}, {6, "14400"}, {7, "19200"}},
     true},
    {"Protocol",
     to::protocol,
     "\rNN\rN",
     "Selekteer standaard protocol [Gebruik Spatie]: ",
     23,
     {13, 12, 14},
     [](int i) { return std::string(protocolTable[i].name); },
     [](const ConversionSettings& s) { return s.protocolChoice; },
     [](const ConversionSettings& s) { return std::string(protocolTable[s.protocolChoice].name); },
     {{0, "Zmodem"}, {2, "ASCII"}}},  // through Quit
    {"Emulation",
     to::emulation,
     "NN\rN",
     "Selekteer standaard emulatie [Gebruik Spatie]: ",
     10,
     {6, 6, 7},
     [](int i) { return std::string(emulationTable[i].name); },
     [](const ConversionSettings& s) { return s.emulationChoice; },
     [](const ConversionSettings& s) { return std::string(emulationTable[s.emulationChoice].name); },
     {{0, "ANSI"}, {1, "TTY"}}},
};

class AppDialogueChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(AppDialogueChoiceTest, StepsWithTheSpaceBarWrapsAndKeepsTheEntryShown) {
  const ChoiceCase& c = GetParam();
  const int column = static_cast<int>(c.lead.size()) + 1;
  auto entryAfter = [&](int steps) { return (c.cycle.first - 1 + steps) % c.cycle.entries + 1; };
  for (int steps = 0; steps <= c.cycle.steps; ++steps) {
    SCOPED_TRACE(std::to_string(steps) + " steps");
    DialogueRun run(c.keysTo + std::string(steps, ' ') + "\r" + c.rest);
    ASSERT_EQ(run.run(), std::nullopt);
    EXPECT_EQ(c.chosen(run.settings()), entryAfter(steps));
    for (const auto& [after, kept] : c.keptAfter) {
      if (after == steps) { EXPECT_EQ(c.kept(run.settings()), kept); }
    }
    for (int k = 0; k <= steps; ++k) {
      SCOPED_TRACE("at step " + std::to_string(k));
      const ScreenBuffer& shot = run.snapshots[c.keysTo.size() + k];
      EXPECT_EQ(screenText(shot, 1, 6, column - 1), c.lead);
      expectEntry(shot, column, 6, c.width, c.entryText(entryAfter(k)));
      EXPECT_FALSE(shot.cursorVisible());
      if (c.withModulation) {
        expectEntry(shot, column, 8, 12, modulations[entryAfter(k)]);
        EXPECT_EQ(look(shot, 7, 68), "7:\xB3");
        EXPECT_EQ(look(shot, 8, 56).substr(0, 12), "7:Protocol: ");
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AppDialogueChoice, AppDialogueChoiceTest, ::testing::ValuesIn(choices),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kwartel
