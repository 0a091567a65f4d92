// doc/design.md names the files and routines a newcomer is sent to. A name
// that the code no longer has sends them nowhere, so every file the note
// names must exist (a path from the top or from src/, or a bare name that
// some file of the project has), and every routine, type or member it
// names in `code` must stand in the sources or the tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace kwartel::test {
namespace {

namespace fs = std::filesystem;

// The texts between backticks.
std::vector<std::string> codeSpans(const std::string& text) {
  std::vector<std::string> spans;
  for (std::size_t at = 0; (at = text.find('`', at)) != std::string::npos;) {
    const std::size_t end = text.find('`', at + 1);
    if (end == std::string::npos) break;
    spans.push_back(text.substr(at + 1, end - at - 1));
    at = end + 1;
  }
  return spans;
}

bool isIdentifier(const std::string& span) {
  if (span.empty() || !(std::isalpha(static_cast<unsigned char>(span[0])) || span[0] == '_')) return false;
  for (char c : span)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

// A file name: a folder part or an extension, no blanks, no wildcard, no
// option.
bool isPath(const std::string& span) {
  if (span.find_first_of(" *=") != std::string::npos || span.rfind("-", 0) == 0) return false;
  return span.find('/') != std::string::npos || fs::path(span).has_extension();
}

bool standsAsWord(const std::string& text, const std::string& word) {
  auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (std::size_t at = 0; (at = text.find(word, at)) != std::string::npos; at += word.size()) {
    const bool before = at > 0 && isWordChar(text[at - 1]);
    const bool after = at + word.size() < text.size() && isWordChar(text[at + word.size()]);
    if (!before && !after) return true;
  }
  return false;
}

TEST(ReleaseDesignNote, EveryFileAndNameItGivesIsInTheCode) {
  const std::string note = sourceBytes("doc/design.md");
  const fs::path root = KWARTEL_SOURCE_DIR;
  std::string sources;
  std::vector<std::string> fileNames;
  for (const char* folder : {"src", "tests", "doc", "scripts", "bench", "fuzz"})
    for (const auto& item : fs::recursive_directory_iterator(root / folder)) {
      if (!item.is_regular_file()) continue;
      fileNames.push_back(item.path().filename().string());
      if (std::string(folder) == "src" || std::string(folder) == "tests")
        sources += fileBytes(item.path().string()) + "\n";
    }
  ASSERT_FALSE(sources.empty());
  auto someFileIsNamed = [&](const std::string& name) {
    return std::find(fileNames.begin(), fileNames.end(), name) != fileNames.end();
  };

  std::size_t files = 0, names = 0;
  for (const std::string& span : codeSpans(note)) {
    if (isPath(span)) {
      ++files;
      std::string path = span;
      if (!path.empty() && path.back() == '/') path.pop_back();
      const bool found = fs::exists(root / path) || fs::exists(root / "src" / path) ||
                         (path.find('/') == std::string::npos && someFileIsNamed(path));
      EXPECT_TRUE(found) << "doc/design.md names a file that is not there: " << span;
    } else if (isIdentifier(span)) {
      ++names;
      EXPECT_TRUE(standsAsWord(sources, span)) << "doc/design.md names what src/ does not hold: " << span;
    }
  }
  // The note was read: it sends the reader to files and to routines.
  EXPECT_GT(files, 10u);
  EXPECT_GT(names, 10u);
}

}  // namespace
}  // namespace kwartel::test
