/*
 * Checks how the bytes of an ABN list become judged entries. The helpers build an entry line by
 * its columns and put the header before it; readEntries then runs the bytes through the reader and
 * the rules, and the tests compare the fields of the entries and verdicts that come out. The
 * expected values therefore cover the cutting of columns as well as the selection rules behind it.
 * The last test calls the two functions that recognise header lines directly. Tests with a case
 * table build a new list for each row, so no row depends on another.
 */
#include "list/abn_list.h"

#include <gtest/gtest.h>

#include "list_reading_support.h"
#include "support/test_support.h"

namespace kwartel {
namespace {

using test::readEntries;

// An ABN entry line: name 1..27, system type 29, status 31, number 32..45,
// the twelve speed columns 48..59, on-line from 61.
std::string abnLine(std::string name, char type, char status, std::string number, std::string speeds,
                    std::string online = "") {
  // Each resize pads a short text and also cuts a long one, so the next field stays in its column.
  // The 28 places are the 27 of the name plus one blank, which puts the type in column 29.
  name.resize(28, ' ');
  // Fourteen columns of number, 32..45, and two blanks before the speeds at 48.
  number.resize(16, ' ');
  speeds.resize(13, ' ');
  std::string line = name + type + ' ' + status + number + speeds + online;
  // With no on-line text the line ends at its last filled column, so the reader also meets lines
  // that stop before column 61. An on-line text of blanks only is left in place and gives a long
  // line.
  if (online.empty()) line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// A title box in DOS line characters, then the column line between two rules. The order matters:
// ColumnLineAndRule takes the rule and the column line from here by index, 3 and 4.
const std::vector<std::string> header = {
    "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB",
    "\xBA De Algemene BBSlijst Nederland \xBA",
    "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC",
    "===============================================================================",
    "BBS-NAAM                   S TELEFOONNUMMER  BAUDRATES    ON-LINE",
    "===============================================================================",
};

// No empty line comes between the last rule and the first entry, so that rule alone must end the
// header. Without finalLineEnd the last CR LF, two bytes, is taken off and the file ends in the
// middle of its last line.
std::string abnList(std::vector<std::string> lines, bool finalLineEnd = true) {
  lines.insert(lines.begin(), header.begin(), header.end());
  std::string bytes = test::dosLines(lines);
  if (!finalLineEnd) bytes.resize(bytes.size() - 2);
  return bytes;
}

// Three empty lines in a row must separate two blocks without making empty entries between them,
// and a block may be a lone entry line with no description.
TEST(AbnList, TheFirstEntryFollowsTheRuleAndEmptyLinesSeparateBlocks) {
  const std::string bytes = abnList(
      {
          abnLine("Eerste BBS", 'A', ' ', "020  -1234567", "29.........."),
          test::description("De eerste"),
          "",
          "",
          "",
          abnLine("Tweede BBS", 'A', ' ', "010  -7654321", "2..........."),
          "",
          abnLine("Laatste BBS", 'A', ' ', "050  -1111111", "2..........."),
          test::description("een"),
          test::description("twee"),
          test::description("drie"),
      },
      false);
  // The blanks that fill the area code's columns disappear from the number: "010  -7654321"
  // becomes "010-7654321".
  const auto entries = readEntries(ListKind::abn, bytes);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].verdict.entry.name, "Eerste BBS");
  EXPECT_EQ(entries[0].verdict.entry.description1, "De eerste");
  EXPECT_EQ(entries[1].verdict.entry.name, "Tweede BBS");
  EXPECT_EQ(entries[1].verdict.entry.number, "010-7654321");
  // The end of the file ends the last block, however many lines it holds.
  EXPECT_EQ(entries[2].verdict.entry.name, "Laatste BBS");
  EXPECT_EQ(entries[2].verdict.entry.description2, "twee");
  EXPECT_EQ(entries[2].verdict.entry.format.moreDescriptions, "drie");
  for (const auto& e : entries) {
    // The last block counts as ended too, though neither an empty line nor a line end follows it.
    EXPECT_TRUE(e.ended);
    EXPECT_EQ(e.verdict.entry.format.listKind, ListKind::abn);
  }
}

// The final true tells the reader that it starts at a block, so it must take the very first line
// as an entry and not wait for a header and its rule.
TEST(AbnList, APieceAtABlockStartHasNoHeader) {
  const std::string bytes = test::dosLines({abnLine("Midden BBS", 'A', '+', "020  -1234567", "2..........."), ""});
  const auto entries = readEntries(ListKind::abn, bytes, test::keepEverything(), true);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].verdict.entry.name, "Midden BBS");
  EXPECT_EQ(entries[0].verdict.entry.statusChar, '+');
}

