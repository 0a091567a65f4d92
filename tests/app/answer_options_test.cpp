// The dialogue's answers given as options: each gives what its key string
// gives, over every mode (the same files byte for byte, the same last
// screen); the checks of the command line, each with its line on standard
// error and exit code 2; the existing phone directory answered by
// --existing.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "support/tmux_session.h"

namespace kwartel::test {
namespace {

// The bytes of every file in the folder and the folders in it, by path.
std::map<std::string, std::string> filesOf(const TempFolder& folder) {
  // Keys are paths and the map keeps them sorted, so two folders compare equal whatever order the
  // directory walk returns. A file that cannot be read counts as empty rather than failing here.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
    // Relative to the folder itself, because two runs in different temporary folders are compared
    // and absolute paths would never match.
    const std::string name = std::filesystem::relative(entry.path(), folder.path()).string();
    // A folder has no bytes to read, so it gets a fixed text. That way a folder that a run makes
    // or removes still shows up as a difference, even an empty one.
    files[name] = entry.is_directory() ? "(a folder)" : folder.read(name).value_or("");
  }
  return files;
}

// Puts the same four entries in each folder a run starts from: the list, the base-area table, a
// password file and an empty folder for --telix-folder. The count of four matters to the check on
// the key run below.
void prepareFolder(const TempFolder& folder) {
  copyExamples(folder, {"ZEB0101.LST", "PTTBASIS.DAT"});
  // Two lines with different line ends. The matching key run types just "geheim", so the results
  // agree only if --password-file takes the first line without its CR and ignores the second.
  folder.write("paswoord.txt", "geheim\r\nniet deze regel\n");
  std::filesystem::create_directory(folder.file("telix"));
}

// One conversion described twice: keyRun with `keys` on standard input, and optionRun with nothing
// on standard input. Both must answer the same questions in the same way, so a changed dialogue
// means changing both sides of a case.
struct AnswerCase {
  const char* name;
  std::vector<std::string> keyRun;  // the option word, if any
  std::string keys;
  std::vector<std::string> optionRun;
};

// Without this, a failing case would be printed by googletest as the raw bytes of the struct.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class AppAnswerOptions : public ::testing::TestWithParam<AnswerCase> {};

// The key run is the reference and the option run is measured against it, so no expected files are
// stored here. A change that alters both runs alike passes this test.
TEST_P(AppAnswerOptions, GiveWhatTheKeysGive) {
  const AnswerCase& c = GetParam();
  // Each run gets a folder of its own: in a shared one the second run would meet the first one's
  // output, and the comparison would say nothing.
  TempFolder byKeys, byOptions;
  prepareFolder(byKeys);
  prepareFolder(byOptions);
  BinaryResult keys = runBinary(KWARTEL_BINARY, c.keyRun, byKeys.path(), c.keys);
  // Standard input is empty, so a question that the options leave open finds no key to answer it.
  BinaryResult options = runBinary(KWARTEL_BINARY, c.optionRun, byOptions.path(), "");
  // An assertion, not an expectation: when the reference run fails there is nothing worth
  // comparing with, and the messages show what it printed.
  ASSERT_EQ(keys.exitCode, 0) << keys.err << keys.out;
  EXPECT_EQ(options.exitCode, 0) << options.err << options.out;
  EXPECT_EQ(options.err, "");
  // The last screen is the summary with its counts, after the same banner.
  EXPECT_NE(keys.out.find("ZEBlijst is gekonverteerd!"), std::string::npos) << keys.out;
  // Compared whole, so counts, banner and spacing on the last screen must all agree, not just the
  // line looked for above.
  EXPECT_EQ(options.out, keys.out);
  const auto keyFiles = filesOf(byKeys);
  // prepareFolder leaves four entries, so a fifth is the first sign of output. Without this check
  // two runs that both wrote nothing would count as equal.
  EXPECT_GT(keyFiles.size(), 4u) << "the key run wrote nothing";
  // The input files are in both maps too, so a run that changed its list or table would also be
  // noticed, unless both runs changed it alike.
  EXPECT_EQ(filesOf(byOptions), keyFiles);
}

// A known area code (020), the defaults behind it as the README gives
// them: "n" for no, Enter for a line or the choice shown, a space for the
// next entry of a choice.
INSTANTIATE_TEST_SUITE_P(
    EveryMode, AppAnswerOptions,
    ::testing::Values(AnswerCase{"telix defaults", {}, "020\nnn\nnnnnnn\n\nnn\nn", {"--area-code", "020"}},
                      AnswerCase{"telix own base area and its settings",
                                 {},
                                 "020\nj  \nnjnjTelix\n        \n \njgeheim\njLOGIN.SLT\n\nn",
                                 {"--area-code=020", "--only-base-area", "--speed", "28800", "--only-new",
                                  "--only-keyword", "Telix", "--protocol", "x-modem", "--emulation=TTY",
                                  "--password-file", "paswoord.txt", "--script", "LOGIN.SLT"}},
                      AnswerCase{
                          "telix the markings",
                          {},
                          "020\nnj   \njnjjnjTELIX\n\n\nnntelix\nn",
                          {"--area-code", "020", "--mark-base-area", "--speed", "1200", "--only-max-speed",
                           "--only-24h", "--drop-no-number", "--mark-keyword", "TELIX", "--telix-folder", "telix"}},
                      AnswerCase{"telix a choice with blanks",
                                 {},
                                 "020\nnn\nnnnnnn" + std::string(11, ' ') + "\n   \nnn\nn",
                                 {"--area-code", "020", "--protocol", "Y-MODEM (BATCH)", "--emulation", "vt102"}},
                      AnswerCase{"telix an unknown area code",
                                 {},
                                 "0123\nD\nnnnnnn\n\nnn\nn",
                                 {"--area-code", "0123", "--area-code-unknown=continue"}},
                      AnswerCase{"export defaults", {"EXPORT"}, "020\nn\nnnnnnn", {"EXPORT", "--area-code", "020"}},
                      AnswerCase{"csv own base area",
                                 {"CSV"},
                                 "020\nj\nnnnnn",
                                 {"--format", "CSV", "--area-code", "020", "--only-base-area"}},
                      AnswerCase{"json new ones with a keyword",
                                 {"JSON"},
                                 "020\nn\nnjnnjtelix\nn",
                                 {"--format=json", "--area-code", "020", "--only-new", "--only-keyword", "telix"}},
                      AnswerCase{"syncterm a slower modem",
                                 {"SYNCTERM"},
                                 "020\nn     \njnnnnn",
                                 {"SYNCTERM", "--area-code", "020", "--speed", "9600", "--only-max-speed"}},
                      AnswerCase{"qodem without the numberless",
                                 {"QODEM"},
                                 "020\nn\nnnnjnn",
                                 {"--area-code", "020", "--drop-no-number", "--", "QODEM"}},
                      AnswerCase{"offline by its format", {"OFFLINE"}, "", {"--format", "Offline"}}),
    [](const auto& p) { return caseTitle(p.param.name); });

// A command line and the text it must be refused with. `err` leaves out the last line end, which
// the test adds; a line end inside it, as in tryHelp, makes the message two lines.
struct RefusedCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string err;
};

