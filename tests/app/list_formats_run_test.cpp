// An ABN list and a nodelist through every output, byte for byte against
// the expected files beside the lists (tests/list/fixtures), on one thread
// and in pieces of every size; the kind of list on the progress screen and
// the summary's counts; a list in UTF-8 as its code page 437 original.
//
// After a change that is meant to change an output, the expected files are
// written anew with KWARTEL_WRITE_EXPECTED=1 (and then read through).

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "app/conversion_run.h"
#include "app/parallel_conversion.h"
#include "console/cp437.h"
#include "console/scripted_backend.h"
#include "platform/program_end.h"
#include "support/memory_file_system.h"
#include "support/spy_backend.h"
#include "support/test_support.h"

namespace kwartel {
namespace {

using test::screenRow;

struct Output {
  const char* title;
  OutputMode mode;
  bool offlineReport;
  const char* file;
};

const Output outputs[] = {
    {"Telix", OutputMode::telixDirectory, false, "TELIX.FON"},
    {"EXPORT", OutputMode::textExport, false, "KWARTEL.TXT"},
    {"OFFLINE", OutputMode::textExport, true, "KWARTEL.TXT"},
    {"CSV", OutputMode::csvExport, false, "KWARTEL.CSV"},
    {"JSON", OutputMode::jsonExport, false, "KWARTEL.JSON"},
    {"SYNCTERM", OutputMode::syncTermList, false, "syncterm.lst"},
    {"QODEM", OutputMode::qodemPhoneBook, false, "fonebook.txt"},
};

struct Outcome {
  int exitCode = -1;
  std::string output;
  std::vector<std::string> screen;
  RunCounters counters;
  std::vector<std::string> warnings;
  ListKind kind = ListKind::zeb;
};

// A run of `list` (named `name`) as a user who answers 020 and takes the
// dialogue's other defaults leaves it; in pieces when `pieces` is given.
Outcome convert(const std::string& name, const std::string& list, const Output& output,
                std::optional<PieceReading> pieces = std::nullopt) {
  test::MemoryFileSystem files;
  files.write(name, list);
  ScriptedBackend backend("");
  Console console(backend);
  RunState state(console, files);
  state.listFile = name;
  ConversionSettings& s = state.settings;
  test::takeDialogueDefaults(s);
  s.outputMode = output.mode;
  s.offlineReport = output.offlineReport;
  s.typedAreaCode = "020";
  state.baseAreas.rowCount = 1;
  state.baseAreas.rows[1].slots = {20, 20, 75, 290};
  s.ownAreaRow = 1;
  s.markBaseArea = true;
  Outcome outcome;
  try {
    if (pieces)
      runConversion(state, *pieces);
    else
      runConversion(state);
  } catch (const ProgramEnd& end) { outcome.exitCode = end.exitCode; } catch (const RuntimeError& error) {
    outcome.exitCode = error.code;
  }
  outcome.output = files.read(output.file).value_or("<none>");
  for (int row = 1; row <= 25; ++row) outcome.screen.push_back(screenRow(console.screen(), row));
  outcome.counters = state.counters;
  outcome.warnings = state.warnings;
  outcome.kind = state.listKind;
  return outcome;
}

std::string fixture(const std::string& name) { return test::sourceBytes("tests/list/fixtures/" + name); }

std::string expectedName(const std::string& list, const Output& output) {
  std::string name = "tests/list/fixtures/expected/" + list + "/" + output.file;
  if (output.offlineReport) name += ".offline";
  return name;
}

// The expected file, or the output written as it when asked to.
std::string expected(const std::string& list, const Output& output, const std::string& made) {
  const std::string name = expectedName(list, output);
  if (std::getenv("KWARTEL_WRITE_EXPECTED") != nullptr) {
    std::ofstream(std::string(KWARTEL_SOURCE_DIR) + "/" + name, std::ios::binary) << made;
    return made;
  }
  return test::sourceBytes(name);
}

struct ListCase {
  const char* list;
  ListKind kind;
};
const ListCase lists[] = {{"ABN0101.LST", ListKind::abn}, {"NODELIST.005", ListKind::nodelist}};

TEST(ListFormatsRun, EveryOutputAsExpectedOnOneThreadAndInPieces) {
  for (const ListCase& l : lists) {
    const std::string list = fixture(l.list);
    for (const Output& output : outputs) {
      SCOPED_TRACE(std::string(l.list) + ", " + output.title);
      const Outcome one = convert(l.list, list, output);
      EXPECT_EQ(one.exitCode, 0);
      EXPECT_EQ(one.kind, l.kind);
      EXPECT_TRUE(one.output == expected(l.list, output, one.output)) << one.output;
      // Pieces of a few bytes cut every block start there is; then larger.
      for (std::size_t size : {1, 40, 300, 1 << 20}) {
        SCOPED_TRACE(size);
        const Outcome pieces = convert(l.list, list, output, PieceReading{3, size});
        EXPECT_EQ(pieces.exitCode, 0);
        EXPECT_TRUE(pieces.output == one.output) << pieces.output;
        EXPECT_EQ(pieces.screen, one.screen);
        EXPECT_TRUE(pieces.counters == one.counters);
      }
    }
  }
}

TEST(ListFormatsRun, ANodelistWithLineFeedsReadsAsWithCarriageReturns) {
  std::string lf = fixture("NODELIST.005");
  for (std::size_t at = lf.find("\r\n"); at != lf.npos; at = lf.find("\r\n", at)) lf.erase(at, 1);
  for (const Output& output : outputs) {
    SCOPED_TRACE(output.title);
    const Outcome crlf = convert("NODELIST.005", fixture("NODELIST.005"), output);
    EXPECT_TRUE(convert("NODELIST.005", lf, output).output == crlf.output);
    EXPECT_TRUE(convert("NODELIST.005", lf, output, PieceReading{3, 1}).output == crlf.output);
  }
}

TEST(ListFormatsRun, TheProgressScreenNamesTheKindOfList) {
  struct Case {
    std::string name, list, heading, afterManual;
  };
  const std::vector<Case> cases = {
      {"ZEB0101.LST", test::exampleBytes("ZEB0101.LST"), "Konverteren ZEBlijst naar Telix's telefoonlijst",
       "Konverteren ZEB-lijst naar Telix's telefoonlijst"},
      {"ABN0101.LST", fixture("ABN0101.LST"), "Konverteren ABN-lijst naar Telix's telefoonlijst",
       "Konverteren ABN-lijst naar Telix's telefoonlijst"},
      {"NODELIST.005", fixture("NODELIST.005"), "Konverteren nodelist naar Telix's telefoonlijst",
       "Konverteren nodelist naar Telix's telefoonlijst"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // By hand: the form asks for the first BBS, A makes the rest
    // automatic, on the progress screen again.
    test::MemoryFileSystem files;
    files.write(c.name, c.list);
    test::SpyBackend backend("a");
    std::vector<std::string> asked, busy;
    backend.onReadKey = [&](const ScreenBuffer& screen) { asked.push_back(screenRow(screen, 6)); };
    backend.onBusy = [&](const ScreenBuffer& screen) { busy.push_back(screenRow(screen, 6)); };
    Console console(backend);
    RunState state(console, files);
    state.listFile = c.name;
    test::takeDialogueDefaults(state.settings);
    state.settings.manualSelection = true;
    try {
      runConversion(state);
    } catch (const ProgramEnd&) {}
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front(), c.heading);
    EXPECT_EQ(busy.front(), c.heading);
    EXPECT_NE(std::find(busy.begin(), busy.end(), c.afterManual), busy.end());
    EXPECT_EQ(screenRow(console.screen(), 6).substr(0, 26), "ZEBlijst is gekonverteerd!");
  }
}

TEST(ListFormatsRun, TheSummaryCountsEveryKindAlike) {
  struct Case {
    const char* list;
    std::uint64_t total, newCount, changed, offline, nameChanged, notAllDay;
    std::array<std::uint64_t, 6> speeds;
  };
  const Case cases[] = {
      // Ten BBSes: one new, one changed, one off-line, one renamed, three
      // part-time; "2" counts as 2400, "+" as 28800.
      {"ABN0101.LST", 9, 1, 1, 1, 1, 3, {0, 3, 2, 1, 1, 1}},
      // Region 28 and its nets: sixteen systems, one Down, two not CM, one
      // of 300 baud in no class.
      {"NODELIST.005", 16, 0, 0, 1, 0, 2, {1, 2, 6, 3, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    const Outcome run = convert(c.list, fixture(c.list), outputs[1]);
    EXPECT_EQ(run.counters.totalCount, c.total);
    EXPECT_EQ(run.counters.newCount, c.newCount);
    EXPECT_EQ(run.counters.changedCount, c.changed);
    EXPECT_EQ(run.counters.offlineCount, c.offline);
    EXPECT_EQ(run.counters.nameChangeCount, c.nameChanged);
    EXPECT_EQ(run.counters.not24hCount, c.notAllDay);
    for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(run.counters.speedClassCount[k + 1], c.speeds[k]) << k;
    EXPECT_EQ(run.screen[5], "ZEBlijst is gekonverteerd!");
    EXPECT_EQ(run.screen[7], "Totaal aantal BBS-en       : " + std::to_string(c.total));
  }
}

// What iconv makes of code page 437: the control codes stay as they are.
std::string throughIconv(const std::string& codes) {
  std::string utf8;
  for (char c : codes) {
    if (static_cast<unsigned char>(c) < 0x80)
      utf8.push_back(c);
    else
      utf8 += cp437::glyph(static_cast<std::uint8_t>(c));
  }
  return utf8;
}

// A list passed through iconv from code page 437 to UTF-8 gives what its
// original gives, and says on standard error how it was read.
TEST(ListFormatsRun, AListInUtf8IsReadAsItsOriginal) {
  const std::string zebList = test::dosLines({"\xC9\xCD ZEB-lijst \xCD\xBB", "",
                                              test::entryLine("Caf\x82 \x94\x81", '+', "020  -1234567", "1294"),
                                              test::description("\xB0\xB1\xB2 \xE1\xE0 \x9B\x9C"), ""});
  for (const char* name : {"ZEB0101.LST", "ABN0101.LST"}) {
    const std::string original = name[0] == 'Z' ? zebList : fixture(name);
    const std::string utf8 = throughIconv(original);
    ASSERT_NE(utf8, original);
    for (const Output& output : outputs) {
      SCOPED_TRACE(std::string(name) + ", " + output.title);
      const Outcome asRead = convert(name, original, output);
      const Outcome throughIconv = convert(name, utf8, output);
      EXPECT_TRUE(throughIconv.output == asRead.output) << throughIconv.output;
      EXPECT_EQ(throughIconv.screen, asRead.screen);
      EXPECT_EQ(asRead.warnings, std::vector<std::string>{});
      EXPECT_EQ(throughIconv.warnings, std::vector<std::string>{"kwartel: " + std::string(name) + " is read as UTF-8"});
      // Forced into pieces, it is still read from its start to its end.
      EXPECT_TRUE(convert(name, utf8, output, PieceReading{3, 1}).output == asRead.output);
    }
  }
}

}  // namespace
}  // namespace kwartel