// The column decides what a character means, and the class of the entry is that of its fastest
// speed. Flag columns such as H or Z add a word but no rate, so their class stays 0.
TEST(AbnList, EachSpeedColumnGivesItsClassOrItsFlag) {
  struct Case {
    std::string speeds;
    std::vector<long> rates;
    std::string flags;
    std::uint8_t speedClass;
  };
  // One row for each filled column, then all twelve together. There columns 5 and 6 both stand for
  // 28800, which is still listed once because the rates come from a set of bits; the words follow
  // the order of the columns, with a blank between them.
  const std::vector<Case> cases = {
      {"............", {}, "", 0},
      // Every V.22bis modem does V.22.
      {"2...........", {1200, 2400}, "", 2},
      {".9..........", {9600}, "", 3},
      {"..4.........", {14400}, "", 4},
      {"...T........", {19200}, "", 5},
      {"....8.......", {28800}, "", 6},
      {".....+......", {28800}, "V34+", 6},
      {"......H.....", {}, "HST", 0},
      {".......Z....", {}, "ZYX", 0},
      {"........R...", {}, "VFC", 0},
      {"........V...", {}, "VFC", 0},
      {".........I..", {}, "V110L", 0},
      {"..........3.", {}, "V110H", 0},
      {"...........6", {}, "X75", 0},
      {"294T8+HZVI36", {1200, 2400, 9600, 14400, 19200, 28800}, "V34+ HST ZYX VFC V110L V110H X75", 6},
      // A letter in another speed's column is no speed.
      {"9.2.........", {}, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speeds);
    const auto entries = readEntries(ListKind::abn, abnList({abnLine("Snel", 'A', ' ', "020  -1234567", c.speeds)}));
    ASSERT_EQ(entries.size(), 1u);
    const BbsEntry& e = entries[0].verdict.entry;
    EXPECT_EQ(test::flagRates(e), c.rates);
    EXPECT_EQ(e.format.flags, c.flags);
    EXPECT_EQ(entries[0].verdict.counts.speedClass, c.speedClass);
  }
}

// A type letter without a word, such as X, leaves the word empty but keeps the entry. OFFLINE in
// the number columns stays as it is, while NAAM-MOD is replaced by a longer text.
TEST(AbnList, SystemTypeStatusAndNumber) {
  struct Case {
    char type;
    std::string word;
    char status;
    std::string number;
    std::string expectedNumber;
  };
  const std::vector<Case> cases = {
      {'A', "ANSI", '+', "020  -1234567", "020-1234567"}, {'R', "RIP", '*', "0299 -123456", "0299-123456"},
      {'V', "Videotext", '-', "OFFLINE", "OFFLINE"},      {'B', "ROBO", '!', "NAAM-MOD", "NAAM VERANDERD!"},
      {'W', "WWW", ' ', "075  -1234567", "075-1234567"},  {'E', "Excalibur", ' ', "075  -1234567", "075-1234567"},
      {'X', "", ' ', "075  -1234567", "075-1234567"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.type));
    const auto entries = readEntries(ListKind::abn, abnList({abnLine("Soort", c.type, c.status, c.number, "2")}));
    ASSERT_EQ(entries.size(), 1u);
    const BbsEntry& e = entries[0].verdict.entry;
    EXPECT_EQ(e.format.systemType, c.word);
    EXPECT_EQ(e.statusChar, c.status);
    EXPECT_EQ(e.number, c.expectedNumber);
  }
}

