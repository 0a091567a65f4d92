// The list read in pieces on several threads against the reading on one
// thread, the reference: the same files, screens, counts and exit codes for
// generated and hostile lists, pieces of a few bytes to megabytes, 1 to 8
// threads. Built also with ThreadSanitizer (scripts/test.sh).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <new>
#include <random>

#include "app/conversion_run.h"
#include "app/parallel_conversion.h"
#include "console/scripted_backend.h"
#include "output/telix_directory.h"
#include "output/text_export.h"
#include "platform/interrupt_cleanup.h"
#include "platform/ordered_work.h"
#include "platform/posix_file_system.h"
#include "platform/program_end.h"
#include "support/failing_file_system.h"
#include "support/memory_file_system.h"
#include "support/pty.h"
#include "support/test_support.h"

namespace kwartel {
namespace {

using test::screenRow;

// Keys from a string; the count at (9,7) each time the run said it was
// busy, and an interrupt at the busy call numbered `interruptAt`.
class CountingBackend : public ConsoleBackend {
 public:
  int readKey(const ScreenBuffer& screen) override { return keys_.readKey(screen); }
  void busy(const ScreenBuffer& screen) override {
    counts.push_back(screenRow(screen, 7));
    if (++busyCalls == interruptAt) throw ProgramEnd{exitInterrupted, ""};
  }
  void finish(const ScreenBuffer& screen) override { keys_.finish(screen); }

  std::vector<std::string> counts;
  long busyCalls = 0;
  long interruptAt = 0;

