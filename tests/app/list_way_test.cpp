// The way of the list through a run, as the user sees it: which lines make an
// entry, which entries the manual form shows, which are counted and written,
// and when the run gives the back end its turn. Driven through the whole run,
// so that these rules hold whatever routine reads the blocks.

#include "app/conversion_run.h"
#include "output/telix_directory.h"
#include "platform/dos_text.h"
#include "platform/program_end.h"
#include "support/spy_backend.h"
#include "support/test_support.h"

namespace kwartel {
namespace {

// An entry line: the name in columns 1-27, status blank, number 020-1234567,
// speed flags 1294.
std::string entryLine(const std::string& name) {
  std::string line = name;
  line.resize(31, ' ');
  return line + "020  -1234567   1294";
}
std::string description(const std::string& text) { return std::string(28, ' ') + text; }

// A run that records the name on the manual form each time a key is read,
// and the count behind "Aantal:" each time the back end is told the run is
// busy.
struct WayRun : test::InMemory {
  WayRun(const std::string& list, OutputMode mode, std::string keys)
      : backend(std::move(keys)), console(backend), state(console, files) {
    backend.onReadKey = [this](const ScreenBuffer& screen) {
      shownNames.push_back(std::string(trimTrailingSpaces(test::screenText(screen, 22, 11, 33))));
    };
    backend.onBusy = [this](const ScreenBuffer& screen) { busyCounts.push_back(test::screenRow(screen, 7)); };
    folder.write("ZEB1.LST", list);
    state.listFile = "ZEB1.LST";
    test::takeDialogueDefaults(state.settings);
    state.settings.outputMode = mode;
  }
  int convert() {
    try {
      runConversion(state);
    } catch (const ProgramEnd& end) { return end.exitCode; } catch (const RuntimeError& error) {
      return error.code;
    }
    return -1;
  }
  // The names of the directory's records, or those of the report's blocks.
  std::vector<std::string> written() const {
    std::vector<std::string> names;
    if (state.settings.outputMode == OutputMode::telixDirectory) {
      std::string bytes = folder.read("TELIX.FON").value_or("");
      for (std::size_t at = telixHeaderSize; at + telixRecordSize <= bytes.size(); at += telixRecordSize) {
        std::string name = bytes.substr(at, 25);
        names.push_back(name.substr(0, name.find('\0')));
      }
      return names;
    }
    std::string report = folder.read("KWARTEL.TXT").value_or("");
    const std::string label = "Naam             : ";
    for (std::size_t at = report.find(label); at != std::string::npos; at = report.find(label, at + 1)) {
      std::size_t from = at + label.size();
      names.push_back(report.substr(from, report.find("\r\n", from) - from));
    }
    return names;
  }

