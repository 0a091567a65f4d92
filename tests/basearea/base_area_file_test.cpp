/*
 * Checks how a BaseAreaTable is loaded from PTTBASIS.DAT and written out as PTTBASIS.NEW, from the
 * bytes of the records to the text left on the screen. A test fills a folder, clears the table,
 * calls loadBaseAreaTable or writeBaseAreaFile, then compares table, folder and screen.
 * ScriptedRun keeps its folder in memory; DiskScriptedRun uses real files, for permission bits and
 * the interrupt clean-up. File systems wrapped around the run's own record the opens, fail a
 * chosen operation or step in before the rename. A refused table ends in ProgramEnd, a failure
 * midway in RuntimeError.
 */
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "basearea/base_area_test_support.h"
#include "platform/interrupt_cleanup.h"
#include "support/failing_file_system.h"

namespace kwartel {
namespace {

using test::baseAreaRecord;
using test::foregroundAt;
using test::screenRow;
using test::ScriptedRun;
using test::words16;

// Expected on row 7 once the new table is in place; when a write throws, that row has to stay
// empty.
const std::string writtenText = "Klaar! Rename PTTBASIS.NEW naar PTTBASIS.DAT.";

// Passes everything to the real file layer and remembers how each file was
// opened, so a test can see that the table is only ever opened for reading
// (root reads and writes a read-only file alike, so permissions cannot show it).
class RecordingFileSystem : public FileSystem {
 public:
  // Holds only a reference, so the wrapped file system has to outlive this one; the tests declare
  // it after the run that owns the inner layer.
  explicit RecordingFileSystem(FileSystem& inner) : inner_(inner) {}
  std::vector<std::pair<std::string, OpenMode>> opens;

  std::unique_ptr<File> open(const std::string& path, OpenMode mode, IoStatus& status,
                             const std::string& permissionsFrom) override {
    // Noted before the call is passed on, so an open that the inner layer refuses is in the list
    // too.
    opens.emplace_back(path, mode);
    return inner_.open(path, mode, status, permissionsFrom);
  }
  IoStatus rename(const std::string& from, const std::string& to) override { return inner_.rename(from, to); }
  IoStatus remove(const std::string& path) override { return inner_.remove(path); }
  IoStatus syncFolder(const std::string& folder) override { return inner_.syncFolder(folder); }
  std::vector<std::string> findFiles(const std::string& folder, const std::string& pattern) override {
    return inner_.findFiles(folder, pattern);
  }
  std::optional<std::string> matchName(const std::string& folder, const std::string& name) override {
    return inner_.matchName(folder, name);
  }
  bool isFolder(const std::string& path) override { return inner_.isFolder(path); }
  IoStatus followLinks(const std::string& path, std::string& file) override { return inner_.followLinks(path, file); }
  IoStatus checkReplaceable(const std::string& path) override { return inner_.checkReplaceable(path); }
  IoStatus checkFolderWritable(const std::string& folder) override { return inner_.checkFolderWritable(folder); }
  std::string hostPath(const std::string& path) const override { return inner_.hostPath(path); }

