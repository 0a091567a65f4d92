/*
 * Checks how a nodelist is turned into the same kind of entries as the other lists. The meaning of
 * a system line depends on the lines before it: Zone, Region and Host lines set the place, and
 * from that place come both the choice of Region 28 and the address of each node. The first tests
 * therefore give whole lists or put a line behind a fixed beginning with dutchSystem. SystemLines
 * looks at one line without a place. The last test cuts a long list into pieces and carries the
 * place from one to the next, which must give the same addresses as reading it whole.
 */
#include "list/nodelist.h"

#include <gtest/gtest.h>

#include "list_reading_support.h"
#include "support/memory_file_system.h"
#include "support/test_support.h"

namespace kwartel {
namespace {

using test::readEntries;

// Two comment lines come first in the list, so the reader has to pass over them before it reaches
// a system line.
std::string nodelist(const std::vector<std::string>& lines) {
  std::vector<std::string> all = {";A FidoNet Nodelist for Friday, January 1, 1999 -- Day number 001 : 12345",
                                  ";S Comment"};
  all.insert(all.end(), lines.begin(), lines.end());
  return test::dosLines(all);
}

// One system line of Region 28, read on its own.
BbsEntry dutchSystem(const std::string& line, const ConversionSettings& s = test::keepEverything()) {
  // The three lines in front put the tested line in zone 2, Region 28, net 280. The Region and
  // Host lines are systems themselves and give entries, the Zone line does not; with the tested
  // line that makes three, and the wanted entry is the last.
  const auto entries = readEntries(
      ListKind::nodelist,
      nodelist({"Zone,2,Europe,Brussel,Sysop,32-2-1,9600,CM", "Region,28,Nederland,Amsterdam,RC,31-20-1,9600,CM",
                "Host,280,Noord,Amsterdam,NC,31-20-2,9600,CM", line}),
      s);
  EXPECT_EQ(entries.size(), 3u);
  // EXPECT_EQ reports a wrong count but lets the function go on, so an empty result must be caught
  // here before back() is called.
  return entries.empty() ? BbsEntry{} : entries.back().verdict.entry;
}

// Entries begin at the Region,28 line and stop at the next Region or Zone line; a second Region,28
// opens them again. Region and Host lines are node 0 of their own net, and a node takes the net of
// the last of them: node 5 is 2:28/5 before any Host, node 101 is 2:280/101 after Host 280. The
// later Region,28 sets the net back from 281, so node 7 is 2:28/7. Comment and Boss lines give
// nothing and leave the place alone.
TEST(Nodelist, TheEntriesAreTheSystemsOfRegion28) {
  const auto entries = readEntries(ListKind::nodelist, nodelist({
                                                           "Zone,1,North_America,Somewhere,ZC,1-555-1,9600,CM",
                                                           "Region,10,Calif,Somewhere,RC,1-555-2,9600,CM",
                                                           ",1,Not_Dutch,There,Sysop,1-555-3,9600,CM",
                                                           "Zone,2,Europe,Brussel,ZC,32-2-1,9600,CM",
                                                           "Region,27,Belgie,Brussel,RC,32-2-2,9600,CM",
                                                           ",1,Belgisch,Brussel,Sysop,32-2-3,9600,CM",
                                                           "Region,28,Nederland,Amsterdam,RC,31-20-1,9600,CM",
                                                           ",5,Regio_BBS,Amsterdam,Sysop,31-20-5,9600,CM",
                                                           "; a comment within the region",
                                                           "Host,280,Noord,Amsterdam,NC,31-20-2,9600,CM",
                                                           "Hub,100,Hub_Noord,Zaandam,HC,31-75-1,9600,CM",
                                                           ",101,Node_Een,Zaandam,Sysop,31-75-2,9600,CM",
                                                           "Pvt,102,Prive,Zaandam,Sysop,-Unpublished-,9600,CM",
                                                           "Hold,103,Vast,Zaandam,Sysop,31-75-3,9600,CM",
                                                           "Down,104,Stuk,Zaandam,Sysop,31-75-4,9600,CM",
                                                           "Boss,2:280/105",
                                                           "Host,281,Zuid,Eindhoven,NC,31-40-1,9600,CM",
                                                           ",1,Zuid_Een,Eindhoven,Sysop,31-40-2,9600,CM",
                                                           "Region,29,Elders,Ergens,RC,33-1-1,9600,CM",
                                                           ",1,Niet_Meer,Ergens,Sysop,33-1-2,9600,CM",
                                                           "Region,28,Weer,Amsterdam,RC,31-20-1,9600,CM",
                                                           ",7,Weer_Terug,Amsterdam,Sysop,31-20-7,9600,CM",
                                                           "Zone,3,Elders,Ergens,ZC,61-2-1,9600,CM",
                                                           ",1,Niet_Meer,Ergens,Sysop,61-2-2,9600,CM",
                                                       }));
  struct Expected {
    std::string name, fidonet;
  };
  const std::vector<Expected> expected = {
      {"Nederland", "2:28/0"},   {"Regio BBS", "2:28/5"}, {"Noord", "2:280/0"},  {"Hub Noord", "2:280/100"},
      {"Node Een", "2:280/101"}, {"Prive", "2:280/102"},  {"Vast", "2:280/103"}, {"Stuk", "2:280/104"},
      {"Zuid", "2:281/0"},       {"Zuid Een", "2:281/1"}, {"Weer", "2:28/0"},    {"Weer Terug", "2:28/7"},
  };
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE(expected[k].name);
    const BbsEntry& e = entries[k].verdict.entry;
    EXPECT_EQ(e.name, expected[k].name);
    EXPECT_EQ(e.format.fidonet, expected[k].fidonet);
    EXPECT_EQ(e.format.listKind, ListKind::nodelist);
    // Each system is a block of one line, so it is complete without an empty line after it.
    EXPECT_TRUE(entries[k].ended);
  }
}

// A list may start at its Region line. The zone in the addresses is then 2, as if a Zone,2 line
// had come before.
TEST(Nodelist, AListWithoutZonesIsZone2s) {
  const auto entries =
      readEntries(ListKind::nodelist,
                  nodelist({"Region,28,Nederland,Amsterdam,RC,31-20-1,1200,", ",3,Oud,Amsterdam,Sysop,31-20-3,1200,"}));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].verdict.entry.format.fidonet, "2:28/3");
}