// Names the case in a failure message instead of dumping the struct's bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class AppCommandLineRefused : public ::testing::TestWithParam<RefusedCase> {};

// Refused before anything runs: no screen, no file, one line (two for an
// option that is not known) naming the option.
TEST_P(AppCommandLineRefused, WithItsLineAndExitCode2) {
  const RefusedCase& c = GetParam();
  TempFolder folder;
  prepareFolder(folder);
  // Taken before the run, to be compared with the folder afterwards: a file made, changed or
  // removed by a refused command line gives a difference.
  const auto before = filesOf(folder);
  BinaryResult result = runBinary(KWARTEL_BINARY, c.arguments, folder.path(), "");
  EXPECT_EQ(result.exitCode, 2);
  // The whole of standard error is compared, so an extra warning or a second message fails the
  // case just as a wrong wording does.
  EXPECT_EQ(result.err, c.err + "\n");
  // Even the banner must not appear, which shows that the refusal comes before the screen is put
  // out.
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(filesOf(folder), before);
}

// Starts with a line end because it is appended to the first line of a message. The cases that use
// it are about the form of an option (unknown, value missing, value not wanted); a wrong value
// lists the choices instead.
const std::string tryHelp = "\nTry 'kwartel --help'.";

// Runs from malformed options through wrong values and contradictions to files that would
// overwrite each other. Values are matched whole: 'Y-Modem' is refused although 'Y-Modem (Batch)'
// exists, while the accepted cases above show that case does not matter. Paths are compared as
// files, not as text: --summary=./uit.csv collides with -o uit.csv, and the message names the
// output as it was typed.
INSTANTIATE_TEST_SUITE_P(
    EveryCheck, AppCommandLineRefused,
    ::testing::Values(
        RefusedCase{"unknown option", {"--xyz"}, "kwartel: unknown option '--xyz'" + tryHelp},
        RefusedCase{"unknown option with a value", {"--xyz=1", "CSV"}, "kwartel: unknown option '--xyz'" + tryHelp},
        RefusedCase{"a value missing", {"--area-code"}, "kwartel: option '--area-code' needs a value" + tryHelp},
        RefusedCase{"a value missing for -o", {"CSV", "-o"}, "kwartel: option '-o' needs a value" + tryHelp},
        RefusedCase{"a value for a yes", {"--only-new=ja"}, "kwartel: option '--only-new' takes no value" + tryHelp},
        RefusedCase{"speed not a choice",
                    {"--area-code", "020", "--speed", "14000"},
                    "kwartel: --speed: '14000' is not one of 1200, 2400, 9600, 14400, 19200, 28800"},
        RefusedCase{"protocol not a choice",
                    {"--area-code", "020", "--protocol", "Y-Modem"},
                    "kwartel: --protocol: 'Y-Modem' is not one of 'ASCII', 'Cis Quick B', 'Kermit', 'Modem7', "
                    "'SEAlink', 'Telink', 'X-Modem', '1k-XModem', 'G-1k-XModem', 'Y-Modem (Batch)', 'Y-Modem G', "
                    "'Zmodem', 'Quit'"},
        RefusedCase{"emulation not a choice",
                    {"--area-code", "020", "--emulation", "VT100"},
                    "kwartel: --emulation: 'VT100' is not one of 'TTY', 'ANSI-BBS', 'VT102', 'VT52', 'AVATAR', "
                    "'ANSI'"},
        RefusedCase{"format not a choice",
                    {"--format", "xml"},
                    "kwartel: --format: 'xml' is not one of csv, json, syncterm, qodem, offline, export, telix"},
        RefusedCase{"existing not a choice",
                    {"--area-code", "020", "--existing", "overwrite"},
                    "kwartel: --existing: 'overwrite' is not one of replace, stop, rename=NAME"},
        RefusedCase{"existing rename without a name",
                    {"--area-code", "020", "--existing", "rename="},
                    "kwartel: --existing: 'rename=' is not one of replace, stop, rename=NAME"},
        RefusedCase{"area code unknown not continue",
                    {"--area-code", "020", "--area-code-unknown", "stop"},
                    "kwartel: --area-code-unknown: 'stop' is not one of continue"},
        RefusedCase{"only and mark the base area",
                    {"--area-code", "020", "--only-base-area", "--mark-base-area"},
                    "kwartel: --only-base-area and --mark-base-area contradict: the dialogue asks only one of them"},
        RefusedCase{"only and mark a keyword",
                    {"--area-code", "020", "--only-keyword", "a", "--mark-keyword", "b"},
                    "kwartel: --only-keyword and --mark-keyword contradict: the dialogue asks only one of them"},
        RefusedCase{"a telix question for csv",
                    {"CSV", "--area-code", "020", "--protocol", "zmodem"},
                    "kwartel: --protocol: only the Telix phone directory asks this, not --format csv"},
        RefusedCase{"marking for the report",
                    {"--format", "export", "--area-code", "020", "--mark-keyword", "x"},
                    "kwartel: --mark-keyword: only the Telix phone directory asks this, not --format export"},
        RefusedCase{"existing for qodem",
                    {"QODEM", "--area-code", "020", "--existing", "replace"},
                    "kwartel: --existing: only the Telix phone directory asks this, not --format qodem"},
        RefusedCase{"answers for offline",
                    {"OFFLINE", "--only-new"},
                    "kwartel: --only-new: OFFLINE asks no questions, so it takes no answers"},
        RefusedCase{"by hand without a terminal",
                    {"--area-code", "020", "--by-hand"},
                    "kwartel: --by-hand: the manual form reads its keys from a terminal, and standard input is not "
                    "one"},
        RefusedCase{"answers without the area code",
                    {"--only-new", "--speed", "9600"},
                    "kwartel: --only-new: the answers given as options need --area-code too"},
        RefusedCase{"continue and the base area",
                    {"--area-code", "0123", "--area-code-unknown=continue", "--only-base-area"},
                    "kwartel: --area-code-unknown=continue and --only-base-area contradict: going on without the "
                    "area code asks nothing about the base area"},
        RefusedCase{"the list from the keys' input",
                    {"--list", "-"},
                    "kwartel: --list -: standard input holds the dialogue's keys; give the answers as options to "
                    "read the list from it"},
        RefusedCase{"the phone directory to standard output",
                    {"--area-code", "020", "-o", "-"},
                    "kwartel: --output -: the Telix phone directory is a binary file, not for standard output"},
        RefusedCase{"output and summary both standard output",
                    {"CSV", "--area-code", "020", "--output=-", "--summary", "-"},
                    "kwartel: --output - and --summary - contradict: both would take standard output"},
        RefusedCase{"the summary on the output",
                    {"CSV", "--area-code", "020", "-o", "uit.csv", "--summary=./uit.csv"},
                    "kwartel: --summary: the summary would take the place of the output, uit.csv"},
        RefusedCase{"the summary on the fixed output name",
                    {"OFFLINE", "--summary", "KWARTEL.TXT"},
                    "kwartel: --summary: the summary would take the place of the output, KWARTEL.TXT"},
        RefusedCase{"the summary on the phone directory",
                    {"--area-code", "020", "--summary", "TELIX.FON"},
                    "kwartel: --summary: the summary would take the place of the output, TELIX.FON"},
        RefusedCase{"the summary on the list",
                    {"OFFLINE", "--summary", "ZEB0101.LST", "--list", "./ZEB0101.LST"},
                    "kwartel: --summary: the summary would take the place of the list, ./ZEB0101.LST"},
        RefusedCase{"the summary on the table",
                    {"JSON", "--area-code", "020", "--summary", "PTTBASIS.DAT"},
                    "kwartel: --summary: the summary would take the place of the base-area table, PTTBASIS.DAT"},
        RefusedCase{"the telix folder and a named output",
                    {"--area-code", "020", "--telix-folder", "telix", "--output", "x.fon"},
                    "kwartel: --telix-folder and --output contradict: a named output is not looked for in the Telix "
                    "folder"},
        RefusedCase{"format against the option word",
                    {"CSV", "--format", "json"},
                    "kwartel: --format json and the option word 'CSV' contradict"},
        RefusedCase{"options for the editor",
                    {"EDIT", "--list", "x.lst"},
                    "kwartel: --list: only a conversion takes it, not the option word 'EDIT'"}),
    [](const auto& p) { return caseTitle(p.param.name); });

