// The rules of the two dialling lists of today's terminal programs that a
// list seldom shows: the whole files of a list are the run's tests.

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

// A blank description and one of only blanks hold no text.
TEST(OutputDialerLists, BlankDescriptionsAreNoDescriptions) {
  const BbsEntry entry = entryOf("Leeg", "010-1234567", 9600, "    ", "");
  SyncTermSectionNames names;
  std::string list;
  appendSyncTermEntry(list, entry, names);
  EXPECT_EQ(list.find("Comment"), std::string::npos) << list;
  std::string book;
  appendQodemEntry(book, entry);
  EXPECT_EQ(book.find("notes"), std::string::npos) << book;
  EXPECT_NE(book.find("\nbaud=9600\n"), std::string::npos) << book;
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
