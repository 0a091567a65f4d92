// What belongs to one entry does not live in the run's state: a block of the
// list goes in, processEntry gives the entry and its verdict, the writer gets
// the entry. This test reads the sources: RunState declares no member that
// holds an entry, a line or a block, and no file of src/app or src/output
// reads such a field of a run's state (the fields the run once kept there
// by name), so that the way of an entry stays one a reader can follow.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace kwartel {
namespace {

const std::filesystem::path sourceRoot = std::filesystem::path(KWARTEL_SOURCE_DIR) / "src";

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The names a run's state once gave to what one entry is made of.
const std::set<std::string, std::less<>> perEntryFields = {"entry", "currentLine", "blockStart", "primingCalls",
                                                           "list",  "block",       "verdict"};
// The names by which the run and the writers reach the run's state.
const std::string_view stateNames[] = {"state", "state_", "state()"};

bool identifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Every "state.entry", "state_->currentLine", ... in `text`, as "line: text".
std::vector<std::string> perEntryReads(std::string_view text) {
  std::vector<std::string> found;
  for (std::string_view name : stateNames) {
    for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
      if (at > 0 && identifierChar(text[at - 1])) continue;
      std::size_t k = at + name.size();
      while (k < text.size() && text[k] == ' ') ++k;
      if (text.compare(k, 1, ".") == 0)
        k += 1;
      else if (text.compare(k, 2, "->") == 0)
        k += 2;
      else
        continue;
      while (k < text.size() && text[k] == ' ') ++k;
      std::size_t end = k;
      while (end < text.size() && identifierChar(text[end])) ++end;
      std::string_view field = text.substr(k, end - k);
      if (!perEntryFields.contains(field)) continue;
      const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
      found.push_back(std::to_string(line) + ": " + std::string(name) + "." + std::string(field));
    }
  }
  return found;
}

// The members of `struct RunState` whose type is one of an entry, a line of
// the list or a block, as "type name".
std::vector<std::string> perEntryMembers(std::string_view header) {
  const std::size_t start = header.find("struct RunState {");
  if (start == std::string_view::npos) return {"no struct RunState"};
  const std::size_t end = header.find("\n};", start);
  std::string_view body = header.substr(start, end - start);
  const std::string_view perEntryTypes[] = {"BbsEntry",         "ListBlock",     "EntryVerdict",
                                            "BoundedText<255>", "DosTextReader", "ListBlockReader"};
  std::vector<std::string> found;
  for (std::string_view type : perEntryTypes)
    for (std::size_t at = body.find(type); at != std::string_view::npos; at = body.find(type, at + 1))
      if (at == 0 || !identifierChar(body[at - 1])) found.push_back(std::string(type));
  return found;
}

TEST(ReleaseEntryFlow, TheRunsStateHoldsNothingOfOneEntry) {
  const std::string header = readFile(sourceRoot / "list" / "run_state.h");
  ASSERT_NE(header.find("struct RunState {"), std::string::npos);
  EXPECT_EQ(perEntryMembers(header), std::vector<std::string>{});
}

TEST(ReleaseEntryFlow, NoFileOfTheRunOrTheWritersReadsAnEntryFromTheRunsState) {
  std::size_t files = 0;
  for (const char* layer : {"app", "output"}) {
    for (const auto& item : std::filesystem::directory_iterator(sourceRoot / layer)) {
      const std::string extension = item.path().extension().string();
      if (extension != ".h" && extension != ".cpp") continue;
      ++files;
      for (const std::string& read : perEntryReads(readFile(item.path())))
        ADD_FAILURE() << std::filesystem::relative(item.path(), sourceRoot).generic_string() << ":" << read;
    }
  }
  // The check found the sources.
  EXPECT_GT(files, 20u);
}

TEST(ReleaseEntryFlow, TheChecksNameWhatTheyLookFor) {
  struct Case {
    const char* text;
    std::size_t reads;
  } cases[] = {
      {"const BbsEntry& entry = state_.entry;", 1},
      {"run.state.currentLine.empty()", 1},
      {"run.state().entry.name", 1},
      {"if (state->blockStart) ++state.primingCalls;", 2},
      {"state.list->readLine(line);", 1},
      {"state . entry", 1},
      {"writer.write(entry); state.settings.keyword; state.listFile;", 0},
      {"otherstate.entry; mystate_.entry", 0},
      {"state.entryCount", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(perEntryReads(c.text).size(), c.reads) << c.text;

  EXPECT_EQ(perEntryMembers("struct RunState {\n  Console& console;\n  RunCounters counters;\n};").size(), 0u);
  EXPECT_EQ(perEntryMembers("struct RunState {\n  BbsEntry entry;\n  BoundedText<255> currentLine;\n};").size(), 2u);
  EXPECT_EQ(perEntryMembers("struct RunState {\n  std::unique_ptr<DosTextReader> list;\n};").size(), 1u);
}

}  // namespace
}  // namespace kwartel
