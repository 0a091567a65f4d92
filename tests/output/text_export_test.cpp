/*
 * Takes the text export writer through open, write and finish in a test folder and compares the
 * bytes of KWARTEL.TXT with reports built here. Those reports start with one of two headings
 * prepared at namespace scope, followed by a block per entry. Later tests also look at the folder
 * before finish, after a stop part way and under failing file operations, because an incomplete
 * report must not replace an older one.
 */
#include "output/text_export.h"

#include "output/output_test_support.h"
#include "platform/interrupt_cleanup.h"
#include "platform/program_end.h"
#include "support/failing_file_system.h"

namespace kwartel {
namespace {

using test::DiskOutputRun;
using test::dosLines;
using test::OutputRun;

const std::string rule74(74, '\xC4');

// The title row puts 2 + 12 + 12 + 2 = 28 bytes around the title, so a title must be exactly 48
// bytes long to make the 76 of the other box lines. That is why the shorter off-line title is
// padded with spaces.
std::string heading(const std::string& title) {
  return dosLines({"\xD6" + rule74 + "\xB7",
                   "\xBA\xB0" + std::string(12, '\xB2') + title + std::string(12, '\xB2') + "\xB0\xBA",
                   "\xD3" + rule74 + "\xBD", "\xC3" + rule74 + "\xB4", " "});
}
const std::string exportHeading = heading(" KWARTEL 4.00 - Lijst met gekonverteerde BBS-en ");
const std::string offlineHeading = heading(" KWARTEL 4.00 -    Lijst met Offline BBS-en     ");

template <typename Run>
struct BasicTextExportRun : Run {
  // `this->` is needed because state comes from a base that depends on the template parameter. The
  // mode is set before a test can create its writer.
  BasicTextExportRun() { this->state.settings.outputMode = OutputMode::textExport; }
};
using OutputTextExportRun = BasicTextExportRun<OutputRun>;
using DiskTextExportRun = BasicTextExportRun<DiskOutputRun>;

TEST(OutputTextExport, AnEmptyReportIsTheHeadingForEitherTitle) {
  for (bool offline : {false, true}) {
    OutputTextExportRun run;
    run.state.settings.offlineReport = offline;
    TextExportWriter writer(run.state);
    writer.open();
    writer.finish();
    std::string report = *run.folder.read("KWARTEL.TXT");
    // Four lines of 76 bytes plus CR LF make 312, and the line of one space adds 3.
    EXPECT_EQ(report.size(), 315u) << offline;
    EXPECT_EQ(report, offline ? offlineHeading : exportHeading) << offline;
    EXPECT_EQ(run.folder.names(), std::vector<std::string>{"KWARTEL.TXT"});
  }
}

TEST(OutputTextExport, TheHeadingLinesAreSeventySixWide) {
  for (const std::string* text : {&exportHeading, &offlineHeading}) {
    std::size_t start = 0;
    for (int line = 1; line <= 4; ++line) {
      std::size_t end = text->find("\r\n", start);
      EXPECT_EQ(end - start, 76u) << line;
      start = end + 2;
    }
  }
}

TEST(OutputTextExport, WritesABlockOfSevenLinesPerEntry) {
  OutputTextExportRun run;
  std::unique_ptr<OutputWriter> output = outputKind(OutputMode::textExport).create(run.state);
  output->open();
  BbsEntry& entry = run.entry;

  entry.name = "De Hobbit BBS *";
  entry.number = "020-1234567";
  entry.shownSpeed = 14400;
  entry.hoursText = "23 - 07";
  entry.description1 = "Veel bestanden";
  entry.description2 = "Sinds 1989";
  EXPECT_TRUE(output->write(entry));

  // Without hours the reader leaves "24"; without descriptions they are empty.
  entry.name = "Kort";
  entry.number = "OFFLINE";
  // A speed of 0 is printed as it is, and the empty descriptions below keep their labels with the
  // trailing space.
  entry.shownSpeed = 0;
  entry.hoursText = "24";
  entry.description1.clear();
  entry.description2.clear();
  EXPECT_TRUE(output->write(entry));
  output->finish();

  const std::string rule76(76, '\xC4');
  EXPECT_EQ(
      *run.folder.read("KWARTEL.TXT"),
      exportHeading + dosLines({"Naam             : De Hobbit BBS *", "Nummer           : 020-1234567",
                                "Baudrate         : 14400", "Tijden           : 23 - 07 uur",
                                "Omschrijving [1] : Veel bestanden", "Omschrijving [2] : Sinds 1989", rule76,
                                "Naam             : Kort", "Nummer           : OFFLINE", "Baudrate         : 0",
                                "Tijden           : 24 uur", "Omschrijving [1] : ", "Omschrijving [2] : ", rule76}));
}

TEST(OutputTextExport, KeepsTheCodePageBytesOfTheList) {
  OutputTextExportRun run;
  TextExportWriter writer(run.state);
  writer.open();
  // The literal is split after \x81 because a hex escape takes in all hex digits that follow, and
  // the b and e of "ber" are such digits.
  run.entry.name =
      "Caf\x82 \x81"
      "ber \xDB\x01";
  run.entry.hoursText = "24";
  // The length 12 is given because a plain C string would end at the zero byte at index 3. The 33
  // below has the same reason: a label of 19, these 12 and CR LF.
  run.entry.description1 = std::string("Nul\0en\x1A tab\t", 12);
  writer.write(run.entry);
  writer.finish();
  std::string report = *run.folder.read("KWARTEL.TXT");
  EXPECT_NE(report.find("Naam             : Caf\x82 \x81"
                        "ber \xDB\x01\r\n"),
            std::string::npos);
  EXPECT_NE(report.find(std::string("Omschrijving [1] : Nul\0en\x1A tab\t\r\n", 33)), std::string::npos);
}

TEST(OutputTextExport, ReplacesAnOldReportOnlyWhenClosedWhateverTheCaseOfItsName) {
  OutputTextExportRun run;
  run.folder.write("kwartel.txt", "oud verslag\r\n");
  TextExportWriter writer(run.state);
  writer.open();
  run.entry.hoursText = "24";
  writer.write(run.entry);
  EXPECT_EQ(run.folder.read("kwartel.txt"), "oud verslag\r\n");
  writer.finish();
  // The single name is still in lower case: the new report took over the old file's name, with no
  // second file in capitals beside it.
  EXPECT_EQ(run.folder.names(), std::vector<std::string>{"kwartel.txt"});
  EXPECT_EQ(run.folder.read("kwartel.txt")->substr(0, 315), exportHeading);
}

TEST(OutputTextExport, StoppingPartWayLeavesTheOldReportAndNoTemporary) {
  // The unfinished report goes with the run that owns it, or the handler
  // of Ctrl-C or a hang-up removes it.
  for (bool interrupted : {false, true}) {
    DiskTextExportRun run;
    run.folder.write("KWARTEL.TXT", "oud verslag\r\n");
    // Held by pointer so that it can be destroyed without finish while the folder is still there
    // to inspect. In the interrupted round it lives on until the end of the loop body, and still
    // goes before the run it refers to.
    auto writer = std::make_unique<TextExportWriter>(run.state);
    writer->open();
    writer->write(run.entry);
    ASSERT_EQ(run.folder.names().size(), test::namesWhileWriting(run.folder, 1)) << interrupted;
    if (interrupted)
      interrupt::removeAllTemporaries();
    else
      writer.reset();
    EXPECT_EQ(run.folder.read("KWARTEL.TXT"), "oud verslag\r\n") << interrupted;
    EXPECT_EQ(run.folder.names(), std::vector<std::string>{"KWARTEL.TXT"}) << interrupted;
  }
}

// A report of 600 blocks (more than one buffer of writes) on a file layer
// that fails its Nth operation, for every N.
TEST(OutputTextExport, AFailureAtAnyStepIsARuntimeErrorAndLeavesTheOldReport) {
  const std::string old = "oud verslag\r\n";
  auto runWith = [](OutputTextExportRun& run, FailingFileSystem& failing) {
    // A second state puts the failing file layer under the writer; the copied settings keep it in
    // text export mode.
    RunState state(run.console, failing);
    BbsEntry entry;
    state.settings = run.state.settings;
    TextExportWriter writer(state);
    writer.open();
    entry.name = "Een BBS met een lange naam";
    entry.hoursText = "24";
    entry.description1 = std::string(50, 'x');
    for (int i = 0; i < 600; ++i) writer.write(entry);
    writer.finish();
  };
  test::expectAnyFailureKeepsTheOldOrTheCompleteFile<OutputTextExportRun>("KWARTEL.TXT", old, runWith);
}

}  // namespace
}  // namespace kwartel