// Checked once the table is read: the dialogue would say "Netnummer niet
// herkend!" or ask again.
TEST(AppAnswerOptions, AnAreaCodeTheTableDoesNotKnowEndsWithExit2) {
  // Two ways for a code to fail: 0123 has the length of a code but is not in the table, and 02 is
  // too short to be looked up. Only the first message offers --area-code-unknown=continue, the
  // option that the accepted case with 0123 uses.
  const struct {
    std::string code;
    std::string err;
  } cases[] = {
      {"0123",
       "kwartel: --area-code: '0123' is not in the base-area table (Netnummer niet herkend!); "
       "--area-code-unknown=continue goes on without the base area\n"},
      {"02", "kwartel: --area-code: '02' is too short (the dialogue would ask again)\n"},
  };
  for (const auto& c : cases) {
    // Adds the code to any failure inside the loop, which otherwise would not tell which case it
    // came from.
    SCOPED_TRACE(c.code);
    TempFolder folder;
    prepareFolder(folder);
    // The table has to be read before this refusal can come, so the run gets further than the ones
    // above; the folder must be unchanged all the same.
    const auto before = filesOf(folder);
    BinaryResult result = runBinary(KWARTEL_BINARY, {"CSV", "--area-code", c.code}, folder.path(), "");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(filesOf(folder), before);
  }
}

