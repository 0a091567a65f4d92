// SYNCTERM and QODEM as the whole program runs them: the files of a list
// byte for byte, the screens that name them, the option words, ESC on the
// form.

#include <algorithm>
#include <string>
#include <vector>

#include "support/spy_backend.h"
#include "support/test_support.h"

namespace kwartel {
namespace {

using test::description;
using test::entryLine;
using test::screenRow;

// Own area code 020. A name with brackets, an equals sign and a code page
// letter (0x82, e acute); a name twice and once more in other capitals;
// local calls (one of six digits); no descriptions, one, two; descriptions
// that would end Qodem's notes; a 255, a bell and a tab in descriptions; a
// name of all 27 columns twice; an entry that is never converted.
const std::string fixtureList = test::dosLines({
    "Kop van de lijst",
    "",
    entryLine("[Caf\x82] = Koffie", '+', "020  -6231234", "1294"),
    description("Bestanden, berichten"),
    "",
    entryLine("Hofstad BBS", ' ', "070  -3601234", "12"),
    "",
    entryLine("Hofstad BBS", ' ', "070  -3605678", "129"),
    description("Een regel"),
    "",
    entryLine("HOFSTAD bbs", ' ', "020  -123456", "1294"),
    description("Lokaal gesprek"),
    description("Tweede regel"),
    "",
    entryLine("Einde", ' ', "050  -123456", "12"),
    description("E"),
    description("EN"),
    "",
    entryLine("Nog een einde", ' ', "010  -4123456", "12"),
    description("END   "),
    description("ENDE"),
    "",
    entryLine("Stuurtekens", ' ', "075  -171717", "1"),
    description("Snel\xFFmodem\x07!"),
    description("Tab\t"),
    "",
    entryLine("Een naam van zevenentwintig", ' ', "020  -1111111", "1294"),
    "",
    entryLine("Een naam van zevenentwintig", ' ', "020  -2222222", "1294"),
    "",
    entryLine("De Kwartelslag BBS", ' ', "099  -123456", "1294"),
    "",
});

std::string syncTermSection(const std::string& name, const std::string& address, const std::string& comment = {}) {
  return "[" + name + "]\n\tConnectionType=Modem\n\tAddress=" + address + "\n" +
         (comment.empty() ? "" : "\tComment=" + comment + "\n") + "\tScreenMode=80x25\n\tFont=Codepage 437 English\n";
}

const std::string fixtureSyncTerm =
    syncTermSection("(Caf\x82) = Koffie", "6231234", "Bestanden, berichten") +
    syncTermSection("Hofstad BBS", "070-3601234") + syncTermSection("Hofstad BBS (2)", "070-3605678", "Een regel") +
    syncTermSection("HOFSTAD bbs (3)", "123456", "Lokaal gesprek / Tweede regel") +
    syncTermSection("Einde", "050-123456", "E / EN") + syncTermSection("Nog een einde", "010-4123456", "END / ENDE") +
    // 255 and the bell become blanks, the tab at the end too, and goes.
    syncTermSection("Stuurtekens", "075-171717", "Snel modem ! / Tab") +
    syncTermSection("Een naam van zevenentwintig", "1111111") +
    syncTermSection("Een naam van zevenentwinti (2)", "2222222");

std::string qodemBlock(const std::string& name, const std::string& address, const std::string& speed,
                       const std::string& notes = {}) {
  return "[entry]\nname=" + name + "\naddress=" + address +
         "\nport=\nusername=\npassword=\ntagged=false\ndoorway=config\nmethod=MODEM\nemulation=ANSI\n"
         "codepage=CP437\nquicklearn=false\nuse_modem_cfg=true\nbaud=" +
         speed +
         "\ndata_bits=8\nparity=none\nstop_bits=1\nxonxoff=false\nrtscts=true\nlock_dte_baud=true\ntimes_on=0\n"
         "use_default_toggles=true\ntoggles=0\nlast_call=0\n" +
         (notes.empty() ? "" : "notes=<<<END\n" + notes + "END\n") +
         "script_filename=\ncapture_filename=\ntranslate_8bit_filename=\ntranslate_unicode_filename=\n"
         "keybindings_filename=\n\n";
}

const std::string fixtureQodem =
    "# Qodem Phonebook\n#\n" + qodemBlock("[Caf\xC3\xA9] = Koffie", "6231234", "19200", "Bestanden, berichten\n") +
    qodemBlock("Hofstad BBS", "070-3601234", "2400") + qodemBlock("Hofstad BBS", "070-3605678", "9600", "Een regel\n") +
    qodemBlock("HOFSTAD bbs", "123456", "19200", "Lokaal gesprek\nTweede regel\n") +
    // Qodem would end the notes at E, EN and END: each goes after a blank.
    qodemBlock("Einde", "050-123456", "2400", " E\n EN\n") +
    qodemBlock("Nog een einde", "010-4123456", "2400", " END\nENDE\n") +
    // 255 is a no-break space, the bell a bullet, the tab a circle.
    qodemBlock("Stuurtekens", "075-171717", "1200", "Snel\xC2\xA0modem\xE2\x80\xA2!\nTab\xE2\x97\x8B\n") +
    qodemBlock("Een naam van zevenentwintig", "1111111", "19200") +
    qodemBlock("Een naam van zevenentwintig", "2222222", "19200");

struct DialerCase {
  const char* name;
  const char* option;
  const char* file;
  const std::string* fixture;
  const char* label;           // on the banner
  const char* progressTarget;  // behind "Konverteren ZEBlijst naar "
};

const DialerCase dialers[] = {
    {"SyncTerm", "SYNCTERM", "syncterm.lst", &fixtureSyncTerm, "[Exporteren naar syncterm.lst  (SyncTERM)]",
     "syncterm.lst  (SyncTERM)"},
    {"Qodem", "QODEM", "fonebook.txt", &fixtureQodem, "[Exporteren naar fonebook.txt  (Qodem)]",
     "fonebook.txt  (Qodem)"},
};

// The program on the fixture list with the example's base-area table.
struct DialerRun : test::ProgramRun {
  explicit DialerRun(std::string keys) : ProgramRun(std::move(keys)) {
    folder.write("ZEB1.LST", fixtureList);
    test::copyExamples(folder, {"PTTBASIS.DAT"});
  }
};

class AppDialerList : public ::testing::TestWithParam<DialerCase> {};

TEST_P(AppDialerList, WritesTheSelectionByteForByteAndNamesTheFile) {
  const DialerCase& c = GetParam();
  DialerRun run(test::reportDialogue());
  ASSERT_EQ(run.run({c.option}), 0);
  EXPECT_EQ(run.backend.keysLeft(), 0u);
  EXPECT_EQ(run.folder.read(c.file), *c.fixture);
  EXPECT_EQ(run.folder.names(), (std::vector<std::string>{"PTTBASIS.DAT", "ZEB1.LST", c.file}));
  const std::string label = c.label;
  EXPECT_EQ(test::screenText(run.screen(), 20, 3, static_cast<int>(label.size())), label);
  EXPECT_EQ(test::foregroundAt(run.screen(), 20, 3), colour::yellow);
  EXPECT_EQ(screenRow(run.screen(), 6), "ZEBlijst is gekonverteerd!");
  EXPECT_EQ(screenRow(run.screen(), 8), "Totaal aantal BBS-en       : 10");
  EXPECT_EQ(screenRow(run.screen(), 9), std::string("Totaal gekonverteerd       : 9 [Naar ") + c.file + "!]");
}

TEST_P(AppDialerList, ProgressLinesNameTheFileAndItsProgram) {
  const DialerCase& c = GetParam();
  test::MemoryFileSystem files;
  files.write("ZEB1.LST", fixtureList);
  test::copyExamples(files, {"PTTBASIS.DAT"});
  // The first entry is accepted on the form, A at the second turns it off.
  test::SpyBackend backend(test::reportDialogue('j') + "xa");
  std::vector<std::string> headings;  // each progress heading in turn
  backend.onBusy = [&headings](const ScreenBuffer& screen) {
    std::string row = screenRow(screen, 6);
    if (row.rfind("Konverteren", 0) == 0 && (headings.empty() || headings.back() != row)) headings.push_back(row);
  };
  Console console(backend);
  ASSERT_EQ(test::runWholeProgram(console, files, {c.option}, true, test::noEnvironment), 0);
  EXPECT_EQ(backend.keysLeft(), 0u);
  EXPECT_EQ(headings, (std::vector<std::string>{std::string("Konverteren ZEBlijst naar ") + c.progressTarget,
                                                std::string("Konverteren ZEB-lijst naar ") + c.progressTarget}));
  EXPECT_EQ(files.read(c.file), *c.fixture);
}

// ESC on the form answers the entry after those accepted: the file holds
// the entries so far, finished as at the end of the list. Qodem cannot
// read a phone book without entries, so then the old one stays.
TEST_P(AppDialerList, EscOnTheFormFinishesTheFileWithTheEntriesSoFar) {
  const DialerCase& c = GetParam();
  const std::string old = "oud\n";
  for (std::size_t accepted : {0u, 1u, 2u}) {
    DialerRun run(test::reportDialogue('j') + std::string(accepted, 'x') + "\x1b");
    run.folder.write(c.file, old);
    ASSERT_EQ(run.run({c.option}), 0);
    EXPECT_EQ(run.backend.keysLeft(), 0u);
    EXPECT_EQ(screenRow(run.screen(), 6), "ZEB-lijst gekonverteerd!");
    EXPECT_EQ(screenRow(run.screen(), 8), "Totaal gekonverteerd       : " + std::to_string(accepted));
    // The fixture up to the start of entry accepted + 1.
    const std::string& all = *c.fixture;
    const std::string start = c.fixture == &fixtureQodem ? "[entry]" : "\n[";
    std::size_t end = c.fixture == &fixtureQodem ? all.find(start) : 0;
    for (std::size_t k = 0; k < accepted; ++k) end = all.find(start, end + 1);
    if (c.fixture == &fixtureSyncTerm && accepted > 0) ++end;
    std::string expected = all.substr(0, end);
    if (c.fixture == &fixtureQodem && accepted == 0) expected = old;
    EXPECT_EQ(run.folder.read(c.file), expected) << accepted;
    EXPECT_EQ(run.folder.names(), (std::vector<std::string>{"PTTBASIS.DAT", "ZEB1.LST", c.file})) << accepted;
  }
}

// A selection of none: SyncTERM reads an empty list, Qodem none at all.
TEST_P(AppDialerList, AnEmptySelection) {
  const DialerCase& c = GetParam();
  for (bool oldFile : {false, true}) {
    // Only BBSes with the keyword ZZZ, which none holds.
    std::string keys = std::string("020\nn\nnnnnjZZZ\nn");
    DialerRun run(keys);
    if (oldFile) run.folder.write(c.file, "oud\n");
    ASSERT_EQ(run.run({c.option}), 0);
    EXPECT_EQ(run.backend.keysLeft(), 0u);
    EXPECT_EQ(screenRow(run.screen(), 9), std::string("Totaal gekonverteerd       : 0 [Naar ") + c.file + "!]");
    const bool qodem = c.fixture == &fixtureQodem;
    std::vector<std::string> names{"PTTBASIS.DAT", "ZEB1.LST"};
    if (oldFile || !qodem) names.push_back(c.file);
    EXPECT_EQ(run.folder.names(), names) << oldFile;
    if (oldFile || !qodem) { EXPECT_EQ(run.folder.read(c.file), qodem ? "oud\n" : "") << oldFile; }
  }
}

// SyncTERM reads no more than 100000 sections: the file keeps every entry,
// and the summary says so in the place of where they went.
TEST(AppDialerList, SyncTermWarnsOfMoreEntriesThanItReads) {
  for (int entries : {100000, 100001}) {
    std::vector<std::string> lines{"Kop", ""};
    for (int i = 0; i < entries; ++i) {
      lines.push_back(entryLine("BBS " + std::to_string(i), ' ', "020  -6231234", "1"));
      lines.emplace_back();
    }
    test::ProgramRun run(test::reportDialogue());
    run.folder.write("ZEB1.LST", test::dosLines(lines));
    test::copyExamples(run.folder, {"PTTBASIS.DAT"});
    ASSERT_EQ(run.run({"SYNCTERM"}), 0);
    const std::string n = std::to_string(entries);
    EXPECT_EQ(screenRow(run.screen(), 9),
              "Totaal gekonverteerd       : " + n +
                  (entries > 100000 ? " [Let op: SyncTERM leest max. 100000 BBS-en!]" : " [Naar syncterm.lst!]"));
    const std::string list = *run.folder.read("syncterm.lst");
    EXPECT_EQ(std::count(list.begin(), list.end(), '['), entries);
    EXPECT_NE(list.find("\n[BBS " + std::to_string(entries - 1) + "]\n"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Dialers, AppDialerList, ::testing::ValuesIn(dialers),
                         [](const ::testing::TestParamInfo<DialerCase>& p) { return std::string(p.param.name); });

// ---- The option words, searched after CSV and JSON, before the report's.

struct WordCase {
  const char* name;
  const char* option;
  const char* file;
};

class AppDialerOption : public ::testing::TestWithParam<WordCase> {};

TEST_P(AppDialerOption, ChoosesTheFile) {
  const WordCase& c = GetParam();
  test::ProgramRun run(test::reportDialogue());
  test::copyExamples(run.folder, {"ZEB0101.LST", "PTTBASIS.DAT"});
  ASSERT_EQ(run.run({c.option}), 0);
  EXPECT_EQ(run.backend.keysLeft(), 0u);
  std::vector<std::string> names{c.file, "PTTBASIS.DAT", "ZEB0101.LST"};
  std::sort(names.begin(), names.end());
  EXPECT_EQ(run.folder.names(), names);
}

INSTANTIATE_TEST_SUITE_P(Words, AppDialerOption,
                         ::testing::Values(WordCase{"SyncTerm", "syncterm", "syncterm.lst"},
                                           WordCase{"Qodem", "/Qodem", "fonebook.txt"},
                                           WordCase{"CsvBeforeSyncTerm", "SYNCTERMCSV", "KWARTEL.CSV"},
                                           WordCase{"JsonBeforeQodem", "QODEMJSON", "KWARTEL.JSON"},
                                           WordCase{"SyncTermBeforeQodem", "QODEMSYNCTERM", "syncterm.lst"},
                                           WordCase{"QodemBeforeExport", "EXPORTQODEM", "fonebook.txt"},
                                           // With the dialogue: every converted BBS.
                                           WordCase{"SyncTermBeforeOffline", "OFFLINESYNCTERM", "syncterm.lst"}),
                         [](const ::testing::TestParamInfo<WordCase>& p) { return std::string(p.param.name); });

// An old file whose name differs in case is the one replaced.
TEST(AppDialerOption, AnOldFileOfAnyCaseIsReplaced) {
  for (const WordCase& c :
       {WordCase{"SyncTerm", "SYNCTERM", "SYNCTERM.LST"}, WordCase{"Qodem", "QODEM", "FoneBook.TXT"}}) {
    DialerRun run(test::reportDialogue());
    run.folder.write(c.file, "oud\n");
    ASSERT_EQ(run.run({c.option}), 0);
    std::vector<std::string> names{c.file, "PTTBASIS.DAT", "ZEB1.LST"};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(run.folder.names(), names) << c.name;
    EXPECT_NE(run.folder.read(c.file), "oud\n") << c.name;
  }
}

}  // namespace
}  // namespace kwartel
