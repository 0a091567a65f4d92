#include "output/telix_directory.h"

#include <filesystem>

#include "output/output_test_support.h"
#include "platform/interrupt_cleanup.h"
#include "platform/program_end.h"
#include "support/failing_file_system.h"

namespace kwartel {
namespace {

using test::DiskOutputRun;
using test::OutputRun;
using test::screenRow;
using test::telixHeader;
using namespace std::string_literals;

// The count is given explicitly because a literal of zero bytes, taken as a C string, would end at
// its first byte.
std::string zeros(std::size_t n) { return std::string(n, '\0'); }

// Passes the size along with the pointer, so the zero bytes that pad the fields stay in the string
// and offsets in it equal offsets in the record.
std::string recordText(const std::array<std::uint8_t, telixRecordSize>& record) {
  return std::string(reinterpret_cast<const char*>(record.data()), record.size());
}

// Gives the writer an entry of that name; true when it took the record.
bool writeEntryNamed(OutputWriter& writer, std::string_view name) {
  BbsEntry entry;
  entry.name = name;
  entry.number = "020-1234567";
  entry.baudCode = 6;
  return writer.write(entry);
}

// ---------------------------------------------------------------- the file

TEST(OutputTelixDirectory, AnEmptyRunLeavesExactlyTheHeaderWithCountZero) {
  // Finish without a single write is a valid run: the file is still made, and nothing follows its
  // header.
  OutputRun run;
  TelixDirectoryWriter writer(run.state);
  writer.open();
  writer.finish();
  EXPECT_EQ(run.folder.read("TELIX.FON"), telixHeader(0));
  EXPECT_EQ(run.folder.names(), std::vector<std::string>{"TELIX.FON"});
}

TEST(OutputTelixDirectory, HoldsTheHeaderThenOneRecordPerEntryInTheirOrder) {
  OutputRun run;
  TelixDirectoryWriter writer(run.state);
  writer.open();
  const std::vector<std::string> names = {"Eerste BBS", "Tweede BBS", "Derde BBS"};
  for (const auto& name : names) writeEntryNamed(writer, name);
  writer.finish();

  std::string file = *run.folder.read("TELIX.FON");
  ASSERT_EQ(file.size(), telixHeaderSize + 3 * telixRecordSize);
  EXPECT_EQ(file.substr(0, telixHeaderSize), telixHeader(3));
  // Record i starts at the header size plus i times the record size. Comparing just the length of
  // the name leaves the zero padding to the record tests below.
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(file.substr(telixHeaderSize + i * telixRecordSize, names[i].size()), names[i]) << i;
}

TEST(OutputTelixDirectory, CountsTheRecordsBeyondTheWriteBuffer) {
  // 1000 records are more than one buffer of writes: all of them reach the
  // file, and the header's count matches.
  OutputRun run;
  TelixDirectoryWriter writer(run.state);
  writer.open();
  for (int i = 0; i < 1000; ++i) writeEntryNamed(writer, "BBS " + std::to_string(i));
  writer.finish();
  std::string file = *run.folder.read("TELIX.FON");
  // Records of 86 bytes make 86,000 bytes here, so a buffer lost or written twice would show in
  // the size.
  ASSERT_EQ(file.size(), telixHeaderSize + 1000 * telixRecordSize);
  EXPECT_EQ(file.substr(0, telixHeaderSize), telixHeader(1000));
  // Counted from 0, record 999 is the last one, so this also shows that the tail of the buffer was
  // written out by finish.
  EXPECT_EQ(file.substr(telixHeaderSize + 999 * telixRecordSize, 7), "BBS 999");
}

TEST(OutputTelixDirectory, NeverWritesMoreRecordsThanTheSixteenBitCountHolds) {
  OutputRun run;
  TelixDirectoryWriter writer(run.state);
  writer.open();
  // ASSERT rather than EXPECT, as one refusal too early would otherwise be reported again for
  // thousands of later entries.
  for (std::uint64_t i = 0; i < telixMaxRecords; ++i) ASSERT_TRUE(writeEntryNamed(writer, "BBS")) << i;
  // The header counts in 16 bits: the writer refuses what it could not count.
  EXPECT_FALSE(writeEntryNamed(writer, "BBS"));
  // Asked a second time, because a refusal must not change the count: a count that went on to
  // 65536 would read as 0 in 16 bits.
  EXPECT_FALSE(writeEntryNamed(writer, "BBS"));
  writer.finish();
  // A missing file counts as size 0 here, so it fails the comparison instead of being
  // dereferenced.
  std::uint64_t size = run.folder.read("TELIX.FON").value_or("").size();
  EXPECT_EQ(size, telixHeaderSize + telixMaxRecords * telixRecordSize);
  EXPECT_EQ(run.folder.read("TELIX.FON")->substr(0, telixHeaderSize), telixHeader(65535));
}

TEST(OutputTelixDirectory, IsWrittenThroughTheWriterInterfaceOfTheTable) {
  OutputRun run;
  // The writer comes from the table entry for this mode and is used through OutputWriter alone, so
  // the test breaks if the mode is tied to another kind of writer.
  std::unique_ptr<OutputWriter> output = outputKind(OutputMode::telixDirectory).create(run.state);
  output->open();
  run.entry.name = "Via de uitvoer";
  EXPECT_TRUE(output->write(run.entry));
  output->finish();
  std::string file = *run.folder.read("TELIX.FON");
  EXPECT_EQ(file.size(), telixHeaderSize + telixRecordSize);
  EXPECT_EQ(file.substr(0, telixHeaderSize), telixHeader(1));
  EXPECT_EQ(file.substr(telixHeaderSize, 14), "Via de uitvoer");
  EXPECT_EQ(run.folder.names(), std::vector<std::string>{"TELIX.FON"});
}

// ---------------------------------------------------------------- the record

TEST(OutputTelixRecord, EveryByteOfARecord) {
  OutputRun run;
  run.entry.name = "Hobbit BBS";
  run.entry.number = "020-1234567";
  run.entry.baudCode = 5;
  run.state.settings.globalScript = "LOGIN.SLT";
  run.state.settings.globalPassword = "geheim";
  run.state.settings.protocolChoice = 10;  // Y-Modem (Batch)
  run.state.settings.emulationChoice = 3;  // VT102

  // The pieces add up to 25 + 17 + 4 + 12 + 8 + 6 + 14 = 86 bytes. Literals with a zero byte
  // inside need the s suffix, or the string would stop at that byte and shift what follows.
  std::string expected = "Hobbit BBS" + zeros(15)    // 0: name
                         + "020-1234567" + zeros(6)  // 25: number
                         + "\x05\x00\x08\x01"s       // 42: baud code, parity, data bits, stop bits
                         + "LOGIN.SLT" + zeros(3)    // 46: script
                         + zeros(6) + zeros(2)       // 58, 64
                         + "\x02Y   \x01"s           // 66: emulation, protocol, blanks, 1
                         + "geheim" + zeros(8);      // 72: password
  ASSERT_EQ(expected.size(), telixRecordSize);
  EXPECT_EQ(recordText(composeDirectoryEntry(run.state.settings, run.entry)), expected);
}

// One text field per case: texts left empty must give zeros, and bytes may run on past the field
// to show that nothing spilled into the next one.
struct FieldCase {
  const char* name;
  std::string bbsName;
  std::string script;
  std::string password;
  std::size_t offset;
  std::string bytes;  // expected at offset
};

class OutputTelixRecordField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(OutputTelixRecordField, IsZeroFilledAndCut) {
  const FieldCase& c = GetParam();
  OutputRun run;
  run.entry.name = c.bbsName;
  run.state.settings.globalScript = c.script;
  run.state.settings.globalPassword = c.password;
  // The number and baud code keep the entry's defaults, so after a name cut at 25 the 17 bytes of
  // the number field must be zeros. A name of 30 that was not cut would put its last five letters
  // there.
  std::string record = recordText(composeDirectoryEntry(run.state.settings, run.entry));
  EXPECT_EQ(record.substr(c.offset, c.bytes.size()), c.bytes) << c.name;
  // The fixed bytes stay as Telix expects them whatever the texts are.
  EXPECT_EQ(record.substr(43, 3), "\x00\x08\x01"s) << c.name;
  EXPECT_EQ(record.substr(58, 8), zeros(8)) << c.name;
  EXPECT_EQ(record.substr(68, 4), "   \x01") << c.name;
}

// The letters A to Y, exactly as long as the name field, so there is no room for a closing zero
// and a reader has to go by the field's length.
const std::string name25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";
INSTANTIATE_TEST_SUITE_P(
    OutputFields, OutputTelixRecordField,
    ::testing::Values(
        FieldCase{"name of 25 fills the field without a zero", name25, "", "", 0, name25},
        FieldCase{"name of 30 is cut to 25", name25 + "ZZZZZ", "", "", 0, name25 + zeros(17)},
        FieldCase{"name of 10 is followed by 15 zeros", "0123456789", "", "", 0, "0123456789" + zeros(15)},
        FieldCase{"script of 20 keeps its first 12", "", "ABCDEFGHIJKLMNOPQRST", "", 46, "ABCDEFGHIJKL" + zeros(8)},
        FieldCase{"no script: offsets 46 to 57 zero", "", "", "", 46, zeros(12)},
        FieldCase{"no password: offsets 72 to 85 zero", "", "", "", 72, zeros(14)},
        FieldCase{"password of 14 fills its field", "", "", "12345678901234", 72, "12345678901234"}),
    [](const auto& p) { return test::caseTitle(p.param.name); });

// The first record fills the name (25) and number (17) to the last byte, so anything left over
// from it would show behind the short texts of the second.
TEST(OutputTelixRecord, LeavesNothingOfTheRecordBefore) {
  OutputRun run;
  run.entry.name = name25;
  run.entry.number = "0123456789ABCDEFG";
  run.entry.baudCode = 6;
  run.state.settings.globalScript = "SCRIPT.SLT";
  run.state.settings.globalPassword = "wachtwoord";
  TelixDirectoryWriter writer(run.state);
  writer.open();
  writer.write(run.entry);
  BbsEntry shorter;
  shorter.name = "Kort";
  shorter.number = "1";
  writer.write(shorter);
  writer.finish();

  std::string second = run.folder.read("TELIX.FON")->substr(telixHeaderSize + telixRecordSize);
  // "Kort" and 21 zeros fill the name, "1" and 16 zeros the number. The last zero, at offset 42,
  // is the baud code, which was not set for this entry and must not remain 6.
  EXPECT_EQ(second.substr(0, 43), "Kort" + zeros(21) + "1" + zeros(16) + zeros(1));
  // Script and password come from the settings and not from the entry, so they return in the
  // second record, padded to 12 and 14 bytes.
  EXPECT_EQ(second.substr(46, 12), "SCRIPT.SLT" + zeros(2));
  EXPECT_EQ(second.substr(72, 14), "wachtwoord" + zeros(4));
}

TEST(OutputTelixRecord, CarriesTheLetterAndCodeOfEveryChoice) {
  OutputRun run;
  // Letter by choice, starting at choice 1. The string counts from 0, hence the minus one: choice
  // 12 takes index 11, Z. The tables themselves are indexed with the choice as it is.
  const std::string letters = "ACKMSTX1GYEZQ";
  for (int choice = 1; choice <= 13; ++choice) {
    run.state.settings.protocolChoice = choice;
    EXPECT_EQ(composeDirectoryEntry(run.state.settings, run.entry)[67], letters[static_cast<std::size_t>(choice - 1)])
        << protocolTable[static_cast<std::size_t>(choice)].name;
  }
  for (int choice = 1; choice <= 6; ++choice) {
    run.state.settings.emulationChoice = choice;
    // The code stored is one less than the choice: choice 6 gives 5, choice 1 gives 0.
    EXPECT_EQ(composeDirectoryEntry(run.state.settings, run.entry)[66], choice - 1)
        << emulationTable[static_cast<std::size_t>(choice)].name;
  }
}

TEST(OutputTelixRecord, DefaultsGiveZmodemAndAnsiAndSoDoesAChoiceOutsideTheTables) {
  OutputRun run;
  auto record = composeDirectoryEntry(run.state.settings, run.entry);
  EXPECT_EQ(record[66], 5);
  EXPECT_EQ(record[67], 'Z');
  // Both sides of the range are tried, since the choice serves as a table index: 0 and -1 lie
  // below the first choice, 14 is one past the last protocol. Each must give the same two bytes as
  // the defaults.
  for (int outside : {0, -1, 14, 99}) {
    run.state.settings.protocolChoice = outside;
    run.state.settings.emulationChoice = outside;
    record = composeDirectoryEntry(run.state.settings, run.entry);
    EXPECT_EQ(record[66], 5) << outside;
    EXPECT_EQ(record[67], 'Z') << outside;
  }
}

// ---------------------------------------------------------------- the old file

const std::string oldDirectory = telixHeader(1) + std::string(86, 'x');

TEST(OutputTelixDirectory, ReplacesTheOldFileOnlyWhenFinished) {
  OutputRun run;
  run.folder.write("TELIX.FON", oldDirectory);
  TelixDirectoryWriter writer(run.state);
  writer.open();
  writeEntryNamed(writer, "Nieuw");
  // Read between write and finish, when a writer that worked straight on the target would already
  // have emptied or changed it.
  EXPECT_EQ(run.folder.read("TELIX.FON"), oldDirectory);
  writer.finish();

  std::string file = *run.folder.read("TELIX.FON");
  EXPECT_EQ(file.size(), telixHeaderSize + telixRecordSize);
  EXPECT_EQ(file.substr(telixHeaderSize, 5), "Nieuw");
  EXPECT_EQ(run.folder.names(), std::vector<std::string>{"TELIX.FON"});
}

TEST(OutputTelixDirectory, StoppingPartWayLeavesTheOldFileAndNoTemporary) {
  // Either the unfinished output goes with the run that owns it (an error
  // that reaches main), or the handler of Ctrl-C or a hang-up cleans up
  // before the process dies.
  for (bool interrupted : {false, true}) {
    DiskOutputRun run;
    run.folder.write("TELIX.FON", oldDirectory);
    // Held by pointer so that the test can destroy the writer before looking at the folder. In the
    // interrupted round it is still alive during the checks, so there the clean-up cannot be the
    // work of its destructor.
    auto writer = std::make_unique<TelixDirectoryWriter>(run.state);
    writer->open();
    writeEntryNamed(*writer, "Nooit af");
    // Makes sure there is unfinished output on disk; otherwise the checks below would pass without
    // anything having been cleaned up.
    ASSERT_EQ(run.folder.names().size(), test::namesWhileWriting(run.folder, 1)) << interrupted;
    if (interrupted)
      interrupt::removeAllTemporaries();
    else
      writer.reset();
    EXPECT_EQ(run.folder.read("TELIX.FON"), oldDirectory) << interrupted;
    EXPECT_EQ(run.folder.names(), std::vector<std::string>{"TELIX.FON"}) << interrupted;
  }
}

TEST(OutputTelixDirectory, ReplacesTheExistingFileWhoseNameDiffersOnlyInCase) {
  OutputRun run;
  run.folder.write("telix.fon", oldDirectory);
  // The settings say TELIX.FON, yet the path takes the spelling found in the folder. With the
  // typed spelling, a folder that tells capitals apart would end up with two directories.
  EXPECT_EQ(directoryPath(run.state), "telix.fon");
  TelixDirectoryWriter writer(run.state);
  writer.open();
  writer.finish();
  EXPECT_EQ(run.folder.names(), std::vector<std::string>{"telix.fon"});
  EXPECT_EQ(run.folder.read("telix.fon"), telixHeader(0));
}

TEST(OutputTelixDirectory, LivesInTheTelixFolderAsTyped) {
  OutputRun run;
  run.folder.makeFolder("telix");
  run.state.settings.telixDirectory = "telix\\";
  // The typed backslash becomes a slash, and the file name from the settings is put behind it.
  EXPECT_EQ(directoryPath(run.state), "telix/TELIX.FON");
  TelixDirectoryWriter writer(run.state);
  writer.open();
  writer.finish();
  EXPECT_EQ(run.folder.read("telix/TELIX.FON"), telixHeader(0));
}

TEST(OutputTelixDirectory, AMissingTelixFolderAbortsTheRunAndWritesNothing) {
  DiskOutputRun run;
  run.state.settings.telixDirectory = "C:\\GEENMAP\\";
  run.state.environment = [&](const std::string& name) -> std::optional<std::string> {
    if (name == "KWARTEL_DRIVE_C") return run.folder.path();
    return std::nullopt;
  };
  std::optional<ProgramEnd> end;
  try {
    TelixDirectoryWriter writer(run.state);
    writer.open();
  } catch (const AbortedRun& aborted) { end = aborted.end; }
  ASSERT_TRUE(end);
  EXPECT_EQ(end->exitCode, exitUnusableInput);
  EXPECT_EQ(end->message, "kwartel: " + run.folder.path() +
                              "/GEENMAP/TELIX.FON: the phone directory cannot be created: No such file or directory");
  // The run shows the stop ("KWARTEL afgebroken."); the writer draws nothing.
  for (int row = 1; row <= ScreenBuffer::rows; ++row) EXPECT_EQ(screenRow(run.screen(), row), "") << row;
  EXPECT_TRUE(run.folder.names().empty());
}

// ---------------------------------------------------------------- failures

// A whole directory run of 800 records (more than one buffer of writes) on
// a file layer that fails its Nth operation, for every N: whatever fails,
// the old directory stays byte for byte and no temporary file is left.
TEST(OutputTelixDirectory, AFailureAtAnyStepLeavesTheOldFileAndNoTemporary) {
  auto runWith = [](test::OutputRun& run, FailingFileSystem& failing) {
    RunState state(run.console, failing);
    state.settings = run.state.settings;
    // Whatever is thrown takes the writer, and with it the unfinished
    // output, along: as when the error reaches main.
    TelixDirectoryWriter writer(state);
    writer.open();
    for (int i = 0; i < 800; ++i) writeEntryNamed(writer, "BBS " + std::to_string(i));
    writer.finish();
  };

  long operations = 0;
  {
    OutputRun run;
    run.folder.write("TELIX.FON", oldDirectory);
    FailingFileSystem counting(run.files);
    runWith(run, counting);
    operations = counting.operations();
    ASSERT_EQ(run.folder.read("TELIX.FON")->size(), telixHeaderSize + 800 * telixRecordSize);
  }
  ASSERT_GT(operations, 3);

  int errors = 0, aborts = 0;
  for (long n = 1; n <= operations; ++n) {
    OutputRun run;
    run.folder.write("TELIX.FON", oldDirectory);
    FailingFileSystem failing(run.files, n);
    bool failed = false;
    bool afterTheMove = false;
    try {
      runWith(run, failing);
    } catch (const RuntimeError& error) {
      failed = true;
      ++errors;
      EXPECT_EQ(error.code, dos::diskWriteError) << n;
      // The check of the folder names the folder, everything else the file.
      EXPECT_TRUE(error.file.find("TELIX.FON") != std::string::npos || error.failed == "creating a file in the folder")
          << n << ": " << error.message();
      EXPECT_FALSE(error.reason.empty()) << n;
    } catch (const AbortedRun& aborted) {
      const ProgramEnd& end = aborted.end;
      failed = true;
      ++aborts;
      // The file that cannot be made, or cannot take the old one's place.
      EXPECT_EQ(end.exitCode, exitUnusableInput) << n;
      EXPECT_EQ(end.message.rfind("kwartel: ", 0), 0u) << n << ": " << end.message;
      EXPECT_NE(end.message.find("TELIX.FON: the "), std::string::npos) << n << ": " << end.message;
      EXPECT_EQ(screenRow(run.screen(), 6), "") << n << ": the run shows the stop, the writer draws nothing";
    }
    std::string now = *run.folder.read("TELIX.FON");
    if (failed && !afterTheMove) {
      EXPECT_EQ(now, oldDirectory) << "operation " << n;
    } else {
      // A failed look-up of the name only loses the case-blind match, and a
      // failure to make the move durable comes after the move, which is the
      // commit point: either way the new directory must be complete.
      EXPECT_EQ(now.size(), telixHeaderSize + 800 * telixRecordSize) << "operation " << n;
      EXPECT_EQ(now.substr(0, telixHeaderSize), telixHeader(800)) << "operation " << n;
    }
    EXPECT_EQ(run.folder.names(), std::vector<std::string>{"TELIX.FON"}) << "operation " << n;
  }
  // Creating the file and moving it end as a stop (AbortedRun); the writes,
  // the sync and the close with a run-time error.
  EXPECT_EQ(aborts, 2);
  EXPECT_GE(errors, 5);
}

}  // namespace
}  // namespace kwartel
