/*
 * These tests check how a run begins: the start values of the run state, the search for the one
 * list file, the choice of mode from the arguments, and the exit codes when a run cannot go on.
 * Apart from the reset test, each one fills the folder of a ProgramRun, calls run with the
 * arguments, and then reads the screen, the exit code or the folder. Files must be written before
 * run is called. Text that starts at row 6 shows which way the run went, so most checks look
 * there.
 */
#include "app/startup.h"

#include "console/prompts.h"
#include "platform/program_end.h"
#include "support/test_support.h"

namespace kwartel {
namespace {

using test::foregroundAt;
using test::ProgramRun;
using test::screenRow;

// The same text goes into list files of every name, so the list cases differ in file names alone.
const std::string oneEntryList = test::dosLines({"Kop", "", "Test BBS                       020  -1234567   1294", ""});
// One row of the base-area table in 16-bit words: base area 20, then its sixteen slots, with 20
// and 2990 in the first two and 0 in the rest.
const std::string tableOfOneRow = test::words16({20, 20, 2990, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});

TEST(AppStartup, ResetRunStateGivesEveryStartValue) {
  test::ScriptedRun run;
  RunState& state = run.state;
  // Values other than the start values go in first; without them a reset that leaves these members
  // alone would still pass.
  state.settings.onlyNew = true;
  state.settings.keyword = "x";
  state.counters.totalCount = 5;
  resetRunState(state);
  const ConversionSettings& s = state.settings;
  EXPECT_EQ(s.outputMode, OutputMode::telixDirectory);
  // One check covers all these switches, so a failure says that one of them is on but not which.
  EXPECT_FALSE(s.offlineReport || s.onlyBaseArea || s.markBaseArea || s.onlyMaxSpeed || s.onlyNew || s.only24Hours ||
               s.dropNoNumber || s.onlyKeyword || s.markKeyword || s.manualSelection);
  EXPECT_TRUE(s.keyword.empty() && s.globalPassword.empty() && s.globalScript.empty() && s.telixDirectory.empty());
  EXPECT_EQ(s.ownAreaRow, 0);
  EXPECT_TRUE(s.notRecognised && s.askBaseAreaQuestions);
  // The off-line report has no dialogue: these are its values.
  EXPECT_TRUE(s.typedAreaCode.empty());
  EXPECT_EQ(s.maxSpeed, 28800);
  EXPECT_EQ(s.speedChoice, 6);
  EXPECT_EQ(state.counters.totalCount, 0u);
}

TEST(AppStartup, UsageScreenRowForRowWithItsColours) {
  ProgramRun run;
  // Even HELP needs a list in the folder, because the search for it comes before the option.
  run.folder.write("ZEB1.LST", oneEntryList);
  EXPECT_EQ(run.run({"HELP"}), 0);
  const ScreenBuffer& screen = run.screen();
  for (std::size_t i = 0; i < test::usageRows.size(); ++i)
    EXPECT_EQ(screenRow(screen, 6 + static_cast<int>(i)), test::usageRows[i]) << "row " << 6 + i;
  EXPECT_EQ(foregroundAt(screen, 1, 6), colour::lightGrey);
  // Row r holds usageRows[r - 6], so these are entries 3, 5 and 8.
  for (int row : {9, 11, 14}) {
    EXPECT_EQ(foregroundAt(screen, 10, row), colour::yellow) << row;     // the option word
    EXPECT_EQ(foregroundAt(screen, 19, row), colour::lightGrey) << row;  // the dash
    EXPECT_EQ(screen.at(19, row).code, '-') << row;
  }
  EXPECT_EQ(foregroundAt(screen, 21, 12), colour::lightGrey);
  EXPECT_EQ(screen.row(), 16);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_TRUE(screen.cursorVisible());
}

// The folders are there to show that a folder with a list's name is not counted as a list.
struct ListCase {
  const char* name;
  std::vector<std::string> files;
  std::vector<std::string> folders;
  const char* message;  // empty: the list is found
};

class AppStartupList : public ::testing::TestWithParam<ListCase> {};

// HELP waits for no key, so whether the run succeeds depends on the list search alone.
TEST_P(AppStartupList, FindsExactlyOneListFile) {
  const ListCase& c = GetParam();
  ProgramRun run;
  for (const auto& name : c.files) run.folder.write(name, oneEntryList);
  for (const auto& name : c.folders) run.folder.makeFolder(name);
  // Without its one list the run cannot go on: a script must see it fail.
  EXPECT_EQ(run.run({"HELP"}), *c.message == '\0' ? 0 : exitUnusableInput) << c.name;
  const ScreenBuffer& screen = run.screen();
  // A first character of '\0' means an empty message. The list was then found, and the top line of
  // the usage screen proves that the run got past the search.
  if (*c.message == '\0') {
    EXPECT_EQ(screenRow(screen, 6), "KWARTEL <Optie>") << c.name;
    return;
  }
  EXPECT_EQ(screenRow(screen, 6), c.message) << c.name;
  EXPECT_EQ(screenRow(screen, 7), "KWARTEL afgebroken.") << c.name;
  EXPECT_EQ(foregroundAt(screen, 1, 6), colour::lightGrey);
  EXPECT_TRUE(screen.cursorVisible());
}

const char* notFound = "ZEBxx.LST niet gevonden in huidige directory.";
// The text speaks of ZEB lists, but it also appears for two nodelists or for lists of different
// kinds.
const char* several = "Meerdere ZEB-lijsten gevonden, delete de oude ZEB-lijst(en)!";

// Letter case does not matter, and all kinds count together: ZEB1.LST with ABN1.LST makes two
// lists. Packed nodelists are left out, so NODELIST.365 beside NODELIST.Z65 is still one list.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppStartupList,
    ::testing::Values(ListCase{"no list", {}, {}, notFound}, ListCase{"one list", {"ZEB0101.LST"}, {}, ""},
                      ListCase{"lower case name", {"zeb12.lst"}, {}, ""},
                      ListCase{"two lists", {"ZEB1.LST", "ZEB2.LST"}, {}, several},
                      ListCase{"a folder named like a list", {}, {"ZEB1.LST"}, notFound},
                      ListCase{"a folder beside the list", {"ZEB1.LST"}, {"ZEB2.LST"}, ""},
                      ListCase{"other files", {"ZEB.TXT", "XZEB1.LST"}, {}, notFound},
                      ListCase{"an ABN list", {"ABN0101.LST"}, {}, ""},
                      ListCase{"a nodelist", {"NODELIST.365"}, {}, ""},
                      ListCase{"a nodelist in small letters", {"nodelist.txt"}, {}, ""},
                      ListCase{"packed nodelists are no list",
                               {"NODELIST.ZIP", "NODELIST.Z65", "nodelist.a01", "NODELIST.arj"},
                               {},
                               notFound},
                      ListCase{"a packed nodelist beside the list", {"NODELIST.365", "NODELIST.Z65"}, {}, ""},
                      ListCase{"a ZEB and an ABN list", {"ZEB1.LST", "ABN1.LST"}, {}, several},
                      ListCase{"an ABN list and a nodelist", {"ABN1.LST", "NODELIST.001"}, {}, several},
                      ListCase{"two nodelists", {"NODELIST.358", "NODELIST.365"}, {}, several},
                      ListCase{"names like the lists", {"ABN.TXT", "NODELIST", "XNODELIST.1"}, {}, notFound}),
    [](const auto& p) { return test::caseTitle(p.param.name); });

TEST(AppStartup, ListIsCheckedBeforeTheOption) {
  ProgramRun run;
  run.folder.write("ZEB1.LST", oneEntryList);
  run.folder.write("ZEB2.LST", oneEntryList);
  EXPECT_EQ(run.run({"EDIT"}), exitUnusableInput);
  // The exit code alone proves little here: EDIT without PTTBASIS.DAT ends with the same one. The
  // message shows that the list search stopped the run.
  EXPECT_EQ(screenRow(run.screen(), 6), several);
}

struct OptionCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* firstQuestionRow;  // what row 6 shows once the option is handled
};

