// One version everywhere: the project's in CMakeLists.txt, --version, the
// manual page's header and the banner (the package takes the project's;
// scripts/test.sh checks the built package).

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "app/information.h"
#include "console/prompts.h"
#include "support/test_support.h"

namespace kwartel::test {
namespace {

std::string firstMatch(const std::string& text, const std::string& pattern) {
  std::smatch match;
  if (!std::regex_search(text, match, std::regex(pattern))) return "(not found)";
  return match[1];
}

TEST(ReleaseVersion, IsTheSameInTheProjectTheProgramTheManualPageAndTheBanner) {
  const std::string project = firstMatch(sourceBytes("CMakeLists.txt"), R"re(project\(kwartel VERSION ([0-9.]+))re");
  ASSERT_NE(project, "(not found)");
  EXPECT_EQ(programVersion, project);

  BinaryResult version = runBinary(KWARTEL_BINARY, {"--version"}, KWARTEL_SOURCE_DIR, "");
  EXPECT_EQ(version.out, "kwartel " + project + "\n");

  // .TH KWARTEL 1 "date" "kwartel VERSION" "User Commands"
  EXPECT_EQ(firstMatch(sourceBytes("doc/kwartel.1"), R"re(\n\.TH KWARTEL 1 "[^"]*" "kwartel ([^"]*)")re"), project);
  EXPECT_EQ(std::string(bannerTitle).rfind("KWARTEL " + project + " ", 0), 0u) << bannerTitle;
}

}  // namespace
}  // namespace kwartel::test
