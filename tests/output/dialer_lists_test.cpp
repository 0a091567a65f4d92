// The two dialling lists of today's terminal programs, byte for byte from
// entries as the reader and the rules leave them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/qodem_phone_book.h"
#include "output/syncterm_list.h"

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

// clang-format off
// One fixture for both files: a name with brackets, an equals sign and a
// code page letter (0x82, e acute); a name twice and once more in other
// capitals; a local call (a six-digit local number ends in a blank); no
// descriptions, one, the second alone; descriptions that would end Qodem's
// notes; a 255 and control codes; a name of 27 characters twice.
const std::vector<BbsEntry> fixture = {
    entryOf("  [Caf\x82] = Koffie BBS", "020-6231234", 19200, "Bestanden, berichten"),
    entryOf("Hofstad BBS", "070-3601234", 14400),
    entryOf("Hofstad BBS", "070-3605678", 9600, "", "Alleen de tweede"),
    entryOf("HOFSTAD bbs", "171717 ", 2400, "Lokaal gesprek", "Tweede regel"),
    entryOf("Einde", "050-123456", 28800, "E", "EN"),
    entryOf("Nog een einde", "NAAM VERANDERD!", 0, "END   ", "ENDE"),
    entryOf("Stuurtekens", "-", 1200, "Snel\xFFmodem\x07!", "Tab\t"),
    entryOf("Een naam van zevenentwintig", "020-1111111", 19200),
    entryOf("Een naam van zevenentwintig", "020-2222222", 19200),
};
// clang-format on

TEST(OutputSyncTermList, TheFixtureByteForByte) {
  SyncTermSectionNames names;
  std::string file;
  for (const BbsEntry& entry : fixture) appendSyncTermEntry(file, entry, names);
  EXPECT_EQ(file,
            "[(Caf\x82) = Koffie BBS]\n"
            "\tConnectionType=Modem\n"
            "\tAddress=020-6231234\n"
            "\tComment=Bestanden, berichten\n"
            "\tScreenMode=80x25\n"
            "\tFont=Codepage 437 English\n"
            "[Hofstad BBS]\n"
            "\tConnectionType=Modem\n"
            "\tAddress=070-3601234\n"
            "\tScreenMode=80x25\n"
            "\tFont=Codepage 437 English\n"
            "[Hofstad BBS (2)]\n"
            "\tConnectionType=Modem\n"
            "\tAddress=070-3605678\n"
            "\tComment=Alleen de tweede\n"
            "\tScreenMode=80x25\n"
            "\tFont=Codepage 437 English\n"
            "[HOFSTAD bbs (3)]\n"
            "\tConnectionType=Modem\n"
            "\tAddress=171717\n"
            "\tComment=Lokaal gesprek / Tweede regel\n"
            "\tScreenMode=80x25\n"
            "\tFont=Codepage 437 English\n"
            "[Einde]\n"
            "\tConnectionType=Modem\n"
            "\tAddress=050-123456\n"
            "\tComment=E / EN\n"
            "\tScreenMode=80x25\n"
            "\tFont=Codepage 437 English\n"
            "[Nog een einde]\n"
            "\tConnectionType=Modem\n"
            "\tAddress=NAAM VERANDERD!\n"
            "\tComment=END / ENDE\n"
            "\tScreenMode=80x25\n"
            "\tFont=Codepage 437 English\n"
            "[Stuurtekens]\n"
            "\tConnectionType=Modem\n"
            "\tAddress=-\n"
            "\tComment=Snel modem ! / Tab\n"
            "\tScreenMode=80x25\n"
            "\tFont=Codepage 437 English\n"
            "[Een naam van zevenentwintig]\n"
            "\tConnectionType=Modem\n"
            "\tAddress=020-1111111\n"
            "\tScreenMode=80x25\n"
            "\tFont=Codepage 437 English\n"
            "[Een naam van zevenentwinti (2)]\n"
            "\tConnectionType=Modem\n"
            "\tAddress=020-2222222\n"
            "\tScreenMode=80x25\n"
            "\tFont=Codepage 437 English\n");
}

// What Qodem writes for every entry between the address and the speed, and
// after the speed; and the keys that close each block.
const std::string qodemFixed =
    "port=\nusername=\npassword=\ntagged=false\ndoorway=config\nmethod=MODEM\nemulation=ANSI\ncodepage=CP437\n"
    "quicklearn=false\nuse_modem_cfg=true\nbaud=";