 private:
  ScriptedBackend keys_{""};
};

struct Settings {
  const char* what;
  OutputMode mode;
  void (*adjust)(ConversionSettings&);
};

// clang-format off
const Settings settingsCases[] = {
    {"Telix, the default answers", OutputMode::telixDirectory, [](ConversionSettings&) {}},
    {"report", OutputMode::textExport, [](ConversionSettings&) {}},
    {"off-line report", OutputMode::textExport, [](ConversionSettings& s) { s.offlineReport = true; }},
    {"CSV", OutputMode::csvExport, [](ConversionSettings&) {}},
    {"SyncTERM", OutputMode::syncTermList, [](ConversionSettings&) {}},
    {"Qodem, 24 hours only", OutputMode::qodemPhoneBook, [](ConversionSettings& s) { s.only24Hours = true; }},
    {"JSON, keyword marked", OutputMode::jsonExport, [](ConversionSettings& s) { s.keyword = "fido"; s.markKeyword = true; }},
    {"Telix, only the keyword, 24 hours, base area", OutputMode::telixDirectory, [](ConversionSettings& s) {
       s.keyword = "FIDO"; s.onlyKeyword = true; s.only24Hours = true; s.onlyBaseArea = true; s.ownAreaRow = 1; }},
};
// clang-format on

std::string outputName(const ConversionSettings& s) {
  switch (s.outputMode) {
    case OutputMode::telixDirectory: return "TELIX.FON";
    case OutputMode::textExport: return "KWARTEL.TXT";
    case OutputMode::csvExport: return "KWARTEL.CSV";
    case OutputMode::jsonExport: return "KWARTEL.JSON";
    case OutputMode::syncTermList: return "syncterm.lst";
    case OutputMode::qodemPhoneBook: return "fonebook.txt";
  }
  return "";
}

struct Outcome {
  int exitCode = -1;
  std::string message;
  std::string output;
  std::vector<std::string> screen;
  RunCounters counters;
  std::vector<std::string> shownCounts;  // the progress counts, each once
  std::vector<std::string> names;        // the folder's files afterwards
};

// One run of `list` as the dialogue's answers leave it; in pieces when
// `pieces` is given. `failAt`: the file operation that fails, if any.
Outcome convert(const std::string& list, const Settings& settings, std::optional<PieceReading> pieces, long failAt = 0,
                long interruptAt = 0) {
  // In memory: hundreds of runs, each of which would sync its output.
  test::MemoryFileSystem memory;
  memory.write("ZEB1.LST", list);
  FailingFileSystem files(memory);
  CountingBackend backend;
  backend.interruptAt = interruptAt;
  Console console(backend);
  RunState state(console, files);
  state.listFile = "ZEB1.LST";
  ConversionSettings& s = state.settings;
  s.outputMode = settings.mode;
  s.maxSpeed = 14400;
  s.speedChoice = 4;
  s.protocolChoice = 12;
  s.emulationChoice = 6;
  s.directoryFileName = "TELIX.FON";
  s.typedAreaCode = "020";
  state.baseAreas.rowCount = 1;
  state.baseAreas.rows[1].slots = {20, 75, 299};
  settings.adjust(s);
  files.failAt(failAt);
  Outcome outcome;
  try {
    if (pieces)
      runConversion(state, *pieces);
    else
      runConversion(state);
  } catch (const ProgramEnd& end) {
    outcome.exitCode = end.exitCode;
    outcome.message = end.message;
  } catch (const RuntimeError& error) {
    outcome.exitCode = error.code;
    outcome.message = error.message();
  }
  outcome.output = memory.read(outputName(s)).value_or("<none>");
  for (int row = 1; row <= 25; ++row) outcome.screen.push_back(screenRow(console.screen(), row));
  outcome.counters = state.counters;
  for (const std::string& count : backend.counts)
    if (outcome.shownCounts.empty() || outcome.shownCounts.back() != count) outcome.shownCounts.push_back(count);
  outcome.names = memory.names();
  return outcome;
}

void expectSame(const Outcome& one, const Outcome& pieces, const std::string& what) {
  EXPECT_EQ(pieces.exitCode, one.exitCode) << what;
  EXPECT_EQ(pieces.message, one.message) << what;
  EXPECT_TRUE(pieces.output == one.output)
      << what << ": the output differs (" << pieces.output.size() << " and " << one.output.size() << " bytes)";
  EXPECT_EQ(pieces.screen, one.screen) << what;
  EXPECT_TRUE(pieces.counters == one.counters) << what << ": the counters differ";
  EXPECT_EQ(pieces.shownCounts, one.shownCounts) << what;
  EXPECT_EQ(pieces.names, one.names) << what;
}

// A list as the lists come: a header, blocks of an entry line and up to
// four description lines (more than the two an entry is read with), now and
// then the keyword, on-line hours, several empty lines.
std::string generatedList(unsigned seed, int entries, const std::string& lineEnd = "\r\n", bool sameNames = false) {
  std::mt19937 random(seed);
  static const char* const words[] = {"Fido",     "FIDO",   "files", "Zaanse",  "Molen", "DOORS",        "Amiga",
                                      "echomail", "nieuws", "PC",    "Domstad", "Toren", "\x82\x8a\x94", "Telix"};
  static const char* const areas[] = {"020", "075", "0299", "010", "070", "050"};
  static const char statuses[] = " +*-!";
  auto word = [&] { return std::string(words[random() % std::size(words)]); };
  std::string list = "ZEB-LIJST" + lineEnd + "versie 1" + lineEnd + lineEnd;
  for (int i = 0; i < entries; ++i) {
    // The same few names again and again: SyncTERM's sections number them.
    std::string name = sameNames ? word() : word() + " " + word() + " " + std::to_string(i);
    std::string number = random() % 20 == 0 ? "OFF-LINE"
                                            : std::string(areas[random() % std::size(areas)]) + "-" +
                                                  std::to_string(1000000 + random() % 8999999);
    std::string flags;
    for (char f : std::string("1294T8")) flags += random() % 2 ? f : ' ';
    std::string hours = random() % 4 == 0 ? "08-17" : "";
    list += test::entryLine(name, statuses[random() % 5], number, flags, hours) + lineEnd;
    const auto lines = static_cast<unsigned>(random() % 5);
    for (unsigned k = 0; k < lines; ++k) list += test::description(word() + " " + word() + " " + word()) + lineEnd;
    list += lineEnd;
    if (random() % 15 == 0) list += lineEnd + lineEnd;
  }
  return list;
}

// Every line end byte in every order, byte 26, lines over 255 characters,
// carriage returns without line feeds, stretches of entry-like lines.
std::string hostileList(unsigned seed, std::size_t size) {
  std::mt19937 random(seed);
  std::string list;
  while (list.size() < size) {
    switch (random() % 8) {
      case 0: list += std::string(250 + random() % 30, 'x'); break;
      case 1: list += "\r\n\r\n"; break;
      case 2: list += '\r'; break;
      case 3: list += '\n'; break;
      case 4: list += test::entryLine("Hostile " + std::to_string(list.size()), '+', "020-1234567", "12 4"); break;
      case 5: list += test::description("fido " + std::to_string(random())); break;
      case 6: list += "\r\r"; break;
      default: list += static_cast<char>(random() % 256 == 26 ? 'z' : random() % 256); break;
    }
  }
  return list;
}

struct ListCase {
  const char* what;
  std::string bytes;
};

std::vector<ListCase> listCases() {
  std::vector<ListCase> cases = {
      {"generated", generatedList(1, 600)},
      {"generated, LF line ends", generatedList(2, 300, "\n")},
      {"generated, CR alone", generatedList(3, 300, "\r")},
      {"generated, the same names again and again", generatedList(12, 500, "\r\n", true)},
      {"hostile", hostileList(4, 40000)},
      {"hostile, LF first", "\n" + hostileList(5, 20000)},
      {"no empty line at all", std::string(30000, 'a') + "\r" + std::string(300, 'b')},
      {"the last block cut off by the end", generatedList(6, 100) + test::entryLine("Laatste", ' ', "020-1", "1") +
                                                "\r\n" + test::description("een") + "\r\n" + test::description("twee") +
                                                "\r\n" + test::description("drie")},
  };
  std::string marked = generatedList(7, 400);
  marked.insert(marked.size() / 2, "\x1a");
  cases.push_back({"a byte 26 in the middle", marked});
  std::string markedAtCut = generatedList(8, 200);
  const std::size_t cut = markedAtCut.find("\r\n\r\n", markedAtCut.size() / 3);
  markedAtCut.insert(cut + 4, "\x1a");
  cases.push_back({"a byte 26 at a block start", markedAtCut});
  return cases;
}

// Pieces of a few bytes to megabytes, on 1 to 8 threads.
const std::vector<PieceReading> pieceCases = {{1, 1},    {2, 1},    {8, 3},    {3, 17},    {4, 200},     {8, 200},
                                              {5, 4096}, {6, 4096}, {7, 1000}, {8, 65536}, {2, 1 << 20}, {8, 1 << 22}};

TEST(ParallelConversion, EveryListEverySettingEveryPieceSizeAsOnOneThread) {
  for (const ListCase& list : listCases()) {
    for (const Settings& settings : settingsCases) {
      const Outcome one = convert(list.bytes, settings, std::nullopt);
      ASSERT_EQ(one.exitCode, 0) << list.what << ", " << settings.what << ": " << one.message;
      for (const PieceReading& pieces : pieceCases) {
        const std::string what = std::string(list.what) + ", " + settings.what + ", " + std::to_string(pieces.threads) +
                                 " threads, pieces of " + std::to_string(pieces.pieceSize);
        expectSame(one, convert(list.bytes, settings, pieces), what);
        if (::testing::Test::HasFailure()) return;  // one case's report is enough
      }
    }
  }
}

// The count goes up entry by entry in pieces as on one thread, and a run
// that writes something shows it.
TEST(ParallelConversion, TheCountOnScreenGoesUpAsOnOneThread) {
  const std::string list = generatedList(9, 3000);
  const Outcome one = convert(list, settingsCases[0], std::nullopt);
  const Outcome pieces = convert(list, settingsCases[0], PieceReading{8, 4096});
  ASSERT_GT(one.counters.writtenCount, 2000u);
  EXPECT_EQ(pieces.shownCounts, one.shownCounts);
  ASSERT_GE(pieces.shownCounts.size(), 2u);
  EXPECT_EQ(pieces.shownCounts.back(), "Aantal: " + std::to_string(one.counters.writtenCount));
}

// Telix's directory never holds more records than its count can say: the
// cap takes the first entries in list order.
TEST(ParallelConversion, TheRecordCapTakesTheFirstEntriesInListOrder) {
  std::string list = "Kop\r\n\r\n";
  for (int i = 0; i < 65540; ++i) list += test::entryLine("BBS " + std::to_string(i), ' ', "020-123", "1") + "\r\n\r\n";
  const Outcome one = convert(list, settingsCases[0], std::nullopt);
  ASSERT_EQ(one.output.size(), telixHeaderSize + telixRecordSize * 65535);
  for (const PieceReading& pieces : {PieceReading{8, 65536}, PieceReading{3, 1 << 20}})
    expectSame(one, convert(list, settingsCases[0], pieces), std::to_string(pieces.threads) + " threads");
}

// The report of a list in memory read by readListInPieces alone, the
// pieces given to `take`; what it leaves for the run's thread.
std::optional<ListStart> reportInPieces(const std::string& list, const PieceReading& how,
                                        const std::function<void(ListPiece&)>& take) {
  test::MemoryFileSystem memory;
  memory.write("ZEB1.LST", list);
  ScriptedBackend backend("");
  Console console(backend);
  RunState state(console, memory);
  state.settings.outputMode = OutputMode::textExport;
  state.settings.typedAreaCode = "020";
  TextExportWriter report(state);
  report.open();
  IoStatus status;
  std::unique_ptr<File> file = memory.open("ZEB1.LST", OpenMode::read, status);
  EXPECT_TRUE(status.ok());
  if (!status.ok()) return std::nullopt;
  return readListInPieces(*file, "ZEB1.LST", LineEnd::carriageReturn, ListKind::zeb, state.settings, state.baseAreas,
                          report, how, take, [] {});
}

// Entries of a letter each, whose records are a hundred times their list
// bytes: the pieces in hand still hold about a mebibyte each of what they
// keep, the first ones too, before the run has seen how dense they are.
TEST(ParallelConversion, APieceHoldsAboutAMebibyteOfEntriesHoweverDense) {
  std::string list = "Kop\r\n\r\n";
  while (list.size() < (3u << 20)) list += "A\r\r";
  std::size_t most = 0, pieces = 0;
  std::uint64_t records = 0;
  reportInPieces(list, PieceReading{8, 1 << 20}, [&](ListPiece& piece) {
    most = std::max(most, piece.records.bytes.size());
    records += piece.records.ends.size();
    ++pieces;
  });
  EXPECT_GT(records, 500000u);
  EXPECT_LE(most, 2u << 20) << pieces << " pieces";
}

// A list that ends within a piece's length of its last block start is read
// to its end by the pieces, beside each other, so the run's thread has
// nothing left to read after them; a longer rest without a block start
// (no empty line) is the run's, as before.
TEST(ParallelConversion, TheListsLastPieceIsAWorkersNotTheRunsRest) {
  const std::string list = generatedList(9, 400);
  const struct {
    const char* name;
    std::string text;
    bool restForTheRun;
  } cases[] = {
      {"an empty line at the end", list, false},
      {"the last line without its end", list + test::entryLine("Laatste", ' ', "020-1", "1"), false},
      {"the last block cut off by the end",
       list + test::entryLine("Laatste", ' ', "020-1", "1") + "\r\n" + test::description("een") + "\r\n" +
           test::description("twee") + "\r\n" + test::description("drie"),
       false},
      {"a byte 26 after the last block", list + "\x1a" + std::string(100, 'x'), false},
      {"a long rest without an empty line", list + std::string(64 << 10, 'a'), true},
  };
  for (const auto& c : cases) {
    std::uint64_t bytes = 0;
    bool ended = false;
    const std::optional<ListStart> rest = reportInPieces(c.text, PieceReading{4, 2048}, [&](ListPiece& piece) {
      bytes += piece.bytes;
      ended = ended || piece.endsList;
    });
    if (c.restForTheRun) {
      ASSERT_TRUE(rest.has_value()) << c.name;
      EXPECT_EQ(rest->offset, bytes) << c.name;
      EXPECT_FALSE(ended) << c.name;
    } else {
      EXPECT_FALSE(rest.has_value()) << c.name << ": the run reads from " << rest->offset;
      EXPECT_TRUE(ended) << c.name;
      // A byte 26 ends the data within the bytes read.
      if (c.text.find('\x1a') == std::string::npos) { EXPECT_EQ(bytes, c.text.size()) << c.name; }
    }
  }
}

// A read that fails ends the run with the message of one thread, and
// leaves no output and no temporary file, whichever read it is: the first,
// one of the pieces' or of the search for their starts, or the last.
TEST(ParallelConversion, AFailedReadEndsTheRunAsOnOneThread) {
  const std::string list = generatedList(10, 2000);
  std::string readFailure;  // on one thread
  for (long failing = 1; readFailure.empty() && failing < 100; ++failing) {
    const Outcome one = convert(list, settingsCases[1], std::nullopt, failing);
    if (one.message.find("reading a text line") != std::string::npos) readFailure = one.message;
  }
  ASSERT_NE(readFailure, "");
  int failedReads = 0;
  for (long failing = 1; failing < 1000; ++failing) {
    const Outcome pieces = convert(list, settingsCases[1], PieceReading{4, 2048}, failing);
    if (pieces.exitCode == 0) break;  // past the last operation
    EXPECT_EQ(pieces.output, "<none>") << "operation " << failing;
    EXPECT_EQ(pieces.names, std::vector<std::string>{"ZEB1.LST"}) << "operation " << failing;
    if (pieces.message.find("reading") == std::string::npos) continue;
    ++failedReads;
    EXPECT_EQ(pieces.message, readFailure) << "operation " << failing;
  }
  EXPECT_GT(failedReads, 50) << "the pieces read the list";
}

// Ctrl-C while the pieces are read: the run ends at once with exit code
// 130 and no output, whichever wait it comes in.
TEST(ParallelConversion, AnInterruptEndsTheRunWhileThePiecesAreRead) {
  const std::string list = generatedList(11, 4000);
  for (long at : {1L, 2L, 5L, 40L, 400L}) {
    const Outcome pieces = convert(list, settingsCases[0], PieceReading{8, 1024}, 0, at);
    EXPECT_EQ(pieces.exitCode, exitInterrupted) << "at busy call " << at;
    EXPECT_EQ(pieces.output, "<none>") << "at busy call " << at;
    EXPECT_EQ(pieces.names, std::vector<std::string>{"ZEB1.LST"}) << "at busy call " << at;
  }
}

// Threads only where they gain (bench/README.md): a list from 16 MiB, on
// every usable core up to 8, KWARTEL_THREADS lowering it; one thread for a
// shorter list, the manual form, or a single thread allowed.
TEST(ParallelConversion, ALongListIsReadInPiecesAShortOneOnOneThread) {
  test::MemoryFileSystem memory;
  memory.write("ZEB1.LST", "Kop\r\n\r\n");
  IoStatus status;
  std::unique_ptr<File> file = memory.open("ZEB1.LST", OpenMode::read, status);
  ASSERT_TRUE(status.ok() && file->canReadAt());
  const std::size_t cores = std::min<std::size_t>(usableCores(), 8);
  ConversionSettings byHand;
  byHand.manualSelection = true;
  struct Case {
    const char* what;
    std::uint64_t bytes;
    const ConversionSettings* settings;
    std::optional<std::string> allowed;
    std::size_t threads;  // 0: one thread
  } cases[] = {
      {"10 MB", 10'000'000, nullptr, std::nullopt, 0},
      {"just under 16 MiB", (16u << 20) - 1, nullptr, std::nullopt, 0},
      {"16 MiB", 16u << 20, nullptr, std::nullopt, cores},
      {"100 MB", 100'000'000, nullptr, std::nullopt, cores},
      {"100 MB, two threads allowed", 100'000'000, nullptr, "2", std::min<std::size_t>(cores, 2)},
      {"100 MB, one thread allowed", 100'000'000, nullptr, "1", 0},
      {"100 MB, no number", 100'000'000, nullptr, "veel", cores},
      {"100 MB, the manual form", 100'000'000, &byHand, std::nullopt, 0},
  };
  const ConversionSettings plain{};
  for (const Case& c : cases) {
    const std::optional<PieceReading> how =
        pieceReadingFor(c.bytes, c.settings ? *c.settings : plain, *file, c.allowed);
    const std::size_t expected = c.threads < 2 ? 0 : c.threads;
    EXPECT_EQ(how ? how->threads : 0, expected) << c.what;
  }
}

// An output that holds no more records (Telix's directory at 65,535) gets
// no work done for the entries after them: the pieces make their records
// only while the output takes them, and the counts stay exact.
TEST(ParallelConversion, NoRecordIsMadeForAnEntryNoFileCanHold) {
  class TakesAThousand : public OutputWriter {
   public:
    void open() override {}
    void encode(const BbsEntry& entry, std::string& record) const override {
      ++encoded;
      record.append(entry.name.view());
    }
    bool writeEncoded(std::string_view) override {
      if (written == 1000) return false;
      ++written;
      return true;
    }
    std::uint64_t recordsLeft() const override { return 1000 - written; }
    void finish() override {}
    mutable std::atomic<long> encoded{0};
    std::uint64_t written = 0;
  } output;
  std::string list = "Kop\r\n\r\n";
  for (int i = 0; i < 100000; ++i)
    list += test::entryLine("BBS " + std::to_string(i), ' ', "020-123", "1") + "\r\n\r\n";
  test::MemoryFileSystem memory;
  memory.write("ZEB1.LST", list);
  IoStatus status;
  std::unique_ptr<File> file = memory.open("ZEB1.LST", OpenMode::read, status);
  ASSERT_TRUE(status.ok());
  ConversionSettings settings;
  BaseAreaTable baseAreas;
  std::uint64_t counted = 0, records = 0;
  const PieceReading how{8, 4096};
  readListInPieces(
      *file, "ZEB1.LST", LineEnd::carriageReturn, ListKind::zeb, settings, baseAreas, output, how,
      [&](ListPiece& piece) {
        counted += piece.counts.totalCount;
        piece.records.forEach([&](std::string_view record) { records += output.writeEncoded(record); });
      },
      [] {});
  // The pieces end a few blocks before the list does; the run reads those.
  EXPECT_GT(counted, 99000u);
  EXPECT_EQ(records, 1000u);
  // At most the pieces in hand when the output filled (threads + 2 of
  // them, 4 KiB of entries of 34 bytes each) made records past it.
  EXPECT_LE(output.encoded.load(), 1000 + 10 * 150) << "of 100000 entries";
}

// A thread that cannot be started, or a piece that cannot get its memory:
// the run goes on with the threads it has, down to its own thread alone,
// and ends exactly as on one thread.
std::atomic<long> piecesBefore{0};
std::atomic<long> failingPiece{-1};  // the piece numbered so fails; -1: none; -2: every piece

void failThePiece(std::uint64_t) {
  const long number = piecesBefore++;
  if (failingPiece == -2 || number == failingPiece) throw std::bad_alloc();
}

std::size_t startingThreads = 0;  // the workers that may start
bool refuseTheThread(std::size_t worker) { return worker >= startingThreads; }

TEST(ParallelConversion, WithoutAThreadOrAPiecesMemoryTheRunEndsAsOnOneThread) {
  const std::string list = generatedList(13, 3000);
  struct Case {
    const char* what;
    std::size_t threadsThatStart;
    long failing;
  } cases[] = {
      {"no thread starts", 0, -1},
      {"one of eight starts", 1, -1},
      {"three of eight start", 3, -1},
      {"the first piece's memory", 8, 0},
      {"a later piece's memory", 8, 7},
      {"every piece's memory", 8, -2},
      {"two threads, a later piece's memory", 2, 5},
  };
  for (const Settings& settings : {settingsCases[0], settingsCases[1], settingsCases[4]}) {
    const Outcome one = convert(list, settings, std::nullopt);
    ASSERT_EQ(one.exitCode, 0) << one.message;
    for (const Case& c : cases) {
      startingThreads = c.threadsThatStart;
      failingPiece = c.failing;
      piecesBefore = 0;
      OrderedWork::failsToStartForTests = refuseTheThread;
      beforePieceForTests = failThePiece;
      const Outcome pieces = convert(list, settings, PieceReading{8, 2048});
      OrderedWork::failsToStartForTests = nullptr;
      beforePieceForTests = nullptr;
      expectSame(one, pieces, std::string(settings.what) + ", " + c.what);
      if (c.failing != -1 && c.threadsThatStart > 0) {
        EXPECT_GT(piecesBefore.load(), c.failing) << c.what << ": the failing piece was read";
      }
    }
  }
}

long recordsBefore = 0;  // the pieces' records about to be written so far
long failingRecord = -1;
void failTheRecordOnce() {
  if (recordsBefore++ == failingRecord) throw std::bad_alloc();
}

// The run's own thread out of memory as it writes a piece's records, while
// the pieces in hand hold theirs: the pieces stop, and the run writes the
// rest and reads on as one thread would, each record once.
TEST(ParallelConversion, WithoutMemoryToWriteAPiecesRecordTheRunEndsAsOnOneThread) {
  const std::string list = generatedList(15, 3000);
  for (const Settings& settings : settingsCases) {
    const Outcome one = convert(list, settings, std::nullopt);
    ASSERT_EQ(one.exitCode, 0) << one.message;
    for (const long failing : {0L, 1L, 40L, 150L}) {
      recordsBefore = 0;
      failingRecord = failing;
      beforePieceRecordWrittenForTests = failTheRecordOnce;
      const Outcome pieces = convert(list, settings, PieceReading{8, 2048});
      beforePieceRecordWrittenForTests = nullptr;
      const std::string what = std::string(settings.what) + ", record " + std::to_string(failing);
      expectSame(one, pieces, what);
      if (one.counters.writtenCount > static_cast<std::uint64_t>(failing)) {
        EXPECT_GT(recordsBefore, failing) << what << ": the failing record was reached";
      }
    }
  }
}

// A fault on a worker thread (a piece that reads where nothing is) goes to
// the handler there as on the run's thread: the terminal gets its bytes and
// its modes back, no file of the run is left behind, and the process ends
// of the fault.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KWARTEL_FAULT_BY_RAISE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KWARTEL_FAULT_BY_RAISE 1
#endif
#endif

#ifdef KWARTEL_FAULT_BY_RAISE
// The sanitizers take a fault of memory for their own report: an illegal
// instruction, which they leave to the program, stands for it.
constexpr int faultSignal = SIGILL;
#else
constexpr int faultSignal = SIGSEGV;
#endif

void faultInALaterPiece(std::uint64_t start) {
  if (start == 0) return;  // the run is under way: records made, a file open
#ifdef KWARTEL_FAULT_BY_RAISE
  ::raise(faultSignal);
#else
  *static_cast<volatile int*>(nullptr) = 1;
#endif
}

TEST(ParallelConversion, AFaultOnAWorkerRestoresTheTerminalAndRemovesTheFiles) {
  const std::string restoreBytes = "\x1b[m\x1b[?25h RESTORE";
  test::Pty pty;
  ASSERT_TRUE(pty.ok());
  termios shell{};
  ASSERT_EQ(::tcgetattr(pty.slave(), &shell), 0);
  test::TempFolder folder;
  folder.write("ZEB1.LST", generatedList(14, 3000));
  pid_t child = ::fork();
  if (child == 0) {
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    termios program = shell;
    ::cfmakeraw(&program);
    interrupt::prepareTerminalRestore(pty.slave(), shell, restoreBytes);
    if (::tcsetattr(pty.slave(), TCSANOW, &program) != 0) ::_exit(100);
    interrupt::installHandlers();
    PosixFileSystem files(folder.path());
    ScriptedBackend backend("");
    Console console(backend);
    RunState state(console, files);
    state.listFile = "ZEB1.LST";
    state.settings.outputMode = OutputMode::textExport;
    state.settings.typedAreaCode = "020";
    beforePieceForTests = faultInALaterPiece;
    try {
      runConversion(state, PieceReading{4, 4096});
    } catch (...) { ::_exit(101); }
    ::_exit(102);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  // A compiler may make the store through a null pointer a trap (SIGILL).
  EXPECT_TRUE(WTERMSIG(status) == faultSignal || WTERMSIG(status) == SIGILL) << strsignal(WTERMSIG(status));
  termios after{};
  ASSERT_EQ(::tcgetattr(pty.slave(), &after), 0);
  EXPECT_TRUE(test::sameModes(after, shell));
  EXPECT_EQ(pty.read(0), restoreBytes);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"ZEB1.LST"});
}

}  // namespace
}  // namespace kwartel