// Country code 31 is replaced by a 0 before the area code, and dashes after the area code are
// dropped: 31-299-123-456 gives 0299-123456. For another country the code with 00 takes the place
// of the area code and all the rest is joined: 49-30-12-34 gives 0049 and 301234. An unpublished
// number, or one that begins with 000-0, leaves all the parts empty and sets noNumber.
TEST(Nodelist, PhoneGivesTheNumber) {
  struct Case {
    std::string phone;
    std::string number, areaCode, local;
    bool noNumber;
  };
  // The local part starts at column 38, so up to column 45 there is room for eight digits, and the
  // ninth of 123456789 is lost.
  const std::vector<Case> cases = {
      {"31-20-1234567", "020-1234567", "020", "1234567", false},
      {"31-299-123-456", "0299-123456", "0299", "123456", false},
      {"31-5970-12345", "05970-12345", "05970", "12345", false},
      // Cut at column 45, as the ZEB list's columns hold it.
      {"31-20-123456789", "020-12345678", "020", "12345678", false},
      {"32-3-1234567", "0032-31234567", "0032", "31234567", false},
      {"49-30-12-34", "0049-301234", "0049", "301234", false},
      {"-Unpublished-", "", "", "", true},
      {"000-0", "", "", "", true},
      {"000-0-0-0-0", "", "", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phone);
    const BbsEntry e = dutchSystem(",1,Bel_Mij,Amsterdam,Sysop," + c.phone + ",9600,CM");
    EXPECT_EQ(e.number, c.number);
    EXPECT_EQ(e.areaCodePart, c.areaCode);
    EXPECT_EQ(e.localPart, c.local);
    EXPECT_EQ(e.format.noNumber, c.noNumber);
  }
}

