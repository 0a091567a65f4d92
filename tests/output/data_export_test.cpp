/*
 * These tests pin down how a directory entry becomes exported data and how the export file
 * replaces an older one. The first groups turn an entry into a data record with dataRecordOf and
 * compare the text that the CSV and JSON encoders append for it, down to single code page
 * characters. The later groups run a whole writer, made for the run's output mode, through open,
 * write and finish, and then look at what the folder holds. Until finish succeeds the old file
 * must stay as it was, and afterwards no other name may be left beside the result. Some runs use a
 * folder in memory, while those about links and stopping use a real one.
 */
#include "output/data_export.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

#include "output/data_encoding.h"
#include "output/data_record.h"
#include "output/output_test_support.h"
#include "platform/interrupt_cleanup.h"
#include "platform/program_end.h"
#include "support/failing_file_system.h"

namespace kwartel {
namespace {

using test::DiskOutputRun;
using test::OutputRun;

// All 21 column names, ending in carriage return and line feed. The same text serves as the
// complete expected file when a CSV export has no entries, so a new field changes both
// expectations at once.
const std::string csvHeader =
    "name,directory_name,status,area_code,local_number,number,speed_flags,speed,hours_from,hours_to,"
    "description_1,description_2,in_base_area,keyword_match,"
    "list_kind,fidonet,telnet,system_type,days,flags,more_descriptions\r\n";

TEST(OutputDataFields, NamesAndOrderOfTheFields) {
  std::string header;
  appendCsvHeader(header);
  EXPECT_EQ(header, csvHeader);

  // The JSON keys are the same names in the same order.
  BbsEntry entry;
  std::string object;
  appendJsonRecord(object, dataRecordOf(entry));
  // Each search starts just past the opening quote of the key found before, so a key that stands
  // too early in the object is not found and the test stops. The quote in the search text keeps
  // "number" from matching inside "local_number".
  std::size_t from = 0;
  for (const DataField& field : dataFields) {
    std::size_t at = object.find("\"" + std::string(field.name) + "\": ", from);
    ASSERT_NE(at, std::string::npos) << field.name << " in " << object;
    from = at + 1;
  }
  // The whole object of a default entry also fixes the kind of each value: speed_flags is a list,
  // speed a bare number, the two yes-or-no fields are booleans, and the rest are strings, empty
  // but for list_kind.
  EXPECT_EQ(object,
            "{\"name\": \"\", \"directory_name\": \"\", \"status\": \"\", \"area_code\": \"\", \"local_number\": \"\", "
            "\"number\": \"\", \"speed_flags\": [], \"speed\": 0, \"hours_from\": \"\", \"hours_to\": \"\", "
            "\"description_1\": \"\", \"description_2\": \"\", \"in_base_area\": false, \"keyword_match\": false, "
            "\"list_kind\": \"zeb\", \"fidonet\": \"\", \"telnet\": \"\", \"system_type\": \"\", \"days\": \"\", "
            "\"flags\": \"\", \"more_descriptions\": \"\"}");
}

// A processed entry as the reader and the rules leave it, field by field.
TEST(OutputDataFields, TakesEachFieldFromTheEntry) {
  BbsEntry entry;
  // The list's own name goes to the first column and the marked, shortened name to the second, so
  // the two differ here to show a swap.
  entry.listName = "Een naam van zevenentwintig";
  entry.name = "[!]Een naam van zevenentw";
  entry.statusChar = '!';
  entry.areaCodePart = "0513";
  entry.localPart = "12345";
  entry.number = "12345  ";
  // Bits 1, 3 and 5, counted from 0, are set. The row gives their rates from the lowest bit up,
  // separated by blanks within one column: "2400 14400 28800".
  entry.speedFlagsPresent = 0b101010;  // 2400, 14400, 28800
  entry.speed = 19200;
  entry.shownSpeed = 19200;
  entry.hasHours = true;
  entry.hoursFrom = "9 ";
  entry.hoursTo = "17";
  // Blanks at the end of a description are dropped and those in front are kept: "  Tweede " comes
  // out as "  Tweede". The number "12345  " and the hour "9 " above keep their trailing blanks, so
  // trimming belongs to the descriptions and is not done for every text.
  entry.description1 = "Eerste   ";
  entry.description2 = "  Tweede ";
  entry.inBaseArea = true;
  entry.keywordFound = true;
  std::string row;
  appendCsvRecord(row, dataRecordOf(entry));
  EXPECT_EQ(row,
            "Een naam van zevenentwintig,[!]Een naam van zevenentw,name-changed,0513,12345,12345  ,2400 14400 28800,"
            "19200,9 ,17,Eerste,  Tweede,true,true,zeb,,,,,,\r\n");

  // Hours that an entry without them still carries from the one before are
  // not its own; no flag gives no rates.
  entry.hasHours = false;
  entry.speedFlagsPresent = 0;
  // A character that stands for no status gives an empty word.
  entry.statusChar = 'x';
  DataRecord record = dataRecordOf(entry);
  // The values are indexed by the place of the field, counted from 0: 2 is status, 8 is hours_from
  // and 9 is hours_to. A field inserted before these shifts the numbers.
  EXPECT_EQ(record.values[2].text, "");
  EXPECT_EQ(record.flagCount, 0u);
  EXPECT_EQ(record.values[8].text, "");
  EXPECT_EQ(record.values[9].text, "");
}

// What an ABN list or a nodelist adds, after today's fields in their order.
TEST(OutputDataFields, TheListFormatsFieldsComeLast) {
  struct Case {
    ListKind kind;
    std::string host;
    std::uint16_t port;
    std::string kindWord, telnet;
  };
  // The telnet text is the host alone for port 23 and host:port for 2323, and an empty host gives
  // an empty text without a stray ":0".
  const std::vector<Case> cases = {
      {ListKind::abn, "bbs.example.nl", 23, "abn", "bbs.example.nl"},
      {ListKind::nodelist, "bbs.example.nl", 2323, "nodelist", "bbs.example.nl:2323"},
      {ListKind::nodelist, "", 0, "nodelist", ""},
      {ListKind::zeb, "", 0, "zeb", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.telnet);
    BbsEntry entry;
    // The fields below are filled in alike for all the kinds, and the expected tail has them each
    // time: the list kind chooses its word but suppresses none of the others.
    entry.format.listKind = c.kind;
    entry.format.fidonet = "2:280/1234";
    entry.format.telnetHost = c.host;
    entry.format.telnetPort = c.port;
    entry.format.systemType = "Videotext";
    entry.format.days = "ZMDWDV.";
    entry.format.flags = "V34+ HST";
    entry.format.moreDescriptions = "drie / vier";
    std::string row;
    appendCsvRecord(row, dataRecordOf(entry));
    // Only the last seven columns are compared. The comma in front makes sure that the kind word
    // starts its column and is not the end of a longer one.
    const std::string tail =
        "," + c.kindWord + ",2:280/1234," + c.telnet + ",Videotext,ZMDWDV.,V34+ HST,drie / vier\r\n";
    // The sizes are unsigned, so with a row shorter than the tail the subtraction below would wrap
    // around and substr would throw. The assertion stops the test first with a readable message.
    ASSERT_GE(row.size(), tail.size());
    EXPECT_EQ(row.substr(row.size() - tail.size()), tail);
    std::string object;
    appendJsonRecord(object, dataRecordOf(entry));
    const std::string jsonTail = "\"list_kind\": \"" + c.kindWord + "\", \"fidonet\": \"2:280/1234\", \"telnet\": \"" +
                                 c.telnet +
                                 "\", \"system_type\": \"Videotext\", \"days\": \"ZMDWDV.\", \"flags\": \"V34+ HST\", "
                                 "\"more_descriptions\": \"drie / vier\"}";
    ASSERT_GE(object.size(), jsonTail.size());
    EXPECT_EQ(object.substr(object.size() - jsonTail.size()), jsonTail);
  }
}

TEST(OutputDataFields, StatusWords) {
  struct Case {
    char status;
    const char* word;
  };
  // The last two cases, a blank and a character without a meaning, must both give an empty word
  // instead of the raw character.
  for (Case c : {Case{'+', "new"}, Case{'*', "changed"}, Case{'-', "offline"}, Case{'!', "name-changed"}, Case{' ', ""},
                 Case{'#', ""}}) {
    BbsEntry entry;
    entry.statusChar = c.status;
    EXPECT_EQ(dataRecordOf(entry).values[2].text, c.word) << c.status;
  }
}

// One text with its expected forms: csv is the bare first column, with quotes only where the
// format needs them, while json includes the quotes around the string. The name becomes part of
// the test's name, so it may hold only letters and digits.
struct TextCase {
  const char* name;
  std::string codes;  // code page 437
  std::string csv;
  std::string json;
};

class OutputDataText : public ::testing::TestWithParam<TextCase> {};

TEST_P(OutputDataText, EncodesAsUtf8AndEscapesAsTheFormatWants) {
  const TextCase& c = GetParam();
  BbsEntry entry;
  entry.listName = c.codes;
  std::string row;
  appendCsvRecord(row, dataRecordOf(entry));
  // The text is the first column and the second, directory_name, is empty, so the first ",," marks
  // the end of the text. A case whose own text holds two commas in a row would be cut short here.
  EXPECT_EQ(row.substr(0, row.find(",,")), c.csv);
  std::string json;
  appendJsonString(json, c.codes);
  EXPECT_EQ(json, c.json);
}

// Some literals are split before "ber" because a hexadecimal escape takes in every hexadecimal
// digit that follows, and b and e are such digits. The text with code zero is given its length of
// 3, as it would otherwise end at the zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputDataText,
    ::testing::Values(TextCase{"Plain", "Hofstad BBS", "Hofstad BBS", "\"Hofstad BBS\""},
                      TextCase{"Comma", "Bits, Bytes", "\"Bits, Bytes\"", "\"Bits, Bytes\""},
                      TextCase{"Quotes", "De \"Ster\"", "\"De \"\"Ster\"\"\"", "\"De \\\"Ster\\\"\""},
                      TextCase{"Backslash", "C:\\TELIX", "C:\\TELIX", "\"C:\\\\TELIX\""},
                      TextCase{"CodePageLetters",
                               "Caf\x82 \x81"
                               "ber \x9B",
                               "Caf\xC3\xA9 \xC3\xBC"
                               "ber \xC2\xA2",
                               "\"Caf\xC3\xA9 \xC3\xBC"
                               "ber \xC2\xA2\""},
                      TextCase{"BoxCharacters", "\xC9\xCD\xBB\xC4\xDB\xB0",
                               "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\xE2\x94\x80\xE2\x96\x88\xE2\x96\x91",
                               "\"\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\xE2\x94\x80\xE2\x96\x88\xE2\x96\x91\""},
                      // Control codes as the code page draws them: carriage return and
                      // line feed are glyphs too, so they never need quoting.
                      TextCase{"ControlCodes", "a\x01\x0D\x0A\x1B\x7F",
                               "a\xE2\x98\xBA\xE2\x99\xAA\xE2\x97\x99\xE2\x86\x90\xE2\x8C\x82",
                               "\"a\xE2\x98\xBA\xE2\x99\xAA\xE2\x97\x99\xE2\x86\x90\xE2\x8C\x82\""},
                      TextCase{"CodeZeroIsABlank", std::string("a\0b", 3), "a b", "\"a b\""},
                      TextCase{"LastCode", "\xFF", "\xC2\xA0", "\"\xC2\xA0\""},
                      // What a spreadsheet would take for a formula stays the data it is.
                      TextCase{"LeadingEquals", "=1+1", "=1+1", "\"=1+1\""},
                      TextCase{"LeadingPlus", "+31 BBS", "+31 BBS", "\"+31 BBS\""},
                      TextCase{"LeadingMinus", "-=Stip=-", "-=Stip=-", "\"-=Stip=-\""},
                      TextCase{"LeadingAt", "@Home", "@Home", "\"@Home\""}),
    [](const ::testing::TestParamInfo<TextCase>& p) { return std::string(p.param.name); });

// Every code gives UTF-8 without a control character, and the two formats
// agree on it apart from their escapes.
TEST(OutputDataText, NoCodeReachesTheFileAsAControlCharacter) {
  for (int code = 0; code < 256; ++code) {
    std::string utf8;
    // The string is built from a count and a character, so that code zero is passed on as one
    // character too.
    appendUtf8(utf8, std::string(1, static_cast<char>(code)));
    ASSERT_FALSE(utf8.empty()) << code;
    for (char c : utf8) {
      // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20, hence
      // the cast before comparing.
      auto u = static_cast<unsigned char>(c);
      EXPECT_FALSE(u < 0x20 || u == 0x7F) << "code " << code;
    }
    // Lead byte and continuation bytes of one well-formed character.
    auto lead = static_cast<unsigned char>(utf8[0]);
    // The lead byte tells the length: 0xE2 is below 0xF0 and gives 3, as in E2 98 BA for code 1.
    // Below, a lead byte from 0x80 to 0xC1 is refused, being either a continuation byte or the
    // start of an overlong form, and each later byte must have 10 as its top two bits: 0x98 & 0xC0
    // is 0x80.
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    EXPECT_EQ(utf8.size(), length) << code;
    EXPECT_TRUE(lead < 0x80 || lead >= 0xC2) << code;
    for (std::size_t k = 1; k < utf8.size(); ++k) EXPECT_EQ(static_cast<unsigned char>(utf8[k]) & 0xC0, 0x80) << code;
  }
}

// The encoders pass plain text eight bytes at a time: every code at every
// place of texts that cross those words, between the plain bytes at the
// edges of the printable range, comes out as the code does on its own.
TEST(OutputDataText, EveryCodeAtEveryPlaceIsEncodedAsOnItsOwn) {
  // Eight characters, three times over. They include the blank and the tilde, the lowest and
  // highest printable codes, but no comma, quote or backslash, so only the code under test can
  // call for quoting or an escape. The 24 characters must stay more than the longest length tried,
  // 20, which spans two words of eight and a rest of four.
  const std::string filler = "~ !}a0Z-~ !}a0Z-~ !}a0Z-";
  for (std::size_t length = 1; length <= 20; ++length) {
    for (std::size_t place = 0; place < length; ++place) {
      for (int code = 0; code < 256; ++code) {
        const char c = static_cast<char>(code);
        // The code takes the place of one filler character. With length 10 and place 3, before is
        // characters 0 to 2 and after is the six from 4 to 9, together with the code 10 again.
        const std::string before = filler.substr(0, place), after = filler.substr(place + 1, length - place - 1);
        const std::string codes = before + c + after;
        std::string alone;
        appendUtf8(alone, std::string(1, c));
        std::string utf8;
        appendUtf8(utf8, codes);
        ASSERT_EQ(utf8, before + alone + after) << "length " << length << " place " << place << " code " << code;

        std::string aloneJson, json;
        appendJsonString(aloneJson, std::string(1, c));
        appendJsonString(json, codes);
        // The code's own JSON string loses its outer quotes before it is set between the plain
        // parts: a quote encodes as four characters, of which the middle two, backslash and quote,
        // remain.
        ASSERT_EQ(json, "\"" + before + aloneJson.substr(1, aloneJson.size() - 2) + after + "\"")
            << "length " << length << " place " << place << " code " << code;

        BbsEntry entry;
        entry.listName = codes;
        std::string row;
        appendCsvRecord(row, dataRecordOf(entry));
        // A comma puts the whole column in quotes, and a quote is doubled as well. Carriage return
        // and line feed need no case of their own, since they come out as glyphs.
        const std::string csv = c == ','   ? "\"" + before + "," + after + "\""
                                : c == '"' ? "\"" + before + "\"\"" + after + "\""
                                           : before + alone + after;
        // The comma after the expected text is compared too, so that extra characters at the end
        // of the column are noticed.
        ASSERT_EQ(row.substr(0, csv.size() + 1), csv + ",")
            << "length " << length << " place " << place << " code " << code;
      }
    }
  }
}

// Adds an output mode and its writer to either kind of run, in memory or on disk. The base depends
// on the template parameter, so its members are reached through this->.
template <typename Run>
struct BasicDataExportRun : Run {
  explicit BasicDataExportRun(OutputMode m) : mode(m) {
    this->state.settings.outputMode = m;
    this->state.listFile = "zeb0101.lst";
  }
  std::string fileName() const { return std::string(outputKind(mode).fileName); }
  std::unique_ptr<OutputWriter> writer() { return writerFor(this->state); }
  // Takes the state as an argument so that a test can make the same writer over a state of its
  // own, as the failure test does with its failing file system.
  std::unique_ptr<OutputWriter> writerFor(RunState& runState) const { return outputKind(mode).create(runState); }
  OutputMode mode;
};
using DataExportRun = BasicDataExportRun<OutputRun>;
using DiskDataExportRun = BasicDataExportRun<DiskOutputRun>;

// The formats for which the tests of replacing, links, stopping and failures are repeated. A new
// data format has to be added here to be covered by them.
const OutputMode dataFormats[] = {OutputMode::csvExport, OutputMode::jsonExport, OutputMode::syncTermList,
                                  OutputMode::qodemPhoneBook};

// CSV: the header row; JSON: a document of no entries; SyncTERM: an empty
// list. Qodem falls over a phone book without an entry: none is written,
// and an old one stays.
TEST(OutputDataExport, AnEmptySelection) {
  struct Case {
    OutputMode format;
    // No value means that no file is written, which is not the same as the empty text of SyncTERM,
    // where an empty file does appear.
    std::optional<std::string> file;
  };
  for (const Case& c : {Case{OutputMode::csvExport, csvHeader},
                        Case{OutputMode::jsonExport, "{\"list\": \"zeb0101.lst\", \"entries\": [\r\n]}\r\n"},
                        Case{OutputMode::syncTermList, ""}, Case{OutputMode::qodemPhoneBook, std::nullopt}}) {
    for (bool old : {false, true}) {
      DataExportRun run(c.format);
      if (old) run.folder.write(run.fileName(), "oud\n");
      auto writer = run.writer();
      writer->open();
      writer->finish();
      // An old file survives only where the format writes nothing: Qodem with an old file expects
      // "oud\n", and CSV with an old file expects the header row. Without an old file, Qodem
      // expects an empty folder.
      const std::optional<std::string> expected = old && !c.file ? "oud\n" : c.file;
      EXPECT_EQ(run.folder.read(run.fileName()), expected) << run.fileName();
      EXPECT_EQ(run.folder.names(), expected ? std::vector<std::string>{run.fileName()} : std::vector<std::string>{})
          << run.fileName();
    }
  }
}

TEST(OutputDataExport, JsonEntriesAreSeparatedByCommas) {
  DataExportRun run(OutputMode::jsonExport);
  run.state.listFile = "ZEB\x82.LST";  // shown as the screen shows it
  auto writer = run.writer();
  writer->open();
  for (const char* name : {"Een", "Twee", "Drie"}) {
    run.entry.listName = name;
    EXPECT_TRUE(writer->write(run.entry));
  }
  writer->finish();
  std::string json = *run.folder.read("KWARTEL.JSON");
  const std::string opening = "{\"list\": \"ZEB\xC3\xA9.LST\", \"entries\": [\r\n{\"name\": \"Een\"";
  EXPECT_EQ(json.substr(0, opening.size()), opening);
  // The comma and line end stand between two entries, so the second and third are each looked for
  // right after the end of the one before. The last entry is checked separately below, as it must
  // be followed by the line end and closing brackets without a comma.
  EXPECT_NE(json.find("\"keyword_match\": false, "
                      "\"list_kind\": \"zeb\", \"fidonet\": \"\", \"telnet\": \"\", \"system_type\": \"\", \"days\": "
                      "\"\", \"flags\": \"\", \"more_descriptions\": \"\"},\r\n{\"name\": \"Twee\""),
            std::string::npos);
  EXPECT_NE(json.find("\"keyword_match\": false, "
                      "\"list_kind\": \"zeb\", \"fidonet\": \"\", \"telnet\": \"\", \"system_type\": \"\", \"days\": "
                      "\"\", \"flags\": \"\", \"more_descriptions\": \"\"},\r\n{\"name\": \"Drie\""),
            std::string::npos);
  const std::string closing =
      "\"keyword_match\": false, "
      "\"list_kind\": \"zeb\", \"fidonet\": \"\", \"telnet\": \"\", \"system_type\": \"\", \"days\": \"\", \"flags\": "
      "\"\", \"more_descriptions\": \"\"}\r\n]}\r\n";
  ASSERT_GT(json.size(), closing.size());
  EXPECT_EQ(json.substr(json.size() - closing.size()), closing);
}

// The list's name is a file name, not list text: its bytes are UTF-8 as
// the folder spells them, and only a name that is not UTF-8 is read as code
// page 437.
TEST(OutputDataExport, TheJsonListValueIsTheNameAsTheFolderSpellsIt) {
  struct NameCase {
    const char* what;
    std::string name;
    std::string json;
  };
  const NameCase cases[] = {
      {"plain", "ZEB0101.LST", "\"ZEB0101.LST\""},
      {"UTF-8 e acute", "ZEB\xC3\xA9.LST", "\"ZEB\xC3\xA9.LST\""},
      {"UTF-8 of three and four bytes", "ZEB\xE2\x82\xAC\xF0\x9F\x98\x80.LST",
       "\"ZEB\xE2\x82\xAC\xF0\x9F\x98\x80.LST\""},
      {"quote and backslash", "ZEB\"\\.LST", "\"ZEB\\\"\\\\.LST\""},
      {"escape and BEL", "ZEB\x1B]0;x\x07.LST", "\"ZEB\\u001b]0;x\\u0007.LST\""},
      {"DEL and a C1 control", "ZEB\x7F\xC2\x9B.LST", "\"ZEB\\u007f\\u009b.LST\""},
      {"code page 437 e acute, not UTF-8", "ZEB\x82.LST", "\"ZEB\xC3\xA9.LST\""},
      {"Latin-1 e acute, not UTF-8", "ZEB\xE9.LST", "\"ZEB\xCE\x98.LST\""},
      {"UTF-8 then a byte that is not", "ZEB\xC3\xA9\xFF.LST", "\"ZEB\xE2\x94\x9C\xE2\x8C\x90\xC2\xA0.LST\""},
      {"an overlong slash", "ZEB\xC0\xAF.LST", "\"ZEB\xE2\x94\x94\xC2\xBB.LST\""},
      {"a surrogate", "ZEB\xED\xA0\x80.LST", "\"ZEB\xCF\x86\xC3\xA1\xC3\x87.LST\""},
  };
  for (const NameCase& c : cases) {
    DataExportRun run(OutputMode::jsonExport);
    run.state.listFile = c.name;
    auto writer = run.writer();
    writer->open();
    writer->finish();
    EXPECT_EQ(run.folder.read("KWARTEL.JSON"), "{\"list\": " + c.json + ", \"entries\": [\r\n]}\r\n") << c.what;
  }
}

TEST(OutputDataExport, ReplacesAnOldFileOnlyWhenFinishedWhateverTheCaseOfItsName) {
  for (OutputMode format : dataFormats) {
    DataExportRun run(format);
    std::string lower = run.fileName();
    // The old file has the lower-case spelling of the name the writer uses. It must be found
    // regardless of case and keep its spelling, without a second file in capitals beside it.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    run.folder.write(lower, "oud\r\n");
    auto writer = run.writer();
    writer->open();
    // One entry is needed for all four formats to write a file: an empty Qodem phone book would
    // leave the old one in place and the last check would fail.
    writer->write(run.entry);
    EXPECT_EQ(run.folder.read(lower), "oud\r\n");
    EXPECT_EQ(run.folder.names().size(), test::namesWhileWriting(run.folder, 1));
    writer->finish();
    EXPECT_EQ(run.folder.names(), std::vector<std::string>{lower});
    EXPECT_NE(run.folder.read(lower), "oud\r\n");
  }
}

TEST(OutputDataExport, ALinkKeepsPointingAtTheFileItNames) {
  for (OutputMode format : dataFormats) {
    DiskDataExportRun run(format);
    std::filesystem::create_directory(run.folder.file("elders"));
    run.folder.write("elders/lijst.dat", "oud\r\n");
    // The target is relative, so it is resolved from the folder that holds the link, not from the
    // working directory.
    std::filesystem::create_symlink("elders/lijst.dat", run.folder.file(run.fileName()));
    auto writer = run.writer();
    writer->open();
    writer->write(run.entry);
    writer->finish();
    EXPECT_TRUE(std::filesystem::is_symlink(run.folder.file(run.fileName())));
    // Reading by either name must give the same new bytes: the file behind the link was replaced,
    // and not the link itself.
    EXPECT_EQ(run.folder.read("elders/lijst.dat"), run.folder.read(run.fileName()));
    EXPECT_NE(run.folder.read("elders/lijst.dat"), "oud\r\n");
    std::vector<std::string> names{run.fileName(), "elders"};
    // The format decides the file name and so its place among the names, hence the sorting before
    // the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(run.folder.names(), names);
    // The folder of the link's target is looked at as well, since a temporary could be left behind
    // there and not beside the link.
    std::vector<std::string> elsewhere;
    for (const auto& e : std::filesystem::directory_iterator(run.folder.file("elders")))
      elsewhere.push_back(e.path().filename().string());
    EXPECT_EQ(elsewhere, std::vector<std::string>{"lijst.dat"});
  }
}

TEST(OutputDataExport, StoppingPartWayLeavesTheOldFileAndNoTemporary) {
  for (OutputMode format : dataFormats) {
    for (bool interrupted : {false, true}) {
      DiskDataExportRun run(format);
      run.folder.write(run.fileName(), "oud\r\n");
      auto writer = run.writer();
      writer->open();
      writer->write(run.entry);
      ASSERT_EQ(run.folder.names().size(), test::namesWhileWriting(run.folder, 1));
      // There are two ways to stop: the cleanup for an interrupt, run while the writer still
      // exists, and the destruction of a writer that was never finished. Both must take the
      // temporary away and leave the old file alone.
      if (interrupted)
        interrupt::removeAllTemporaries();
      else
        writer.reset();
      EXPECT_EQ(run.folder.read(run.fileName()), "oud\r\n") << interrupted;
      EXPECT_EQ(run.folder.names(), std::vector<std::string>{run.fileName()}) << interrupted;
    }
  }
}

// More records than one buffer of writes holds, on a file layer that fails
// its Nth operation, for every N.
TEST(OutputDataExport, AFailureAtAnyStepIsARuntimeErrorAndLeavesTheOldFile) {
  const std::string old = "oud\r\n";
  auto runWith = [](DataExportRun& run, FailingFileSystem& failing) {
    // The writer needs a state over the failing file system, so the run's settings and list file
    // are copied into a new one. Without the settings the output mode under test would be lost.
    RunState state(run.console, failing);
    BbsEntry entry;
    state.settings = run.state.settings;
    state.listFile = run.state.listFile;
    auto writer = run.writerFor(state);
    writer->open();
    entry.listName = "Een BBS met een lange naam";
    entry.name = entry.listName.view();
    entry.description1 = std::string(50, 'x');
    // In CSV the name of 26 characters and the description of 50 alone make 600 rows more than
    // 45,600 bytes, so writes also happen before finish and can fail there. Nothing is caught
    // here, so an error from any of the calls goes on to the helper that runs this.
    for (int i = 0; i < 600; ++i) writer->write(entry);
    writer->finish();
  };
  for (OutputMode format : dataFormats) {
    // This run is made only to learn the format's file name; the helper gets the run type and the
    // format to work with.
    const std::string name = DataExportRun(format).fileName();
    SCOPED_TRACE(name);
    test::expectAnyFailureKeepsTheOldOrTheCompleteFile<DataExportRun>(name, old, runWith, format);
  }
}

}  // namespace
}  // namespace kwartel
