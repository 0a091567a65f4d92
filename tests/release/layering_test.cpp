// The layers of src/ point down only:
//   app -> output -> list -> basearea -> console -> platform
// (the writers read the run's state of list/, whose state holds the
// base-area table). Inside list/ the entry parser stands above the rules it
// calls, and they above the records they work on; the writers of output/
// read those records only. list/ holds data and rules and draws nothing, so
// it includes nothing of console/: the manual selection form is app/'s.
// output/ writes and asks nothing, so of console/ it reads the glyph table
// alone: the question about an existing file, and the stop when an output
// cannot be made, are shown by app/. The
// build links the layers as libraries, but an upward include links cleanly,
// so this test reads every #include "..." of src/ and names each one that
// points up or past its layer's reach.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kwartel {
namespace {

struct Include {
  std::string file;    // the including file, relative to src/ ("list/run_state.h")
  std::string target;  // as written between the quotes
  int line = 0;
};

const std::map<std::string, int> layerRank = {{"platform", 0}, {"console", 1}, {"basearea", 2},
                                              {"list", 3},     {"output", 4},  {"app", 5}};

// Within list/: the files of the entry parser and of the rules by their
// stem; every other file of list/ is a record below them.
int listRank(const std::string& path) {
  std::string stem = std::filesystem::path(path).stem().string();
  if (stem == "process_entry") return 2;
  if (stem == "selection_rules") return 1;
  return 0;
}

std::string layerOf(const std::string& path) { return path.substr(0, path.find('/')); }

// Every include that points up, or names no layer, as "file:line: text".
std::vector<std::string> upwardIncludes(const std::vector<Include>& includes) {
  std::vector<std::string> wrong;
  for (const Include& include : includes) {
    const std::string where = include.file + ":" + std::to_string(include.line) + ": \"" + include.target + "\"";
    auto from = layerRank.find(layerOf(include.file));
    auto to = layerRank.find(layerOf(include.target));
    if (from == layerRank.end() || to == layerRank.end()) {
      wrong.push_back(where + " is in no layer");
      continue;
    }
    if (to->second > from->second) {
      wrong.push_back(where + " points up from " + from->first + " to " + to->first);
      continue;
    }
    if (from->first == "list" && to->first == "console")
      wrong.push_back(where + " reaches the console from list, which draws nothing");
    if (from->first == "output" && to->first == "console" && include.target != "console/cp437.h")
      wrong.push_back(where + " reaches the screen from output, which writes and asks nothing");
    if (from->first == "list" && to->first == "list" && listRank(include.target) > listRank(include.file))
      wrong.push_back(where + " points up within list");
    // The writers take the entry as the parser left it: they read the
    // records of list/, never the parser or its rules.
    if (from->first == "output" && to->first == "list" && listRank(include.target) > 0)
      wrong.push_back(where + " reaches from output into the entry parser");
  }
  return wrong;
}

// The file named by a `#include "..."` line, blanks allowed around the '#'.
// Written out rather than with <regex>, which gcc's sanitized build warns
// about from inside the library.
std::optional<std::string> quotedInclude(std::string_view line) {
  auto skipBlanks = [&line] {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  };
  skipBlanks();
  if (!line.starts_with('#')) return std::nullopt;
  line.remove_prefix(1);
  skipBlanks();
  if (!line.starts_with("include")) return std::nullopt;
  line.remove_prefix(std::string_view("include").size());
  skipBlanks();
  if (!line.starts_with('"')) return std::nullopt;
  line.remove_prefix(1);
  const std::size_t end = line.find('"');
  if (end == std::string_view::npos || end == 0) return std::nullopt;
  return std::string(line.substr(0, end));
}

std::vector<Include> includesOfSources() {
  const std::filesystem::path src = std::filesystem::path(KWARTEL_SOURCE_DIR) / "src";
  std::vector<Include> includes;
  for (const auto& item : std::filesystem::recursive_directory_iterator(src)) {
    if (!item.is_regular_file()) continue;
    const std::string extension = item.path().extension().string();
    if (extension != ".h" && extension != ".cpp") continue;
    const std::string file = std::filesystem::relative(item.path(), src).generic_string();
    std::ifstream in(item.path());
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
      if (std::optional<std::string> target = quotedInclude(text)) includes.push_back({file, *target, line});
    }
  }
  return includes;
}

TEST(ReleaseLayering, NoIncludeOfTheSourcesPointsUp) {
  std::vector<Include> includes = includesOfSources();
  // The reader found the sources: the program's own includes are there.
  ASSERT_GT(includes.size(), 100u);
  std::vector<std::string> wrong = upwardIncludes(includes);
  EXPECT_TRUE(wrong.empty()) << [&] {
    std::string all;
    for (const std::string& w : wrong) all += w + "\n";
    return all;
  }();
}

TEST(ReleaseLayering, TheCheckNamesEveryKindOfUpwardInclude) {
  struct Case {
    const char* what;
    Include include;
    bool wrong;
  } cases[] = {
      {"down a layer", {"app/program.cpp", "console/console.h", 1}, false},
      {"down several layers", {"output/text_export.cpp", "platform/replacement_file.h", 1}, false},
      {"within a layer", {"console/console.cpp", "console/screen_buffer.h", 1}, false},
      {"the writers read the run's state", {"output/output_writer.h", "list/run_state.h", 1}, false},
      {"the run's state holds the base-area table", {"list/run_state.h", "basearea/base_area_table.h", 1}, false},
      {"the parser calls the rules", {"list/process_entry.cpp", "list/selection_rules.h", 1}, false},
      {"the rules read the records", {"list/selection_rules.h", "list/run_state.h", 1}, false},
      {"platform up to console", {"platform/dos_text.cpp", "console/console.h", 1}, true},
      {"console up to app", {"console/prompts.cpp", "app/program.h", 1}, true},
      {"list up to output", {"list/run_state.h", "output/output_writer.h", 1}, true},
      {"basearea up to list", {"basearea/base_area_file.cpp", "list/run_state.h", 1}, true},
      {"the rules up to the entry parser", {"list/selection_rules.cpp", "list/process_entry.h", 1}, true},
      {"the form reads the run's state", {"app/manual_selection.cpp", "list/run_state.h", 1}, false},
      {"a record up to the rules", {"list/run_state.h", "list/selection_rules.h", 1}, true},
      {"output reads the entry", {"output/data_record.h", "list/bbs_entry.h", 1}, false},
      {"output up to the entry parser", {"output/telix_directory.cpp", "list/process_entry.h", 1}, true},
      {"output up to the rules", {"output/text_export.cpp", "list/selection_rules.h", 1}, true},
      {"output up to the form", {"output/output_writer.h", "app/manual_selection.h", 1}, true},
      {"list down to the console", {"list/list_blocks.h", "console/console.h", 1}, true},
      {"list down to platform", {"list/list_layout.h", "platform/dos_text.h", 1}, false},
      {"output down to the prompts", {"output/replacement_output.cpp", "console/prompts.h", 1}, true},
      {"output down to the keys", {"output/telix_directory.cpp", "console/console.h", 1}, true},
      {"output reads the glyph table", {"output/data_encoding.cpp", "console/cp437.h", 1}, false},
      {"app asks on the console", {"app/existing_file.cpp", "console/prompts.h", 1}, false},
      {"a folder that is no layer", {"app/main.cpp", "support/test_support.h", 1}, true},
      {"a file outside the layers", {"stray.cpp", "platform/dos_text.h", 1}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(upwardIncludes({c.include}).size(), c.wrong ? 1u : 0u) << c.what;
}

}  // namespace
}  // namespace kwartel