// Without the setting an entry with no number is kept. The last line makes sure that the setting
// drops only those and leaves a system with a number selected.
TEST(Nodelist, NoNumberIsDroppedByTheAnswerThatDropsThem) {
  ConversionSettings s = test::keepEverything();
  EXPECT_TRUE(dutchSystem("Pvt,1,Prive,Amsterdam,Sysop,-Unpublished-,9600,CM", s).selected);
  s.dropNoNumber = true;
  EXPECT_FALSE(dutchSystem("Pvt,1,Prive,Amsterdam,Sysop,-Unpublished-,9600,CM", s).selected);
  EXPECT_TRUE(dutchSystem(",1,Publiek,Amsterdam,Sysop,31-20-1,9600,CM", s).selected);
}

// The status in the counts is a pointer to the run counter that the entry adds to, and null means
// none. Down gives '-' and the off-line counter; Hold is treated like a system without a keyword.
TEST(Nodelist, DownIsOffLineEveryOtherKeywordNoStatus) {
  const auto entries = readEntries(ListKind::nodelist, nodelist({
                                                           "Region,28,Nederland,Amsterdam,RC,31-20-1,9600,CM",
                                                           "Down,1,Stuk,Amsterdam,Sysop,31-20-2,9600,CM",
                                                           "Hold,2,Vast,Amsterdam,Sysop,31-20-3,9600,CM",
                                                       }));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].verdict.entry.statusChar, ' ');
  EXPECT_EQ(entries[0].verdict.counts.status, nullptr);
  EXPECT_EQ(entries[1].verdict.entry.statusChar, '-');
  EXPECT_EQ(entries[1].verdict.counts.status, &RunCounters::offlineCount);
  EXPECT_EQ(entries[2].verdict.counts.status, nullptr);
  // The off-line report lists entries whose number says OFFLINE: none here.
  ConversionSettings report = test::keepEverything();
  // Here a Down system still has its telephone number, so its '-' alone is not enough to bring it
  // into the report.
  report.offlineReport = true;
  for (const auto& e : readEntries(ListKind::nodelist,
                                   nodelist({"Region,28,Nederland,Amsterdam,RC,31-20-1,9600,CM",
                                             "Down,1,Stuk,Amsterdam,Sysop,31-20-2,9600,CM"}),
                                   report))
    EXPECT_FALSE(e.verdict.entry.selected);
}

// The baud field gives at most 1200 and 2400; anything faster has to come from a flag. Each flag
// adds its own rate only: V32B gives 14400 without 9600, which needs V32 as well. The class
// follows the fastest rate, and the flags are kept just as the line has them, commas included.
TEST(Nodelist, BaudAndFlagsGiveTheSpeedClasses) {
  struct Case {
    std::string baud, flags;
    std::vector<long> rates;
    std::uint8_t speedClass;
  };
  const std::vector<Case> cases = {
      {"300", "CM", {}, 0},
      {"1200", "CM", {1200}, 1},
      {"2400", "CM", {1200, 2400}, 2},
      // A higher baud field alone (an HST modem) gives nothing more.
      {"9600", "CM,HST", {1200, 2400}, 2},
      {"9600", "CM,V32", {1200, 2400, 9600}, 3},
      {"9600", "CM,V32B", {1200, 2400, 14400}, 4},
      {"9600", "CM,V32T", {1200, 2400, 19200}, 5},
      {"9600", "CM,V32,V32B,V34", {1200, 2400, 9600, 14400, 28800}, 6},
      {"33600", "CM,V34", {1200, 2400, 28800}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.baud + " " + c.flags);
    const auto entries = readEntries(ListKind::nodelist,
                                     nodelist({"Region,28,Nederland,Amsterdam,RC,31-20-1," + c.baud + "," + c.flags}));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(test::flagRates(entries[0].verdict.entry), c.rates);
    EXPECT_EQ(entries[0].verdict.counts.speedClass, c.speedClass);
    EXPECT_EQ(entries[0].verdict.entry.format.flags, c.flags);
  }
}