// The hours are kept as two digits of text and are not put in order, so 22-07 runs past midnight
// unchanged. The day mask may be absent, which leaves it empty while the hours still count.
TEST(AbnList, OnLineHoursAndDayMask) {
  struct Case {
    std::string online;
    bool hasHours;
    std::string from, to, days;
  };
  const std::vector<Case> cases = {
      {"", false, "", "", ""},
      // Blanks only, whatever the line's length: 24 hours a day.
      {std::string(30, ' '), false, "", "", ""},
      {"08-23 ZMDWDVZ", true, "08", "23", "ZMDWDVZ"},
      {"22-07 Z.....Z", true, "22", "07", "Z.....Z"},
      {"18-24", true, "18", "24", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.online);
    const auto entries =
        readEntries(ListKind::abn, abnList({abnLine("Deeltijd BBS", 'A', ' ', "020  -1234567", "2", c.online)}));
    ASSERT_EQ(entries.size(), 1u);
    const BbsEntry& e = entries[0].verdict.entry;
    EXPECT_EQ(e.hasHours, c.hasHours);
    EXPECT_EQ(entries[0].verdict.counts.notAllDay, c.hasHours);
    EXPECT_EQ(e.format.days, c.days);
    // Hours are compared only for a part-time system. Its name is filled up to 23 places before
    // the mark: 12 letters, 11 blanks and " *" make 25.
    if (c.hasHours) {
      EXPECT_EQ(e.hoursFrom, c.from);
      EXPECT_EQ(e.hoursTo, c.to);
      // A part-time BBS's name is marked as in the ZEB list.
      EXPECT_EQ(e.name, std::string("Deeltijd BBS").append(11, ' ') + " *");
    } else {
      EXPECT_EQ(e.hoursText, "24");
      EXPECT_EQ(e.name, "Deeltijd BBS");
    }
  }
}

// The address is taken out of the first description line, and what follows it becomes the
// description, empty when nothing follows. The blank before "Mail:" belongs to the form: without
// it the line gives neither an address nor a description.
TEST(AbnList, MailLineGivesTheFidoNetAddress) {
  struct Case {
    std::vector<std::string> descriptions;
    std::string fidonet;
    std::string description1;
  };
  const std::vector<Case> cases = {
      {{" Mail:  2:280/1234         " + std::string(1, ' ') + "Bestanden"}, "2:280/1234", "Bestanden"},
      {{" Mail: 2:283/7.1"}, "2:283/7.1", ""},
      // Only the first description line holds it.
      {{test::description("Bestanden"), " Mail: 2:280/1"}, "", "Bestanden"},
      {{"Mail: 2:280/1"}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.descriptions[0]);
    std::vector<std::string> lines = {abnLine("Post BBS", 'A', ' ', "020  -1234567", "2")};
    lines.insert(lines.end(), c.descriptions.begin(), c.descriptions.end());
    const auto entries = readEntries(ListKind::abn, abnList(lines));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].verdict.entry.format.fidonet, c.fidonet);
    EXPECT_EQ(entries[0].verdict.entry.description1, c.description1);
  }
}