const std::string qodemAfterSpeed =
    "\ndata_bits=8\nparity=none\nstop_bits=1\nxonxoff=false\nrtscts=true\nlock_dte_baud=true\ntimes_on=0\n"
    "use_default_toggles=true\ntoggles=0\nlast_call=0\n";
const std::string qodemLast =
    "script_filename=\ncapture_filename=\ntranslate_8bit_filename=\ntranslate_unicode_filename=\n"
    "keybindings_filename=\n\n";

std::string qodemBlock(const std::string& name, const std::string& address, const std::string& speed,
                       const std::string& notes = {}) {
  return "[entry]\nname=" + name + "\naddress=" + address + "\n" + qodemFixed + speed + qodemAfterSpeed +
         (notes.empty() ? "" : "notes=<<<END\n" + notes + "END\n") + qodemLast;
}

TEST(OutputQodemPhoneBook, TheFixtureByteForByte) {
  std::string file;
  appendQodemHeading(file);
  for (const BbsEntry& entry : fixture) appendQodemEntry(file, entry);
  const std::string expected =
      "# Qodem Phonebook\n#\n" +
      qodemBlock("  [Caf\xC3\xA9] = Koffie BBS", "020-6231234", "19200", "Bestanden, berichten\n") +
      qodemBlock("Hofstad BBS", "070-3601234", "14400") +
      qodemBlock("Hofstad BBS", "070-3605678", "9600", "Alleen de tweede\n") +
      qodemBlock("HOFSTAD bbs", "171717", "2400", "Lokaal gesprek\nTweede regel\n") +
      qodemBlock("Einde", "050-123456", "28800", " E\n EN\n") +
      qodemBlock("Nog een einde", "NAAM VERANDERD!", "0", " END\nENDE\n") +
      // 255 is a no-break space, 7 a bullet, a tab a circle.
      qodemBlock("Stuurtekens", "-", "1200", "Snel\xC2\xA0modem\xE2\x80\xA2!\nTab\xE2\x97\x8B\n") +
      qodemBlock("Een naam van zevenentwintig", "020-1111111", "19200") +
      qodemBlock("Een naam van zevenentwintig", "020-2222222", "19200");
  EXPECT_EQ(file, expected);
}

// A blank description and one of only blanks hold no text.
TEST(OutputDialerLists, BlankDescriptionsAreNoDescriptions) {
  const BbsEntry entry = entryOf("Leeg", "010-1234567", 9600, "    ", "");
  SyncTermSectionNames names;
  std::string list;
  appendSyncTermEntry(list, entry, names);
  EXPECT_EQ(list.find("Comment"), std::string::npos) << list;
  std::string book;
  appendQodemEntry(book, entry);
  EXPECT_EQ(book, qodemBlock("Leeg", "010-1234567", "9600"));
}

// Code 0 is a blank in both files, so a description of E and a code 0 still
// reads as E to Qodem; the blanks around a name and its control codes go
// before the brackets are written.
TEST(OutputDialerLists, BlanksOfEveryKindCountAsBlanks) {
  const BbsEntry entry = entryOf(std::string("\x01 Naam\x1F", 7), "", 0, std::string("E\0", 2), "EN\x7F");
  SyncTermSectionNames names;
  std::string list;
  appendSyncTermEntry(list, entry, names);
  EXPECT_EQ(list,
            "[Naam]\n\tConnectionType=Modem\n\tAddress=\n\tComment=E / EN\n\tScreenMode=80x25\n"
            "\tFont=Codepage 437 English\n");
  std::string book;
  appendQodemEntry(book, entry);
  EXPECT_NE(book.find("notes=<<<END\n E \nEN\xE2\x8C\x82\nEND\n"), std::string::npos) << book;
}

struct NamingCase {
  const char* label;
  std::vector<std::string> names;
  std::vector<std::string> sections;
};

void PrintTo(const NamingCase& c, std::ostream* os) { *os << c.label; }

class OutputSyncTermSectionNames : public ::testing::TestWithParam<NamingCase> {};

TEST_P(OutputSyncTermSectionNames, NoTwoSectionsMatch) {
  SyncTermSectionNames names;
  std::vector<std::string> given;
  for (const std::string& name : GetParam().names) given.push_back(names.take(name));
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

}  // namespace
}  // namespace kwartel
