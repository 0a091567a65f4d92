// Every key string that the README and the manual page give for a script
// (`printf '...' | kwartel [MODE]`) runs the bundled example to its end, and
// a second time in the same folder too, when the first run's output exists
// and the phone directory's existing-file question wants its key.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/test_support.h"

namespace kwartel::test {
namespace {

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
}

// The manual page's escapes as man shows them.
std::string asShown(std::string page) {
  replaceAll(page, "\\(aq", "'");
  replaceAll(page, "\\(rs", "\\");
  replaceAll(page, "\\e", "\\");
  replaceAll(page, "\\-", "-");
  return page;
}

struct Documented {
  std::string keys;  // as printf writes them
  std::string mode;
};

// Every "printf 'KEYS' | kwartel" with the option word after it, if any.
std::vector<Documented> documentedRuns(const std::string& text) {
  std::vector<Documented> runs;
  const std::string opening = "printf '", pipe = "' | kwartel";
  for (std::size_t at = 0; (at = text.find(opening, at)) != std::string::npos;) {
    const std::size_t keysAt = at + opening.size();
    const std::size_t closing = text.find('\'', keysAt);
    if (closing == std::string::npos) break;
    at = closing + 1;
    if (text.compare(closing, pipe.size(), pipe) != 0) continue;
    std::string keys = text.substr(keysAt, closing - keysAt);
    replaceAll(keys, "\\n", "\n");
    replaceAll(keys, "\\033", "\033");
    std::string mode;
    std::size_t next = closing + pipe.size();
    if (next < text.size() && text[next] == ' ')
      while (++next < text.size() && text[next] >= 'A' && text[next] <= 'Z') mode += text[next];
    runs.push_back({keys, mode});
  }
  return runs;
}

// What the last screen of a finished run says: the editor's end, or the
// conversion's summary.
std::string finishedText(const std::string& mode) {
  return mode == "EDIT" ? "Klaar! Rename PTTBASIS.NEW naar PTTBASIS.DAT." : "ZEBlijst is gekonverteerd!";
}

TEST(ReleaseDocumentedKeys, EveryKeyStringConvertsTheExampleTwice) {
  const std::pair<const char*, std::string> documents[] = {{"README.md", sourceBytes("README.md")},
                                                           {"doc/kwartel.1", asShown(sourceBytes("doc/kwartel.1"))}};
  for (const auto& [name, text] : documents) {
    std::vector<Documented> runs = documentedRuns(text);
    EXPECT_GE(runs.size(), 4u) << name << ": the key strings were not found";
    for (const Documented& run : runs) {
      SCOPED_TRACE(std::string(name) + ": " + keysTitle(run.keys) + " " + run.mode);
      TempFolder folder;
      copyExamples(folder, {"ZEB0101.LST", "PTTBASIS.DAT"});
      std::vector<std::string> arguments;
      if (!run.mode.empty()) arguments.push_back(run.mode);
      for (const char* night : {"first run", "second run"}) {
        BinaryResult result = runBinary(KWARTEL_BINARY, arguments, folder.path(), run.keys);
        EXPECT_EQ(result.exitCode, 0) << night << "\n" << result.err << result.out;
        EXPECT_EQ(result.err, "") << night;
        EXPECT_NE(result.out.find(finishedText(run.mode)), std::string::npos) << night << "\n" << result.out;
      }
    }
  }
}

// Every command line that starts with "kwartel --" ("$ kwartel --" in the
// README's sessions), and where a document's commands stand alone (not in
// sessions that make their own lists first) also "kwartel WORD".
std::vector<std::string> documentedOptionRuns(const std::string& text, bool withOptionWord) {
  std::vector<std::string> runs;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (line.rfind("$ ", 0) == 0) line.erase(0, 2);
    const bool optionWord =
        withOptionWord && line.rfind("kwartel ", 0) == 0 && line.size() > 8 && line[8] >= 'A' && line[8] <= 'Z';
    if (line.rfind("kwartel --", 0) == 0 || optionWord) runs.push_back(line);
    at = end + 1;
  }
  return runs;
}

