/*
 * Drives runConversion from list text to its end and checks what is left: files in the test
 * folder, counters, and the text and colours on the screen. A run test builds a ConversionRun from
 * a list and scripted keys, adjusts its state, calls convert() and only then reads the results
 * back. The run ends by an exception, which convert() turns into a number. Meanwhile the back
 * end's busy calls save the progress rows, because the summary later replaces them. Where a form
 * is shown, running out of keys stops the run at a known entry.
 */
#include "app/conversion_run.h"

#include "console/prompts.h"
#include "output/telix_directory.h"
#include "platform/dos_text.h"
#include "platform/program_end.h"
#include "support/spy_backend.h"
#include "support/test_support.h"

namespace kwartel {
namespace {

using test::foregroundAt;
using test::screenRow;

// An entry line in the list's columns: name 1-27, status 31, area code
// 32-36, dash 37, local number 38-45, speed flags 48-53.
std::string entryLine(const std::string& name, char status = ' ', const std::string& area = "020",
                      const std::string& local = "1234567", const std::string& flags = "1294") {
  // resize pads a short field with blanks and cuts a long one, so each field starts in its column
  // whatever its text. The defaults give 30 + 1 + 6 + 10 + 4 = 51 characters, with the flags from
  // column 48.
  std::string line = name;
  line.resize(30, ' ');
  line += status;
  std::string code = area;
  code.resize(5, ' ');
  line += code + "-";
  std::string number = local;
  number.resize(10, ' ');
  line += number + flags;
  return std::string(trimTrailingSpaces(line));
}
std::string description(const std::string& text) { return std::string(28, ' ') + text; }

// A run set up as the dialogue leaves it after its default answers, which
// keeps the progress rows 6 to 8 as they stood each time the run told the
// back end it was busy.
struct ConversionRun : test::InMemory {
  // Members are initialised in the order they are declared, not in the order of this list, so
  // backend has to stand above console and console above state. The callback captures this: a
  // copied or moved run would still write into the first one, so build it in place.
  explicit ConversionRun(const std::string& list, std::string keys = {})
      : backend(std::move(keys)), console(backend), state(console, files) {
    // One busy call adds one element to busyScreens and one to countColours, so the same index in
    // both means the same moment. The full copy in lastBusyScreen is overwritten each time and
    // ends as the screen of the last call.
    backend.onBusy = [this](const ScreenBuffer& screen) {
      busyScreens.push_back({screenRow(screen, 6), screenRow(screen, 7), screenRow(screen, 8)});
      countColours.push_back(foregroundAt(screen, 9, 7));
      lastBusyScreen = screen;
    };
    folder.write("ZEB1.LST", list);
    state.listFile = "ZEB1.LST";
    test::takeDialogueDefaults(state.settings);
  }
  // A plain return of runConversion gives -1, so a test that expects 0 also proves that the run
  // ended by an exception. A RuntimeError gives its code but no message: endMessage is filled only
  // by ProgramEnd.
  int convert() {
    try {
      runConversion(state);
    } catch (const ProgramEnd& end) {
      endMessage = end.message;
      return end.exitCode;
    } catch (const RuntimeError& error) { return error.code; }
    return -1;
  }
  const ScreenBuffer& screen() const { return console.screen(); }
  std::string directory() const { return folder.read("TELIX.FON").value_or("<none>"); }
  // The names of the directory's records, zero bytes cut off.
  std::vector<std::string> recordNames() const {
    std::string bytes = directory();
    std::vector<std::string> names;
    // Steps over the header, then one record at a time; the condition leaves out a record cut
    // short at the end and keeps substr inside the string. A file with only a header gives no
    // names.
    for (std::size_t at = telixHeaderSize; at + telixRecordSize <= bytes.size(); at += telixRecordSize) {
      std::string name = bytes.substr(at, 25);
      // A name that fills all 25 bytes has no zero byte: find gives npos and substr keeps the
      // whole field.
      names.push_back(name.substr(0, name.find('\0')));
    }
    return names;
  }

