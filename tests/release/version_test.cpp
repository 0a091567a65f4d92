// One version everywhere: the project's in CMakeLists.txt, --version, the
// manual pages' headers and the banner (the package takes the project's;
// scripts/test.sh checks the built package).

#include <gtest/gtest.h>

#include <string>

#include "app/information.h"
#include "console/prompts.h"
#include "support/test_support.h"

namespace kwartel::test {
namespace {

// What follows `lead` in the text up to the first of `ends`.
std::string after(const std::string& text, const std::string& lead, const char* ends) {
  std::size_t at = text.find(lead);
  if (at == std::string::npos) return "(not found)";
  at += lead.size();
  return text.substr(at, text.find_first_of(ends, at) - at);
}

TEST(ReleaseVersion, IsTheSameInTheProjectTheProgramTheManualPageAndTheBanner) {
  const std::string project = after(sourceBytes("CMakeLists.txt"), "\nproject(kwartel VERSION ", " )");
  ASSERT_NE(project, "(not found)");
  EXPECT_EQ(programVersion, project);

  BinaryResult version = runBinary(KWARTEL_BINARY, {"--version"}, KWARTEL_SOURCE_DIR, "");
  EXPECT_EQ(version.out.substr(0, version.out.find('\n') + 1), "kwartel " + project + "\n");

  // .TH KWARTEL 1 "date" "kwartel VERSION" "User Commands"
  const std::string page = sourceBytes("doc/kwartel.1");
  const std::string header = after(page, "\n.TH KWARTEL 1 ", "\n");
  EXPECT_EQ(after(header, "\" \"kwartel ", "\""), project) << header;
  const std::string sealHeader = after(sourceBytes("doc/kwartel-seal.1"), "\n.TH KWARTEL-SEAL 1 ", "\n");
  EXPECT_EQ(after(sealHeader, "\" \"kwartel ", "\""), project) << sealHeader;
  EXPECT_EQ(std::string(bannerTitle).rfind("KWARTEL " + project + " ", 0), 0u) << bannerTitle;
}

// The lines after the version: the copyright as the licence file has it,
// and which licence that is.
TEST(ReleaseVersion, NamesTheCopyrightAndTheLicenceOfTheLicenceFile) {
  const std::string licence = sourceBytes("LICENSE");
  const std::string copyright = "Copyright " + after(licence, "\nCopyright ", "\n");
  const std::string licenceName = licence.substr(0, licence.find(' '));
  ASSERT_EQ(licenceName, "MIT");
  BinaryResult version = runBinary(KWARTEL_BINARY, {"--version"}, KWARTEL_SOURCE_DIR, "");
  EXPECT_EQ(version.exitCode, 0);
  const std::size_t firstEnd = version.out.find('\n');
  ASSERT_NE(firstEnd, std::string::npos);
  EXPECT_EQ(version.out.substr(firstEnd + 1, copyright.size() + 1), copyright + "\n") << version.out;
  EXPECT_NE(version.out.find("License " + licenceName), std::string::npos) << version.out;
  EXPECT_NE(version.out.find("NO WARRANTY"), std::string::npos) << version.out;
}

}  // namespace
}  // namespace kwartel::test
