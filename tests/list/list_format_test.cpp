/*
 * Checks that the kind of a list is found from its bytes alone, whatever the line ends, and that
 * each kind has its own words for the screen and the data.
 */
#include "list/list_format.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace kwartel {
namespace {

TEST(ListFormat, TheKindIsToldByTheContent) {
  struct Case {
    std::string title;
    std::string bytes;
    ListKind kind;
  };
  const std::string columnLine = "BBS-NAAM                   S TELEFOONNUMMER  BAUDRATES    ON-LINE";
  // Only lines before the first empty line decide: the same column line gives abn there and zeb
  // after it. For a nodelist, lines with ";" are passed over and the first other line must be a
  // system line, so a Boss line in front makes it no nodelist. Whatever fits neither, even no
  // bytes at all, is zeb.
  const std::vector<Case> cases = {
      {"an ABN header", test::dosLines({"\xC9\xCD\xBB", "===", columnLine, "===", "Een BBS"}), ListKind::abn},
      {"the ABN column line first", test::dosLines({columnLine}), ListKind::abn},
      {"the ABN column line with LF line ends", "titel\n" + columnLine + "\n", ListKind::abn},
      {"the column line after the first empty line", test::dosLines({"ZEB-lijst", "", columnLine}), ListKind::zeb},
      {"a column line without the speeds", test::dosLines({"BBS-NAAM  S TELEFOONNUMMER"}), ListKind::zeb},
      {"a nodelist", test::dosLines({";A FidoNet Nodelist", ";S", "Zone,2,Europe,x,y,z,9600,CM"}), ListKind::nodelist},
      {"a nodelist segment of a region", test::dosLines({"Region,28,Nederland,x,y,z,9600,CM"}), ListKind::nodelist},
      {"a nodelist of plain nodes", "; comment\n,5,Node,x,y,z,2400,\n", ListKind::nodelist},
      {"a point list", test::dosLines({";", "Boss,2:280/1", ",1,Punt,x,y,z,2400,"}), ListKind::zeb},
      {"an empty line before the system line", test::dosLines({";A", "", "Zone,2,Europe"}), ListKind::zeb},
      {"a ZEB list", test::dosLines({"ZEB-lijst januari", "", test::entryLine("Een BBS", ' ', "020  -1234567", "12")}),
       ListKind::zeb},
      {"nothing", "", ListKind::zeb},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(listKindOf(c.bytes), c.kind);
  }
}

// The two screen names differ for the ZEB list only, "ZEBlijst" against "ZEB-lijst", so one can't
// stand in for the other.
TEST(ListFormat, EachKindIsNamedOnTheProgressScreenAndInTheData) {
  EXPECT_EQ(namesOf(ListKind::zeb).heading, "ZEBlijst");
  EXPECT_EQ(namesOf(ListKind::zeb).afterManual, "ZEB-lijst");
  EXPECT_EQ(namesOf(ListKind::abn).heading, "ABN-lijst");
  EXPECT_EQ(namesOf(ListKind::abn).afterManual, "ABN-lijst");
  EXPECT_EQ(namesOf(ListKind::nodelist).heading, "nodelist");
  EXPECT_EQ(namesOf(ListKind::nodelist).afterManual, "nodelist");
  EXPECT_EQ(namesOf(ListKind::zeb).dataWord, "zeb");
  EXPECT_EQ(namesOf(ListKind::abn).dataWord, "abn");
  EXPECT_EQ(namesOf(ListKind::nodelist).dataWord, "nodelist");
}

}  // namespace
}  // namespace kwartel
