// Which questions the dialogue asks, in which order, and what the answers
// leave in the settings.

#include "output/telix_directory.h"
#include "settings_dialogue_support.h"

namespace kwartel {
namespace {

using test::DialogueRun;
using test::flagsOn;
using test::questionsAsked;
using test::screenRow;
using test::setBaseAreaNumbers;

// ---------------------------------------------------------------------------
// The area-code look-up.

struct AreaCodeCase {
  const char* typed;
  AreaCodeCheck expected;
  int row;  // ownAreaRow afterwards
};

// The cases call recogniseAreaCode directly, without the dialogue. From four characters on, the
// last one is replaced by 0 before the look-up: 0598 becomes 590 and 02153 becomes 2150. When
// several rows hold the number, the highest row wins, so 0590 gives row 7 and not row 2.
TEST(AppDialogueAreaCode, NormalisesConvertsAndTakesTheLastEqualBaseAreaNumber) {
  // Row 5 holds no base-area number but carries 70 and 80 among its area
  // codes; row 7 repeats 590; row 8 lies beyond rowCount.
  const AreaCodeCase cases[] = {
      {"050", AreaCodeCheck::recognised, 1},
      {"055", AreaCodeCheck::recognised, 6},  // three characters stay as typed
      {"0598", AreaCodeCheck::recognised, 7},
      {"0590", AreaCodeCheck::recognised, 7},
      {"02153", AreaCodeCheck::recognised, 3},
      {"050 ", AreaCodeCheck::recognised, 4},  // 0500: 500
      {" 50", AreaCodeCheck::recognised, 1},   // leading blanks are skipped
      {"05a8", AreaCodeCheck::notRecognised, 0},
      {"070", AreaCodeCheck::notRecognised, 0},           // an area code, not a base area
      {"080", AreaCodeCheck::notRecognised, 0},           // a row past rowCount
      {"000", AreaCodeCheck::notRecognised, 0},           // 0 is an empty row, never a match
      {"abc", AreaCodeCheck::notRecognised, 0},           // no number gives 0
      {"0327733", AreaCodeCheck::notRecognised, 0},       // 327730, which 16 bits would cut to 50
      {"099999999999", AreaCodeCheck::notRecognised, 0},  // past 32 bits: 0
      {"50", AreaCodeCheck::tooShort, 0},
      {"0", AreaCodeCheck::tooShort, 0},
      {"", AreaCodeCheck::tooShort, 0},
  };
  for (const AreaCodeCase& c : cases) {
    SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
    // A fresh run for each case, or an ownAreaRow set by one code would still be there for the
    // next, which may expect 0. No keys are scripted because nothing here reads the keyboard.
    DialogueRun run("");
    setBaseAreaNumbers(run.state.baseAreas, {50, 590, 2150, 500, 0, 55, 590, 80});
    // The helper set rowCount to 8. Lowering it leaves the 80 of row 8 in memory but outside the
    // table, so a search that ignored rowCount would wrongly recognise 080.
    run.state.baseAreas.rowCount = 7;
    // Slot 0 of a row is its base-area number, the slots after it are area codes. A look-up that
    // read those as well would take 070 for row 5.
    run.state.baseAreas.setSlot(5, 1, 70);
    run.state.baseAreas.setSlot(5, 2, 80);
    EXPECT_EQ(recogniseAreaCode(run.state, c.typed), c.expected);
    EXPECT_EQ(run.settings().ownAreaRow, c.row);
    // The flag is also on after a code that is too short, not only after one that was looked up in
    // vain.
    EXPECT_EQ(run.settings().notRecognised, c.expected != AreaCodeCheck::recognised);
    EXPECT_EQ(run.settings().typedAreaCode.view(), c.typed);  // as typed, before normalising
  }
}

TEST(AppDialogueAreaCode, AnEmptyTableRecognisesNothing) {
  DialogueRun run("");
  // The constructor filled in 50, 590 and 2150, and in that table 050 would be row 1. An empty
  // list clears the rows and sets rowCount to 0.
  setBaseAreaNumbers(run.state.baseAreas, {});
  EXPECT_EQ(recogniseAreaCode(run.state, "050"), AreaCodeCheck::notRecognised);
  EXPECT_EQ(run.settings().ownAreaRow, 0);
}

// ---------------------------------------------------------------------------
// Whole walks through the dialogue.

struct WalkCase {
  const char* name;
  OutputMode mode;
  // Empties the table once the run is built, so that even 050 is unknown and leads to the menu.
  bool emptyTable;
  // The whole walk, one character per key press. It is a std::string because a special key puts a
  // zero byte in it, which would end a C string.
  std::string keys;
  // Names as questionOnScreen gives them, separated by single spaces as in questionsAsked.
  const char* questions;
  // Compared with flagsOn as one string, so a setting that is on without being listed fails the
  // walk too.
  const char* flags;
  int ownAreaRow;
  // The texts are filled by position: a walk that types a later one has to give those before it as
  // well.
  const char* keyword = "";
  const char* password = "";
  const char* script = "";
  const char* directory = "";
};

constexpr OutputMode telix = OutputMode::telixDirectory;
constexpr OutputMode textExport = OutputMode::textExport;
// The Telix settings (protocol, emulation, password, script, folder) with
// their defaults.
const std::string telixDefaults = "\r\rNN\r";

// The first walk reads: 050 and Enter, N for both base-area questions, Enter for the speed, N six
// times from onlyMaxSpeed to markKeyword, then telixDefaults and N for byHand. A yes to
// onlyBaseArea skips markBaseArea and dropNoNumber and switches dropNoNumber on unasked; a yes to
// onlyKeyword skips markKeyword. The exports ask neither marking question and none of the Telix
// settings. telixDefaults must stay above this array, since both are built at start-up in the
// order they stand.
const WalkCase walks[] = {
    {"TelixAllDefaults", telix, false, "050\rNN\rNNNNNN" + telixDefaults + "N",
     "areaCode onlyBaseArea markBaseArea speed onlyMaxSpeed onlyNew only24Hours dropNoNumber onlyKeyword markKeyword "
     "protocol emulation password script telixFolder byHand",
     "", 1},
    {"TelixOnlyBaseAreaSkipsItsMarkingAndTheNumberQuestion", telix, false, "050\rJ\rNNNNN" + telixDefaults + "N",
     "areaCode onlyBaseArea speed onlyMaxSpeed onlyNew only24Hours onlyKeyword markKeyword protocol emulation password "
     "script telixFolder byHand",
     "onlyBaseArea dropNoNumber", 1},
    {"TelixMarksAndDropsAndMarksKeyword", telix, false, "0590\rNJ\rNNNJNJzoek\r" + telixDefaults + "N",
     "areaCode onlyBaseArea markBaseArea speed onlyMaxSpeed onlyNew only24Hours dropNoNumber onlyKeyword markKeyword "
     "keyword protocol emulation password script telixFolder byHand",
     "markBaseArea dropNoNumber markKeyword", 2, "zoek"},
    {"TelixOnlyKeywordSkipsTheKeywordMarking", telix, false, "050\rNN\rNNNNJBBS\r" + telixDefaults + "N",
     "areaCode onlyBaseArea markBaseArea speed onlyMaxSpeed onlyNew only24Hours dropNoNumber onlyKeyword keyword "
     "protocol emulation password script telixFolder byHand",
     "onlyKeyword", 1, "BBS"},
    {"TelixEveryYesInLowerAndUpperCase", telix, false, "02153\rj\rJjJjmodem\r\r\rJgeheim\rjlogon.slt\rC:\\TELIX\rJ",
     "areaCode onlyBaseArea speed onlyMaxSpeed onlyNew only24Hours onlyKeyword keyword protocol emulation password "
     "script telixFolder byHand",
     "onlyBaseArea onlyMaxSpeed onlyNew only24Hours dropNoNumber onlyKeyword manualSelection", 3, "modem", "geheim",
     "logon.slt", "C:\\TELIX\\"},
    {"TelixUnknownCodeGoOnSkipsTheBaseAreaQuestions", telix, false, "05a8\rD\rNNNNNN" + telixDefaults + "N",
     "areaCode menu speed onlyMaxSpeed onlyNew only24Hours dropNoNumber onlyKeyword markKeyword protocol emulation "
     "password script telixFolder byHand",
     "", 0},
    {"TelixEmptyTableLeadsToTheMenu", telix, true, "050\rD\rNNNJNN" + telixDefaults + "N",
     "areaCode menu speed onlyMaxSpeed onlyNew only24Hours dropNoNumber onlyKeyword markKeyword protocol emulation "
     "password script telixFolder byHand",
     "dropNoNumber", 0},
    {"MenuOAndOtherKeysAskAgain", telix, false, "099\rO098\rX050\rNN\rNNNNNN" + telixDefaults + "N",
     "areaCode menu areaCode menu areaCode onlyBaseArea markBaseArea speed onlyMaxSpeed onlyNew only24Hours "
     "dropNoNumber onlyKeyword markKeyword protocol emulation password script telixFolder byHand",
     "", 1},
    {"TooShortAndEmptyCodesAskAgain", telix, false, "50\r\r050\rNN\rNNNNNN" + telixDefaults + "N",
     "areaCode areaCode areaCode onlyBaseArea markBaseArea speed onlyMaxSpeed onlyNew only24Hours dropNoNumber "
     "onlyKeyword markKeyword protocol emulation password script telixFolder byHand",
     "", 1},
    {"ExportAllDefaults", textExport, false, "050\rN\rNNNNNN",
     "areaCode onlyBaseArea speed onlyMaxSpeed onlyNew only24Hours dropNoNumber onlyKeyword byHand", "", 1},
    {"ExportOnlyBaseAreaAndOnlyKeyword", textExport, false, "050\rJ\rNNNJkw\rN",
     "areaCode onlyBaseArea speed onlyMaxSpeed onlyNew only24Hours onlyKeyword keyword byHand",
     "onlyBaseArea dropNoNumber onlyKeyword", 1, "kw"},
    {"ExportUnknownCodeGoOn", textExport, false, "05a8\rD\rNNNJNJ",
     "areaCode menu speed onlyMaxSpeed onlyNew only24Hours dropNoNumber onlyKeyword byHand",
     "dropNoNumber manualSelection", 0},
    // The data exports ask what the report asks.
    {"CsvAsksAsTheReport", OutputMode::csvExport, false, "050\rJ\rNNNJkw\rN",
     "areaCode onlyBaseArea speed onlyMaxSpeed onlyNew only24Hours onlyKeyword keyword byHand",
     "onlyBaseArea dropNoNumber onlyKeyword", 1, "kw"},
    {"JsonAsksAsTheReport", OutputMode::jsonExport, false, "050\rN\rNNNNNJ",
     "areaCode onlyBaseArea speed onlyMaxSpeed onlyNew only24Hours dropNoNumber onlyKeyword byHand", "manualSelection",
     1},
    // A special key is two key presses: 0 (a no) and its scan code (a no
    // as well, for the next question): here at the two base-area questions
    // and at the maximum-speed and new-BBS questions.
    {"SpecialKeysAnswerTwoQuestions", telix, false, std::string("050\r\0;\r\0HJNNN", 13) + telixDefaults + "N",
     "areaCode onlyBaseArea markBaseArea speed onlyMaxSpeed onlyNew only24Hours dropNoNumber onlyKeyword markKeyword "
     "protocol emulation password script telixFolder byHand",
     "only24Hours", 1},
};

class AppDialogueWalkTest : public ::testing::TestWithParam<WalkCase> {};

// Plays one walk to its end and compares the questions seen in the snapshots, the settings stored
// and the screen left behind.
TEST_P(AppDialogueWalkTest, AsksTheQuestionsOfTheModeAndStoresTheAnswers) {
  const WalkCase& c = GetParam();
  DialogueRun run(c.keys, c.mode);
  if (c.emptyTable) setBaseAreaNumbers(run.state.baseAreas, {});

  // Nothing in the optional means that the dialogue returned by itself. With an exit code, for
  // instance because one question too many used up the keys, the checks below would say little, so
  // the test stops here.
  ASSERT_EQ(run.run(), std::nullopt) << "the dialogue ended the program";
  // The opposite mistake: a question that was not asked, or that took fewer keys than planned,
  // leaves keys over.
  EXPECT_EQ(run.backend.keysLeft(), 0u);
  EXPECT_EQ(questionsAsked(run.snapshots), c.questions);

  const ConversionSettings& s = run.settings();
  EXPECT_EQ(flagsOn(s), c.flags);
  EXPECT_EQ(s.ownAreaRow, c.ownAreaRow);
  EXPECT_EQ(s.keyword.view(), c.keyword);
  EXPECT_EQ(s.globalPassword.view(), c.password);
  EXPECT_EQ(s.globalScript.view(), c.script);
  EXPECT_EQ(s.telixDirectory.view(), c.directory);
  // The walks accept the speed with a plain Enter, so these are the dialogue's own defaults.
  // resetRunState starts from 6 and 28800, which means the dialogue has to set both values itself.
  EXPECT_EQ(s.speedChoice, 4);
  EXPECT_EQ(s.maxSpeed, 14400);
  // Only a Telix run gets to the protocol and emulation choices. Its file name is set even when
  // the folder was left empty; an export leaves the name empty.
  if (c.mode == telix) {
    EXPECT_EQ(s.protocolChoice, 12);
    EXPECT_EQ(s.emulationChoice, 6);
    EXPECT_EQ(s.directoryFileName.view(), "TELIX.FON");
  } else {
    EXPECT_EQ(s.directoryFileName.view(), "");
  }

  // The cursor shows only while a line is typed.
  for (std::size_t i = 0; i < run.snapshots.size(); ++i) {
    const ScreenBuffer& shot = run.snapshots[i];
    // Snapshot i was taken just before key i was read. The comparison works both ways: a cursor
    // left on at a yes/no question fails, and so does one that is missing while a line is typed.
    EXPECT_EQ(shot.cursorVisible(), test::atLineInput(shot)) << "key " << i << ": " << screenRow(shot, 6);
  }
  // The work area is left empty, grey, the cursor hidden at its start.
  for (int row = 6; row <= 25; ++row) EXPECT_EQ(screenRow(run.screen(), row), "") << row;
  EXPECT_FALSE(run.screen().cursorVisible());
  EXPECT_EQ(run.screen().foreground(), colour::lightGrey);
  EXPECT_EQ(run.screen().column(), 1);
  EXPECT_EQ(run.screen().row(), 6);
  // Answers are only remembered: the dialogue touches no file.
  EXPECT_TRUE(run.folder.names().empty());
}

INSTANTIATE_TEST_SUITE_P(AppDialogueWalk, AppDialogueWalkTest, ::testing::ValuesIn(walks),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(AppDialogueAreaCode, ATrailingBlankIsLookedUpAsAFourDigitCode) {
  // The rule of the look-up cases, now through the keyboard: the blank is the fourth character and
  // turns into 0, so the 500 in row 2 is found and not the 50 in row 1. The stored text keeps its
  // blank.
  DialogueRun run("050 \rNN\rNNNNNN" + telixDefaults + "N");
  setBaseAreaNumbers(run.state.baseAreas, {50, 500});
  ASSERT_EQ(run.run(), std::nullopt);
  EXPECT_EQ(run.settings().ownAreaRow, 2);
  EXPECT_EQ(run.settings().typedAreaCode.view(), "050 ");
}

TEST(AppDialogueAreaCode, TheLastRowWithTheNumberBecomesTheOwnArea) {
  DialogueRun run("050\rNN\rNNNNNN" + telixDefaults + "N");
  // 50 stands in rows 1 and 3 and the later one must win. The table is replaced before run(),
  // because the look-up takes place during the dialogue.
  setBaseAreaNumbers(run.state.baseAreas, {50, 590, 50, 2150});
  ASSERT_EQ(run.run(), std::nullopt);
  EXPECT_EQ(run.settings().ownAreaRow, 3);
}

// ---------------------------------------------------------------------------
// The choices.

// The stepping itself: AppDialogueChoice in the screen tests.

TEST(AppDialogueChoice, KeysOtherThanSpaceChangeNothing) {
  // A letter, a special key (two presses) and a digit at each choice.
  const std::string others("X\0H7", 4);
  // The four extra keys come before the Enter at the speed, the protocol and the emulation. If one
  // of them ended a choice, the rest would spill into the questions after it and upset the key
  // count.
  DialogueRun run(test::to::speed + others + "\rNNNNNN" + others + "\r" + others + "\rNN\rN");
  ASSERT_EQ(run.run(), std::nullopt);
  EXPECT_EQ(run.backend.keysLeft(), 0u);
  EXPECT_EQ(run.settings().speedChoice, 4);
  EXPECT_EQ(run.settings().protocolChoice, 12);
  EXPECT_EQ(run.settings().emulationChoice, 6);
}

TEST(AppDialogueChoice, CycleChoiceWrapsAfterTheLastEntryAndRedrawsAfterEveryKey) {
  test::ScriptedRun run("X  \r");
  std::vector<int> drawn;
  int index = 2;
  // The 4 is a bound and not an entry itself: from 2 the first space gives 3 and the second goes
  // back to 1. X leaves the index at 2 but still draws, and so does Enter, so four keys give the
  // draws 2, 3, 1, 1.
  cycleChoice(run.console, index, 4, [&](int i) { drawn.push_back(i); });
  EXPECT_EQ(index, 1);
  EXPECT_EQ(drawn, (std::vector<int>{2, 3, 1, 1}));
  EXPECT_EQ(run.backend.keysLeft(), 0u);
}

// ---------------------------------------------------------------------------
// Line inputs.

struct DirectoryCase {
  const char* typed;
  // The expected result: the folder with its backslash or, in the host path test, the translated
  // path.
  const char* stored;
};

// An empty answer must stay empty. The phone directory is then plain TELIX.FON in the current
// folder, whereas an added backslash would place it in the root of the drive.
TEST(AppDialogueInput, TheTelixFolderEndsInABackslash) {
  const DirectoryCase cases[] = {
      {"C:\\TELIX", "C:\\TELIX\\"}, {"C:\\TELIX\\", "C:\\TELIX\\"}, {"C:", "C:\\"}, {"", ""}, {"telix", "telix\\"}};
  for (const DirectoryCase& c : cases) {
    SCOPED_TRACE(c.typed);
    // telixFolder brings the run up to the question; Enter then ends the typed line and N answers
    // byHand.
    DialogueRun run(test::to::telixFolder + c.typed + "\rN");
    ASSERT_EQ(run.run(), std::nullopt);
    const ConversionSettings& s = run.settings();
    EXPECT_EQ(s.telixDirectory.view(), c.stored);
    // The phone directory is the folder followed by the file name.
    EXPECT_EQ(s.telixDirectory.str() + s.directoryFileName.str(), std::string(c.stored) + "TELIX.FON");
  }
}

// The cases that already end in a backslash show that a second call changes nothing. The empty
// folder is not among them; the test above covers it through the dialogue.
TEST(AppDialogueInput, AppendBackslashAddsOneOnlyWhenMissing) {
  const DirectoryCase cases[] = {{"C:\\TELIX", "C:\\TELIX\\"},
                                 {"C:\\TELIX\\", "C:\\TELIX\\"},
                                 {"C:", "C:\\"},
                                 {"\\", "\\"},
                                 {"A:\\X\\Y", "A:\\X\\Y\\"}};
  for (const DirectoryCase& c : cases) {
    BoundedText<255> text(c.typed);
    appendBackslash(text);
    EXPECT_EQ(text.view(), c.stored) << c.typed;
  }
}

// The folder as typed, on this platform: backslashes separate folders, a
// drive letter stands for the folder KWARTEL_DRIVE_<letter> names when that
// is set, and ~/ is the home folder.
TEST(AppDialogueInput, TheTypedTelixFolderBecomesAHostPath) {
  // A look-up made for the test keeps the result independent of the variables set on the machine.
  // One drive folder ends in a slash and the other does not, yet both must be joined to the rest
  // with exactly one.
  const EnvironmentLookup environment = [](const std::string& name) -> std::optional<std::string> {
    if (name == "KWARTEL_DRIVE_C") return "/srv/schijf-c";
    if (name == "KWARTEL_DRIVE_E") return "/srv/schijf-e/";
    if (name == "HOME") return "/home/beller";
    return std::nullopt;
  };
  // The drive letter is matched in either case, but the rest of the path keeps the case it was
  // typed in. A tilde counts as the home folder only when a slash follows it, so ~telix remains an
  // ordinary name.
  const DirectoryCase cases[] = {
      {"C:\\TELIX\\TELIX.FON", "/srv/schijf-c/TELIX/TELIX.FON"},
      {"c:\\telix\\", "/srv/schijf-c/telix/"},
      {"C:\\TELIX.FON", "/srv/schijf-c/TELIX.FON"},  // C: typed alone, then the file name
      {"E:\\FON\\", "/srv/schijf-e/FON/"},
      {"D:\\TELIX\\", "D:/TELIX/"},  // no KWARTEL_DRIVE_D: as it stands
      {"telix\\TELIX.FON", "telix/TELIX.FON"},
      {"telix/TELIX.FON", "telix/TELIX.FON"},
      {"~/telix\\", "/home/beller/telix/"},
      {"~telix\\", "~telix/"},
      {"TELIX.FON", "TELIX.FON"},
  };
  for (const DirectoryCase& c : cases) EXPECT_EQ(hostPathFromDos(c.typed, environment), c.stored) << c.typed;
}

TEST(AppDialogueInput, LongAnswersKeepWhatTheirFieldHolds) {
  const std::string keyword = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";  // 40
  const std::string password = "PASSWORD-0123456789-abcdefghij";           // 30
  std::string script;
  for (int i = 0; i < 300; ++i) script.push_back(static_cast<char>('a' + i % 26));
  // After the keyword come its Enter, an Enter each for protocol and emulation, and J to open the
  // password; another J opens the script, and the last Enter and N are for the folder and byHand.
  // Characters beyond what a field holds do not end the input, so each text still needs its own
  // Enter.
  DialogueRun run(test::to::keyword + keyword + "\r\r\rJ" + password + "\rJ" + script + "\r\rN");
  ASSERT_EQ(run.run(), std::nullopt);
  const ConversionSettings& s = run.settings();
  // Of the 40 characters typed 20 are kept, and of the password's 30 only 14. The password is cut
  // when it is stored, not while it is typed: the next test sees 30 stars on the screen.
  EXPECT_EQ(s.keyword.view(), keyword.substr(0, 20));
  EXPECT_EQ(s.globalPassword.view(), password.substr(0, 14));
  // The line input takes no more than 126 characters; the rest is refused.
  EXPECT_EQ(s.globalScript.view(), script.substr(0, 126));
}

TEST(AppDialogueInput, ThePasswordIsNeverShownInClear) {
  const std::string password = "PASSWORD-0123456789-abcdefghij";  // 30
  DialogueRun run(test::to::passwordInput + password + "\rN\rN");
  ASSERT_EQ(run.run(), std::nullopt);
  const auto& shots = run.snapshots;
  // Looks at all rows at every key, including the questions after the password. The capitals
  // matter: the label "Globaal paswoord" on the same screen must not count as a find.
  for (const ScreenBuffer& shot : shots)
    for (int row = 1; row <= 25; ++row)
      EXPECT_EQ(screenRow(shot, row).find("PASS"), std::string::npos) << row << ": " << screenRow(shot, row);
  // At the Enter that ends the input: one star per character typed, yellow.
  std::size_t enterRead = test::to::passwordInput.size() + password.size();
  // Keys and snapshots share their numbering, so the number of keys before the Enter is its index:
  // 16 to reach the input and 30 typed make 46. The check guards the subscript below.
  ASSERT_LT(enterRead, shots.size());
  EXPECT_EQ(test::look(shots[enterRead], 7), "7:Globaal paswoord: |14:" + std::string(30, '*'));
}

TEST(AppDialogueInput, EscInsideALineInputOnlyErasesWhatWasTyped) {
  // The literal is broken off after two of the ESC codes because a hexadecimal escape takes in
  // every hex digit behind it: \x1b050 and \x1bD would each be read as one character. The ESC
  // before xyz needs no break, as x is no hex digit.
  DialogueRun run(
      "05\x1b"
      "050\rNN\rNNNNJabc\x1bxyz\r\r\rNN"
      "C:\\X\x1b"
      "D:\rN");
  // At a yes/no question ESC would have ended the program. In a line the input simply goes on, so
  // 05, ESC and 050 are looked up as 050.
  ASSERT_EQ(run.run(), std::nullopt);
  EXPECT_EQ(run.backend.keysLeft(), 0u);
  EXPECT_EQ(run.settings().typedAreaCode.view(), "050");
  EXPECT_EQ(run.settings().ownAreaRow, 1);
  EXPECT_EQ(run.settings().keyword.view(), "xyz");
  EXPECT_EQ(run.settings().telixDirectory.view(), "D:\\");
}

// ---------------------------------------------------------------------------
// ESC, and S at the menu, end the run.

struct AbortCase {
  const char* where;
  // The last key is the one that has to end the run; those before it only lead there.
  std::string keys;
  OutputMode mode = telix;
};

// In the scan code case the 0 answers onlyMaxSpeed with a no, and the 27 behind it is then taken
// as ESC by onlyNew. Stepping a choice with the space first makes no difference to the ESC.
TEST(AppDialogueAbort, EscAtAQuestionTheMenuOrAChoiceEndsTheRun) {
  const AbortCase cases[] = {
      {"only the base area", test::to::onlyBaseArea + "\x1b"},
      {"only the maximum speed", test::to::onlyMaxSpeed + "\x1b"},
      {"a global password", test::to::passwordQuestion + "\x1b"},
      {"by hand", test::to::byHand + "\x1b"},
      {"by hand, export", "050\rN\rNNNNN\x1b", textExport},
      {"menu, ESC", test::to::menu + "\x1b"},
      {"menu, S", test::to::menu + "S"},
      {"menu, s", test::to::menu + "s"},
      {"speed", test::to::speed + " \x1b"},
      {"protocol", test::to::protocol + " \x1b"},
      {"emulation", test::to::emulation + "\x1b"},
      // The scan code of a special key is a key press of its own: Alt-]
      // gives 0 and 27.
      {"scan code 27", test::to::onlyMaxSpeed + std::string("\0\x1b", 2)},
  };
  for (const AbortCase& c : cases) {
    SCOPED_TRACE(c.where);
    // No snapshots are needed here, so this is a plain ScriptedRun and the set-up from the
    // constructor of DialogueRun is repeated by hand.
    test::ScriptedRun run(c.keys);
    showBanner(run.console);
    resetRunState(run.state);
    // Must follow resetRunState, which puts the mode back to telixDirectory; the export case would
    // otherwise get the Telix questions.
    run.state.settings.outputMode = c.mode;
    test::setBaseAreaNumbers(run.state.baseAreas, {50});
    // Stopping on request is a normal end, hence 0 and not one of the error codes.
    EXPECT_EQ(test::exitCodeOf([&] { runSettingsDialogue(run.state); }), 0);
    EXPECT_EQ(run.backend.keysLeft(), 0u);
    EXPECT_EQ(test::look(run.screen(), 6), "7:KWARTEL afgebroken.");
    for (int row = 7; row <= 25; ++row) EXPECT_EQ(screenRow(run.screen(), row), "") << row;
    // The questions hide the cursor, so it has to be switched on again before the program ends.
    EXPECT_TRUE(run.screen().cursorVisible());
    EXPECT_TRUE(run.folder.names().empty());
  }
}

}  // namespace
}  // namespace kwartel