TEST(ReleaseDocumentedKeys, EveryRunWithOptionsConvertsTheExampleTwice) {
  const std::string programFolder = std::filesystem::path(KWARTEL_BINARY).parent_path().string();
  const std::pair<const char*, std::string> documents[] = {{"README.md", sourceBytes("README.md")},
                                                           {"doc/kwartel.1", asShown(sourceBytes("doc/kwartel.1"))}};
  for (const auto& [name, text] : documents) {
    // The README's runs with an option word are its sessions, run as such.
    std::vector<std::string> runs = documentedOptionRuns(text, std::string(name) == "doc/kwartel.1");
    EXPECT_GE(runs.size(), 1u) << name << ": no run with options found";
    for (const std::string& command : runs) {
      SCOPED_TRACE(std::string(name) + ": " + command);
      TempFolder folder;
      copyExamples(folder, {"ZEB0101.LST", "PTTBASIS.DAT"});
      for (const char* night : {"first run", "second run"}) {
        BinaryResult result =
            runBinary("/bin/sh", {"-c", command}, folder.path(), "", {"PATH=" + programFolder + ":/usr/bin:/bin"});
        EXPECT_EQ(result.exitCode, 0) << night << "\n" << result.err << result.out;
        EXPECT_EQ(result.err, "") << night;
        const std::size_t summary = command.find("--summary ");
        if (summary == std::string::npos) continue;
        const std::string file = command.substr(summary + 10, command.find(' ', summary + 10) - summary - 10);
        EXPECT_EQ(folder.read(file).value_or("").rfind("{\"outcome\": \"converted\", ", 0), 0u)
            << night << ": " << folder.read(file).value_or("(no " + file + ")");
      }
    }
  }
}

// The words of capitals in the header of the table of questions per mode
// (from its "question" line down to the row of question 1), beside the
// phone directory's file name.
std::set<std::string> tableModes(const std::string& text, const std::string& header) {
  std::set<std::string> modes;
  const std::size_t start = text.find(header);
  const std::size_t end = text.find("own area code", start);
  if (start == std::string::npos || end == std::string::npos) return modes;
  std::string word;
  for (std::size_t at = start; at <= end; ++at) {
    if (text[at] >= 'A' && text[at] <= 'Z') {
      word += text[at];
      continue;
    }
    if (word.size() > 1 && word != "TELIX" && word != "FON") modes.insert(word);
    word.clear();
  }
  return modes;
}

// The table's other column stands for every mode with the dialogue but
// without the phone directory's questions, and the keys given for one of
// them serve each.
TEST(ReleaseDocumentedKeys, TheTableNamesEveryModeItsKeysServe) {
  TempFolder scratch;
  std::set<std::string> dialogueModes;
  for (const auto& word : helpOptionWords(scratch.path()))
    if (word != "EDIT" && word != "OFFLINE") dialogueModes.insert(word);
  ASSERT_GE(dialogueModes.size(), 3u) << "--help lists too few option words";
  const struct {
    const char* name;
    std::string text;
    const char* header;
  } documents[] = {{"doc/kwartel.1", asShown(sourceBytes("doc/kwartel.1")), " #  question "}};
  for (const auto& document : documents) {
    SCOPED_TRACE(document.name);
    const std::set<std::string> modes = tableModes(document.text, document.header);
    EXPECT_EQ(modes, dialogueModes);
    for (const Documented& run : documentedRuns(document.text)) {
      if (run.mode.empty()) continue;
      for (const std::string& mode : modes) {
        SCOPED_TRACE(keysTitle(run.keys) + " " + mode);
        TempFolder folder;
        copyExamples(folder, {"ZEB0101.LST", "PTTBASIS.DAT"});
        BinaryResult result = runBinary(KWARTEL_BINARY, {mode}, folder.path(), run.keys);
        EXPECT_EQ(result.exitCode, 0) << result.err << result.out;
        EXPECT_NE(result.out.find("ZEBlijst is gekonverteerd!"), std::string::npos) << result.out;
      }
    }
  }
}

}  // namespace
}  // namespace kwartel::test
