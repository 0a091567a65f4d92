// The built program under a file-size limit (ulimit -f), which is how a full
// disk is tried out: the write that passes the limit must fail as a write,
// not kill the program half-way with its temporary file left behind.

#include <algorithm>
#include <filesystem>

#include "support/test_support.h"

namespace kwartel {
namespace {

// Far more than one kilobyte of output, in either mode.
std::string longList() {
  std::string list = "ZEB-lijst\r\n\r\n";
  for (int i = 0; i < 200; ++i) {
    list += "Grachtengordel BBS            +020  -6231234   1294\r\n\r\n";
    list += "Domstad BBS                   -OFFLINE         129\r\n\r\n";
  }
  return list;
}

struct LimitCase {
  const char* what;
  std::vector<std::string> arguments;
  std::string keys;
  std::string output;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.what; }

class OutputFileSizeLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(OutputFileSizeLimit, IsAWriteErrorThatKeepsTheOldFileAndLeavesNoTemporary) {
  const LimitCase& c = GetParam();
  test::TempFolder folder;
  folder.write("ZEB0101.LST", longList());
  std::filesystem::copy_file(std::string(KWARTEL_SOURCE_DIR) + "/examples/PTTBASIS.DAT", folder.file("PTTBASIS.DAT"));
  const std::string old = "het oude bestand\r\n";
  folder.write(c.output, old);

  // One block of the shell's ulimit is 512 or 1024 bytes: either way the
  // limit falls inside the output.
  std::vector<std::string> arguments = {"-c", "ulimit -f 2 && exec \"$0\" \"$@\"", KWARTEL_BINARY};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  test::BinaryResult result = test::runBinary("/bin/sh", arguments, folder.path(), c.keys);

  EXPECT_EQ(result.exitCode, 101) << c.what << "\n" << result.err;
  EXPECT_NE(result.err.find("Runtime error 101"), std::string::npos) << c.what << "\n" << result.err;
  EXPECT_NE(result.err.find(c.output), std::string::npos) << c.what << "\n" << result.err;
  EXPECT_EQ(folder.read(c.output), old) << c.what;
  std::vector<std::string> names = {c.output, "PTTBASIS.DAT", "ZEB0101.LST"};
  std::sort(names.begin(), names.end());
  EXPECT_EQ(folder.names(), names) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, OutputFileSizeLimit,
    ::testing::Values(
        LimitCase{"phone directory", {}, test::telixDialogue() + test::overwriteOldDirectory, "TELIX.FON"},
        LimitCase{"off-line report", {"OFFLINE"}, "", "KWARTEL.TXT"}),
    [](const ::testing::TestParamInfo<LimitCase>& param) { return param.index == 0 ? "Directory" : "Report"; });

}  // namespace
}  // namespace kwartel