  test::SpyBackend backend;
  Console console;
  RunState state;
  std::vector<std::string> shownNames;
  std::vector<std::string> busyCounts;
};

struct WayCase {
  const char* name;
  std::vector<std::string> lines;
  bool finalLineEnd;
  // The names the manual form shows, one key each, in order (an empty name
  // is an entry line without a name).
  std::vector<std::string> shown;
  // The records, in order, and the summary's total of BBSes: an entry
  // without a name is neither counted nor written.
  std::vector<std::string> written;
  std::uint64_t counted;
};

const std::string longDescription = description(std::string(400, 'x'));
// A line beyond column 61 has hours: the name is its columns 1-23 and " *".
std::string hoursName(std::string name) {
  name.resize(23, ' ');
  return name + " *";
}

// clang-format off
const WayCase wayCases[] = {
    {"no description", {"Kop", "", entryLine("Alfa"), "", entryLine("Beta"), ""}, true,
     {"Alfa", "Beta"}, {"Alfa", "Beta"}, 2},
    {"one description", {"Kop", "", entryLine("Alfa"), description("1"), "", entryLine("Beta"), ""}, true,
     {"Alfa", "Beta"}, {"Alfa", "Beta"}, 2},
    {"two descriptions", {"Kop", "", entryLine("Alfa"), description("1"), description("2"), "", entryLine("Beta"), ""},
     true, {"Alfa", "Beta"}, {"Alfa", "Beta"}, 2},
    {"lines beyond the second description are passed over",
     {"Kop", "", entryLine("Alfa"), description("1"), description("2"), entryLine("Geen"), entryLine("Ook niet"), "",
      entryLine("Beta"), ""}, true, {"Alfa", "Beta"}, {"Alfa", "Beta"}, 2},
    {"header lines are never entries", {entryLine("Kop"), entryLine("Ook kop"), "", entryLine("Alfa"), ""}, true,
     {"Alfa"}, {"Alfa"}, 1},
    {"a header without an empty line: no entries", {entryLine("Kop"), entryLine("Ook kop")}, true, {}, {}, 0},
    {"empty first line: the second line is an entry", {"", entryLine("Alfa"), ""}, true, {"Alfa"}, {"Alfa"}, 1},
    {"an empty line after a block is an entry line without a name",
     {"Kop", "", entryLine("Alfa"), "", "", entryLine("Beta"), ""}, true, {"Alfa", "", "Beta"}, {"Alfa", "Beta"}, 2},
    {"three empty lines: two empty entries", {"Kop", "", entryLine("Alfa"), "", "", "", entryLine("Beta"), ""}, true,
     {"Alfa", "", "", "Beta"}, {"Alfa", "Beta"}, 2},
    {"a block after two descriptions starts after its empty line",
     {"Kop", "", entryLine("Alfa"), description("1"), description("2"), "", "", entryLine("Beta"), ""}, true,
     {"Alfa", "", "Beta"}, {"Alfa", "Beta"}, 2},
    {"a blank entry line has no name", {"Kop", "", "      ", description("1"), "", entryLine("Beta"), ""}, true,
     {"", "Beta"}, {"Beta"}, 1},
    {"only empty lines", {"", "", ""}, true, {"", ""}, {}, 0},
    {"empty list", {}, true, {}, {}, 0},
    {"last entry, no description, no line end", {"Kop", "", entryLine("Alfa")}, false, {"Alfa"}, {"Alfa"}, 1},
    {"last entry, no description, line end", {"Kop", "", entryLine("Alfa")}, true, {"Alfa"}, {"Alfa"}, 1},
    {"last entry, one description, no line end", {"Kop", "", entryLine("Alfa"), description("1")}, false,
     {"Alfa"}, {"Alfa"}, 1},
    {"last entry, one description, line end", {"Kop", "", entryLine("Alfa"), description("1")}, true,
     {"Alfa"}, {"Alfa"}, 1},
    {"last entry's second description is the last line: shown, never counted",
     {"Kop", "", entryLine("Alfa"), "", entryLine("Beta"), description("1"), description("2")}, true,
     {"Alfa", "Beta"}, {"Alfa"}, 1},
    {"the same without the final line end",
     {"Kop", "", entryLine("Alfa"), "", entryLine("Beta"), description("1"), description("2")}, false,
     {"Alfa", "Beta"}, {"Alfa"}, 1},
    {"a third description as the last line: shown, never counted",
     {"Kop", "", entryLine("Alfa"), "", entryLine("Beta"), description("1"), description("2"), description("3")}, true,
     {"Alfa", "Beta"}, {"Alfa"}, 1},
    {"a line of 400 bytes is one line", {"Kop", "", entryLine("Alfa"), longDescription, "", entryLine("Beta"), ""}, true,
     {"Alfa", "Beta"}, {"Alfa", "Beta"}, 2},
    {"an entry line of 400 bytes", {"Kop", "", entryLine("Alfa") + std::string(400 - 51, 'y'), "", entryLine("Beta"), ""},
     true, {hoursName("Alfa"), "Beta"}, {hoursName("Alfa"), "Beta"}, 2},
    {"byte 26 ends the list inside a block",
     {"Kop", "", entryLine("Alfa"), "", entryLine("Beta"), "\x1A" + description("1"), "", entryLine("Gamma"), ""}, true,
     {"Alfa", "Beta"}, {"Alfa", "Beta"}, 2},
    {"byte 26 after two descriptions: never counted",
     {"Kop", "", entryLine("Alfa"), "", entryLine("Beta"), description("1"), description("2"), "\x1A", ""}, true,
     {"Alfa", "Beta"}, {"Alfa"}, 1},
    {"byte 26 at the start of an entry line", {"Kop", "", entryLine("Alfa"), "", "\x1A" + entryLine("Beta"), ""}, true,
     {"Alfa"}, {"Alfa"}, 1},
    {"byte 26 behind the empty line of a block", {"Kop", "", entryLine("Alfa"), "\x1A"}, false,
     {"Alfa"}, {"Alfa"}, 1},
};
// clang-format on

std::string listBytes(const WayCase& c) {
  std::string list;
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    list += c.lines[i];
    if (i + 1 < c.lines.size() || c.finalLineEnd) list += "\r\n";
  }
  return list;
}

class ListWay : public testing::TestWithParam<WayCase> {};

TEST_P(ListWay, CountsWritesAndShowsTheEntriesOfTheBlocks) {
  const WayCase& c = GetParam();
  for (OutputMode mode : {OutputMode::telixDirectory, OutputMode::textExport}) {
    for (bool manual : {false, true}) {
      SCOPED_TRACE(std::string(mode == OutputMode::telixDirectory ? "directory" : "report") +
                   (manual ? ", by hand" : ""));
      // Any key but N, A and Esc keeps the entry the form shows.
      WayRun run(listBytes(c), mode, manual ? std::string(c.shown.size(), 'x') : std::string());
      run.state.settings.manualSelection = manual;
      ASSERT_EQ(run.convert(), 0);
      EXPECT_EQ(run.shownNames, manual ? c.shown : std::vector<std::string>{});
      EXPECT_EQ(run.written(), c.written);
      EXPECT_EQ(run.state.counters.totalCount, c.counted);
      EXPECT_EQ(run.state.counters.writtenCount, c.written.size());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Blocks, ListWay, testing::ValuesIn(wayCases),
                         [](const auto& p) { return test::caseTitle(p.param.name); });

// The run's progress is the bytes of the list it has read, whatever its
// lines: a step for every 64 bytes, and every 1024 steps the back end gets
// its turn and shows the count as it then stands. The run reads the list
// 64 KiB at a time, so the turn comes with each full read, before the
// entries whose blocks end in it are written.
TEST(ListWaySteps, TheBackEndGetsItsTurnWithEvery64KiBOfTheList) {
  struct Shape {
    const char* what;
    std::vector<std::string> block;  // after the entry line
  } shapes[] = {
      {"no description", {""}},
      {"two descriptions", {"1", "2", ""}},
      {"four descriptions, one long", {"1", "2", std::string(400, '3'), "4", ""}},
  };
  constexpr std::size_t readSize = 64 * 1024;
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    std::vector<std::string> lines = {"Kop", ""};
    // Where each entry's block ends in the list, its empty line included.
    std::vector<std::size_t> blockEnds;
    std::size_t bytes = std::string("Kop\r\n\r\n").size();
    while (bytes < 5 * readSize + readSize / 3) {
      lines.push_back("B" + std::to_string(blockEnds.size() + 1));
      bytes += lines.back().size() + 2;
      for (const std::string& line : shape.block) bytes += line.size() + 2;
      lines.insert(lines.end(), shape.block.begin(), shape.block.end());
      blockEnds.push_back(bytes);
    }
    const std::string list = test::dosLines(lines);
    ASSERT_EQ(list.size(), bytes);
    WayRun run(list, OutputMode::telixDirectory, {});
    ASSERT_EQ(run.convert(), 0);
    auto shown = [](std::size_t count) {
      return count == 0 ? std::string("Aantal:") : "Aantal: " + std::to_string(count);
    };
    // The progress screen first; then the read of each full 64 KiB, which
    // comes once an entry's block reaches past what was read before.
    std::vector<std::string> expected = {"Aantal:"};
    const std::size_t fullReads = list.size() / readSize;
    std::size_t reads = 0;
    for (std::size_t n = 0; n < blockEnds.size(); ++n) {
      for (; reads < fullReads && reads * readSize < blockEnds[n]; ++reads) expected.push_back(shown(n));
      expected.push_back(shown(n + 1));
    }
    EXPECT_EQ(run.busyCounts, expected);
  }
}

}  // namespace
}  // namespace kwartel
