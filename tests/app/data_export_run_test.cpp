// The CSV and JSON exports as a run makes them: the option words, the
// screens that name the file, the records of a list, ESC on the form.

#include "app/conversion_run.h"
#include "console/prompts.h"
#include "console/scripted_backend.h"
#include "platform/dos_text.h"
#include "platform/program_end.h"
#include "support/spy_backend.h"
#include "support/test_support.h"

namespace kwartel {
namespace {

using test::backgroundAt;
using test::description;
using test::entryLine;
using test::foregroundAt;
using test::screenRow;

// Every status, a name with a comma and quotes, code page letters and box
// characters, control codes and a code 0, a name of all 27 columns, an
// off-line number and a name change, local calls (one of six digits),
// on-line hours, an entry without descriptions, a keyword match before the
// description's columns, and an entry that is never converted.
const std::string fixtureList = test::dosLines({
    "Kop van de lijst",
    "",
    entryLine("Bits, Bytes & \"Baud\"", '+', "020  -6231234", "1294"),
    description("Caf\x82 \x81"
                "ber alles \xC4\xC4 \xDB   "),
    description("Tweede, \"regel\""),
    "",
    entryLine("Caf\x82 \xDB\xB2 Box\xC4"
              "BBS",
              '*', "075  -171717", "12", "23-07"),
    "",
    entryLine("Domstad Bulletin Board BBS!", '-', "OFFLINE", "129"),
    description("Tijdelijk uit de lucht"),
    "",
    entryLine("Zoetermeer Point", '!', "NAAM-MOD", "12"),
    description("Was eerder: Stadshart BBS"),
    "",
    entryLine(std::string("Lokaal\x01\x7F\0BBS", 12), ' ', "020  -123456", "1294T8"),
    std::string(27, ' ') + "Data en meer",
    "",
    entryLine("De Kwartelslag BBS", ' ', "099  -123456", "1294"),
    "",
});

// A header and five rows, since the sixth entry is not converted. A field with a comma or quotes
// is quoted and its quotes doubled; code page bytes come out as UTF-8, \x82 as C3 A9. Directory
// names hold 25 characters at most: "Domstad Bulletin Board BBS!" loses two, and the changed name
// of 15 gets nine blanks and a star. Literals are split after an escape such as \xBC because the b
// and e that follow would be read as more hex digits.
const std::string fixtureCsv =
    "name,directory_name,status,area_code,local_number,number,speed_flags,speed,hours_from,hours_to,"
    "description_1,description_2,in_base_area,keyword_match,"
    "list_kind,fidonet,telnet,system_type,days,flags,more_descriptions\r\n"
    "\"Bits, Bytes & \"\"Baud\"\"\",\"Bits, Bytes & \"\"Baud\"\"\",new,020,6231234,6231234,1200 2400 9600 14400,"
    "19200,,,Caf\xC3\xA9 \xC3\xBC"
    "ber alles \xE2\x94\x80\xE2\x94\x80 \xE2\x96\x88,\"Tweede, \"\"regel\"\"\",true,false,zeb,,,,,,\r\n"
    "Caf\xC3\xA9 \xE2\x96\x88\xE2\x96\x93 Box\xE2\x94\x80"
    "BBS,Caf\xC3\xA9 \xE2\x96\x88\xE2\x96\x93 Box\xE2\x94\x80"
    "BBS         *,changed,075,171717,075-171717,1200 2400,2400,23,07,,,false,false,zeb,,,,,,\r\n"
    "Domstad Bulletin Board BBS!,Domstad Bulletin Board BB,offline,,,OFFLINE,1200 2400 9600,9600,,,"
    "Tijdelijk uit de lucht,,false,false,zeb,,,,,,\r\n"
    "Zoetermeer Point,Zoetermeer Point,name-changed,,,NAAM VERANDERD!,1200 2400,2400,,,"
    "Was eerder: Stadshart BBS,,false,false,zeb,,,,,,\r\n"
    "Lokaal\xE2\x98\xBA\xE2\x8C\x82 BBS,Lokaal\xE2\x98\xBA\xE2\x8C\x82 BBS,,020,123456,123456 ,"
    "1200 2400 9600 14400 19200 28800,19200,,,ata en meer,,true,true,zeb,,,,,,\r\n";

// The same five records as in the CSV, one to a line, so a change in the list means a change in
// both fixtures. Speeds are numbers and the two marks bare true or false, while an absent value is
// an empty string. In the last entry the D of "Data" stands in column 28, one before the
// description: the text starts with "ata", yet the keyword matches.
const std::string fixtureJson =
    "{\"list\": \"ZEB1.LST\", \"entries\": [\r\n"
    "{\"name\": \"Bits, Bytes & \\\"Baud\\\"\", \"directory_name\": \"Bits, Bytes & \\\"Baud\\\"\", "
    "\"status\": \"new\", \"area_code\": \"020\", \"local_number\": \"6231234\", \"number\": \"6231234\", "
    "\"speed_flags\": [1200, 2400, 9600, 14400], \"speed\": 19200, \"hours_from\": \"\", \"hours_to\": \"\", "
    "\"description_1\": \"Caf\xC3\xA9 \xC3\xBC"
    "ber alles \xE2\x94\x80\xE2\x94\x80 \xE2\x96\x88\", \"description_2\": \"Tweede, \\\"regel\\\"\", "
    "\"in_base_area\": true, \"keyword_match\": false, "
    "\"list_kind\": \"zeb\", \"fidonet\": \"\", \"telnet\": \"\", \"system_type\": \"\", \"days\": \"\", \"flags\": "
    "\"\", \"more_descriptions\": \"\"},\r\n"
    "{\"name\": \"Caf\xC3\xA9 \xE2\x96\x88\xE2\x96\x93 Box\xE2\x94\x80"
    "BBS\", \"directory_name\": \"Caf\xC3\xA9 \xE2\x96\x88\xE2\x96\x93 Box\xE2\x94\x80"
    "BBS         *\", \"status\": \"changed\", \"area_code\": \"075\", \"local_number\": \"171717\", "
    "\"number\": \"075-171717\", \"speed_flags\": [1200, 2400], \"speed\": 2400, \"hours_from\": \"23\", "
    "\"hours_to\": \"07\", \"description_1\": \"\", \"description_2\": \"\", \"in_base_area\": false, "
    "\"keyword_match\": false, "
    "\"list_kind\": \"zeb\", \"fidonet\": \"\", \"telnet\": \"\", \"system_type\": \"\", \"days\": \"\", \"flags\": "
    "\"\", \"more_descriptions\": \"\"},\r\n"
    "{\"name\": \"Domstad Bulletin Board BBS!\", \"directory_name\": \"Domstad Bulletin Board BB\", "
    "\"status\": \"offline\", \"area_code\": \"\", \"local_number\": \"\", \"number\": \"OFFLINE\", "
    "\"speed_flags\": [1200, 2400, 9600], \"speed\": 9600, \"hours_from\": \"\", \"hours_to\": \"\", "
    "\"description_1\": \"Tijdelijk uit de lucht\", \"description_2\": \"\", \"in_base_area\": false, "
    "\"keyword_match\": false, "
    "\"list_kind\": \"zeb\", \"fidonet\": \"\", \"telnet\": \"\", \"system_type\": \"\", \"days\": \"\", \"flags\": "
    "\"\", \"more_descriptions\": \"\"},\r\n"
    "{\"name\": \"Zoetermeer Point\", \"directory_name\": \"Zoetermeer Point\", \"status\": \"name-changed\", "
    "\"area_code\": \"\", \"local_number\": \"\", \"number\": \"NAAM VERANDERD!\", \"speed_flags\": [1200, 2400], "
    "\"speed\": 2400, \"hours_from\": \"\", \"hours_to\": \"\", \"description_1\": \"Was eerder: Stadshart BBS\", "
    "\"description_2\": \"\", \"in_base_area\": false, \"keyword_match\": false, "
    "\"list_kind\": \"zeb\", \"fidonet\": \"\", \"telnet\": \"\", \"system_type\": \"\", \"days\": \"\", \"flags\": "
    "\"\", \"more_descriptions\": \"\"},\r\n"
    "{\"name\": \"Lokaal\xE2\x98\xBA\xE2\x8C\x82 BBS\", \"directory_name\": \"Lokaal\xE2\x98\xBA\xE2\x8C\x82 BBS\", "
    "\"status\": \"\", \"area_code\": \"020\", \"local_number\": \"123456\", \"number\": \"123456 \", "
    "\"speed_flags\": [1200, 2400, 9600, 14400, 19200, 28800], \"speed\": 19200, \"hours_from\": \"\", "
    "\"hours_to\": \"\", \"description_1\": \"ata en meer\", \"description_2\": \"\", \"in_base_area\": true, "
    "\"keyword_match\": true, "
    "\"list_kind\": \"zeb\", \"fidonet\": \"\", \"telnet\": \"\", \"system_type\": \"\", \"days\": \"\", \"flags\": "
    "\"\", \"more_descriptions\": \"\"}\r\n"
    "]}\r\n";

// A run of the list in a temporary folder, set up as the dialogue leaves
// it: own area code 020 in base area row 1, a modem of 14400, and a
// keyword that neither filters nor marks.
struct DataRun : test::InMemory {
  // The fixtures depend on the settings made here: another keyword would change keyword_match, and
  // other base area slots in_base_area.
  DataRun(OutputMode mode, const std::string& list, std::string keys = {})
      : backend(std::move(keys)), console(backend), state(console, files) {
    // Notes row 6 only when it differs from the last one noted, so many busy calls under one
    // heading leave a single element. A heading that came back later would be noted again.
    backend.onBusy = [this](const ScreenBuffer& screen) {
      std::string row = screenRow(screen, 6);
      if (headings.empty() || headings.back() != row) headings.push_back(row);
    };
    folder.write("ZEB1.LST", list);
    state.listFile = "ZEB1.LST";
    ConversionSettings& s = state.settings;
    s.outputMode = mode;
    s.typedAreaCode = "020";
    s.ownAreaRow = 1;
    state.baseAreas.rowCount = 1;
    // Slots hold area codes as numbers, 020 as 20. The two entries with 020 are therefore in the
    // base area in the fixtures, the one with 075 is not.
    state.baseAreas.setSlot(1, 0, 20);
    state.baseAreas.setSlot(1, 1, 20);
    s.maxSpeed = 14400;
    s.speedChoice = 4;
    s.keyword = "DATA";
  }
  // No exit code at all becomes -1, so a run that gave none cannot pass for one that ended with 0.
  int convert() {
    return test::exitCodeOf([&] { runConversion(state); }).value_or(-1);
  }
  // A mode other than CSV is taken for JSON, so a DataRun is for these two modes only.
  std::string fileName() const {
    return state.settings.outputMode == OutputMode::csvExport ? "KWARTEL.CSV" : "KWARTEL.JSON";
  }
  std::string written() const { return folder.read(fileName()).value_or("<none>"); }
  const ScreenBuffer& screen() const { return console.screen(); }