  std::string endMessage;  // of the orderly end or the abort
  test::SpyBackend backend;
  Console console;
  RunState state;
  std::vector<std::vector<std::string>> busyScreens;
  std::vector<int> countColours;  // at (9,7)
  ScreenBuffer lastBusyScreen;
};

TEST(AppRun, EmptyListGivesAHeaderOnlyDirectoryAndZeroCounts) {
  ConversionRun run("");
  EXPECT_EQ(run.convert(), 0);
  EXPECT_EQ(run.directory(), test::telixHeader(0));
  EXPECT_EQ(screenRow(run.screen(), 6), "ZEBlijst is gekonverteerd!");
  EXPECT_EQ(screenRow(run.screen(), 8), "Totaal aantal BBS-en       : 0");
  EXPECT_EQ(screenRow(run.screen(), 9), "Totaal gekonverteerd       : 0");
  EXPECT_TRUE(run.screen().cursorVisible());
}

// The back end gets its turn by the bytes read too, not only by the lines:
// a list of a few very long lines still answers Ctrl-C and shows its count
// while it is read.
TEST(AppRun, AListOfFewLongLinesGivesTheBackEndItsTurnWhileItIsRead) {
  // 1 << 20 is 1,048,576 bytes, so the four lines make four megabytes and at least four busy calls
  // are expected. The only empty line comes last: nothing after it can be an entry, and the
  // directory keeps a count of zero.
  const std::string longLine(1 << 20, 'A');
  ConversionRun run(test::dosLines({"Kop", longLine, longLine, longLine, longLine, ""}));
  ASSERT_EQ(run.convert(), 0);
  EXPECT_GE(run.busyScreens.size(), 4u) << "fewer turns than megabytes read";
  EXPECT_EQ(run.directory(), test::telixHeader(0));
}

// The test joins the lines with CR LF; finalLineEnd says whether the last one gets a line end too.
// The size of written serves as the expected total as well, so a case fits here only if the run
// counts no entry that it does not write.
struct CountCase {
  const char* name;
  std::vector<std::string> lines;
  bool finalLineEnd;
  std::vector<std::string> written;
};

class AppRunCounting : public ::testing::TestWithParam<CountCase> {};

TEST_P(AppRunCounting, CountsAndWritesEachEntryOnce) {
  const CountCase& c = GetParam();
  std::string list;
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    list += c.lines[i];
    if (i + 1 < c.lines.size() || c.finalLineEnd) list += "\r\n";
  }
  ConversionRun run(list);
  ASSERT_EQ(run.convert(), 0) << c.name;
  EXPECT_EQ(run.recordNames(), c.written) << c.name;
  EXPECT_EQ(run.state.counters.totalCount, c.written.size()) << c.name;
  EXPECT_EQ(run.state.counters.writtenCount, c.written.size()) << c.name;
  EXPECT_EQ(run.directory().substr(0, telixHeaderSize), test::telixHeader(static_cast<int>(c.written.size())))
      << c.name;
}

// The cases differ in where an entry stops. An empty line closes it, and a third description does
// not start a new one. At the end of the list an entry with no or one description is still
// written, but with its second description as the last line it is not. Extra empty lines add
// nothing to the counts, and an entry placed before the first empty line is skipped.
INSTANTIATE_TEST_SUITE_P(
    Lists, AppRunCounting,
    ::testing::Values(
        CountCase{"no description", {"Kop", "", entryLine("Alfa"), ""}, true, {"Alfa"}},
        CountCase{"one description", {"Kop", "", entryLine("Alfa"), description("een"), ""}, true, {"Alfa"}},
        CountCase{"two descriptions",
                  {"Kop", "", entryLine("Alfa"), description("een"), description("twee"), "", entryLine("Beta"), ""},
                  true,
                  {"Alfa", "Beta"}},
        CountCase{"three descriptions",
                  {"Kop", "", entryLine("Alfa"), description("1"), description("2"), description("3"), "",
                   entryLine("Beta"), ""},
                  true,
                  {"Alfa", "Beta"}},
        CountCase{
            "last entry without final empty line", {"Kop", "", entryLine("Alfa"), description("een")}, true, {"Alfa"}},
        CountCase{"no line end at all after the last entry", {"Kop", "", entryLine("Alfa")}, false, {"Alfa"}},
        CountCase{"second description is the last line",
                  {"Kop", "", entryLine("Alfa"), "", entryLine("Beta"), description("1"), description("2")},
                  true,
                  {"Alfa"}},
        CountCase{"empty lines in a row",
                  {"Kop", "", "", "", entryLine("Alfa"), "", "", entryLine("Beta"), ""},
                  true,
                  {"Alfa", "Beta"}},
        CountCase{"only empty lines", {"", "", ""}, true, {}},
        CountCase{"lines before the first empty line are never read as entries",
                  {entryLine("Kop"), entryLine("Ook kop"), "", entryLine("Alfa"), ""},
                  true,
                  {"Alfa"}},
        CountCase{"byte 26 ends the list",
                  {"Kop", "", entryLine("Alfa"), "", "\x1A" + entryLine("Beta"), ""},
                  true,
                  {"Alfa"}}),
    [](const auto& p) { return test::caseTitle(p.param.name); });

// One entry for each status mark, each in another area and with a longer row of speed flags than
// the one before. Both the status, speed and base area counts below are read from it, so a change
// here changes the expected numbers.
std::string summaryList() {
  return test::dosLines({"Kop", "", entryLine("Nieuw", '+', "020", "1234567", "1"), "",
                         entryLine("Veranderd", '*', "010", "7654321", "12"), "",
                         entryLine("Weg", '-', "050", "123456", "129"), "",
                         entryLine("Hernoemd", '!', "070", "3456789", "1294T8"), ""});
}

TEST(AppRun, SummaryLineForLineWithItsColours) {
  ConversionRun run(summaryList());
  ASSERT_EQ(run.convert(), 0);
  const ScreenBuffer& screen = run.screen();
  // Element i stands for screen row 6 + i, so the speeds are rows 16 to 21 and the last element,
  // row 22, must be blank. An entry is counted once, at its highest speed: "1294T8" adds 1 to
  // 28800 and nothing to the lower ones, so the six speed counts add up to the four entries.
  const char* rows[] = {
      "ZEBlijst is gekonverteerd!",
      "",
      "Totaal aantal BBS-en       : 4",
      "Totaal gekonverteerd       : 4",
      "Nieuwe BBS-en              : 1",
      "Aantal veranderd           : 1",
      "Aantal off-line            : 1",
      "Aantal naamswijzigingen    : 1",
      "Niet 24 uur BBS-en         : 0",
      "",
      "Aantal  1200 Bps [V22]     : 1",
      "Aantal  2400 Bps [V22Bis]  : 1",
      "Aantal  9600 Bps [V32]     : 1",
      "Aantal 14400 Bps [V32Bis]  : 0",
      "Aantal 19200 Bps [V32Terbo]: 0",
      "Aantal 28800 Bps [V34]     : 1",
      "",
  };
  for (int i = 0; i < 17; ++i) EXPECT_EQ(screenRow(screen, 6 + i), rows[i]) << "row " << 6 + i;
  // Column 9 lies inside the speed whether it has four digits (columns 9 to 12) or five (8 to 12),
  // so one check serves the six rows. Column 14 is the B of Bps, back in grey.
  for (int row = 16; row <= 21; ++row) {
    EXPECT_EQ(foregroundAt(screen, 1, row), colour::lightGrey) << row;
    EXPECT_EQ(foregroundAt(screen, 9, row), colour::yellow) << row;   // the speed
    EXPECT_EQ(foregroundAt(screen, 12, row), colour::yellow) << row;  // its last digit or blank
    EXPECT_EQ(foregroundAt(screen, 14, row), colour::lightGrey) << row;
    EXPECT_EQ(foregroundAt(screen, 30, row), colour::lightGrey) << row;  // the count
  }
  EXPECT_EQ(foregroundAt(screen, 29, 8), colour::lightGrey);
  EXPECT_TRUE(screen.cursorVisible());
}

TEST(AppRun, BaseAreaLineOnlyWhenAskedFor) {
  for (bool mark : {false, true}) {
    ConversionRun run(summaryList());
    run.state.baseAreas.rowCount = 1;
    // Area codes are held as numbers, 020 as 20, and row 1 is the one ownAreaRow names. Of the
    // four entries 020 and 010 are in these slots, 050 and 070 are not: the count is 2, and the 20
    // that stands twice does not count an entry twice.
    run.state.baseAreas.rows[1].slots = {20, 20, 10};
    run.state.settings.ownAreaRow = 1;
    run.state.settings.markBaseArea = mark;
    ASSERT_EQ(run.convert(), 0);
    std::string row14 = screenRow(run.screen(), 14);
    if (mark)
      EXPECT_EQ(row14, "BBS-en in basisgebied      : 2");
    else
      EXPECT_EQ(row14, "Niet 24 uur BBS-en         : 0");
  }
}

TEST(AppRun, BoycottNoteFollowsTheFirstLineWhenAnEntryWasExcluded) {
  std::string list = test::dosLines({"Kop", "", entryLine("De Kwartelslag BBS"), "", entryLine("Alfa"), ""});
  ConversionRun run(list);
  ASSERT_EQ(run.convert(), 0);
  EXPECT_EQ(screenRow(run.screen(), 6), "ZEBlijst is gekonverteerd! [1 BBS geboycot]");
  EXPECT_EQ(run.recordNames(), std::vector<std::string>{"Alfa"});

  // The same list without the excluded name: at a count of zero the note has to stay away.
  ConversionRun clean(test::dosLines({"Kop", "", entryLine("Alfa"), ""}));
  ASSERT_EQ(clean.convert(), 0);
  EXPECT_EQ(screenRow(clean.screen(), 6), "ZEBlijst is gekonverteerd!");
}

// Each entry gets an empty line behind it, and the text ends with one, so that more lines can be
// appended and are read as a new entry. The numbers keep the names apart.
std::string manyEntries(int count) {
  std::string list = "Kop\r\n\r\n";
  for (int i = 0; i < count; ++i) list += entryLine("BBS " + std::to_string(i)) + "\r\n\r\n";
  return list;
}

TEST(AppRun, WarnsWhenTelixCannotReadAllRecords) {
  ConversionRun run(manyEntries(1001));
  ASSERT_EQ(run.convert(), 0);
  EXPECT_EQ(screenRow(run.screen(), 9), "Totaal gekonverteerd       : 1001 [Let op: Telix leest max. 1000 BBS-en!]");
  ConversionRun fits(manyEntries(1000));
  ASSERT_EQ(fits.convert(), 0);
  EXPECT_EQ(screenRow(fits.screen(), 9), "Totaal gekonverteerd       : 1000");
}

// 65535 is the largest number a 16-bit count holds. Two entries more than that are offered: the
// records stop at 65535, while the total goes on to 65537. A total kept in 16 bits would show
// 65537 - 65536 = 1 here.
TEST(AppRun, DirectoryNeverHoldsMoreRecordsThanItsCountCanSay) {
  ConversionRun run(manyEntries(65537));
  ASSERT_EQ(run.convert(), 0);
  std::string bytes = run.directory();
  EXPECT_EQ(bytes.size(), telixHeaderSize + telixRecordSize * 65535);
  EXPECT_EQ(bytes.substr(0, telixHeaderSize), test::telixHeader(65535));
  EXPECT_EQ(screenRow(run.screen(), 8), "Totaal aantal BBS-en       : 65537");
  EXPECT_EQ(screenRow(run.screen(), 9), "Totaal gekonverteerd       : 65535 [Let op: Telix leest max. 1000 BBS-en!]");
}

TEST(AppRun, ProgressCountStandsBehindAantalInYellow) {
  // The summary replaces the progress screen at the end, so stop the run
  // half-way: the manual form accepts the first entry (a blank) and then
  // waits for a key that never comes.
  ConversionRun run(test::dosLines({"Kop", "", entryLine("Alfa"), "", entryLine("Beta"), ""}), " ");
  run.state.settings.manualSelection = true;  // waits for a key at the second entry
  // Running out of keys ends the run before the summary is drawn, which leaves rows 6 and 7 as
  // they were with one record written.
  EXPECT_EQ(run.convert(), exitInputExhausted);
  const ScreenBuffer& screen = run.screen();
  EXPECT_EQ(screenRow(screen, 6), "Konverteren ZEBlijst naar Telix's telefoonlijst");
  EXPECT_EQ(screenRow(screen, 7), "Aantal: 1");
  EXPECT_EQ(foregroundAt(screen, 9, 7), colour::yellow);
  EXPECT_EQ(foregroundAt(screen, 1, 7), colour::lightGrey);
}

TEST(AppRun, TextReportSaysWhereItWent) {
  ConversionRun run(test::dosLines({"Kop", "", entryLine("Alfa"), ""}));
  run.state.settings.outputMode = OutputMode::textExport;
  ASSERT_EQ(run.convert(), 0);
  EXPECT_EQ(screenRow(run.screen(), 9), "Totaal gekonverteerd       : 1 [Naar KWARTEL.TXT!]");
  EXPECT_TRUE(run.folder.exists("KWARTEL.TXT"));
  EXPECT_FALSE(run.folder.exists("TELIX.FON"));
}

TEST(AppRun, AnEmptyListCountsNothingInEitherMode) {
  for (OutputMode mode : {OutputMode::telixDirectory, OutputMode::textExport}) {
    ConversionRun run("");
    run.state.settings.outputMode = mode;
    ASSERT_EQ(run.convert(), 0);
    EXPECT_TRUE(run.state.counters == RunCounters{});
    if (mode == OutputMode::telixDirectory) { EXPECT_EQ(run.directory(), test::telixHeader(0)); }
  }
}

// The keyword is typed in any case and compared in capitals: the run puts
// it in capitals once, before the first entry.
TEST(AppRun, MatchesTheKeywordWhateverItsCase) {
  // Three spellings meet here: telix in the settings, TeLiX in the description, TELIX after the
  // run. Beta has no match and, with onlyKeyword set, gets no record.
  ConversionRun run(test::dosLines({"Kop", "", entryLine("Alfa"), description("Veel TeLiX scripts"), "",
                                    entryLine("Beta"), description("Niets"), ""}));
  run.state.settings.keyword = "telix";
  run.state.settings.onlyKeyword = true;
  ASSERT_EQ(run.convert(), 0);
  EXPECT_EQ(run.recordNames(), std::vector<std::string>{"Alfa"});
  EXPECT_EQ(run.state.settings.keyword.view(), "TELIX");
}

// The progress lines name the list as the run calls it (ZEBlijst at the
// start, ZEB-lijst after A on the form) and the output as its kind does.
TEST(AppProgressHeading, NamesTheListAndTheTargetOfEachMode) {
  struct Case {
    OutputMode mode;
    std::string_view word;
    std::string expected;
  } cases[] = {
      {OutputMode::telixDirectory, "ZEBlijst", "Konverteren ZEBlijst naar Telix's telefoonlijst"},
      {OutputMode::textExport, "ZEBlijst", "Konverteren ZEBlijst naar KWARTEL.TXT  (ASCII-Formaat)"},
      {OutputMode::telixDirectory, "ZEB-lijst", "Konverteren ZEB-lijst naar Telix's telefoonlijst"},
      {OutputMode::textExport, "ZEB-lijst", "Konverteren ZEB-lijst naar KWARTEL.TXT  (ASCII-Formaat)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    test::ScriptedRun r;
    // Yellow is set beforehand so that grey letters prove that the heading sets its own colour.
    // From row 6 the cursor has to end at column 1 of row 8, just under the two lines.
    r.console.setForeground(colour::yellow);
    r.console.gotoXY(1, 6);
    writeProgressHeading(r.console, outputKind(c.mode), c.word);
    EXPECT_EQ(screenRow(r.screen(), 6), c.expected);
    EXPECT_EQ(screenRow(r.screen(), 7), "Aantal:");
    for (int column = 1; column <= static_cast<int>(c.expected.size()); ++column)
      EXPECT_EQ(foregroundAt(r.screen(), column, 6), colour::lightGrey) << column;
    EXPECT_EQ(r.screen().column(), 1);
    EXPECT_EQ(r.screen().row(), 8);
  }
}

// The error has to come before the old directory is touched: with ZEB9.LST absent it keeps its
// three bytes. If the output were created first, a mistyped list name would cost the user an
// existing directory.
TEST(AppRun, MissingListIsARunTimeErrorBeforeAnyOutput) {
  ConversionRun run("");
  run.folder.write("TELIX.FON", "old");
  run.state.listFile = "ZEB9.LST";
  EXPECT_EQ(run.convert(), 2);
  EXPECT_EQ(run.folder.read("TELIX.FON"), "old");
}

// ---------------------------------------------------------------- progress

TEST(AppRun, ShowsTheProgressScreenAndEveryNewCountThroughTheBackend) {
  // Two entries written, one dropped by the exclusion rule in between: the
  // back end hears of the progress screen before the first entry and of each
  // new count, and of nothing else.
  ConversionRun run(
      test::dosLines({"Kop", "", entryLine("Alfa"), "", entryLine("De Kwartelslag BBS"), "", entryLine("Beta"), ""}));
  ASSERT_EQ(run.convert(), 0);
  const std::string heading = "Konverteren ZEBlijst naar Telix's telefoonlijst";
  using Rows = std::vector<std::string>;
  // Three entries give three screens: the bare heading and one for each of the two counts. The
  // excluded entry changes no count and so adds no call; an extra refresh would make this list
  // longer and fail.
  EXPECT_EQ(run.busyScreens, (std::vector<Rows>{Rows{heading, "Aantal:", ""}, Rows{heading, "Aantal: 1", ""},
                                                Rows{heading, "Aantal: 2", ""}}));
}

// ---------------------------------------------------------------- manual selection

std::string fiveEntries() {
  return test::dosLines({"Kop", "", entryLine("Alfa"), description("een"), "", entryLine("Beta"), "",
                         entryLine("Gamma"), "", entryLine("Delta"), "", entryLine("Epsilon"), ""});
}

// The summary after ESC is shorter than the one at the end of the list. Its heading has 24
// characters and is read 26 wide, so the two blanks show that no rest of a longer line is left
// there. Rows 9 to 25 must be empty because the form stood on part of them.
void expectShortSummary(const ScreenBuffer& screen, const std::string& count) {
  EXPECT_EQ(test::screenText(screen, 1, 6, 26), "ZEB-lijst gekonverteerd!  ");
  EXPECT_EQ(screenRow(screen, 7), "");
  EXPECT_EQ(screenRow(screen, 8), "Totaal gekonverteerd       : " + count);
  for (int row = 9; row <= 25; ++row) EXPECT_EQ(screenRow(screen, row), "") << row;
  for (int column = 1; column <= 30; ++column) EXPECT_EQ(foregroundAt(screen, column, 8), colour::lightGrey) << column;
  for (int column = 1; column <= 24; ++column) EXPECT_EQ(foregroundAt(screen, column, 6), colour::lightGrey) << column;
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.row(), 9);
  EXPECT_TRUE(screen.cursorVisible());
}

// The block the report holds for an entry of fiveEntries().
std::string reportBlock(const std::string& name) {
  // Only Alfa has a description in the list; the other entries still get both description lines,
  // with nothing but a blank after the colon. The flags 1294 come out as 19200 with the default
  // settings.
  return test::dosLines({"Naam             : " + name, "Nummer           : 020-1234567", "Baudrate         : 19200",
                         "Tijden           : 24 uur", "Omschrijving [1] : " + std::string(name == "Alfa" ? "een" : ""),
                         "Omschrijving [2] : ", std::string(76, '\xC4')});
}

// ESC on the form: the records accepted so far stay, in an output finished
// as at the end of the list, and the short summary ends the program. The
// first list entry is shown (the priming calls are not), and N drops the
// entry it answers.
struct EscapeCase {
  // name is used as the test's name as it is, so it may hold only letters, digits and underscores.
  const char* name;
  OutputMode mode;
  bool oldFile;
  std::string keys;
  std::vector<std::string> kept;
};

class AppRunManualEscape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(AppRunManualEscape, KeepsTheRecordsSoFarAndShowsTheShortSummary) {
  const EscapeCase& c = GetParam();
  const bool telix = c.mode == OutputMode::telixDirectory;
  const std::string output = telix ? "TELIX.FON" : "KWARTEL.TXT";
  ConversionRun run(fiveEntries(), c.keys);
  // O overwrites an old directory; an old report is replaced unasked.
  if (c.oldFile)
    run.folder.write(output, telix ? test::telixHeader(1) + std::string(telixRecordSize, 'x') : "oud verslag\r\n");
  run.state.settings.outputMode = c.mode;
  run.state.settings.manualSelection = true;
  ASSERT_EQ(run.convert(), 0);
  EXPECT_EQ(run.endMessage, "");
  // No key may be left over: a spare one would mean that a question the case counts on was not
  // asked.
  EXPECT_EQ(run.backend.keysLeft(), 0u);
  const std::size_t count = c.kept.size();
  if (telix) {
    std::string bytes = run.directory();
    EXPECT_EQ(bytes.size(), telixHeaderSize + count * telixRecordSize);
    EXPECT_EQ(bytes.substr(0, telixHeaderSize), test::telixHeader(static_cast<int>(count)));
    EXPECT_EQ(run.recordNames(), c.kept);
  } else {
    std::string blocks;
    for (const std::string& name : c.kept) blocks += reportBlock(name);
    std::string report = run.folder.read("KWARTEL.TXT").value_or("");
    // The blocks start after 315 bytes that are not compared here. This is an ASSERT because
    // substr(315) throws on a shorter report.
    ASSERT_EQ(report.size(), 315u + blocks.size());
    EXPECT_EQ(report.substr(315), blocks);
  }
  EXPECT_EQ(run.folder.names(), (std::vector<std::string>{output, "ZEB1.LST"}));
  EXPECT_EQ(run.state.counters.writtenCount, count);
  expectShortSummary(run.screen(), std::to_string(count));
}

// How the keys fall: in "O   \x1B" the O is for the old directory, a blank each accepts Alfa, Beta
// and Gamma, and ESC comes at Delta. In "xnxx\x1B" Beta is dropped and ESC comes at Epsilon. x and
// a blank both accept.
INSTANTIATE_TEST_SUITE_P(
    Outputs, AppRunManualEscape,
    ::testing::Values(
        EscapeCase{"directory_three_accepted_then_escape_on_the_fourth",
                   OutputMode::telixDirectory,
                   true,
                   "O   \x1B",
                   {"Alfa", "Beta", "Gamma"}},
        EscapeCase{
            "directory_N_drops_the_second", OutputMode::telixDirectory, false, "xnxx\x1B", {"Alfa", "Gamma", "Delta"}},
        EscapeCase{"report_two_accepted_then_escape", OutputMode::textExport, true, "  \x1B", {"Alfa", "Beta"}},
        EscapeCase{"report_N_drops_the_first", OutputMode::textExport, false, "nx\x1B", {"Beta"}}),
    [](const ::testing::TestParamInfo<EscapeCase>& param) { return std::string(param.param.name); });

TEST(AppRunManual, AnEmptyEntryIsShownAndAnsweredButNeverWritten) {
  // The second of two empty lines is an entry line of its own: shown with
  // an empty name, number "-" and "24" hours, and takes the second key.
  ConversionRun run(test::dosLines({"Kop", "", entryLine("Alfa"), "", "", entryLine("Beta"), ""}), "xx");
  run.state.settings.manualSelection = true;
  EXPECT_EQ(run.convert(), exitInputExhausted);
  EXPECT_EQ(test::screenText(run.screen(), 22, 11, 4), "Beta");
  EXPECT_EQ(run.state.counters.writtenCount, 1u);

  ConversionRun empty(test::dosLines({"Kop", "", entryLine("Alfa"), "", ""}), "x");
  empty.state.settings.manualSelection = true;
  EXPECT_EQ(empty.convert(), exitInputExhausted);
  const ScreenBuffer& s = empty.screen();
  EXPECT_EQ(screenRow(s, 11), "\xBA  Naam van het BBS:" + std::string(58, ' ') + "\xB3");
  EXPECT_EQ(test::screenText(s, 21, 12, 3), " - ");
  EXPECT_EQ(test::screenText(s, 49, 13, 6), "24 uur");
}

TEST(AppRunManual, TheFormShowsTheFirstListEntryInEitherMode) {
  // n drops the first entry shown, and the run then waits at the second.
  for (OutputMode mode : {OutputMode::telixDirectory, OutputMode::textExport}) {
    ConversionRun run(fiveEntries(), "n");
    run.state.settings.outputMode = mode;
    run.state.settings.manualSelection = true;
    EXPECT_EQ(run.convert(), exitInputExhausted);
    // Beta is on the form while the total is 1: the dropped Alfa is counted, the entry still being
    // asked about is not. Row 7 shows no number as long as nothing is written.
    EXPECT_EQ(test::screenText(run.screen(), 22, 11, 6), "Beta  ");
    EXPECT_EQ(screenRow(run.screen(), 7), "Aantal:");
    EXPECT_EQ(run.state.counters.writtenCount, 0u);
    EXPECT_EQ(run.state.counters.totalCount, 1u);
  }
}

TEST(AppRunManual, AutomaticPutsTheProgressCountBackAtNineSeven) {
  struct ModeCase {
    OutputMode mode;
    const char* heading;
  };
  for (const ModeCase& c :
       {ModeCase{OutputMode::telixDirectory, "Konverteren ZEB-lijst naar Telix's telefoonlijst"},
        ModeCase{OutputMode::textExport, "Konverteren ZEB-lijst naar KWARTEL.TXT  (ASCII-Formaat)"}}) {
    // a accepts the entry it answers along with the rest, so one key is enough for five records.
    // It also changes the heading to "ZEB-lijst".
    ConversionRun run(fiveEntries(), "a");
    run.state.settings.outputMode = c.mode;
    run.state.settings.manualSelection = true;
    ASSERT_EQ(run.convert(), 0);
    EXPECT_EQ(run.backend.keysLeft(), 0u);
    EXPECT_EQ(run.state.counters.writtenCount, 5u);
    // The screens the back end was shown while the run went on: the form
    // gone, the count behind "Aantal:" on row 7.
    const auto& shown = run.busyScreens;
    // ASSERT guards the unsigned subtraction on the next line: with fewer than five screens it
    // would wrap round to a huge index. Only the last five are compared, as screens from before
    // the a may come first.
    ASSERT_GE(shown.size(), 5u);
    const std::size_t first = shown.size() - 5;
    for (int count = 1; count <= 5; ++count) {
      const auto& rows = shown[first + static_cast<std::size_t>(count - 1)];
      EXPECT_EQ(rows, (std::vector<std::string>{c.heading, "Aantal: " + std::to_string(count), ""})) << count;
      EXPECT_EQ(run.countColours[first + static_cast<std::size_t>(count - 1)], colour::yellow) << count;
    }
    // The form is gone for good, and the progress lines are grey.
    const ScreenBuffer& last = run.lastBusyScreen;
    for (int row = 8; row <= 25; ++row) EXPECT_EQ(screenRow(last, row), "") << row;
    for (int column = 1; column <= 7; ++column) EXPECT_EQ(foregroundAt(last, column, 7), colour::lightGrey) << column;
    EXPECT_FALSE(run.state.settings.manualSelection);
    EXPECT_EQ(screenRow(run.screen(), 9), std::string("Totaal gekonverteerd       : 5") +
                                              (c.mode == OutputMode::textExport ? " [Naar KWARTEL.TXT!]" : ""));
  }
}

TEST(AppRunManual, TheOfflineReportNeverShowsTheForm) {
  // Whatever the settings say: no form is drawn and no key is awaited.
  ConversionRun run(test::dosLines({"Kop", "", entryLine("Bereikbaar"), "", entryLine("Weg", '-', "", "OFFLINE"), ""}));
  run.state.settings.outputMode = OutputMode::textExport;
  run.state.settings.offlineReport = true;
  run.state.settings.manualSelection = true;
  // No keys were handed in, so a form would end the run with exitInputExhausted instead of 0.
  ASSERT_EQ(run.convert(), 0);
  ASSERT_FALSE(run.busyScreens.empty());
  for (const auto& rows : run.busyScreens) EXPECT_EQ(rows[2], "");
  std::string report = run.folder.read("KWARTEL.TXT").value_or("");
  EXPECT_NE(report.find("Naam             : Weg\r\n"), std::string::npos);
  EXPECT_EQ(report.find("Bereikbaar"), std::string::npos);
  EXPECT_EQ(run.state.counters.writtenCount, 1u);
}

TEST(AppRun, TheTelixNotesStayOutOfTheReportSummary) {
  // An excluded entry and more than Telix reads: neither note belongs to a
  // report.
  ConversionRun run(manyEntries(1001) + test::dosLines({entryLine("De Kwartelslag BBS"), ""}));
  run.state.settings.outputMode = OutputMode::textExport;
  ASSERT_EQ(run.convert(), 0);
  // The exclusion did take place, and 1001 is above Telix's limit: both notes would have a reason
  // to appear, which makes their absence a real check.
  EXPECT_EQ(run.state.counters.excludedCount, 1u);
  EXPECT_EQ(screenRow(run.screen(), 6), "ZEBlijst is gekonverteerd!");
  EXPECT_EQ(screenRow(run.screen(), 9), "Totaal gekonverteerd       : 1001 [Naar KWARTEL.TXT!]");
}

}  // namespace
}  // namespace kwartel