// From the third line on the texts are joined with " / ". Blanks at the end of a line are dropped,
// but an empty line keeps its place, which is why two slashes stand with only blanks between them.
TEST(AbnList, DescriptionLinesAfterTheSecondAreKeptApart) {
  const auto entries = readEntries(ListKind::abn, abnList({
                                                      abnLine("Veel BBS", 'A', ' ', "020  -1234567", "2"),
                                                      test::description("een"),
                                                      test::description("twee"),
                                                      test::description("drie   "),
                                                      test::description("vier"),
                                                      test::description(""),
                                                      test::description("zes"),
                                                  }));
  ASSERT_EQ(entries.size(), 1u);
  const BbsEntry& e = entries[0].verdict.entry;
  EXPECT_EQ(e.description1, "een");
  EXPECT_EQ(e.description2, "twee");
  EXPECT_EQ(e.format.moreDescriptions, "drie / vier /  / zes");
}

// The scheme is found in capitals or small letters, while the host keeps its own. Port 23 is used
// when none is given, and a full stop after the port is not part of it. Lines beyond the second
// are searched too; no address gives an empty host and port 0.
TEST(AbnList, TheFirstTelnetAddressOfTheDescriptions) {
  struct Case {
    std::vector<std::string> descriptions;
    std::string host;
    int port;
  };
  const std::vector<Case> cases = {
      {{test::description("telnet://bbs.example.nl")}, "bbs.example.nl", 23},
      {{test::description("Ook via TELNET://Bbs-2.example.nl:2323 te bellen")}, "Bbs-2.example.nl", 2323},
      {{test::description("Bestanden"), test::description("x"), test::description("telnet://derde.nl:23.")},
       "derde.nl",
       23},
      {{test::description("telnet://een.nl"), test::description("telnet://twee.nl:99")}, "een.nl", 23},
      // A scheme with no host is no address; the next one is.
      {{test::description("telnet:// of telnet://echt.nl")}, "echt.nl", 23},
      {{test::description("http://www.example.nl")}, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.descriptions[0]);
    std::vector<std::string> lines = {abnLine("Net BBS", 'W', ' ', "020  -1234567", "2")};
    lines.insert(lines.end(), c.descriptions.begin(), c.descriptions.end());
    const auto entries = readEntries(ListKind::abn, abnList(lines));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].verdict.entry.format.telnetHost, c.host);
    EXPECT_EQ(entries[0].verdict.entry.format.telnetPort, c.port);
  }
}

// The first name is 27 letters long: listName keeps them all, name is cut to 25. Its area code
// equals the typed one, so only the local columns remain: the six digits fill 38..43 and column 44
// adds the blank. The 050 number is in another area and keeps its code.
TEST(AbnList, NameRulesAndLocalCallAsTheZebList) {
  ConversionSettings s = test::keepEverything();
  s.typedAreaCode = "020";
  const auto entries = readEntries(ListKind::abn,
                                   abnList({abnLine("Een naam van zevenentwintig", 'A', ' ', "020  -123456", "2"), "",
                                            abnLine("Ver weg", 'A', ' ', "050  -1234567", "2")}),
                                   s);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].verdict.entry.name, "Een naam van zevenentwint");
  EXPECT_EQ(entries[0].verdict.entry.listName, "Een naam van zevenentwintig");
  // Columns 38..44 as they stand.
  EXPECT_EQ(entries[0].verdict.entry.number, "123456 ");
  EXPECT_EQ(entries[1].verdict.entry.number, "050-1234567");
}

// The column line must begin in the first column and must name the speeds as well. A rule may have
// blanks around it but nothing else besides the signs, and an empty line is none.
TEST(AbnList, ColumnLineAndRule) {
  EXPECT_TRUE(isAbnColumnLine(header[4]));
  EXPECT_FALSE(isAbnColumnLine(" BBS-NAAM TELEFOONNUMMER BAUDRATES"));
  EXPECT_FALSE(isAbnColumnLine("BBS-NAAM TELEFOONNUMMER"));
  EXPECT_TRUE(isAbnRule(header[3]));
  EXPECT_TRUE(isAbnRule("  ===  "));
  EXPECT_FALSE(isAbnRule("=== x"));
  EXPECT_FALSE(isAbnRule(""));
}

}  // namespace
}  // namespace kwartel
