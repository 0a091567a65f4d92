// The built program in scripted mode on the bundled example files.

#include <filesystem>

#include "output/telix_directory.h"
#include "support/test_support.h"

namespace kwartel {
namespace {

using test::outputLines;

// Each instance has its own temporary folder, filled with the example list and the base area table
// before the first run. The program is started in that folder, so tests can look there for what it
// wrote and share no files.
struct ExampleRun {
  ExampleRun() { test::copyExamples(folder, {"ZEB0101.LST", "PTTBASIS.DAT"}); }
  test::BinaryResult run(const std::string& keys, const std::vector<std::string>& arguments = {}) {
    return test::runBinary(KWARTEL_BINARY, arguments, folder.path(), keys);
  }
  test::TempFolder folder;
};

TEST(E2EConversion, DefaultAnswersConvertTheExampleList) {
  ExampleRun example;
  test::BinaryResult result = example.run(test::telixDialogue());
  ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
  EXPECT_EQ(result.err, "");
  std::vector<std::string> screen = outputLines(result.out);
  ASSERT_EQ(screen.size(), 25u) << result.out;
  // The six speed counts add up to 3 + 2 + 3 + 2 = 10, the total of the list, not to the 9
  // converted.
  const char* expected[] = {
      "ZEBlijst is gekonverteerd! [1 BBS geboycot]",
      "",
      "Totaal aantal BBS-en       : 10",
      "Totaal gekonverteerd       : 9",
      "Nieuwe BBS-en              : 3",
      "Aantal veranderd           : 1",
      "Aantal off-line            : 1",
      "Aantal naamswijzigingen    : 1",
      "Niet 24 uur BBS-en         : 2",
      "",
      "Aantal  1200 Bps [V22]     : 0",
      "Aantal  2400 Bps [V22Bis]  : 3",
      "Aantal  9600 Bps [V32]     : 2",
      "Aantal 14400 Bps [V32Bis]  : 3",
      "Aantal 19200 Bps [V32Terbo]: 0",
      "Aantal 28800 Bps [V34]     : 2",
  };
  // The summary starts at index 5 of the screen, below the banner. The message counts rows from 1,
  // hence 6 + i.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(screen[5 + i], expected[i]) << "row " << 6 + i;
  // Nine bytes are three characters here, since each box-drawing character takes three bytes in
  // UTF-8.
  EXPECT_EQ(screen[0].substr(0, 9), "╒══");

  std::string directory = example.folder.read("TELIX.FON").value_or("");
  // A missing file reads as an empty string and fails here. It has to be an ASSERT, because substr
  // below throws when its start lies past the end.
  ASSERT_EQ(directory.size(), telixHeaderSize + 9 * telixRecordSize);
  EXPECT_EQ(directory.substr(0, telixHeaderSize), test::telixHeader(9));

  // The first record, every byte: a local call, so the number is the local
  // part alone; flag "4" counts as 19200 (baud code 5); defaults Z and ANSI.
  std::string record = directory.substr(telixHeaderSize, telixRecordSize);
  // Built field by field with the zero padding written out: 25 + 17 + 4 + 20 + 6 + 14 = 86 bytes.
  std::string want;
  want += std::string("Grachtengordel BBS") + std::string(7, '\0');
  want += std::string("6231234") + std::string(10, '\0');
  // The length 4 is needed because of the zero byte. Without it the string would end after \x05
  // and all later fields would shift.
  want += std::string("\x05\x00\x08\x01", 4);
  want += std::string(12, '\0') + std::string(6, '\0') + std::string(2, '\0');
  want += std::string("\x05Z   \x01", 6);
  want += std::string(14, '\0');
  EXPECT_EQ(record, want);

  // Takes a field of record k, counted from 0, and cuts it at its first zero byte. A field filled
  // to its full width has none; find then gives npos and the whole field is kept.
  auto recordText = [&](int k, std::size_t offset, std::size_t width) {
    std::string field = directory.substr(telixHeaderSize + k * telixRecordSize + offset, width);
    return field.substr(0, field.find('\0'));
  };
  // Area code 075 lies outside the caller's 020, so unlike in the first record it stays in the
  // number.
  EXPECT_EQ(recordText(1, 25, 17), "075-171717");
  // Sixteen characters, eight blanks and the star fill all 25 bytes, so this name has no closing
  // zero.
  EXPECT_EQ(recordText(2, 0, 25), "Purmerend Online        *");
  // Renamed and off-line entries keep their place in the directory, with a word where the number
  // would be.
  EXPECT_EQ(recordText(5, 25, 17), "NAAM VERANDERD!");
  EXPECT_EQ(recordText(6, 25, 17), "OFFLINE");
  EXPECT_EQ(recordText(8, 0, 25), "Hoogezand Express");
}

TEST(E2EConversion, InputRunningOutEndsWithCodeOneAndWritesNothing) {
  ExampleRun example;
  // The keys stop after the area code and one answer, in the middle of the dialogue.
  test::BinaryResult result = example.run("020\nn");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("scripted input ran out"), std::string::npos) << result.err;
  EXPECT_EQ(outputLines(result.out).size(), 25u);
  EXPECT_FALSE(example.folder.exists("TELIX.FON"));
}

TEST(E2EConversion, EscapeAtAQuestionAbortsAndKeepsTheOldDirectory) {
  ExampleRun example;
  // Written before the run, so that an abort that emptied or replaced the file would show.
  example.folder.write("TELIX.FON", "old directory");
  test::BinaryResult result = example.run("020\n\x1b");
  // Leaving with Escape counts as a normal end, unlike input that runs out, which gives 1.
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(outputLines(result.out).at(5), "KWARTEL afgebroken.");
  EXPECT_EQ(example.folder.read("TELIX.FON"), "old directory");
}

TEST(E2EConversion, OfflineReportListsTheOfflineEntries) {
  ExampleRun example;
  // No keys are supplied. A question would run out of input and end with code 1, so exit code 0
  // also shows that this report asks nothing.
  test::BinaryResult result = example.run("", {"OFFLINE"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  std::vector<std::string> screen = outputLines(result.out);
  EXPECT_EQ(screen.at(8), "Totaal gekonverteerd       : 1 [Naar KWARTEL.TXT!]");
  std::string report = example.folder.read("KWARTEL.TXT").value_or("");
  EXPECT_NE(report.find("Naam             : Domstad BBS\r\n"), std::string::npos);
  EXPECT_NE(report.find(" KWARTEL 4.00 -    Lijst met Offline BBS-en     "), std::string::npos);
  // The exact size catches stray or lost bytes that the searches above would miss. Among the terms
  // are seven CR LF pairs (14) and six labels of 19 bytes (114); the sum is 569.
  EXPECT_EQ(report.size(), 315u + 7 * 2 + 19 * 6 + 76 + std::string("Domstad BBS").size() + 7 +
                               std::string("9600").size() + 6 + std::string("Tijdelijk uit de lucht").size());
}

TEST(E2EConversion, ExportWithManualSelectionWritesTheChosenBlocks) {
  ExampleRun example;
  // The dialogue of a report (no Telix questions), J to confirm by hand;
  // then on the form: N drops the first BBS, a blank keeps the second, A
  // converts the rest without asking.
  test::BinaryResult result = example.run(test::reportDialogue('j') +
                                              "n"
                                              " "
                                              "a",
                                          {"EXPORT"});
  ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
  std::vector<std::string> screen = outputLines(result.out);
  EXPECT_EQ(screen.at(7), "Totaal aantal BBS-en       : 10");
  // The nine that a run converts by default, less the one dropped with N.
  EXPECT_EQ(screen.at(8), "Totaal gekonverteerd       : 8 [Naar KWARTEL.TXT!]");
  std::string report = example.folder.read("KWARTEL.TXT").value_or("");
  std::vector<std::string> names;
  // The label is 19 bytes long, so a name starts at at + 19 and runs up to the CR. The ++at steps
  // past the match just handled; without it find would return the same place forever.
  for (std::size_t at = 0; (at = report.find("Naam             : ", at)) != std::string::npos; ++at)
    names.push_back(report.substr(at + 19, report.find('\r', at) - at - 19));
  EXPECT_EQ(names, (std::vector<std::string>{"De Zaanse Molen", "Purmerend Online        *", "Maasstad Data",
                                             "Hofstad Connection", "Zoetermeer Point", "Domstad BBS",
                                             "Martini Toren           *", "Hoogezand Express"}));
  // The full listing also shows that an export leaves no TELIX.FON behind.
  EXPECT_EQ(example.folder.names(), (std::vector<std::string>{"KWARTEL.TXT", "PTTBASIS.DAT", "ZEB0101.LST"}));
}

// The example as a Unix tool leaves it (dos2unix, a git checkout): every
// CR LF a LF alone.
std::string withLineFeeds(std::string list) {
  std::string converted;
  // Drops a CR only when a LF follows, so "a\r\nb\rc\r" becomes "a\nb\rc\r". The bounds test comes
  // first to keep a CR at the very end from reading past it.
  for (std::size_t at = 0; at < list.size(); ++at)
    if (!(list[at] == '\r' && at + 1 < list.size() && list[at + 1] == '\n')) converted.push_back(list[at]);
  return converted;
}

TEST(E2EConversion, TheExampleWithUnixLineEndsGivesTheSameFiles) {
  struct Output {
    const char* option;
    std::string answers;
    const char* file;
  };
  const Output outputs[] = {
      {"", test::telixDialogue(), "TELIX.FON"},
      {"EXPORT", test::reportDialogue(), "KWARTEL.TXT"},
      {"CSV", test::reportDialogue(), "KWARTEL.CSV"},
      {"JSON", test::reportDialogue(), "KWARTEL.JSON"},
      {"OFFLINE", "", "KWARTEL.TXT"},
  };
  for (const Output& o : outputs) {
    ExampleRun dos, unix;
    const std::string list = dos.folder.read("ZEB0101.LST").value_or("");
    // If the bundled list had no CR LF, both folders would hold the same list and the comparison
    // would prove nothing.
    ASSERT_NE(list.find("\r\n"), std::string::npos);
    unix.folder.write("ZEB0101.LST", withLineFeeds(list));
    std::vector<std::string> arguments;
    // The Telix run is the one without an option; its empty string must not reach the program as
    // an empty argument.
    if (*o.option) arguments.push_back(o.option);
    const test::BinaryResult fromDos = dos.run(o.answers, arguments);
    const test::BinaryResult fromUnix = unix.run(o.answers, arguments);
    ASSERT_EQ(fromDos.exitCode, 0) << o.file << fromDos.err;
    EXPECT_EQ(fromUnix.exitCode, 0) << o.file << fromUnix.err;
    // Two runs that both read no entries would also agree, so the total is checked by itself.
    EXPECT_NE(fromDos.out.find("Totaal aantal BBS-en       : 10"), std::string::npos) << fromDos.out;
    EXPECT_EQ(outputLines(fromUnix.out), outputLines(fromDos.out)) << o.option;
    const std::optional<std::string> written = dos.folder.read(o.file);
    // Stops here when the file is missing, since written is dereferenced in the message below.
    ASSERT_TRUE(written.has_value()) << o.file;
    const std::optional<std::string> fromLineFeeds = unix.folder.read(o.file);
    // Compared inside EXPECT_TRUE so that a failure reports the two sizes rather than the whole
    // contents, which for TELIX.FON are binary.
    EXPECT_TRUE(fromLineFeeds == written) << o.option << " " << o.file << ": " << fromLineFeeds.value_or("").size()
                                          << " bytes, from CR LF " << written->size();
  }
}

TEST(E2EConversion, UsageScreenForAnUnknownOption) {
  ExampleRun example;
  test::BinaryResult result = example.run("", {"HELP"});
  // An unknown option is answered with the usage text and exit code 0, without any key being
  // needed.
  EXPECT_EQ(result.exitCode, 0);
  std::vector<std::string> screen = outputLines(result.out);
  EXPECT_EQ(screen.at(5), "KWARTEL <Optie>");
  EXPECT_EQ(screen.at(8), "         Edit     - PTTBASIS.DAT editor.");
}

}  // namespace
}  // namespace kwartel