// In a T flag the two letters are the first and the last hour, counted from A as 00 to X as 23:
// TWg runs from 22 to 06. CM means the whole day and wins over a T flag beside it, and of two T
// flags the first counts.
TEST(Nodelist, HoursFromCmAndTxy) {
  struct Case {
    std::string flags;
    bool hasHours;
    std::string from, to;
  };
  // Without CM a system is taken as part-time even when its hours aren't known. The hours are then
  // two blanks each, not empty texts, and a letter past X, as in TZA, gives the same.
  const std::vector<Case> cases = {
      {"CM", false, "", ""},
      {"CM,TAX", false, "", ""},
      {"XA", true, "  ", "  "},
      {"", true, "  ", "  "},
      {"XA,TAX", true, "00", "23"},
      // A small letter is the half hour after, written as the whole hour.
      {"Tbf", true, "01", "05"},
      {"TWg,TAB", true, "22", "06"},
      {"TZA", true, "  ", "  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    const BbsEntry e = dutchSystem(",1,Avond_BBS,Amsterdam,Sysop,31-20-1,2400," + c.flags);
    EXPECT_EQ(e.hasHours, c.hasHours);
    if (c.hasHours) {
      EXPECT_EQ(e.hoursFrom, c.from);
      EXPECT_EQ(e.hoursTo, c.to);
      // The mark stands in the same place as in the ABN list: 9 letters and 14 blanks fill 23
      // places, then " *" makes 25.
      EXPECT_EQ(e.name, std::string("Avond BBS").append(14, ' ') + " *");
    } else {
      EXPECT_EQ(e.hoursText, "24");
      EXPECT_EQ(e.name, "Avond BBS");
    }
  }
}

// Underscores become blanks in the name, the location and the sysop. The name is cut twice:
// listName keeps 27 places and name 25, so "een" at the end loses two letters.
TEST(Nodelist, LocationAndSysopAreTheDescriptions) {
  ConversionSettings s = test::keepEverything();
  s.keyword = "JANSEN";
  s.onlyKeyword = true;
  const BbsEntry e = dutchSystem(",1,Een_heel_lange_naam_van_een_BBS,Den_Haag,Piet_Jansen,31-70-1,2400,CM", s);
  EXPECT_EQ(e.listName, "Een heel lange naam van een");
  EXPECT_EQ(e.name, "Een heel lange naam van e");
  EXPECT_EQ(e.description1, "Den Haag");
  EXPECT_EQ(e.description2, "Piet Jansen");
  // The keyword search reads the sysop as a description line.
  EXPECT_TRUE(e.selected);
  // The position counts from 1: "Piet " fills five places, so the keyword begins at 6. It is found
  // although it was typed in capitals.
  EXPECT_EQ(e.keywordPos2, 6);
}

// The number is laid out in columns before the local part is taken, so six digits are followed by
// one blank to fill columns 38..44. A system outside the typed area code keeps its full number.
TEST(Nodelist, LocalCallReadsTheZebColumns) {
  ConversionSettings s = test::keepEverything();
  s.typedAreaCode = "020";
  EXPECT_EQ(dutchSystem(",1,Dichtbij,Amsterdam,Sysop,31-20-123456,2400,CM", s).number, "123456 ");
  EXPECT_EQ(dutchSystem(",1,Ver_Weg,Groningen,Sysop,31-50-1234567,2400,CM", s).number, "050-1234567");
}

TEST(Nodelist, TelnetAddress) {
  struct Case {
    std::string name, flags;
    std::string host;
    int port;
  };
  const std::vector<Case> cases = {
      {"Net_BBS", "CM,ITN,INA:bbs.example.nl", "bbs.example.nl", 23},
      {"Net_BBS", "CM,ITN:2323,INA:bbs.example.nl", "bbs.example.nl", 2323},
      {"Net_BBS", "CM,INA:ander.nl,ITN:telnet.example.nl", "telnet.example.nl", 23},
      {"Net_BBS", "CM,ITN:telnet.example.nl:60023,INA:ander.nl", "telnet.example.nl", 60023},
      {"bbs.example.nl", "CM,ITN", "bbs.example.nl", 23},
      {"bbs.example.nl", "CM,ITN:24", "bbs.example.nl", 24},
      // No host to be found: no address.
      {"Net_BBS", "CM,ITN", "", 0},
      {"localhost", "CM,ITN", "", 0},
      // Without ITN no telnet, whatever else it has.
      {"bbs.example.nl", "CM,INA:bbs.example.nl,IBN", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.flags);
    const BbsEntry e = dutchSystem(",1," + c.name + ",Amsterdam,Sysop,31-20-1,33600," + c.flags);
    EXPECT_EQ(e.format.telnetHost, c.host);
    EXPECT_EQ(e.format.telnetPort, c.port);
  }
}

// A system line needs a known keyword or an empty one, then a number with a comma on both sides,
// so "Region,28" at the end of a line is not enough. An empty keyword is a plain node and gives
// the value none; a line that is no system gives no value at all.
TEST(Nodelist, SystemLines) {
  struct Case {
    std::string line;
    bool system;
    NodelistKeyword keyword;
    long number;
  };
  const std::vector<Case> cases = {
      {"Zone,2,Europe,x", true, NodelistKeyword::zone, 2},
      {"Region,28,", true, NodelistKeyword::region, 28},
      {",5,", true, NodelistKeyword::none, 5},
      {"Host,280,Noord", true, NodelistKeyword::host, 280},
      {"Hub,1,", true, NodelistKeyword::hub, 1},
      {"Pvt,1,", true, NodelistKeyword::pvt, 1},
      {"Hold,1,", true, NodelistKeyword::hold, 1},
      {"Down,1,", true, NodelistKeyword::down, 1},
      {"Boss,2:280/1", false, NodelistKeyword::none, 0},
      {"Point,1,", false, NodelistKeyword::none, 0},
      {"Region,28", false, NodelistKeyword::none, 0},
      {"Region,x,", false, NodelistKeyword::none, 0},
      {";S Region,28,", false, NodelistKeyword::none, 0},
      {"", false, NodelistKeyword::none, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto system = nodelistSystemOf(c.line);
    ASSERT_EQ(system.has_value(), c.system);
    // For a line that is no system there is nothing more to compare; the keyword and number in
    // those rows are only fillers.
    if (!system) continue;
    EXPECT_EQ(system->keyword, c.keyword);
    EXPECT_EQ(system->number, c.number);
  }
}

}  // namespace
}  // namespace kwartel