class AppStartupOption : public ::testing::TestWithParam<OptionCase> {};

// Each run stops at the first key it waits for (no keys are scripted), so
// row 6 shows the first screen of the mode the option chose.
TEST_P(AppStartupOption, ChoosesTheMode) {
  const OptionCase& c = GetParam();
  ProgramRun run;
  run.folder.write("ZEB1.LST", oneEntryList);
  // Both files are present in every case, so only the arguments can change the outcome.
  run.folder.write("PTTBASIS.DAT", tableOfOneRow);
  int code = run.run(c.arguments);
  std::string row6 = screenRow(run.screen(), 6);
  // Only the start of the row is compared, so text after the prompt does not matter. A shorter row
  // gives a shorter substr and simply fails to match.
  EXPECT_EQ(row6.substr(0, std::string(c.firstQuestionRow).size()), c.firstQuestionRow);
  // Usage and the off-line report end by themselves with 0, while a dialogue stops when it finds
  // no key.
  EXPECT_TRUE(code == 0 || code == exitInputExhausted) << code;
}

const char* dialogue = "Type uw netnummer in (daarna ENTER):";
const char* usage = "KWARTEL <Optie>";

// The first word decides, by what it contains: "exportoffline" gives the report because OFFLINE
// goes before EXPORT. After 255 x's, EDIT starts at character 256 and is not seen. An empty
// parameter is still a word and gives usage, unlike no parameter. In "-o --offline" the second
// argument is the value of -o, so no word is left and the dialogue starts; after "--" the same
// text is a word.
INSTANTIATE_TEST_SUITE_P(
    Table, AppStartupOption,
    ::testing::Values(
        OptionCase{"no parameter", {}, dialogue}, OptionCase{"export", {"export"}, dialogue},
        OptionCase{"slash Export", {"/Export"}, dialogue},
        OptionCase{"only the first parameter counts", {"EXPORT", "EDIT"}, dialogue},
        OptionCase{"HELP", {"HELP"}, usage}, OptionCase{"empty parameter", {""}, usage},
        OptionCase{"EDIT past 255 characters", {std::string(255, 'x') + "EDIT"}, usage},
        OptionCase{"OFFLINE", {"OFFLINE"}, "ZEBlijst is gekonverteerd!"},
        OptionCase{"EXPORT before OFFLINE", {"exportoffline"}, "ZEBlijst is gekonverteerd!"},
        // The first word that is not an option, wherever it stands.
        OptionCase{"the word after an option", {"--format=csv", "csv"}, dialogue},
        OptionCase{"the word after an option's value", {"-o", "x.txt", "OFFLINE"}, "ZEBlijst is gekonverteerd!"},
        OptionCase{"an option's value is no word", {"--list", "ZEB1.LST"}, dialogue},
        OptionCase{"a word of one dash", {"-x"}, usage},
        OptionCase{"a word after the end of the options", {"--", "--offline"}, "ZEBlijst is gekonverteerd!"},
        OptionCase{"an option as the value of -o", {"-o", "--offline"}, dialogue},
        OptionCase{"the kind by --format", {"--format", "OFFLINE"}, "ZEBlijst is gekonverteerd!"}),
    [](const auto& p) { return test::caseTitle(p.param.name); });

