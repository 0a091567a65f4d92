// The built program on each kind of list: found by its name, told by its
// content, and a list in UTF-8 said so on standard error after the last
// screen, with the files of its code page 437 original.

#include <gtest/gtest.h>

#include "console/cp437.h"
#include "support/test_support.h"

namespace kwartel {
namespace {

const std::string exportAnswers = "020\nn\nnnnnnn";

// What iconv makes of code page 437: the control codes stay as they are.
std::string throughIconv(const std::string& codes) {
  std::string utf8;
  for (char c : codes)
    utf8 += static_cast<unsigned char>(c) < 0x80 ? std::string(1, c)
                                                 : std::string(cp437::glyph(static_cast<std::uint8_t>(c)));
  return utf8;
}

TEST(E2eListKinds, EachKindIsFoundAndAListInUtf8IsSaidSo) {
  const std::string abn = test::sourceBytes("tests/list/fixtures/ABN0101.LST");
  struct Case {
    std::string title, name, list, err;
  };
  const std::vector<Case> cases = {
      {"an ABN list", "abn0101.lst", abn, ""},
      {"a nodelist", "NODELIST.005", test::sourceBytes("tests/list/fixtures/NODELIST.005"), ""},
      {"an ABN list through iconv", "ABN0101.LST", throughIconv(abn), "kwartel: ABN0101.LST is read as UTF-8\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    test::TempFolder folder;
    folder.write(c.name, c.list);
    test::copyExample(folder, "PTTBASIS.DAT", "PTTBASIS.DAT");
    // A packed nodelist beside it is no second list.
    folder.write("NODELIST.Z05", "PK");
    const test::BinaryResult result = test::runBinary(KWARTEL_BINARY, {"CSV"}, folder.path(), exportAnswers);
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(result.err, c.err);
    EXPECT_NE(result.out.find("ZEBlijst is gekonverteerd!"), std::string::npos) << result.out;
    const std::string csv = folder.read("KWARTEL.CSV").value_or("");
    EXPECT_NE(csv.find(c.name[0] == 'N' ? ",nodelist,2:28/0," : ",abn,"), std::string::npos) << csv;
  }
}

}  // namespace
}  // namespace kwartel
