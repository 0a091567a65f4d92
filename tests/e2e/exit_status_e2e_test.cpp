// Every way the built program ends before its work is done, as a script
// sees it: the exit status, the one line on standard error, and the screen
// the DOS program showed. A stop for want of usable input is a failure (1,
// with the file and the reason); a stop the user chose and the usage screen
// are not (0, nothing on standard error).

#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "support/test_support.h"

namespace kwartel {
namespace {

namespace fs = std::filesystem;

// Runs the built program once per table entry and checks how it ended. Each entry carries a
// function that fills a fresh temporary folder, the arguments and keys to give the program, and
// the three results expected of it. The single test body prepares the folder, runs the program
// inside it and compares exit status, standard error and screen, so a new ending needs only a new
// entry. Entries share no files, because every run makes its own folder.
struct EndCase {
  const char* name;
  // Called before the program starts; whatever it leaves in the folder is all the program finds
  // there.
  std::function<void(const test::TempFolder&)> prepare;
  std::vector<std::string> arguments;
  // Typed input in the order the questions come: "999\nS" answers the area code with 999 and
  // Enter, then presses S. Empty for runs that must end without a key.
  std::string keys;
  int exitStatus;
  std::string errorLine;   // without its line end; empty: nothing on standard error
  std::string screenLine;  // the start of a line of the last screen
};

void exampleFiles(const test::TempFolder& folder) { test::copyExamples(folder, {"ZEB0101.LST", "PTTBASIS.DAT"}); }

// With a list present the search for lists succeeds, so the table is the first thing that can go
// wrong.
void onlyTheList(const test::TempFolder& folder) { test::copyExamples(folder, {"ZEB0101.LST"}); }

// The existing TELIX.FON is what brings up the question that the S and Esc cases answer after the
// dialogue.
void withOldDirectory(const test::TempFolder& folder) {
  exampleFiles(folder);
  folder.write("TELIX.FON", "the old phone directory");
}

// Builds a table with one record per row. Row r starts with r * 10 twice and is zero after that,
// so row 1 begins 10, 10 and row 201 begins 2010, 2010; no two rows share a number.
std::string tableOfRows(int rows) {
  std::string bytes;
  for (int r = 1; r <= rows; ++r) bytes += test::words16({r * 10, r * 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  return bytes;
}

// The dialogue's first question is the area code; 020 is known to the
// example table, so the base-area question comes next.
const std::string areaCode = "020\n";

class E2EExitStatus : public ::testing::TestWithParam<EndCase> {};

TEST_P(E2EExitStatus, EveryEndHasItsStatusAndLine) {
  const EndCase& c = GetParam();
  test::TempFolder folder;
  c.prepare(folder);
  test::BinaryResult result = test::runBinary(KWARTEL_BINARY, c.arguments, folder.path(), c.keys);
  EXPECT_EQ(result.exitCode, c.exitStatus) << result.err << result.out;
  // Compares the whole stream, so a second line or a missing line end fails too. An empty
  // errorLine demands complete silence.
  EXPECT_EQ(result.err, c.errorLine.empty() ? "" : c.errorLine + "\n");
  std::vector<std::string> screen = test::outputLines(result.out);
  // Failures must also leave a full screen of 25 lines, not just a message.
  EXPECT_EQ(screen.size(), 25u) << result.out;
  EXPECT_TRUE(std::any_of(screen.begin(), screen.end(), [&](const std::string& line) {
    // Searching backwards from position 0 can match only at the start of the line, so text after
    // the expected part is allowed but text before it is not.
    return line.rfind(c.screenLine, 0) == 0;
  })) << result.out;
}

// GoogleTest accepts only letters, digits and underscores in parameter names, so the readable
// names, with their spaces and commas, go through caseTitle. They must stay distinct after that.
INSTANTIATE_TEST_SUITE_P(
    Ends, E2EExitStatus,
    ::testing::Values(
        EndCase{"no list",
                [](const test::TempFolder& f) { test::copyExamples(f, {"PTTBASIS.DAT"}); },
                {},
                "",
                1,
                "kwartel: ZEB*.LST: no BBS list in the current folder",
                "ZEBxx.LST niet gevonden in huidige directory."},
        EndCase{"no list, usage asked",
                [](const test::TempFolder&) {},
                {"HELP"},
                "",
                1,
                "kwartel: ZEB*.LST: no BBS list in the current folder",
                "ZEBxx.LST niet gevonden in huidige directory."},
        EndCase{"several lists",
                [](const test::TempFolder& f) {
                  exampleFiles(f);
                  // The lower-case name must count as a list as well. The expected message puts it
                  // last, after ZEB9.LST, as in byte order, where capitals precede small letters.
                  f.write("zeb2.lst", "\r\n");
                  f.write("ZEB9.LST", "\r\n");
                },
                {},
                "",
                1,
                "kwartel: ZEB*.LST: 3 BBS lists in the current folder (ZEB0101.LST, ZEB9.LST, zeb2.lst)",
                "Meerdere ZEB-lijsten gevonden, delete de oude ZEB-lijst(en)!"},
        EndCase{"table missing",
                onlyTheList,
                {},
                "",
                1,
                "kwartel: PTTBASIS.DAT: the base-area table is not in the current folder",
                "PTTBASIS.DAT niet gevonden!"},
        EndCase{"table missing, editor",
                onlyTheList,
                {"EDIT"},
                "",
                1,
                "kwartel: PTTBASIS.DAT: the base-area table is not in the current folder",
                "PTTBASIS.DAT niet gevonden!"},
        EndCase{"table a folder",
                [](const test::TempFolder& f) {
                  onlyTheList(f);
                  // The lower-case name shows that standard error gives the name as found in the
                  // folder, while the screen line keeps its fixed capitals.
                  fs::create_directory(f.file("pttbasis.dat"));
                },
                {"EXPORT"},
                "",
                1,
                "kwartel: pttbasis.dat: the base-area table cannot be read: Is a directory",
                "Fout bij lezen PTTBASIS.DAT!"},
        EndCase{"table a named pipe",
                [](const test::TempFolder& f) {
                  onlyTheList(f);
                  // ASSERT_EQ returns from this lambda only; after a failure here the test body
                  // still runs the program.
                  ASSERT_EQ(::mkfifo(f.file("PTTBASIS.DAT").c_str(), 0644), 0);
                },
                {"OFFLINE"},
                "",
                1,
                "kwartel: PTTBASIS.DAT: the base-area table cannot be read: is a named pipe, not a file",
                "Fout bij lezen PTTBASIS.DAT!"},
        EndCase{"table of 201 base areas",
                [](const test::TempFolder& f) {
                  onlyTheList(f);
                  // One row past the limit of 200; the case with exactly 200 rows, at the end of
                  // the list, must convert.
                  f.write("PTTBASIS.DAT", tableOfRows(201));
                },
                {},
                "",
                1,
                "kwartel: PTTBASIS.DAT: the base-area table holds more than 200 base areas (201 records)",
                "PTTBASIS.DAT bevat meer dan 200 basisgebieden!"},
        EndCase{"directory in a folder that does not exist",
                exampleFiles,
                {},
                test::telixDialogue("geenmap"),
                1,
                "kwartel: geenmap/TELIX.FON: the phone directory cannot be created: No such file or directory",
                "KWARTEL afgebroken."},
        // The stops a user chooses, and the usage screen.
        EndCase{"usage screen", exampleFiles, {"HELP"}, "", 0, "", "KWARTEL <Optie>"},
        EndCase{"Esc at a question", exampleFiles, {}, areaCode + "\x1b", 0, "", "KWARTEL afgebroken."},
        EndCase{"S at an unknown area code", exampleFiles, {"EXPORT"}, "999\nS", 0, "", "KWARTEL afgebroken."},
        EndCase{"S at the existing directory",
                withOldDirectory,
                {},
                test::telixDialogue() + "S",
                0,
                "",
                "KWARTEL afgebroken."},
        EndCase{"Esc at the existing directory",
                withOldDirectory,
                {},
                test::telixDialogue() + "\x1b",
                0,
                "",
                "KWARTEL afgebroken."},
        EndCase{"a table of 200 base areas converts",
                [](const test::TempFolder& f) {
                  onlyTheList(f);
                  // The largest table accepted: together with the 201-row case it pins the limit
                  // from both sides.
                  f.write("PTTBASIS.DAT", tableOfRows(200));
                },
                {"OFFLINE"},
                "",
                0,
                "",
                "ZEBlijst is gekonverteerd!"}),
    [](const auto& p) { return test::caseTitle(p.param.name); });

}  // namespace
}  // namespace kwartel