// The phone directory exists: --existing answers the question the dialogue
// asks; without it the answers as options stop with exit code 1, the old
// file kept.
TEST(AppAnswerOptions, ExistingAnswersTheExistingFileQuestion) {
  // A directory with a header for no entries: valid as an existing file, yet shorter than any
  // converted one, so old and new contents cannot be confused.
  const std::string old = telixHeader(0);
  const struct {
    const char* name;
    std::vector<std::string> existing;
    int exitCode;
    std::string err;
    // Whether TELIX.FON must hold the new conversion afterwards; when false it must still hold the
    // old bytes.
    bool replaced;
    // The second file that the run must write, or null when there is none to look for.
    const char* newFile;
  } cases[] = {
      {"replace", {"--existing", "replace"}, 0, "", true, nullptr},
      {"stop", {"--existing=stop"}, 0, "", false, nullptr},
      {"rename", {"--existing", "rename=nieuw"}, 0, "", false, "NIEUW.FON"},
      {"not answered",
       {},
       1,
       "kwartel: TELIX.FON: the phone directory exists; --existing replace, stop or rename=NAME says what to do "
       "with it\n",
       false,
       nullptr},
  };
  // A run in a folder without TELIX.FON gives the bytes that a conversion should produce. The
  // cases compare with these, so the same input must always give the same file.
  TempFolder reference;
  prepareFolder(reference);
  ASSERT_EQ(runBinary(KWARTEL_BINARY, {"--area-code", "020"}, reference.path(), "").exitCode, 0);
  const std::string converted = reference.read("TELIX.FON").value_or("");
  // Guards the comparisons below: if the conversion gave no entries, a replaced file and a kept
  // one might look the same.
  ASSERT_GT(converted.size(), old.size());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    prepareFolder(folder);
    // Written after the preparation and before the run, so the program meets an existing directory
    // in every case.
    folder.write("TELIX.FON", old);
    std::vector<std::string> arguments = {"--area-code", "020"};
    // Adds nothing for the case "not answered", which is then the plain command line of the
    // reference run; only the existing file makes it end differently.
    arguments.insert(arguments.end(), c.existing.begin(), c.existing.end());
    BinaryResult result = runBinary(KWARTEL_BINARY, arguments, folder.path(), "");
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.err, c.err);
    // A missing file is no value and equals neither text, so a run that deletes the old directory
    // without writing a new one fails too.
    EXPECT_EQ(folder.read("TELIX.FON"), c.replaced ? converted : old);
    // The name is given as "nieuw" and the file is NIEUW.FON: it is upper-cased and gets the
    // extension, as a name typed in the dialogue does.
    if (c.newFile != nullptr) { EXPECT_EQ(folder.read(c.newFile), converted); }
    // The exit code alone does not tell: "stop" is an answer and ends with 0, "not answered" is an
    // error and ends with 1, and both are stopped runs. "replace" and "rename" give false.
    const bool stopped = c.exitCode != 0 || std::string(c.name) == "stop";
    // Compares two truths, so the line must be there when the run was stopped and must be absent
    // when it converted.
    EXPECT_EQ(result.out.find("KWARTEL afgebroken.") != std::string::npos, stopped) << result.out;
  }
}