 private:
  FileSystem& inner_;
};

TEST(BaseAreaFile, LoadsEveryRecordAndWritesTheSameBytesBack) {
  // bytes is the whole file and rows the number of records in it, its length divided by 34: the
  // last case has 102 bytes and 3 rows.
  struct Case {
    const char* name;
    std::string bytes;
    int rows;
  };
  const Case cases[] = {
      {"empty", "", 0},
      {"one row", baseAreaRecord(2150, {2150, 2500, 2520}), 1},
      // Negative numbers are two's complement; the extremes survive too.
      {"negative numbers",
       baseAreaRecord(-5, {-20, -32768, 32767, 0, 1}) + baseAreaRecord(0) +
           baseAreaRecord(20,
                          {20, 2900, 2940, 2990, 2970, 2980, 2550, 2520, 2230, 2240, 2250, 2260, 2270, 2280, 2290, -1}),
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedRun run;
    run.folder.write("PTTBASIS.DAT", c.bytes);
    // Were any of this text kept, the comparison with c.bytes after the write would fail, even for
    // the empty table.
    run.folder.write("PTTBASIS.NEW", "an older table, replaced without a question");
    BaseAreaTable& table = run.state.baseAreas;
    clearBaseAreaTable(table);
    loadBaseAreaTable(table, run.console, run.files);
    ASSERT_EQ(table.rowCount, c.rows);
    for (int r = 1; r <= c.rows; ++r)
      for (int s = 0; s < 17; ++s) {
        // A record is 17 slots of two bytes; rows count from 1, slots from 0. Row 2, slot 3
        // therefore starts at byte 34 + 6 = 40.
        std::size_t at = static_cast<std::size_t>((r - 1) * 34 + s * 2);
        // Low byte first. The casts to uint8_t keep a char above 0x7F from being sign-extended
        // before the bytes are joined; the cast to int16_t then gives the word its sign: FE FF
        // joins to 65534 and becomes -2.
        auto expected = static_cast<std::int16_t>(static_cast<std::uint8_t>(c.bytes[at]) |
                                                  (static_cast<std::uint8_t>(c.bytes[at + 1]) << 8));
        ASSERT_EQ(table.slot(r, s), expected) << "row " << r << " slot " << s;
      }
    // The row after the last is still as clearBaseAreaTable left it, so the load stored nothing
    // beyond rowCount.
    EXPECT_EQ(table.slot(c.rows + 1, 0), 0);

    run.console.setForeground(colour::lightGreen);
    writeBaseAreaFile(table, run.console, run.files);
    EXPECT_EQ(run.folder.read("PTTBASIS.NEW"), c.bytes);
    EXPECT_EQ(run.folder.read("PTTBASIS.DAT"), c.bytes);
    EXPECT_EQ(run.folder.names(), (std::vector<std::string>{"PTTBASIS.DAT", "PTTBASIS.NEW"}));
    // The message takes the colour then current; the cursor waits below it.
    EXPECT_EQ(screenRow(run.screen(), 7), writtenText);
    EXPECT_EQ(foregroundAt(run.screen(), 1, 7), colour::lightGreen);
    EXPECT_EQ(run.screen().column(), 1);
    EXPECT_EQ(run.screen().row(), 24);
  }
}

TEST(BaseAreaFile, WritesRowsFromMemoryAsSignedLittleEndianRecords) {
  ScriptedRun run;
  BaseAreaTable& table = run.state.baseAreas;
  clearBaseAreaTable(table);
  // Filled by hand, without a file, so the expected bytes depend on the format alone and not on
  // the loader.
  table.rowCount = 2;
  table.setSlot(1, 0, 2150);
  table.setSlot(1, 16, -2);
  table.setSlot(2, 1, 258);
  table.setSlot(3, 0, 99);  // beyond rowCount: not written
  writeBaseAreaFile(table, run.console, run.files);
  // 2150 is 0x0866, stored as 66 08; -2 is stored as FE FF; 258 is 0x0102, stored as 02 01. Slots
  // 1 to 15 of the first row and 2 to 16 of the second are 15 zero words each, hence the two runs
  // of 30 zero bytes, and each record comes to 34.
  std::string expected = std::string("\x66\x08", 2) + std::string(30, '\0') + "\xFE\xFF" + std::string(2, '\0') +
                         "\x02\x01" + std::string(30, '\0');
  EXPECT_EQ(run.folder.read("PTTBASIS.NEW"), expected);
  // Writing neither needs PTTBASIS.DAT nor creates it.
  EXPECT_FALSE(run.folder.exists("PTTBASIS.DAT"));
}

TEST(BaseAreaFile, ReplacesAnExistingNewTableWhateverItsCase) {
  ScriptedRun run;
  run.folder.write("pttbasis.new", "old");
  BaseAreaTable& table = run.state.baseAreas;
  clearBaseAreaTable(table);
  table.rowCount = 1;
  table.setSlot(1, 0, 20);
  writeBaseAreaFile(table, run.console, run.files);
  // A single name means that the write found the lower-case file and replaced it under its own
  // spelling; a separate PTTBASIS.NEW would show up here as a second one.
  EXPECT_EQ(run.folder.names(), std::vector<std::string>{"pttbasis.new"});
  EXPECT_EQ(run.folder.read("pttbasis.new"), baseAreaRecord(20));
}

TEST(BaseAreaFile, FindsTheTableWithoutRegardToCaseAndOpensItForReadingOnly) {
  for (const char* name : {"PTTBASIS.DAT", "pttbasis.dat", "PttBasis.Dat"}) {
    SCOPED_TRACE(name);
    test::DiskScriptedRun run;
    std::string bytes = baseAreaRecord(20, {20, 2900}) + baseAreaRecord(2150, {2150});
    run.folder.write(name, bytes);
    // A write-protected table is read all the same.
    ASSERT_EQ(::chmod(run.folder.file(name).c_str(), 0444), 0);
    // Only the load goes through the recorder, so the setting up of the folder leaves nothing in
    // opens.
    RecordingFileSystem files(run.files);
    BaseAreaTable& table = run.state.baseAreas;
    clearBaseAreaTable(table);
    loadBaseAreaTable(table, run.console, files);
    EXPECT_EQ(table.rowCount, 2);
    // Slot 0 holds the base-area number, so the second area code of {20, 2900} lands in slot 2.
    EXPECT_EQ(table.slot(1, 2), 2900);
    EXPECT_EQ(table.slot(2, 0), 2150);
    ASSERT_EQ(files.opens.size(), 1u);
    // The file is opened by the spelling found in the folder, which in two of the three cases is
    // not all capitals.
    EXPECT_EQ(files.opens[0].first, name);
    EXPECT_EQ(files.opens[0].second, OpenMode::read);
    EXPECT_EQ(run.folder.read(name), bytes);
  }
}

TEST(BaseAreaFile, TwoHundredRecordsLoad) {
  ScriptedRun run;
  std::string bytes;
  // Number and area code both depend on r, so a row that ends up in the wrong place is noticed:
  // row 200 has to hold 2000 and -200. This is the largest count accepted; one record more is
  // refused in the next test.
  for (int r = 1; r <= 200; ++r) bytes += baseAreaRecord(r * 10, {-r});
  run.folder.write("PTTBASIS.DAT", bytes);
  BaseAreaTable& table = run.state.baseAreas;
  clearBaseAreaTable(table);
  loadBaseAreaTable(table, run.console, run.files);
  EXPECT_EQ(table.rowCount, 200);
  EXPECT_EQ(table.slot(200, 0), 2000);
  EXPECT_EQ(table.slot(200, 1), -200);
}

// Every refusal clears the work area, gives its message and
// "KWARTEL afgebroken." from (1,6), and ends with the cursor shown, exit
// code 1 and its line for standard error.
TEST(BaseAreaFile, TablesThatCannotBeUsedEndTheProgramWithTheirMessage) {
  // prepare sets up the folder, message is what row 6 shows, and errorLine is what ProgramEnd
  // carries. The error line quotes the name as found in the folder, so it says pttbasis.dat for
  // the lower-case folder while the screen keeps the capitals.
  struct Case {
    const char* name;
    std::function<void(test::MemoryFileSystem&)> prepare;
    const char* message;
    const char* errorLine;
  };
  const Case cases[] = {
      {"missing", [](test::MemoryFileSystem&) {}, "PTTBASIS.DAT niet gevonden!",
       "kwartel: PTTBASIS.DAT: the base-area table is not in the current folder"},
      {"missing, another table beside it",
       [](test::MemoryFileSystem& f) { f.write("PTTBASIS.NEW", baseAreaRecord(20)); }, "PTTBASIS.DAT niet gevonden!",
       "kwartel: PTTBASIS.DAT: the base-area table is not in the current folder"},
      {"a folder of that name", [](test::MemoryFileSystem& f) { f.makeFolder("PTTBASIS.DAT"); },
       "Fout bij lezen PTTBASIS.DAT!", "kwartel: PTTBASIS.DAT: the base-area table cannot be read: Is a directory"},
      {"a folder in lower case", [](test::MemoryFileSystem& f) { f.makeFolder("pttbasis.dat"); },
       "Fout bij lezen PTTBASIS.DAT!", "kwartel: pttbasis.dat: the base-area table cannot be read: Is a directory"},
      {"201 records",
       [](test::MemoryFileSystem& f) {
         std::string bytes;
         // 201 records make 6834 bytes, a whole multiple of 34, so it is the count and not an
         // incomplete record that gets this file refused.
         for (int r = 1; r <= 201; ++r) bytes += baseAreaRecord(r);
         f.write("PTTBASIS.DAT", bytes);
       },
       "PTTBASIS.DAT bevat meer dan 200 basisgebieden!",
       "kwartel: PTTBASIS.DAT: the base-area table holds more than 200 base areas (201 records)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedRun run;
    c.prepare(run.folder);
    // Taken after prepare, so the comparison at the end shows that a refused load adds and removes
    // no file.
    std::vector<std::string> before = run.folder.names();
    showBanner(run.console);
    // Text inside the work area, which the refusal has to remove for row 10 to read as empty
    // below.
    run.console.gotoXY(1, 10);
    run.console.write("text of an earlier screen");
    BaseAreaTable& table = run.state.baseAreas;
    clearBaseAreaTable(table);
    // The load ends by throwing; endOf catches that, so the screen and the table can still be
    // examined. The ASSERT comes first because end may be read only if the load really ended the
    // program.
    std::optional<ProgramEnd> end = test::endOf([&] { loadBaseAreaTable(table, run.console, run.files); });
    ASSERT_TRUE(end);
    EXPECT_EQ(end->exitCode, exitUnusableInput);
    EXPECT_EQ(end->message, c.errorLine);
    // A refusal leaves no rows, not even for the file with 201 records. The incomplete file of the
    // next test differs: its complete rows stay.
    EXPECT_EQ(table.rowCount, 0);
    EXPECT_EQ(table.slot(1, 0), 0);
    EXPECT_EQ(screenRow(run.screen(), 6), c.message);
    EXPECT_EQ(screenRow(run.screen(), 7), "KWARTEL afgebroken.");
    EXPECT_EQ(screenRow(run.screen(), 10), "");
    EXPECT_EQ(foregroundAt(run.screen(), 1, 6), colour::lightGrey);
    EXPECT_EQ(run.screen().row(), 8);
    EXPECT_TRUE(run.screen().cursorVisible());
    EXPECT_EQ(run.folder.names(), before);
  }
}

TEST(BaseAreaFile, AnIncompleteLastRecordIsAReadErrorAfterTheCompleteRecordsLoaded) {
  // Cuts after one byte, after one whole slot, in the middle of the ninth slot and one byte short
  // of a complete record. With 2 complete records and 17 extra bytes the file has 85 bytes, and
  // the error has to name record 3.
  for (std::size_t extra : {1u, 2u, 17u, 33u}) {
    for (int complete : {0, 2}) {
      SCOPED_TRACE(std::to_string(complete) + " records and " + std::to_string(extra) + " bytes");
      ScriptedRun run;
      std::string bytes;
      for (int r = 1; r <= complete; ++r) bytes += baseAreaRecord(-r, {r * 100});
      // 7777 is 0x1E61, so even its first byte is not zero: a partial record stored in the table
      // would be caught by the check of slot(complete + 1, 0).
      bytes += baseAreaRecord(7777).substr(0, extra);
      run.folder.write("PTTBASIS.DAT", bytes);
      BaseAreaTable& table = run.state.baseAreas;
      clearBaseAreaTable(table);
      // Only RuntimeError is caught. The ProgramEnd that refused tables give would escape and fail
      // the test.
      try {
        loadBaseAreaTable(table, run.console, run.files);
        ADD_FAILURE() << "the load returned";
      } catch (const RuntimeError& error) {
        EXPECT_EQ(error.code, 100);
        EXPECT_EQ(error.file, "PTTBASIS.DAT");
        EXPECT_NE(error.reason.find("record " + std::to_string(complete + 1)), std::string::npos) << error.reason;
        EXPECT_NE(error.reason.find("multiple of 34"), std::string::npos) << error.reason;
        EXPECT_EQ(error.message().rfind("Runtime error 100: ", 0), 0u) << error.message();
      }
      // The rows read before the break count, the partial one does not, so after the exception
      // rowCount still matches what the table holds.
      EXPECT_EQ(table.rowCount, complete);
      for (int r = 1; r <= complete; ++r) {
        EXPECT_EQ(table.slot(r, 0), -r);
        EXPECT_EQ(table.slot(r, 1), r * 100);
      }
      EXPECT_EQ(table.slot(complete + 1, 0), 0);
      EXPECT_EQ(run.folder.read("PTTBASIS.DAT"), bytes);
    }
  }
}

// After the table is found, every step of the load that fails is a run-time
// error naming PTTBASIS.DAT; the open itself fails with the table's message.
TEST(BaseAreaFile, AFailureAtAnyStepOfTheLoadIsReported) {
  const std::string dat = baseAreaRecord(20, {20, 2900}) + baseAreaRecord(-5, {-1});
  // Counted on a run without a failure, so the loop below keeps covering the whole load when its
  // number of operations changes.
  long operations = 0;
  {
    ScriptedRun run;
    run.folder.write("PTTBASIS.DAT", dat);
    FailingFileSystem counting(run.files);
    clearBaseAreaTable(run.state.baseAreas);
    loadBaseAreaTable(run.state.baseAreas, run.console, counting);
    operations = counting.operations();
  }
  // Guards the loop: with a count that is too low it would pass with steps left untried.
  ASSERT_GE(operations, 5);  // open, size, three reads (the last at the end), close
  for (long n = 1; n <= operations; ++n) {
    // fileNotFound is tried at the later steps too, to show that it means a missing table at the
    // open and nowhere else.
    for (int code : {dos::fileNotFound, dos::accessDenied, dos::diskReadError}) {
      SCOPED_TRACE("operation " + std::to_string(n) + " fails with " + std::to_string(code));
      ScriptedRun run;
      run.folder.write("PTTBASIS.DAT", dat);
      // Operation n fails with this code. Each pair gets a fresh run, so no failure leaves traces
      // for the next.
      FailingFileSystem failing(run.files, n, code);
      clearBaseAreaTable(run.state.baseAreas);
      try {
        loadBaseAreaTable(run.state.baseAreas, run.console, failing);
        ADD_FAILURE() << "the load reported success";
      } catch (const ProgramEnd& end) {
        EXPECT_EQ(n, 1) << "only the open has a message of its own";
        EXPECT_EQ(end.exitCode, exitUnusableInput);
        // At the open the code decides the wording: fileNotFound reads as a missing table, the
        // other two codes as one that cannot be read.
        EXPECT_EQ(end.message, code == dos::fileNotFound
                                   ? "kwartel: PTTBASIS.DAT: the base-area table is not in the current folder"
                                   : "kwartel: PTTBASIS.DAT: the base-area table cannot be read: injected failure");
        EXPECT_EQ(screenRow(run.screen(), 6),
                  code == dos::fileNotFound ? "PTTBASIS.DAT niet gevonden!" : "Fout bij lezen PTTBASIS.DAT!");
      } catch (const RuntimeError& error) {
        EXPECT_GT(n, 1);
        EXPECT_EQ(error.code, code);
        EXPECT_EQ(error.file, "PTTBASIS.DAT");
        EXPECT_EQ(error.reason, "injected failure");
      }
      EXPECT_EQ(run.folder.read("PTTBASIS.DAT"), dat);
    }
  }
}

// The new table replaces an old PTTBASIS.NEW only when it is complete: a
// failure at any step of the writing is a run-time error naming the file,
// and leaves the old file and no temporary file behind.
TEST(BaseAreaFile, AFailureAtAnyStepOfTheWritingKeepsTheOldNewTable) {
  const std::string dat = baseAreaRecord(20, {20, 2900}) + baseAreaRecord(-5, {-1});
  const std::string oldNew = "the PTTBASIS.NEW of an earlier session";
  long operations = 0;
  {
    // The load of this run bypasses the counter, so operation 1 is the first of the write. The
    // loop below loads through run.files as well, which keeps its n in step with this count.
    ScriptedRun run;
    run.folder.write("PTTBASIS.DAT", dat);
    run.folder.write("PTTBASIS.NEW", oldNew);
    BaseAreaTable& table = run.state.baseAreas;
    clearBaseAreaTable(table);
    loadBaseAreaTable(table, run.console, run.files);
    FailingFileSystem counting(run.files);
    writeBaseAreaFile(table, run.console, counting);
    operations = counting.operations();
    EXPECT_EQ(run.folder.read("PTTBASIS.NEW"), dat);
  }
  ASSERT_GE(operations, 4);  // create, two records, commit
  for (long n = 1; n <= operations; ++n) {
    SCOPED_TRACE("operation " + std::to_string(n) + " fails");
    ScriptedRun run;
    run.folder.write("PTTBASIS.DAT", dat);
    run.folder.write("PTTBASIS.NEW", oldNew);
    BaseAreaTable& table = run.state.baseAreas;
    clearBaseAreaTable(table);
    loadBaseAreaTable(table, run.console, run.files);
    FailingFileSystem failing(run.files, n, 101);
    // The last operation, the folder's sync, comes after the rename: the
    // new table is in place, and the failure is only a warning.
    bool afterTheMove = n == operations;
    try {
      // A failure after the rename comes back as text; one before it is thrown. The two branches
      // therefore check afterTheMove in opposite senses.
      std::string warning = writeBaseAreaFile(table, run.console, failing);
      EXPECT_TRUE(afterTheMove) << "the write reported success";
      EXPECT_EQ(warning,
                "kwartel: warning: PTTBASIS.NEW is in place, but syncing its folder failed (.: injected failure)");
    } catch (const RuntimeError& error) {
      EXPECT_FALSE(afterTheMove);
      EXPECT_EQ(error.code, 101);
      // The check of the folder names the folder.
      EXPECT_EQ(error.file, error.failed == "creating a file in the folder" ? "." : "PTTBASIS.NEW");
      EXPECT_FALSE(error.reason.empty());
    }
    // The file is either the whole new table or the whole old one. Writing straight into
    // PTTBASIS.NEW would lose the old bytes as soon as a later step failed.
    EXPECT_EQ(run.folder.read("PTTBASIS.NEW"), afterTheMove ? dat : oldNew);
    EXPECT_EQ(run.folder.read("PTTBASIS.DAT"), dat);
    // A temporary file left behind would be a third name here.
    EXPECT_EQ(run.folder.names(), (std::vector<std::string>{"PTTBASIS.DAT", "PTTBASIS.NEW"}));
    // The closing message appears even when the sync gives a warning, and not at all when the
    // write throws.
    EXPECT_EQ(screenRow(run.screen(), 7), afterTheMove ? writtenText : "");
  }
}

// Ctrl-C or a hang-up while the new table is being written: the handler
// removes the unfinished temporary file before the process dies (here just
// before the new table would take its name), so the old PTTBASIS.NEW stays
// byte for byte and nothing else is left in the folder.
TEST(BaseAreaFile, AnInterruptWhileWritingKeepsTheOldNewTableAndLeavesNoTemporary) {
  // The rename is the last moment at which the finished data still has its temporary name, so the
  // clean-up is made to strike there.
  class InterruptedBeforeRename : public RecordingFileSystem {
   public:
    using RecordingFileSystem::RecordingFileSystem;
    IoStatus rename(const std::string& from, const std::string& to) override {
      // Unlike after a real signal, the process lives on here. The rename is passed on with its
      // source already gone and fails, which gives the RuntimeError expected below.
      interrupt::removeAllTemporaries();
      return RecordingFileSystem::rename(from, to);
    }
  };
  const std::string dat = baseAreaRecord(20, {20, 2900}) + baseAreaRecord(-5, {-1});
  const std::string oldNew = "the PTTBASIS.NEW of an earlier session";
  // removeAllTemporaries is handed no file system, so this run works in a folder on disk.
  test::DiskScriptedRun run;
  run.folder.write("PTTBASIS.DAT", dat);
  run.folder.write("PTTBASIS.NEW", oldNew);
  BaseAreaTable& table = run.state.baseAreas;
  clearBaseAreaTable(table);
  // Loaded through run.files and not the recorder: a read of PTTBASIS.DAT in opens would fail the
  // check that every mode is createNew.
  loadBaseAreaTable(table, run.console, run.files);
  InterruptedBeforeRename files(run.files);
  EXPECT_THROW(writeBaseAreaFile(table, run.console, files), RuntimeError);
  // The only file opened for writing was a new one, never either table.
  for (const auto& [path, mode] : files.opens) {
    EXPECT_EQ(mode, OpenMode::createNew) << path;
    EXPECT_NE(path, "PTTBASIS.NEW");
  }
  EXPECT_EQ(run.folder.read("PTTBASIS.NEW"), oldNew);
  EXPECT_EQ(run.folder.read("PTTBASIS.DAT"), dat);
  EXPECT_EQ(run.folder.names(), (std::vector<std::string>{"PTTBASIS.DAT", "PTTBASIS.NEW"}));
}

}  // namespace
}  // namespace kwartel

namespace kwartel {
namespace {

// A new PTTBASIS.NEW has the permission bits of the PTTBASIS.DAT it was
// made from, as much of them as the umask lets through, as a copy has
// them: a private table does not become readable by others. One that
// exists keeps its own, as every replaced file does.
TEST(BaseAreaFile, ANewTableTakesThePermissionsOfTheTableLimitedByTheUmask) {
  // expected is table without the bits set in umask, or oldNew when the file was there already.
  // For 0664 and 022 that leaves 0644; for 0640 and 077 it leaves 0600.
  struct Case {
    const char* name;
    mode_t table;
    mode_t umask;
    std::optional<mode_t> oldNew;  // an existing PTTBASIS.NEW's bits
    mode_t expected;
  };
  const Case cases[] = {
      {"a private table", 0600, 022, std::nullopt, 0600},
      {"a table the group may write", 0664, 022, std::nullopt, 0644},
      {"a table the group may read, a strict umask", 0640, 077, std::nullopt, 0600},
      {"a table everyone may read, no umask", 0644, 0, std::nullopt, 0644},
      {"an existing new table keeps its own", 0600, 022, 0640, 0640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::DiskScriptedRun run;
    run.folder.write("PTTBASIS.DAT", baseAreaRecord(20, {20, 2900}));
    // chmod is not subject to the umask, so the file has exactly these bits, whatever umask the
    // tests were started with.
    ASSERT_EQ(::chmod(run.folder.file("PTTBASIS.DAT").c_str(), c.table), 0);
    if (c.oldNew) {
      run.folder.write("PTTBASIS.NEW", "old");
      ASSERT_EQ(::chmod(run.folder.file("PTTBASIS.NEW").c_str(), *c.oldNew), 0);
    }
    BaseAreaTable& table = run.state.baseAreas;
    clearBaseAreaTable(table);
    loadBaseAreaTable(table, run.console, run.files);
    // The umask belongs to the whole process, so it is changed only around the write and put back
    // before the next ASSERT, which could leave the test early.
    const mode_t before = ::umask(c.umask);
    writeBaseAreaFile(table, run.console, run.files);
    ::umask(before);
    struct stat info {};
    ASSERT_EQ(::stat(run.folder.file("PTTBASIS.NEW").c_str(), &info), 0);
    // st_mode also holds the file type, which the mask removes: a regular file with bits 0600 has
    // 0100600 there.
    EXPECT_EQ(info.st_mode & 07777, c.expected) << std::oct << (info.st_mode & 07777);
    EXPECT_EQ(run.folder.read("PTTBASIS.NEW"), run.folder.read("PTTBASIS.DAT"));
  }
}

}  // namespace
}  // namespace kwartel