TEST(AppStartup, EditIsTestedFirstAndByContainment) {
  for (const char* option : {"EDITEXPORT", "/edit", "-Edit", "OFFLINEEDIT"}) {
    // Escape brings up the editor's stop question and j says yes, which makes it write the new
    // table.
    ProgramRun run(
        "\x1b"
        "j");
    run.folder.write("ZEB1.LST", oneEntryList);
    run.folder.write("PTTBASIS.DAT", tableOfOneRow);
    EXPECT_EQ(run.run({option}), 0) << option;
    EXPECT_TRUE(run.folder.exists("PTTBASIS.NEW")) << option;
    // No row was changed, so the new table must equal the old one byte for byte.
    EXPECT_EQ(run.folder.read("PTTBASIS.NEW"), tableOfOneRow) << option;
  }
}

TEST(AppStartup, ExportHeaderStandsInTheBanner) {
  ProgramRun run;
  run.folder.write("ZEB1.LST", oneEntryList);
  run.folder.write("PTTBASIS.DAT", tableOfOneRow);
  // The exit code is not checked: no keys are scripted, and only the banner matters here.
  run.run({"EXPORT"});
  const ScreenBuffer& screen = run.screen();
  std::string label = "[Exporteren naar KWARTEL.TXT  (ASCII)]";
  EXPECT_EQ(test::screenText(screen, 20, 3, static_cast<int>(label.size())), label);
  // The label has 38 characters, so this covers columns 20 to 57.
  for (int column = 20; column < 20 + static_cast<int>(label.size()); ++column) {
    EXPECT_EQ(foregroundAt(screen, column, 3), colour::yellow);
    EXPECT_EQ(test::backgroundAt(screen, column, 3), colour::blue);
  }
  // 179 is 0xB3, the character that banner rows also begin with; the label must leave it standing
  // in column 80.
  EXPECT_EQ(screen.at(80, 3).code, 179);
}

// A script must see that the program file is not what was built: exit 1.
TEST(AppStartup, AlteredExecutableWarnsAndStopsWithExitCodeOne) {
  ProgramRun run;
  run.folder.write("ZEB1.LST", oneEntryList);
  // The list is in place and no option is given, so a missing list cannot be what stops this run.
  EXPECT_EQ(run.run({}, /*intact=*/false), exitAlteredProgram);
  EXPECT_EQ(screenRow(run.screen(), 6), "Het programmabestand KWARTEL is veranderd, mogelijk door een virus!");
  EXPECT_EQ(screenRow(run.screen(), 7), "KWARTEL afgebroken.");
  EXPECT_TRUE(run.screen().cursorVisible());
}

TEST(AppStartup, ScriptedInputRunningOutEndsWithCodeOne) {
  // The keys stop before the ENTER that would finish the first answer, so the input runs out in
  // the middle of a line.
  ProgramRun run("02");
  run.folder.write("ZEB1.LST", oneEntryList);
  run.folder.write("PTTBASIS.DAT", tableOfOneRow);
  EXPECT_EQ(run.run(), exitInputExhausted);
}

}  // namespace
}  // namespace kwartel