// What --help lists is what the program takes: no option of its lists is
// unknown to the command line.
TEST(AppAnswerOptions, EveryOptionThatHelpListsIsKnown) {
  // Left empty on purpose of the check: only how the command line is read matters, and no list or
  // table is needed for that.
  TempFolder folder;
  const std::set<std::string> options = helpOptions(folder.path());
  // Should the help text be laid out differently and its options no longer be found, the loop
  // below would pass with nothing to do. This stops the test instead.
  ASSERT_GT(options.size(), 20u) << "--help lists too few options";
  for (const std::string& option : options) {
    // Two dashes end the options and are not one themselves, so there is no name to be known or
    // unknown.
    if (option == "--") continue;
    // A long option gets "=x" attached. One of two characters, such as -o, goes in bare, with EDIT
    // behind it to serve as its value if it takes one.
    SCOPED_TRACE(option);
    // A value where it takes none is refused as such, not as unknown.
    BinaryResult result =
        runBinary(KWARTEL_BINARY, {option + (option.size() > 2 ? "=x" : ""), "EDIT"}, folder.path(), "");
    // Only the wording is checked. The exit code is left alone, since the options are refused or
    // accepted for different reasons with these arguments.
    EXPECT_EQ(result.err.find("unknown option"), std::string::npos) << result.err;
    // A listed name must also stand for one option, not be taken as a shortened form that fits
    // several.
    EXPECT_EQ(result.err.find("ambiguous"), std::string::npos) << result.err;
  }
}

