// The rules of the two dialling lists of today's terminal programs that a
// list seldom shows: the whole files of a list are the run's tests.

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "output/output_test_support.h"
#include "output/qodem_phone_book.h"
#include "output/syncterm_list.h"
#include "support/named_case.h"

namespace kwartel {
namespace {

BbsEntry entryOf(std::string listName, std::string number, long speed, std::string description1 = {},
                 std::string description2 = {}) {
  BbsEntry entry;
  entry.listName = listName;
  entry.number = number;
  entry.shownSpeed = speed;
  entry.description1 = description1;
  entry.description2 = description2;
  return entry;
}

// The list the program writes of `entries`, whole.
std::string syncTermListOf(const std::vector<BbsEntry>& entries) {
  test::OutputRun run;
  SyncTermListWriter writer(run.state);
  writer.open();
  for (const BbsEntry& entry : entries) EXPECT_TRUE(writer.write(entry));
  writer.finish();
  return run.folder.read(syncTermListFileName).value_or("");
}

// A blank description and one of only blanks hold no text.
TEST(OutputDialerLists, BlankDescriptionsAreNoDescriptions) {
  const BbsEntry entry = entryOf("Leeg", "010-1234567", 9600, "    ", "");
  const std::string list = syncTermListOf({entry});
  EXPECT_EQ(list.find("Comment"), std::string::npos) << list;
  std::string book;
  appendQodemEntry(book, entry);
  EXPECT_EQ(book.find("notes"), std::string::npos) << book;
  EXPECT_NE(book.find("\nbaud=9600\n"), std::string::npos) << book;
}

// An entry with a telnet address is called there in both files; the
// number it also has is told before its descriptions.
TEST(OutputDialerLists, ATelnetAddressMakesATelnetEntry) {
  struct Case {
    std::string title, number, host;
    std::uint16_t port;
    std::string descriptions;
    std::string syncTerm, qodemAddress, qodemPort, qodemMethod, qodemNotes;
  };
  const std::vector<Case> cases = {
      {"telnet and a number", "020-1234567", "bbs.example.nl", 23, "Bestanden",
       "\tConnectionType=Telnet\n\tAddress=bbs.example.nl\n\tPort=23\n\tComment=Modem: 020-1234567 / Bestanden\n",
       "bbs.example.nl", "23", "TELNET", "notes=<<<END\nModem: 020-1234567\nBestanden\nEND\n"},
      {"telnet on its own port, no number", "", "bbs.example.nl", 2323, "",
       "\tConnectionType=Telnet\n\tAddress=bbs.example.nl\n\tPort=2323\n\tScreenMode", "bbs.example.nl", "2323",
       "TELNET", ""},
      {"no telnet", "020-1234567", "", 0, "Bestanden",
       "\tConnectionType=Modem\n\tAddress=020-1234567\n\tComment=Bestanden\n", "020-1234567", "", "MODEM",
       "notes=<<<END\nBestanden\nEND\n"},
      // A number that the glyph table makes blanks is no number: no note
      // of "Modem: " run on into the next line or into END.
      {"telnet and a number of code 0 only", std::string(" \0", 2), "bbs.example.nl", 23, "",
       "\tConnectionType=Telnet\n\tAddress=bbs.example.nl\n\tPort=23\n\tScreenMode", "bbs.example.nl", "23", "TELNET",
       ""},
      {"telnet, a number of code 0 only and a description", std::string("\0\0", 2), "bbs.example.nl", 23, "Bestanden",
       "\tConnectionType=Telnet\n\tAddress=bbs.example.nl\n\tPort=23\n\tComment=Bestanden\n", "bbs.example.nl", "23",
       "TELNET", "notes=<<<END\nBestanden\nEND\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    BbsEntry entry = entryOf("Net BBS", c.number, 9600, c.descriptions);
    entry.format.telnetHost = c.host;
    entry.format.telnetPort = c.port;
    const std::string list = syncTermListOf({entry});
    EXPECT_EQ(list.substr(0, 10), "[Net BBS]\n");
    EXPECT_EQ(list.substr(10, c.syncTerm.size()), c.syncTerm) << list;
    std::string book;
    appendQodemEntry(book, entry);
    EXPECT_NE(book.find("\naddress=" + c.qodemAddress + "\nport=" + c.qodemPort + "\n"), std::string::npos) << book;
    EXPECT_NE(book.find("\nmethod=" + c.qodemMethod + "\n"), std::string::npos) << book;
    EXPECT_EQ(book.find("notes=") == std::string::npos, c.qodemNotes.empty()) << book;
    if (!c.qodemNotes.empty()) { EXPECT_NE(book.find(c.qodemNotes), std::string::npos) << book; }
  }
}

// Code 0 is a blank in both files, so a description of E and a code 0 still
// reads as E to Qodem, and goes without the blank; the blanks around a name
// and its control codes go before the brackets are written.
TEST(OutputDialerLists, BlanksOfEveryKindCountAsBlanks) {
  const BbsEntry entry = entryOf(std::string("\x01 Naam\x1F", 7), "", 0, std::string("E\0", 2), "EN\x7F");
  const std::string list = syncTermListOf({entry});
  EXPECT_EQ(list,
            "[Naam]\n\tConnectionType=Modem\n\tAddress=\n\tComment=E / EN\n\tScreenMode=80x25\n"
            "\tFont=Codepage 437 English\n");
  std::string book;
  appendQodemEntry(book, entry);
  EXPECT_NE(book.find("notes=<<<END\n E\nEN\xE2\x8C\x82\nEND\n"), std::string::npos) << book;
}

// What Qodem reads of a value ends at its last byte that is no blank once
// the glyph table has turned code 0 into one: the address and the notes
// are cut there, and a description that is then empty is no note.
TEST(OutputDialerLists, QodemValuesEndAtTheirLastGlyphThatIsNoBlank) {
  struct Case {
    const char* name;
    std::string number, description1, description2;
    std::string address;               // behind "address="
    std::optional<std::string> notes;  // between "notes=<<<END\n" and "END\n"; nullopt: no block
  };
  const Case cases[] = {
      {"AddressEndingInCodeZero", std::string("07407-12\0", 9), "", "", "07407-12", std::nullopt},
      {"AddressOfBlanksAndCodeZero", std::string(" \0 \0", 4), "", "", "", std::nullopt},
      {"CodeZeroInsideStays", std::string("074\0-12", 7), "", "", "074 -12", std::nullopt},
      {"EndWithCodeZero", "1", std::string(" END \0", 6), "", "1", " END\n"},
      {"EndAfterItsBlank", "1", std::string("END\0\0", 5), "", "1", " END\n"},
      {"OnlyCodeZero", "1", std::string("\0", 1), "", "1", std::nullopt},
      {"BothOnlyBlanks", "1", std::string(" \0", 2), std::string("\0 \0", 3), "1", std::nullopt},
      {"FirstEmptySecondKept", "1", std::string("\0\0", 2), std::string("Twee\0", 5), "1", "Twee\n"},
      {"FirstKeptSecondEmpty", "1", std::string("Een \0", 5), std::string("\0", 1), "1", "Een\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string book;
    appendQodemEntry(book, entryOf("Naam", c.number, 2400, c.description1, c.description2));
    EXPECT_NE(book.find("\naddress=" + c.address + "\nport=\n"), std::string::npos) << book;
    if (c.notes) {
      EXPECT_NE(book.find("\nlast_call=0\nnotes=<<<END\n" + *c.notes + "END\nscript_filename="), std::string::npos)
          << book;
    } else {
      EXPECT_NE(book.find("\nlast_call=0\nscript_filename="), std::string::npos) << book;
      EXPECT_EQ(book.find("notes="), std::string::npos) << book;
    }
  }
}

// Qodem knows ten port speeds and reads any other as its default, 115200:
// each entry gets the smallest that carries its speed, so that Qodem's own
// save of the file changes nothing.
TEST(OutputDialerLists, QodemBaudIsThePortSpeedThatCarriesTheEntrysSpeed) {
  const std::pair<long, long> cases[] = {{0, 115200},    {300, 300},       {1200, 1200},     {2400, 2400},
                                         {9600, 9600},   {14400, 19200},   {19200, 19200},   {28800, 38400},
                                         {38401, 57600}, {115200, 115200}, {115201, 230400}, {230400, 230400}};
  for (const auto& [speed, baud] : cases) {
    std::string book;
    appendQodemEntry(book, entryOf("Naam", "1", speed));
    EXPECT_NE(book.find("\nbaud=" + std::to_string(baud) + "\n"), std::string::npos) << speed << "\n" << book;
  }
}

// A name of nothing but blanks and control codes would be the section [],
// which SyncTERM drops: such a section is named after the number as its
// Address holds it, or "(naamloos)" without one, and made unique like any.
TEST(OutputDialerLists, ASyncTermSectionWithoutANameIsNamedAfterItsNumber) {
  struct Case {
    const char* name;
    std::string listName, number;
    std::string section;
  };
  const Case cases[] = {
      {"ControlCodes", std::string("\x01\x1F\0", 3), "020-6231234", "020-6231234"},
      {"Blanks", "   ", "020-6231234", "020-6231234"},
      {"NumberWithBlanksAndBrackets", "\x7F", std::string(" [99]\0", 6), "(99)"},
      {"NoNumberEither", "\x01", "", "(naamloos)"},
      {"NumberOfOnlyControlCodes", "", "\x02\x03", "(naamloos)"},
      {"ANameStaysTheName", "Naam", "020-6231234", "Naam"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string list = syncTermListOf({entryOf(c.listName, c.number, 0)});
    EXPECT_EQ(list.substr(0, list.find('\n')), "[" + c.section + "]") << list;
  }
  // Unique among the names too.
  std::vector<BbsEntry> entries;
  for (const auto& [listName, number] : std::vector<std::pair<std::string, std::string>>{
           {"020-1", ""}, {"", "020-1"}, {"\x01", ""}, {"", ""}, {"(NAAMLOOS)", "1"}})
    entries.push_back(entryOf(listName, number, 0));
  const std::string list = syncTermListOf(entries);
  std::vector<std::string> sections;
  for (std::size_t at = list.find('['); at != std::string::npos; at = list.find("\n[", at + 1))
    sections.push_back(list.substr(at + (list[at] == '\n'), list.find('\n', at + 1) - at - (list[at] == '\n')));
  EXPECT_EQ(sections, (std::vector<std::string>{"[020-1]", "[020-1 (2)]", "[(naamloos)]", "[(naamloos) (2)]",
                                                "[(NAAMLOOS) (3)]"}));
}

// Names match as SyncTERM matches them: A to Z as a to z, every other byte
// as itself, the first 30 bytes alone; the fingerprint takes them so.
TEST(OutputSyncTermSectionNames, FingerprintsMatchWhereSyncTermsNamesMatch) {
  const std::string thirty = "Een naam van dertig tekens lan";
  struct Case {
    std::string one, two;
    bool match;
  };
  const Case cases[] = {
      {"Zaanse MOLEN", "zaanse molen", true},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz", true},
      {"@[`{", "@[`{", true},
      {"@", "`", false},                  // 0x40 and 0x60 are no letters
      {"[", "{", false},                  // nor 0x5B and 0x7B
      {"\xC1", "\xE1", false},            // A and a with the high bit set
      {"\x82", "\x90", false},            // e and E acute of code page 437
      {"", std::string("\0", 1), false},  // a code 0 is a byte like any
      {"12345678", "123456789", false},
      {"1234567890123456", "1234567890123457", false},
      {thirty + "g", thirty + "G", true},
      {thirty + "x", thirty + "y", true},  // past the 30 bytes SyncTERM reads
      {thirty, thirty.substr(0, 29) + "M", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SyncTermSectionNames::fingerprint(c.one) == SyncTermSectionNames::fingerprint(c.two), c.match)
        << c.one << " / " << c.two;
}

struct NamingCase {
  const char* name;
  std::vector<std::string> names;
  std::vector<std::string> sections;
};

class OutputSyncTermSectionNames : public ::testing::TestWithParam<NamingCase> {};

TEST_P(OutputSyncTermSectionNames, NoTwoSectionsMatch) {
  SyncTermSectionNames names;
  std::vector<std::string> given;
  for (const std::string& name : GetParam().names) given.emplace_back(names.take(name));
  EXPECT_EQ(given, GetParam().sections);
}

const std::string name27 = "Een naam van zevenentwintig";

std::vector<std::string> repeated(const std::string& name, int times) { return std::vector<std::string>(times, name); }

std::vector<std::string> numbered27() {
  std::vector<std::string> sections{name27};
  for (int n = 2; n <= 9; ++n) sections.push_back(name27.substr(0, 26) + " (" + std::to_string(n) + ")");
  for (int n = 10; n <= 11; ++n) sections.push_back(name27.substr(0, 25) + " (" + std::to_string(n) + ")");
  return sections;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputSyncTermSectionNames,
    ::testing::Values(
        NamingCase{"Distinct", {"Alfa", "Beta", "Alfa BBS"}, {"Alfa", "Beta", "Alfa BBS"}},
        NamingCase{"CaseOnly", {"Alfa", "ALFA", "alfa"}, {"Alfa", "ALFA (2)", "alfa (3)"}},
        // A name that is itself a number given out gets its own number, and
        // the base name goes on from there.
        NamingCase{
            "NumberedInTheList", {"A", "a", "A (2)", "A", "A (4)"}, {"A", "a (2)", "A (2) (2)", "A (3)", "A (4)"}},
        NamingCase{"NumberTakenBefore", {"B (2)", "B", "B"}, {"B (2)", "B", "B (3)"}},
        // Letters outside a to z keep their case: 0x82 and 0x90 (e and E acute)
        // do not match.
        NamingCase{"OnlyAtoZFold", {"Caf\x82", "CAF\x90", "CAF\x82"}, {"Caf\x82", "CAF\x90", "CAF\x82 (2)"}},
        // The name and the number fit 30 bytes: 26 characters with one digit,
        // 25 with two.
        NamingCase{"CutToFit", repeated(name27, 11), numbered27()},
        NamingCase{"CutMakesANewMatch",
                   {"Een naam van zevenentwinti (2)", name27, name27},
                   {"Een naam van zevenentwinti (2)", name27, name27.substr(0, 26) + " (3)"}}));

// Many names, most of them more than once, in other capitals, long enough
// to be cut and some already numbered, then so many more that the names
// fill more than one block: the names given out are those of the rule
// itself, taken the slow way, whatever the table's growth.
TEST(OutputSyncTermSectionNames, ManyNamesAsTheRuleGivesThem) {
  const std::vector<std::string> words = {"Hof", "STAD", "Molen", "dijk", "Een naam van zevenentwinti"};
  auto folded = [](std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
  };
  // With and without names in the list that look numbered themselves.
  for (bool numberedInTheList : {true, false}) {
    SCOPED_TRACE(numberedInTheList ? "numbered names in the list" : "no numbered names in the list");
    std::set<std::string> taken;
    auto rule = [&](const std::string& name) {
      if (taken.insert(folded(name)).second) return name;
      for (int n = 2;; ++n) {
        const std::string suffix = " (" + std::to_string(n) + ")";
        std::string candidate = name.substr(0, 30 - suffix.size()) + suffix;
        if (taken.insert(folded(candidate)).second) return candidate;
      }
    };
    SyncTermSectionNames names;
    unsigned seed = 1;
    for (int i = 0; i < 130000; ++i) {
      seed = seed * 1103515245u + 12345u;
      std::string name = words[(seed >> 8) % words.size()];
      if (i >= 6000) name = std::to_string((seed >> 4) % 90000) + " " + name;
      if ((seed >> 12) % 3 == 0) name += words[(seed >> 16) % words.size()];
      if ((seed >> 20) % 7 == 0) name = folded(name);
      if (numberedInTheList && (seed >> 23) % 11 == 0) name += " (" + std::to_string((seed >> 26) % 40) + ")";
      name = name.substr(0, 27);
      ASSERT_EQ(names.take(name), rule(name)) << "name " << i << ": " << name;
    }
  }
}

}  // namespace
}  // namespace kwartel