  test::SpyBackend backend;
  Console console;
  RunState state;
  std::vector<std::string> headings;  // each change of row 6 while the run is busy
};

// The fixture is pointed to, not copied; it is an object of this namespace and outlives the tests.
// progressTarget has two blanks before the encoding, as on the screen.
struct FormatCase {
  const char* name;
  OutputMode mode;
  const std::string* fixture;
  const char* progressTarget;
  const char* summaryNote;
};

const FormatCase formats[] = {
    {"Csv", OutputMode::csvExport, &fixtureCsv, "KWARTEL.CSV  (UTF-8)", " [Naar KWARTEL.CSV!]"},
    {"Json", OutputMode::jsonExport, &fixtureJson, "KWARTEL.JSON  (UTF-8)", " [Naar KWARTEL.JSON!]"},
};

class AppDataExport : public ::testing::TestWithParam<FormatCase> {};

TEST_P(AppDataExport, WritesTheSelectedEntriesOfTheListByteForByte) {
  const FormatCase& c = GetParam();
  DataRun run(c.mode, fixtureList);
  ASSERT_EQ(run.convert(), 0);
  EXPECT_EQ(run.written(), *c.fixture);
  EXPECT_EQ(run.folder.names(), (std::vector<std::string>{run.fileName(), "ZEB1.LST"}));
  EXPECT_EQ(screenRow(run.screen(), 6), "ZEBlijst is gekonverteerd!");
  // Six entries are counted and five converted: the excluded one is in the total but not in the
  // file.
  EXPECT_EQ(screenRow(run.screen(), 8), "Totaal aantal BBS-en       : 6");
  EXPECT_EQ(screenRow(run.screen(), 9), std::string("Totaal gekonverteerd       : 5") + c.summaryNote);
}

TEST_P(AppDataExport, ProgressLinesNameTheFileAndItsEncoding) {
  const FormatCase& c = GetParam();
  // The first entry is accepted on the form, A at the second turns the
  // form off.
  DataRun run(c.mode, fixtureList, "xa");
  run.state.settings.manualSelection = true;
  ASSERT_EQ(run.convert(), 0);
  EXPECT_EQ(run.backend.keysLeft(), 0u);
  // x takes the first entry, a takes the second and the three after it: 1 + 4 = 5.
  EXPECT_EQ(run.state.counters.writtenCount, 5u);
  // Two headings and no more: the word for the list changes once, after a, while the file and its
  // encoding stay the same.
  EXPECT_EQ(run.headings, (std::vector<std::string>{std::string("Konverteren ZEBlijst naar ") + c.progressTarget,
                                                    std::string("Konverteren ZEB-lijst naar ") + c.progressTarget}));
}

TEST_P(AppDataExport, EscOnTheFormFinishesTheFileWithTheRecordsSoFar) {
  const FormatCase& c = GetParam();
  // With 0 the file has no record at all and must still be complete; 1 and 2 stop it between
  // records.
  for (std::size_t accepted : {0u, 1u, 2u}) {
    // The form shows every selected entry of the list; ESC answers the
    // one after those accepted.
    DataRun run(c.mode, fixtureList, std::string(accepted, 'x') + "\x1b");
    run.state.settings.manualSelection = true;
    // The keys hold no answer for an old file, so a question about it would take one of them and
    // upset the counts.
    run.folder.write(run.fileName(), "oud\r\n");
    ASSERT_EQ(run.convert(), 0);
    EXPECT_EQ(run.backend.keysLeft(), 0u);
    EXPECT_EQ(screenRow(run.screen(), 6), "ZEB-lijst gekonverteerd!");
    EXPECT_EQ(screenRow(run.screen(), 8), "Totaal gekonverteerd       : " + std::to_string(accepted));

    // A run without the form gives the full document, and the expected text is cut from its start.
    DataRun whole(c.mode, fixtureList);
    ASSERT_EQ(whole.convert(), 0);
    // The records written so far, then the end of the document.
    std::string all = whole.written();
    std::size_t end = 0;
    // Moves end behind the first 1 + accepted line ends: the CSV header or the opening JSON line,
    // then a line for each record. With accepted = 2 the text is cut after the third CR LF. This
    // works because no record has a line end inside it.
    for (std::size_t k = 0; k < 1 + accepted; ++k) end = all.find("\r\n", end) + 2;
    std::string expected = all.substr(0, end);
    // With no record the cut text ends in "[" and CR LF, and 2 characters go; after a record it
    // ends in "}," and CR LF, and 3 go. Each record has that comma only as long as accepted stays
    // below the five in the list.
    if (c.mode == OutputMode::jsonExport) {
      // Without the comma after the last record written.
      expected = expected.substr(0, expected.size() - (accepted == 0 ? 2 : 3)) + "\r\n]}\r\n";
    }
    EXPECT_EQ(run.written(), expected) << accepted;
    EXPECT_EQ(run.folder.names(), (std::vector<std::string>{run.fileName(), "ZEB1.LST"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, AppDataExport, ::testing::ValuesIn(formats),
                         [](const ::testing::TestParamInfo<FormatCase>& p) { return std::string(p.param.name); });

// ---- The whole program: the option words.

const std::string exportAnswers = test::reportDialogue();

// file serves three checks: the name in the folder, the label on the screen and the note in the
// summary.
struct OptionCase {
  const char* name;
  std::string option;
  const char* file;  // what the run writes
  std::size_t records;
};

class AppDataExportOption : public ::testing::TestWithParam<OptionCase> {};

TEST_P(AppDataExportOption, ChoosesTheFormatShowsItsLabelAndNamesItInTheSummary) {
  const OptionCase& c = GetParam();
  // The whole program runs, dialogue included. The same answers serve each option and none may be
  // left over, so an option must not add or drop a question.
  test::ProgramRun run(exportAnswers);
  test::copyExamples(run.folder, {"ZEB0101.LST", "PTTBASIS.DAT"});
  ASSERT_EQ(run.run({c.option}), 0);
  EXPECT_EQ(run.backend.keysLeft(), 0u);
  EXPECT_EQ(run.folder.names(), (std::vector<std::string>{c.file, "PTTBASIS.DAT", "ZEB0101.LST"}));

  const std::string file = c.file;
  const bool json = file == "KWARTEL.JSON";
  std::string bytes = run.folder.read(file).value_or("");
  std::size_t rows = 0;
  // Counts CR LF pairs; at += 2 steps over the pair just found, or the search would find it again.
  // Nine records give 10 for CSV and 11 for JSON.
  for (std::size_t at = 0; (at = bytes.find("\r\n", at)) != std::string::npos; at += 2) ++rows;
  // CSV: the header row and a row each; JSON: the opening and the closing
  // line, an entry each between them.
  EXPECT_EQ(rows, c.records + (json ? 2 : 1));

  const ScreenBuffer& screen = run.screen();
  // The label is still on row 3 after the run. It has 38 characters for CSV and 39 for JSON, so it
  // fills columns 20 to 57 or 58.
  const std::string label = "[Exporteren naar " + file + "  (UTF-8)]";
  EXPECT_EQ(test::screenText(screen, 20, 3, static_cast<int>(label.size())), label);
  for (int column = 20; column < 20 + static_cast<int>(label.size()); ++column) {
    EXPECT_EQ(foregroundAt(screen, column, 3), colour::yellow) << column;
    EXPECT_EQ(backgroundAt(screen, column, 3), colour::blue) << column;
  }
  // 179 is \xB3, the vertical line of the frame: the label has not pushed it out of column 80.
  EXPECT_EQ(screen.at(80, 3).code, 179);
  EXPECT_EQ(screenRow(screen, 9),
            "Totaal gekonverteerd       : " + std::to_string(c.records) + " [Naar " + file + "!]");
}

// The words are found in any case and at either end of the option. CSV goes before JSON, and both
// go before EXPORT and OFFLINE: "JSONCSV" gives CSV, "offlinejson" gives JSON.
INSTANTIATE_TEST_SUITE_P(Words, AppDataExportOption,
                         ::testing::Values(OptionCase{"Csv", "CSV", "KWARTEL.CSV", 9},
                                           OptionCase{"LowerCase", "csv", "KWARTEL.CSV", 9},
                                           OptionCase{"Slash", "/Json", "KWARTEL.JSON", 9},
                                           OptionCase{"JsonBeforeExport", "JSONEXPORT", "KWARTEL.JSON", 9},
                                           OptionCase{"CsvBeforeExport", "EXPORTCSV", "KWARTEL.CSV", 9},
                                           OptionCase{"BothWordsAreCsv", "JSONCSV", "KWARTEL.CSV", 9},
                                           // With the dialogue: every converted BBS, not only the off-line one.
                                           OptionCase{"CsvBeforeOffline", "CSVOFFLINE", "KWARTEL.CSV", 9},
                                           OptionCase{"JsonBeforeOffline", "offlinejson", "KWARTEL.JSON", 9}),
                         [](const ::testing::TestParamInfo<OptionCase>& p) { return std::string(p.param.name); });

TEST(AppDataExportOption, EditComesFirst) {
  for (const char* option : {"EDITCSV", "JSONEDIT"}) {
    test::ProgramRun run(
        "\x1b"
        "j");
    test::copyExamples(run.folder, {"ZEB0101.LST", "PTTBASIS.DAT"});
    EXPECT_EQ(run.run({option}), 0) << option;
    EXPECT_EQ(run.folder.names(), (std::vector<std::string>{"PTTBASIS.DAT", "PTTBASIS.NEW", "ZEB0101.LST"})) << option;
  }
}

}  // namespace
}  // namespace kwartel