namespace kwartel {
namespace {

// A nodelist of several zones and regions, Region 28 among them with its
// hosts, in the line ends given.
std::string severalRegions(const std::string& lineEnd) {
  std::vector<std::string> lines = {";A FidoNet Nodelist", "Zone,1,America,x,ZC,1-5-1,9600,CM"};
  // Three regions of another zone, 39 nodes each and without hosts, so that a good part of the
  // list gives no entries and the place has to be followed through it.
  for (int region = 10; region < 13; ++region) {
    lines.push_back("Region," + std::to_string(region) + ",R,x,RC,1-5-2,9600,CM");
    for (int node = 1; node < 40; ++node) lines.push_back("," + std::to_string(node) + ",N,x,S,1-5-3,9600,CM");
  }
  lines.push_back("Zone,2,Europe,x,ZC,32-2-1,9600,CM");
  // Region 28 stands between two others, so both its beginning and its end are tested.
  for (int region : {27, 28, 29}) {
    lines.push_back("Region," + std::to_string(region) + ",R,x,RC,31-20-1,9600,CM");
    for (int host = 0; host < 5; ++host) {
      // The net numbers follow from the region, 280..284 for Region 28, so no two hosts share one
      // and a wrong net shows in the address.
      lines.push_back("Host," + std::to_string(region * 10 + host) + ",H,x,NC,31-20-2,9600,CM");
      // Every seventh node is a Hub: a line with a keyword in the middle of a host's nodes, which
      // must leave the net as it is.
      for (int node = 1; node < 30; ++node)
        lines.push_back((node % 7 == 0 ? "Hub," : ",") + std::to_string(node) + ",Node_" + std::to_string(node) +
                        ",Plaats,Sysop,31-20-" + std::to_string(1000 + node) + ",9600,CM");
    }
  }
  lines.push_back("Zone,3,Elders,x,ZC,61-2-1,9600,CM");
  lines.push_back(",1,N,x,S,61-2-2,9600,CM");
  std::string bytes;
  for (const std::string& line : lines) bytes += line + lineEnd;
  return bytes;
}

// The place is a copy, so reading a piece moves it along here but leaves the caller's place where
// the piece began. The address is copied out after each line because the same block is filled
// again by the next.
std::vector<std::string> addressesOfLines(std::string_view bytes, NodelistPlace place, LineEnd lineEnd) {
  std::vector<std::string> addresses;
  auto reader = readerOfBytes(bytes, "piece", lineEnd);
  BoundedText<255> line;
  ListBlock block;
  while (!reader->atEnd()) {
    reader->readLine(line);
    if (readNodelistLine(line.view(), place, block)) addresses.push_back(block.format.fidonet.str());
  }
  return addresses;
}

// Cut anywhere a block start is found, with the place before each piece
// told by the lines before it, the pieces read what the whole list reads.
TEST(Nodelist, PiecesCutAtBlockStartsReadAsTheWholeList) {
  for (const std::string lineEnd : {"\r\n", "\n", "\r"}) {
    SCOPED_TRACE(lineEnd == "\r\n" ? "CR LF" : lineEnd == "\n" ? "LF" : "CR");
    // CR LF and a bare CR are both read as carriage return ends; only a bare LF needs the other
    // value.
    const LineEnd end = lineEnd == "\n" ? LineEnd::lineFeed : LineEnd::carriageReturn;
    const std::string bytes = severalRegions(lineEnd);
    test::MemoryFileSystem files;
    files.write("NODELIST.001", bytes);
    IoStatus status;
    auto file = files.open("NODELIST.001", OpenMode::read, status);
    ASSERT_NE(file, nullptr);
    const std::vector<std::string> whole = addressesOfLines(bytes, NodelistPlace{}, end);
    // The Region,28 line itself and five hosts, each with its own line and 29 nodes: 151
    // addresses.
    ASSERT_EQ(whole.size(), 1u + 5 * 30);
    // From a cut at every block start, with size 1, up to a few large pieces.
    for (std::uint64_t size : {1, 97, 500, 4000}) {
      SCOPED_TRACE(size);
      std::vector<std::string> pieces;
      NodelistPlace place;
      std::uint64_t start = 0;
      int cuts = 0;
      for (;;) {
        // The search begins at least one byte past the start of this piece, so it can't find that
        // same start again and the loop always moves on. No value means no later block start, and
        // the rest of the list is the last piece.
        const std::optional<std::uint64_t> cut = nodelistBlockStart(*file, start + size, 1 << 20, end, status);
        ASSERT_TRUE(status.ok());
        const std::uint64_t stop = cut.value_or(bytes.size());
        const std::string_view piece = std::string_view(bytes).substr(start, stop - start);
        // Twelve bytes from the cut are enough to recognise the line: the second comma of
        // "Region,28," is its tenth byte, and that of a Host line here its ninth.
        if (cut) {
          // A piece starts with a Zone, Region or Host line.
          const auto system = nodelistSystemOf(std::string_view(bytes).substr(*cut, 12));
          ASSERT_TRUE(system.has_value());
          EXPECT_NE(system->keyword, NodelistKeyword::none);
          ++cuts;
        }
        // This must come before the place is moved: the piece needs the place as it was at its
        // first line. A piece that begins with Host,283 does not tell its zone or region itself,
        // and without the place its nodes would not be known as those of Region 28.
        const std::vector<std::string> read = addressesOfLines(piece, place, end);
        pieces.insert(pieces.end(), read.begin(), read.end());
        if (!cut) break;
        // Moves the place over the lines of the piece just read, which makes it right for the next
        // one. It needs the old start, so start is changed only afterwards.
        moveNodelistPlace(*file, start, stop, end, place, status);
        ASSERT_TRUE(status.ok());
        start = stop;
      }
      EXPECT_EQ(pieces, whole);
      // Without a least number of cuts the comparison would also succeed if no block start were
      // ever found and the list were read in one piece.
      EXPECT_GE(cuts, size < 1000 ? 10 : 3);
    }
  }
}

}  // namespace
}  // namespace kwartel
