// The files the package carries beside the program, against their sources:
// the copyright file holds the licence of LICENSE, the sealing tool's
// manual page formats cleanly, and the maintainer must be a name with an
// address. lintian checks the built package itself (scripts/test.sh).

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace kwartel::test {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The text of a copyright file's stand-alone licence paragraph, as its
// continuation lines give it: the leading blank dropped, " ." an empty line.
std::string licenceText(const std::string& copyright, const std::string& name) {
  std::string text;
  bool inside = false;
  for (const std::string& line : linesOf(copyright)) {
    if (inside) {
      if (line.empty() || line[0] != ' ') break;
      text += (line == " ." ? "" : line.substr(1)) + "\n";
    } else if (line == "License: " + name && !text.size()) {
      inside = true;
    }
  }
  return text;
}

TEST(ReleasePackageFiles, TheCopyrightFileHoldsTheLicenceOfLicense) {
  const std::string copyright = sourceBytes("cmake/debian/copyright");
  const std::string licence = sourceBytes("LICENSE");
  EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u);

  // LICENSE: a title, "Copyright (c) YEARS HOLDER", then the text.
  const std::vector<std::string> lines = linesOf(licence);
  ASSERT_GE(lines.size(), 4u);
  ASSERT_EQ(lines[2].rfind("Copyright (c) ", 0), 0u) << lines[2];
  EXPECT_NE(copyright.find("\nFiles: *\nCopyright: " + lines[2].substr(14) + "\nLicense: Expat\n"), std::string::npos)
      << copyright;
  std::size_t textAt = licence.find("Permission is hereby granted");
  ASSERT_NE(textAt, std::string::npos);
  // The header paragraph names the licence too; the text is in the last.
  std::size_t last = copyright.rfind("\n\nLicense: Expat\n");
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(licenceText(copyright.substr(last + 2), "Expat"), licence.substr(textAt));
}

TEST(ReleasePackageFiles, TheSealToolsManualPageFormatsWithoutWarnings) {
  TempFolder scratch;
  const std::string command = "groff -ww -man -Tutf8 '" + std::string(KWARTEL_SOURCE_DIR) +
                              "/doc/kwartel-seal.1' -P-cbou >'" + scratch.file("out") + "' 2>'" + scratch.file("err") +
                              "'";
  if (std::system("command -v groff >/dev/null") != 0) GTEST_SKIP() << "groff is not installed";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(scratch.read("err"), "");
  const std::string page = scratch.read("out").value_or("");
  for (const char* part : {"NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "patchelf"})
    EXPECT_NE(page.find(part), std::string::npos) << part;
}

// A maintainer without a name or an address stops the configuration at
// once, naming the option; the package's Maintainer field needs both.
TEST(ReleasePackageFiles, AMaintainerWithoutANameAndAnAddressIsRefused) {
  if (std::system("command -v cmake >/dev/null") != 0) GTEST_SKIP() << "cmake is not installed";
  const char* refused[] = {"Jan Jansen", "jan@example.org", "Jan <jan>", "<jan@example.org>", ""};
  for (const char* maintainer : refused) {
    SCOPED_TRACE(maintainer);
    TempFolder scratch;
    const std::string command = "cmake -S '" + std::string(KWARTEL_SOURCE_DIR) + "' -B '" + scratch.file("build") +
                                "' '-DKWARTEL_MAINTAINER=" + maintainer + "' >/dev/null 2>'" + scratch.file("err") +
                                "'";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(scratch.read("err").value_or("").find("KWARTEL_MAINTAINER is '" + std::string(maintainer) + "'"),
              std::string::npos)
        << scratch.read("err").value_or("");
  }
}

}  // namespace
}  // namespace kwartel::test