// --by-hand in a real terminal: no question at all, the manual form at
// once; Esc on it stops the run as on the form after the dialogue.
TEST(AppAnswerOptions, ByHandInATerminalGoesStraightToTheForm) {
  // The form needs a real terminal, which the pipes of runBinary are not; the refused case for
  // --by-hand relies on just that. Where tmux is missing the test is skipped, not failed.
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  TempFolder folder;
  prepareFolder(folder);
  TmuxSession session(80, 25, "tmux-256color");
  ASSERT_TRUE(session.started());
  // The area code goes along because answers given as options require it, and --summary leaves a
  // file that tells how the run ended once the screen is gone.
  startIn(session, folder.path(), std::string(KWARTEL_BINARY) + " CSV --area-code 020 --by-hand --summary s.json");
  // Waits for the form before anything is read from the screen. The check after it looks for text
  // that is absent, and a screen still empty would satisfy that too early.
  ASSERT_TRUE(session.waitForText("Handmatige Selektie")) << session.screen();
  EXPECT_EQ(session.screen().find("netnummer"), std::string::npos) << session.screen();
  // An entry of the list on the form shows that the list was read and its entries offered, not
  // just that the frame was drawn.
  EXPECT_NE(session.screen().find("Grachtengordel BBS"), std::string::npos) << session.screen();
  session.send("Escape");
  // Leaving the form is a choice of the user, so the exit code is 0. Waiting for it also makes
  // sure the program has ended and its files can be read.
  ASSERT_TRUE(session.waitForText("EXIT=0")) << session.screen();
  // rfind with position 0 asks whether the text starts with this, so the outcome has to be the
  // first field. A missing file reads as empty and fails.
  EXPECT_EQ(folder.read("s.json").value_or("").rfind("{\"outcome\": \"stopped-on-form\", ", 0), 0u)
      << folder.read("s.json").value_or("(none)");
  // Holds both when there is no KWARTEL.CSV and when there is one without the entry: what counts
  // is that a stopped run exports nothing from the form.
  EXPECT_EQ(folder.read("KWARTEL.CSV").value_or("(none)").find("Grachtengordel"), std::string::npos);
}

// Past Telix's 1000 entries the summary warns, and so does the summary for
// a script; the list of 1001 BBSes is made here.
TEST(AppAnswerOptions, TheReadersLimitReachesTheSummary) {
  // Only the table is copied. The list written below is then the one list in the folder, so no
  // example list can be picked in its place.
  TempFolder folder;
  copyExamples(folder, {"PTTBASIS.DAT"});
  std::vector<std::string> lines = {"Lijst", ""};
  // 1001 is the smallest count past the limit of 1000, so a comparison that is off by one would
  // show.
  for (int i = 0; i < 1001; ++i) {
    // Each BBS gets its own name and number, from 1000000 for the first to 1001000 for the last,
    // so no two entries are duplicates that could lower the count.
    lines.push_back(entryLine("BBS " + std::to_string(i), ' ', "020  -" + std::to_string(1000000 + i), "12"));
    lines.push_back("");
  }
  folder.write("ZEB1.LST", dosLines(lines));
  BinaryResult result = runBinary(KWARTEL_BINARY, {"--area-code", "020", "--summary", "s.json"}, folder.path(), "");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The total is 1001 and not 1000: the limit gives a warning, and no entry is dropped because of
  // it.
  EXPECT_NE(result.out.find("Totaal gekonverteerd       : 1001 [Let op: Telix leest max. 1000 BBS-en!]"),
            std::string::npos)
      << result.out;
  const std::string json = folder.read("s.json").value_or("");
  // The comma and space after the number belong to the text looked for; without them 10010 would
  // match as well.
  EXPECT_NE(json.find("\"written\": 1001, "), std::string::npos) << json;
  EXPECT_NE(json.find("\"limit_reached\": true, "), std::string::npos) << json;
}

}  // namespace
}  // namespace kwartel::test
