/*
 * Feeds a string of keys to confirmDirectoryFile and checks what it leaves behind: the file name
 * in the settings, the keys not yet read, the cells of the screen and the files in the folder. A
 * free name passes without a question. For an existing file the answer keeps the name, asks for
 * another one that is checked in turn, or ends the program by an exception. The function itself
 * writes no directory; TelixDirectoryWriter does that afterwards, from the settings it left.
 * Counting the unread keys is how the tests tell whether a question was asked.
 */
#include <filesystem>

#include "app/existing_file.h"
#include "output/output_test_support.h"
#include "output/telix_directory.h"
#include "platform/program_end.h"

namespace kwartel {
namespace {

using test::DiskOutputRun;
using test::foregroundAt;
using test::OutputRun;
using test::screenRow;
using test::screenText;

// A header for two records and 2 * 86 = 172 bytes of filler. No conversion here would write such
// records, so comparing with this text shows whether the old file was touched.
const std::string oldDirectory = test::telixHeader(2) + std::string(2 * 86, 'o');

// The key is offered in order not to be used: with no file in the way it must still be there
// afterwards, and the cursor must still be on row 6.
TEST(AppConfirmDirectory, AFreeNameIsNotAskedAbout) {
  OutputRun run("O");
  confirmDirectoryFile(run.state);
  EXPECT_EQ(run.state.settings.directoryFileName, "TELIX.FON");
  EXPECT_EQ(run.backend.keysLeft(), 1u);
  EXPECT_EQ(screenRow(run.screen(), 6), "");
  EXPECT_EQ(run.screen().row(), 6);
}

TEST(AppConfirmDirectory, AsksAboutAnExistingFileInTheLooksOfAKeyQuestion) {
  OutputRun run("O");
  run.folder.write("TELIX.FON", oldDirectory);
  confirmDirectoryFile(run.state);
  const ScreenBuffer& screen = run.screen();
  EXPECT_EQ(screenRow(screen, 6), "Telefoonlijst \"TELIX.FON\" bestaat reeds!");
  // The visible text ends in column 40. screenRow drops trailing blanks, so the two blanks in
  // columns 41 and 42 are checked by reading exactly 42 columns.
  EXPECT_EQ(screenText(screen, 1, 6, 42), "Telefoonlijst \"TELIX.FON\" bestaat reeds!  ");
  EXPECT_EQ(screenRow(screen, 7), "[O]verschrijven, [A]ndere naam geven, [S]toppen?");
  // Columns count from 1: the text up to and including the opening quote fills 1 to 15, the nine
  // letters of TELIX.FON fill 16 to 24, and the closing quote starts the grey again at 25.
  for (int column = 1; column <= 15; ++column) EXPECT_EQ(foregroundAt(screen, column, 6), colour::lightGrey) << column;
  for (int column = 16; column <= 24; ++column) EXPECT_EQ(foregroundAt(screen, column, 6), colour::yellow) << column;
  for (int column = 25; column <= 42; ++column) EXPECT_EQ(foregroundAt(screen, column, 6), colour::lightGrey) << column;
  const std::string row7 = screenRow(screen, 7);
  for (std::size_t i = 0; i < row7.size(); ++i) {
    // The letter straight after a bracket is the key to press, so O, A and S are yellow and the
    // brackets stay grey. The index counts from 0 and the column from 1, hence the i + 1.
    bool keyLetter = i > 0 && row7[i - 1] == '[';
    EXPECT_EQ(foregroundAt(screen, static_cast<int>(i) + 1, 7), keyLetter ? colour::yellow : colour::lightGrey) << i;
  }
  EXPECT_EQ(screen.row(), 8);
  // The yellow must not leak into whatever is written next.
  EXPECT_EQ(screen.foreground(), colour::lightGrey);
}

// S is chosen because it ends the program: the exception comes only if the question was asked, and
// that only if Telix.Fon was found for the name TELIX.FON.
TEST(AppConfirmDirectory, FindsTheExistingFileWithoutRegardToCaseInTheTelixFolder) {
  OutputRun run("S");
  run.folder.makeFolder("telix");
  run.folder.write("telix/Telix.Fon", oldDirectory);
  // A DOS separator at the end, while the folder on disk is "telix": the path has to be translated
  // before the file can be found.
  run.state.settings.telixDirectory = "telix\\";
  EXPECT_THROW(confirmDirectoryFile(run.state), ProgramEnd);
  EXPECT_EQ(run.folder.read("telix/Telix.Fon"), oldDirectory);
}

// A link is asked about as the file it leads to: one that leads to no file
// yet names no existing directory, so there is nothing to confirm.
TEST(AppConfirmDirectory, AsksAboutALinkOnlyWhenItLeadsToAFile) {
  DiskOutputRun dangling("O");
  // The folder emu is not made in this run, so the link exists but its target does not.
  std::filesystem::create_symlink("emu/TELIX.FON", dangling.folder.file("TELIX.FON"));
  confirmDirectoryFile(dangling.state);
  EXPECT_EQ(dangling.backend.keysLeft(), 1u) << "asked about a link that leads to no file";
  EXPECT_EQ(screenRow(dangling.screen(), 6), "");

  DiskOutputRun linked("O");
  std::filesystem::create_directory(linked.folder.file("emu"));
  linked.folder.write("emu/TELIX.FON", oldDirectory);
  std::filesystem::create_symlink("emu/TELIX.FON", linked.folder.file("TELIX.FON"));
  confirmDirectoryFile(linked.state);
  // The one key is gone, so the question was asked and O answered it.
  EXPECT_EQ(linked.backend.keysLeft(), 0u);
  EXPECT_EQ(screenRow(linked.screen(), 6), "Telefoonlijst \"TELIX.FON\" bestaat reeds!");
}

class AppConfirmDirectoryKeepsTheName : public ::testing::TestWithParam<std::string> {};

// O has no special standing: each key in this list keeps the name, Enter and a blank included. The
// old bytes are still there afterwards, as the answer only permits the overwriting.
TEST_P(AppConfirmDirectoryKeepsTheName, OnAnyKeyButASAndEsc) {
  OutputRun run(GetParam());
  run.folder.write("TELIX.FON", oldDirectory);
  confirmDirectoryFile(run.state);
  EXPECT_EQ(run.state.settings.directoryFileName, "TELIX.FON");
  EXPECT_EQ(run.folder.read("TELIX.FON"), oldDirectory);
  // The key is read once; a special key leaves its scan code unread.
  EXPECT_EQ(run.backend.keysLeft(), GetParam().size() - 1);
}

// The special key is built with its length of 2, because a plain literal would end at its zero
// byte and give no key at all.
INSTANTIATE_TEST_SUITE_P(OutputKeys, AppConfirmDirectoryKeepsTheName,
                         ::testing::Values("O", "o", "\r", "x", "7", " ", std::string("\0;", 2)),
                         [](const auto& p) { return test::keysTitle(p.param); });

TEST(AppConfirmDirectory, OverwritingReplacesTheOldRecords) {
  OutputRun run("o");
  run.folder.write("TELIX.FON", oldDirectory);
  confirmDirectoryFile(run.state);
  TelixDirectoryWriter writer(run.state);
  writer.open();
  // No record is written between open and finish, so the file must shrink to a bare header; old
  // filler left at the end would show that it was not replaced.
  writer.finish();
  EXPECT_EQ(run.folder.read("TELIX.FON"), test::telixHeader(0));
}

struct NewNameCase {
  std::string typed;
  std::string fileName;
};

// PrintToString escapes bytes such as \x82, which would otherwise garble the output of the test.
void PrintTo(const NewNameCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.typed); }

class AppConfirmDirectoryNewName : public ::testing::TestWithParam<NewNameCase> {};

TEST_P(AppConfirmDirectoryNewName, IsUpperCasedAndGetsTheExtension) {
  const NewNameCase& c = GetParam();
  OutputRun run("A" + c.typed + "\r");
  run.folder.write("TELIX.FON", oldDirectory);
  confirmDirectoryFile(run.state);
  EXPECT_EQ(run.state.settings.directoryFileName, c.fileName);
  EXPECT_EQ(run.backend.keysLeft(), 0u);
  // No file of the new name exists, so the path is the name as it stands. Where one does exist the
  // path takes the spelling on disk, as a later test shows.
  EXPECT_EQ(directoryPath(run.state), c.fileName);
}

// The name with its extension is held to 20 characters. "zeventienletters1" has 17, so 17 + 4 = 21
// loses its last letter and ends in ".FO"; 20 characters typed leave no room for an extension. One
// that was typed is not recognised and comes out double. Bytes outside ASCII, such as \x82, are
// not upper-cased.
INSTANTIATE_TEST_SUITE_P(OutputNames, AppConfirmDirectoryNewName,
                         ::testing::Values(NewNameCase{"mijn", "MIJN.FON"}, NewNameCase{"telix2.fon", "TELIX2.FON.FON"},
                                           NewNameCase{"\x82\x82ntje", "\x82\x82NTJE.FON"},
                                           NewNameCase{"sub/mijn", "SUB/MIJN.FON"},
                                           NewNameCase{"abcdefghijklmnopqr/x", "ABCDEFGHIJKLMNOPQR/X"},
                                           NewNameCase{"zeventienletters1", "ZEVENTIENLETTERS1.FO"},
                                           NewNameCase{"abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRST"}),
                         [](const auto& p) { return test::caseTitle(p.param.typed); });

TEST(AppConfirmDirectory, AsksForTheNewNameInYellowWithTheCursorHidden) {
  // The keys end while the name is being typed: the screen stays as it was
  // at that moment.
  OutputRun run("Amijn");
  run.folder.write("TELIX.FON", oldDirectory);
  // Hidden beforehand, so that the check at the end can tell whether asking for a name turns the
  // cursor on.
  run.console.setCursorVisible(false);
  // There is no Enter after the name, so reading the next key ends the program with the exit code
  // for input that ran out.
  EXPECT_EQ(test::exitCodeOf([&] { confirmDirectoryFile(run.state); }), exitInputExhausted);
  const ScreenBuffer& screen = run.screen();
  const std::string prompt = "Voer een andere naam in zonder de extentie [Max 8 letters]: ";
  EXPECT_EQ(screenRow(screen, 8), "");
  EXPECT_EQ(screenRow(screen, 9), prompt + "mijn");
  for (std::size_t i = 1; i <= prompt.size(); ++i)
    EXPECT_EQ(foregroundAt(screen, static_cast<int>(i), 9), colour::lightGrey) << i;
  for (std::size_t i = prompt.size() + 1; i <= prompt.size() + 4; ++i)
    EXPECT_EQ(foregroundAt(screen, static_cast<int>(i), 9), colour::yellow) << i;
  EXPECT_FALSE(screen.cursorVisible());
  // A name half typed must not create a file.
  EXPECT_EQ(run.folder.names(), std::vector<std::string>{"TELIX.FON"});
}

TEST(AppConfirmDirectory, AsksAgainWhenTheNewNameExistsToo) {
  OutputRun run("Amijn\rO");
  run.folder.write("TELIX.FON", oldDirectory);
  run.folder.write("mijn.fon", oldDirectory);
  confirmDirectoryFile(run.state);
  EXPECT_EQ(run.state.settings.directoryFileName, "MIJN.FON");
  EXPECT_EQ(run.backend.keysLeft(), 0u);
  const ScreenBuffer& screen = run.screen();
  // The second question is drawn over the first, on the same rows and with the new name in it.
  EXPECT_EQ(screenRow(screen, 6), "Telefoonlijst \"MIJN.FON\" bestaat reeds!");
  EXPECT_EQ(foregroundAt(screen, 16, 6), colour::yellow);
  EXPECT_EQ(screenRow(screen, 7), "[O]verschrijven, [A]ndere naam geven, [S]toppen?");
  EXPECT_EQ(screenRow(screen, 8), "");
  // The settings hold the name in capitals, but the path is that of the file found on disk, so
  // overwriting hits mijn.fon instead of making a second file beside it.
  EXPECT_EQ(directoryPath(run.state), "mijn.fon");
}

// No name at all changes nothing: the question about the old file comes
// again, so O, A and S are all still there. A name with no file part (only
// a folder or a drive, or cut after a separator) is no name either: it
// would make the hidden file ".FON" there.
TEST(AppConfirmDirectory, AnEmptyOrBlankNewNameAsksTheQuestionAgain) {
  // The last entry shows the cut at 20 characters: 19 letters and the separator fill it, the x
  // falls off, and what remains names only a folder. With one letter fewer, as in the names above,
  // the x just fits and the name is accepted.
  for (const std::string typed : {"", "   ", "mijn\x1b", "/", "sub/", "\\", "SUB\\", "//", "\\/", "sub/  ", "a/b\\",
                                  "c:", "C:\\", "abcdefghijklmnopqrs/x"}) {
    SCOPED_TRACE("typed \"" + typed + "\"");
    // The closing O is meant for the repeated question. Were the typed text taken as a name, the O
    // would stay unread and the count of keys below would be 1.
    OutputRun run("A" + typed + "\rO");
    run.folder.write("TELIX.FON", oldDirectory);
    // The folder really exists, as does the one for drive C. A name like "sub/" is then turned
    // down for lacking a file part, not because its folder is missing.
    run.folder.makeFolder("SUB");
    run.folder.makeFolder("drive");
    const std::string drive = "drive";
    // Points drive C at the folder "drive" for this run alone and reports every other variable as
    // not set.
    run.state.environment = [drive](const std::string& name) -> std::optional<std::string> {
      if (name == "KWARTEL_DRIVE_C") return drive;
      return std::nullopt;
    };
    confirmDirectoryFile(run.state);
    EXPECT_EQ(run.state.settings.directoryFileName, "TELIX.FON");
    EXPECT_EQ(run.backend.keysLeft(), 0u);
    EXPECT_EQ(screenRow(run.screen(), 6), "Telefoonlijst \"TELIX.FON\" bestaat reeds!");
    EXPECT_EQ(screenRow(run.screen(), 7), "[O]verschrijven, [A]ndere naam geven, [S]toppen?");
    EXPECT_EQ(directoryPath(run.state), "TELIX.FON");
  }
}

// A directory file that no output can replace is refused before the
// question about it: no key is read.
TEST(AppConfirmDirectory, RefusesAFolderInTheFilesPlaceBeforeAsking) {
  OutputRun run("O");
  run.folder.makeFolder("TELIX.FON");
  try {
    // Caught by hand because the message is checked as well as the type; the line after it reports
    // a call that returns normally.
    confirmDirectoryFile(run.state);
    ADD_FAILURE() << "not refused";
  } catch (const RuntimeError& error) {
    EXPECT_EQ(error.message(), "Runtime error 5: replacing the file (TELIX.FON: Is a directory)");
  }
  EXPECT_EQ(run.backend.keysLeft(), 1u);
  EXPECT_EQ(screenRow(run.screen(), 6), "");
}

class AppConfirmDirectoryStops : public ::testing::TestWithParam<std::string> {};

TEST_P(AppConfirmDirectoryStops, AndLeavesTheOldFileAsItWas) {
  OutputRun run(GetParam());
  run.folder.write("TELIX.FON", oldDirectory);
  // Needed by the key string that first types "mijn": its name must exist too, or the question
  // would not come a second time and the Esc would find nothing to answer.
  run.folder.write("MIJN.FON", oldDirectory);
  // Stopping is an answer, not an error, so the program ends with 0.
  EXPECT_EQ(test::exitCodeOf([&] { confirmDirectoryFile(run.state); }), 0);
  // The closing message takes the place of the question, and row 7, where the choices stood, is
  // wiped.
  EXPECT_EQ(screenRow(run.screen(), 6), "KWARTEL afgebroken.");
  EXPECT_EQ(screenRow(run.screen(), 7), "");
  EXPECT_EQ(run.folder.read("TELIX.FON"), oldDirectory);
  EXPECT_EQ(run.folder.read("MIJN.FON"), oldDirectory);
  // The listing is compared whole, so a temporary file left behind by a stopped run would fail
  // here.
  EXPECT_EQ(run.folder.names(), (std::vector<std::string>{"MIJN.FON", "TELIX.FON"}));
}

// The last: ESC at the question asked again for a new name that exists.
INSTANTIATE_TEST_SUITE_P(OutputKeys, AppConfirmDirectoryStops, ::testing::Values("S", "s", "\x1b", "Amijn\r\x1b"),
                         [](const auto& p) { return test::keysTitle(p.param); });

}  // namespace
}  // namespace kwartel
