// Any list, any output, and the summary a script reads: --list (a file
// anywhere, or standard input), --output (a file anywhere, or standard
// output for the text outputs), the existing-file question for a named
// phone directory, the shared-folder rule for these paths, and --summary
// for every way a run ends, read back by a JSON parser.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "support/two_users.h"

namespace kwartel::test {
namespace {

void prepareFolder(const TempFolder& folder) { copyExamples(folder, {"ZEB0101.LST", "PTTBASIS.DAT"}); }

struct KindCase {
  const char* format;
  const char* fileName;  // the kind's own file
};

const KindCase kinds[] = {{"telix", "TELIX.FON"},   {"export", "KWARTEL.TXT"}, {"offline", "KWARTEL.TXT"},
                          {"csv", "KWARTEL.CSV"},   {"json", "KWARTEL.JSON"},  {"syncterm", "syncterm.lst"},
                          {"qodem", "fonebook.txt"}};

std::vector<std::string> answersFor(const std::string& format) {
  std::vector<std::string> arguments = {"--format", format};
  if (format != "offline") arguments.insert(arguments.end(), {"--area-code", "020"});
  return arguments;
}

// The same output, written where the kind writes it and where --output
// names it (another folder, another name), or to standard output.
TEST(AppNamedFiles, OutputGoesWhereItIsNamedWithTheSameBytes) {
  for (const KindCase& kind : kinds) {
    SCOPED_TRACE(kind.format);
    TempFolder plain, named;
    prepareFolder(plain);
    prepareFolder(named);
    std::filesystem::create_directory(named.file("elders"));
    BinaryResult reference = runBinary(KWARTEL_BINARY, answersFor(kind.format), plain.path(), "");
    ASSERT_EQ(reference.exitCode, 0) << reference.err;
    const std::string bytes = plain.read(kind.fileName).value_or("(none)");

    std::vector<std::string> arguments = answersFor(kind.format);
    arguments.insert(arguments.end(), {"--output", named.file("elders/Mijn Lijst.uit")});
    BinaryResult result = runBinary(KWARTEL_BINARY, arguments, named.path(), "");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, reference.out);
    EXPECT_EQ(named.read("elders/Mijn Lijst.uit"), bytes);
    EXPECT_FALSE(named.exists(kind.fileName));
    EXPECT_EQ(named.names(), (std::vector<std::string>{"PTTBASIS.DAT", "ZEB0101.LST", "elders"}));

    if (std::string(kind.format) == "telix") continue;  // refused: see the checks
    TempFolder streamed;
    prepareFolder(streamed);
    arguments = answersFor(kind.format);
    arguments.insert(arguments.end(), {"-o", "-"});
    result = runBinary(KWARTEL_BINARY, arguments, streamed.path(), "");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The output alone: the last screen goes nowhere.
    EXPECT_EQ(result.out, bytes);
    EXPECT_EQ(streamed.names(), (std::vector<std::string>{"PTTBASIS.DAT", "ZEB0101.LST"}));
  }
}

// A list of any name in any folder, and one read from a pipe.
TEST(AppNamedFiles, ListFromAnyPathAndFromStandardInput) {
  TempFolder plain;
  prepareFolder(plain);
  ASSERT_EQ(runBinary(KWARTEL_BINARY, {"CSV", "--area-code", "020"}, plain.path(), "").exitCode, 0);
  const std::string bytes = plain.read("KWARTEL.CSV").value_or("(none)");

  TempFolder elsewhere;
  copyExamples(elsewhere, {"PTTBASIS.DAT"});
  std::filesystem::create_directory(elsewhere.file("lijsten"));
  copyExample(elsewhere, "ZEB0101.LST", "lijsten/januari.txt");
  BinaryResult byName =
      runBinary(KWARTEL_BINARY, {"CSV", "--area-code", "020", "--list", "lijsten/januari.txt"}, elsewhere.path(), "");
  EXPECT_EQ(byName.exitCode, 0) << byName.err;
  EXPECT_EQ(elsewhere.read("KWARTEL.CSV"), bytes);

  TempFolder piped;
  copyExamples(piped, {"PTTBASIS.DAT"});
  BinaryResult fromPipe = runBinary(KWARTEL_BINARY, {"CSV", "--area-code", "020", "--list", "-"}, piped.path(),
                                    exampleBytes("ZEB0101.LST"));
  EXPECT_EQ(fromPipe.exitCode, 0) << fromPipe.err;
  EXPECT_NE(fromPipe.out.find("Totaal gekonverteerd       : 9"), std::string::npos) << fromPipe.out;
  EXPECT_EQ(piped.read("KWARTEL.CSV"), bytes);

  // No list in the folder is needed when it is named, and a missing one is
  // the run-time error of a list that cannot be opened.
  TempFolder missing;
  copyExamples(missing, {"PTTBASIS.DAT"});
  BinaryResult none = runBinary(KWARTEL_BINARY, {"CSV", "--area-code", "020", "--list", "weg.lst"}, missing.path(), "");
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_EQ(none.err, "Runtime error 2: opening the BBS list failed (weg.lst: No such file or directory)\n");
  EXPECT_FALSE(missing.exists("KWARTEL.CSV"));
}

// A named phone directory that exists: the question of the dialogue is
// asked about it, and --existing answers it, A's name in its folder.
TEST(AppNamedFiles, ANamedPhoneDirectoryThatExistsIsAskedAbout) {
  const std::string old = telixHeader(0);
  TempFolder reference;
  prepareFolder(reference);
  ASSERT_EQ(runBinary(KWARTEL_BINARY, {"--area-code", "020"}, reference.path(), "").exitCode, 0);
  const std::string converted = reference.read("TELIX.FON").value_or("");
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string keys;
    int exitCode;
    bool replaced;
    const char* newFile;
  } cases[] = {
      {"replace", {"--area-code", "020", "--existing", "replace"}, "", 0, true, nullptr},
      {"stop", {"--area-code", "020", "--existing", "stop"}, "", 0, false, nullptr},
      {"rename", {"--area-code", "020", "--existing", "rename=nieuw"}, "", 0, false, "NIEUW.FON"},
      {"not answered", {"--area-code", "020"}, "", 1, false, nullptr},
      {"the dialogue's O", {}, "020\nnn\nnnnnnn\n\nnnnO", 0, true, nullptr},
      {"the dialogue's A", {}, "020\nnn\nnnnnnn\n\nnnnAander\n", 0, false, "ANDER.FON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    prepareFolder(folder);
    std::filesystem::create_directory(folder.file("telix"));
    folder.write("telix/Mijn.fon", old);
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--output", "telix/Mijn.fon"});
    BinaryResult result = runBinary(KWARTEL_BINARY, arguments, folder.path(), c.keys);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err << result.out;
    EXPECT_EQ(folder.read("telix/Mijn.fon"), c.replaced ? converted : old);
    if (c.newFile != nullptr) { EXPECT_EQ(folder.read(std::string("telix/") + c.newFile), converted); }
  }
}

// The rule of the outputs for links in a shared folder holds for a path
// named on the command line: another user's link in a sticky folder is not
// followed, for the list, the output or the summary, nor is her folder link
// on the way to one; the user's own is.
TEST(AppNamedFiles, NamedPathsKeepTheSharedFolderRule) {
  if (!whyNoTwoUsers().empty()) GTEST_SKIP() << whyNoTwoUsers();
  const struct {
    const char* name;
    uid_t linkOwner;
    const char* option;  // --output, --list or --summary names the link
    bool folderLink;     // the link is S/link, a folder on the way to the file
    int exitCode;
  } cases[] = {
      {"another user's link as the output", otherUser, "--output", false, 5},
      {"the user's own link as the output", victimUser, "--output", false, 0},
      {"another user's link as the list", otherUser, "--list", false, 5},
      {"the user's own link as the list", victimUser, "--list", false, 0},
      {"another user's link as the summary", otherUser, "--summary", false, 5},
      {"the user's own link as the summary", victimUser, "--summary", false, 0},
      {"another user's folder link on the way to the summary", otherUser, "--summary", true, 5},
      {"the user's own folder link on the way to the summary", victimUser, "--summary", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SharedFolders shared;
    const std::string home = shared.folder.file("home");
    copyExample(shared.folder, "PTTBASIS.DAT", "home/PTTBASIS.DAT");
    copyExample(shared.folder, "ZEB0101.LST", "home/ZEB0101.LST");
    shared.own("home/PTTBASIS.DAT", victimUser, 0644);
    shared.own("home/ZEB0101.LST", victimUser, 0644);
    const std::string option = c.option;
    const bool list = option == "--list";
    shared.link("S/link", c.folderLink ? "@/home" : list ? "@/home/ZEB0101.LST" : "@/home/file", c.linkOwner);
    std::vector<std::string> arguments = {"CSV", "--area-code", "020"};
    arguments.insert(arguments.end(), {option, shared.folder.file(c.folderLink ? "S/link/file" : "S/link")});
    BinaryResult result;
    AsUser run = runAs(victimUser, [&](std::string& said) {
      result = runBinary(KWARTEL_BINARY, arguments, home, "");
      said = result.err;
      return result.exitCode;
    });
    if (run.exitCode == 200) GTEST_SKIP() << "cannot become another user here";
    EXPECT_EQ(run.exitCode, c.exitCode) << run.said;
    if (c.exitCode != 0) { EXPECT_NE(run.said.find("S/link"), std::string::npos) << run.said; }
    const bool written = !list && c.exitCode == 0;
    EXPECT_EQ(shared.folder.read("home/file") != shared.victimsBytes, written);
    if (option != "--summary") { EXPECT_EQ(shared.folder.exists("home/KWARTEL.CSV"), list && c.exitCode == 0); }
    if (option == "--summary" && written) {
      EXPECT_NE(shared.folder.read("home/file").value_or("").find("\"outcome\": \"converted\""), std::string::npos);
    }
  }
}

// The summary read by python3's json module, as "key=value" lines in the
// object's order (nested objects as key.sub), or why it could not be read.
std::string parsedSummary(const std::string& json) {
  TempFolder scratch;
  scratch.write("summary.json", json);
  const std::string script =
      "import json,sys\n"
      "o=json.load(open(sys.argv[1]))\n"
      "assert isinstance(o,dict)\n"
      "for k,v in o.items():\n"
      "  if isinstance(v,dict):\n"
      "    for s,n in v.items(): print(k+'.'+s+'='+json.dumps(n))\n"
      "  else: print(k+'='+json.dumps(v))\n";
  scratch.write("read.py", script);
  const std::string command =
      "python3 " + scratch.file("read.py") + " " + scratch.file("summary.json") + " >" + scratch.file("out") + " 2>&1";
  if (std::system(command.c_str()) != 0) return "(not JSON: " + scratch.read("out").value_or("") + ")";
  return scratch.read("out").value_or("");
}

bool havePython() { return std::system("command -v python3 >/dev/null 2>&1") == 0; }

TEST(AppNamedFiles, SummaryForEveryWayARunEnds) {
  if (!havePython()) GTEST_SKIP() << "python3 is not installed";
  const std::string speeds =
      "speeds.1200=0\nspeeds.2400=3\nspeeds.9600=2\nspeeds.14400=3\nspeeds.19200=0\nspeeds.28800=2\n";
  const std::string noSpeeds =
      "speeds.1200=0\nspeeds.2400=0\nspeeds.9600=0\nspeeds.14400=0\nspeeds.19200=0\nspeeds.28800=0\n";
  const std::string noCounts = "total=0\nwritten=0\nnew=0\nchanged=0\noffline=0\nname_changes=0\n";
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string keys;
    int exitCode;
    std::string expected;
  } cases[] = {
      {"converted",
       {"--area-code", "020"},
       "",
       0,
       "outcome=\"converted\"\nerror=null\nkind=\"telix\"\nfile=\"TELIX.FON\"\nlist=\"ZEB0101.LST\"\ntotal=10\n"
       "written=9\nnew=3\nchanged=1\noffline=1\nname_changes=1\nbase_area=null\nnot_24h=2\n" +
           speeds + "limit_reached=false\nboycotted=1\n"},
      {"converted, the base area asked",
       {"CSV", "--area-code", "020", "--only-base-area", "-o", "uit.csv"},
       "",
       0,
       "outcome=\"converted\"\nerror=null\nkind=\"csv\"\nfile=\"uit.csv\"\nlist=\"ZEB0101.LST\"\ntotal=10\n"
       "written=3\nnew=3\nchanged=1\noffline=1\nname_changes=1\nbase_area=3\nnot_24h=2\n" +
           speeds + "limit_reached=false\nboycotted=0\n"},
      {"stopped at a question",
       {"EXPORT"},
       "020\n\x1b",
       0,
       "outcome=\"stopped\"\nerror=null\nkind=\"export\"\nfile=\"KWARTEL.TXT\"\nlist=\"ZEB0101.LST\"\n" + noCounts +
           "base_area=null\nnot_24h=0\n" + noSpeeds + "limit_reached=false\nboycotted=0\n"},
      {"stopped by --existing",
       {"--area-code", "020", "--existing", "stop", "-o", "oud.fon"},
       "",
       0,
       "outcome=\"stopped\"\nerror=null\nkind=\"telix\"\nfile=\"oud.fon\"\nlist=\"ZEB0101.LST\"\n" + noCounts +
           "base_area=null\nnot_24h=0\n" + noSpeeds + "limit_reached=false\nboycotted=0\n"},
      // Stopped on the first BBS: nothing was counted yet.
      {"stopped on the form",
       {"QODEM"},
       "020\nn\nnnnnnj\x1b",
       0,
       "outcome=\"stopped-on-form\"\nerror=null\nkind=\"qodem\"\nfile=\"fonebook.txt\"\nlist=\"ZEB0101.LST\"\n" +
           noCounts + "base_area=null\nnot_24h=0\n" + noSpeeds + "limit_reached=false\nboycotted=0\n"},
      {"aborted",
       {"--area-code", "020", "-o", "oud.fon"},
       "",
       1,
       "outcome=\"aborted\"\nerror=\"kwartel: oud.fon: the phone directory exists; --existing replace, stop or "
       "rename=NAME says what to do with it\"\nkind=\"telix\"\nfile=\"oud.fon\"\nlist=\"ZEB0101.LST\"\n" +
           noCounts + "base_area=null\nnot_24h=0\n" + noSpeeds + "limit_reached=false\nboycotted=0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool toStandardOutput : {false, true}) {
      TempFolder folder;
      prepareFolder(folder);
      folder.write("oud.fon", telixHeader(0));
      std::vector<std::string> arguments = c.arguments;
      arguments.insert(arguments.end(), {"--summary", toStandardOutput ? "-" : "einde.json"});
      BinaryResult result = runBinary(KWARTEL_BINARY, arguments, folder.path(), c.keys);
      EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
      // In place of the last screen, or beside it.
      const std::string json = toStandardOutput ? result.out : folder.read("einde.json").value_or("");
      if (!toStandardOutput) { EXPECT_NE(result.out.find("KWARTEL"), std::string::npos) << "no last screen"; }
      EXPECT_EQ(parsedSummary(json), c.expected) << json;
    }
  }
}

}  // namespace
}  // namespace kwartel::test
