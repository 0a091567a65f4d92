// The CSV and JSON exports of the built program on the bundled example:
// read back by independent readers (Python's csv and json modules) they hold
// the same entries as the EXPORT report; and the screens of a CSV run in a
// real terminal.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "support/test_support.h"
#include "support/tmux_session.h"

namespace kwartel {
namespace {

const std::string exportAnswers = test::reportDialogue();

// Reads the report's blocks as code page 437 and the two data files as
// UTF-8, and compares them entry by entry; prints what differs.
const char* readBack = R"PY(
import csv, json, sys

def report_entries(path):
    lines = open(path, encoding="cp437", newline="").read().split("\r\n")
    entries, i = [], 5                      # after the five heading lines
    while i + 7 <= len(lines) and lines[i].startswith("Naam"):
        value = [line[19:] for line in lines[i:i + 6]]
        entries.append({"directory_name": value[0], "number": value[1], "speed": value[2],
                        "hours": value[3][:-len(" uur")], "description_1": value[4].rstrip(" "),
                        "description_2": value[5].rstrip(" ")})
        i += 7
    return entries

def raw(path):
    data = open(path, "rb").read()
    if data.startswith(b"\xef\xbb\xbf"):
        sys.exit(path + ": a byte-order mark")
    return data

report = report_entries("KWARTEL.TXT")
csv_data = raw("KWARTEL.CSV")
if not csv_data.endswith(b"\r\n") or csv_data.replace(b"\r\n", b"").find(b"\n") >= 0:
    sys.exit("KWARTEL.CSV: a row that does not end in CR LF")
with open("KWARTEL.CSV", encoding="utf-8", newline="") as f:
    reader = csv.DictReader(f, strict=True)
    fields = reader.fieldnames
    rows = list(reader)
document = json.loads(raw("KWARTEL.JSON").decode("utf-8"))

expected_fields = ["name", "directory_name", "status", "area_code", "local_number", "number", "speed_flags",
                   "speed", "hours_from", "hours_to", "description_1", "description_2", "in_base_area",
                   "keyword_match", "list_kind", "fidonet", "telnet", "system_type", "days", "flags",
                   "more_descriptions"]
problems = []
if fields != expected_fields:
    problems.append("CSV header %r" % fields)
if list(document) != ["list", "entries"] or document["list"] != "ZEB0101.LST":
    problems.append("JSON document %r" % list(document))
entries = document["entries"]
if not (len(report) == len(rows) == len(entries) > 0):
    problems.append("counts: report %d, CSV %d, JSON %d" % (len(report), len(rows), len(entries)))
for k, (block, row, entry) in enumerate(zip(report, rows, entries)):
    if list(entry) != expected_fields:
        problems.append("entry %d keys %r" % (k, list(entry)))
    # The same values in both files, in the forms of each.
    as_csv = {key: (" ".join(str(n) for n in value) if isinstance(value, list)
                    else ("true" if value else "false") if isinstance(value, bool)
                    else str(value)) for key, value in entry.items()}
    if as_csv != row:
        problems.append("entry %d: CSV %r, JSON %r" % (k, row, entry))
    hours = "24" if entry["hours_from"] == entry["hours_to"] == "" else entry["hours_from"] + " - " + entry["hours_to"]
    seen = {"directory_name": entry["directory_name"], "number": entry["number"], "speed": str(entry["speed"]),
            "hours": hours, "description_1": entry["description_1"], "description_2": entry["description_2"]}
    if seen != block:
        problems.append("entry %d: report %r, data %r" % (k, block, seen))
    if not isinstance(entry["speed"], int) or not all(isinstance(n, int) for n in entry["speed_flags"]):
        problems.append("entry %d: numbers are not JSON numbers" % k)
    if not isinstance(entry["in_base_area"], bool) or not isinstance(entry["keyword_match"], bool):
        problems.append("entry %d: booleans are not JSON booleans" % k)
print("\n".join(problems) if problems else "same %d entries" % len(rows))
sys.exit(1 if problems else 0)
)PY";

TEST(E2eDataExport, PythonReadsTheExampleBackAsTheReportHasIt) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  test::BinaryResult check = test::readExampleBack({"EXPORT", "CSV", "JSON"}, exportAnswers, readBack);
  EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
  EXPECT_EQ(check.out, "same 9 entries\n") << check.err;
}

// The list found under a name that is UTF-8 and under one that is not: the
// JSON document names it as the folder spells it, or, not being UTF-8, as
// code page 437 ("ZEB" and e acute in Latin-1 reads as a theta).
TEST(E2eDataExport, TheJsonDocumentNamesTheListAsTheFolderSpellsIt) {
  const std::pair<std::string, std::string> names[] = {
      {"ZEB\xC3\xA9.LST", "ZEB\xC3\xA9.LST"},
      {"ZEB\xE9.LST", "ZEB\xCE\x98.LST"},
  };
  for (const auto& [file, shown] : names) {
    test::TempFolder folder;
    test::copyExamples(folder, {"ZEB0101.LST", "PTTBASIS.DAT"});
    std::filesystem::rename(folder.file("ZEB0101.LST"), folder.file(file));
    test::BinaryResult result = test::runBinary(KWARTEL_BINARY, {"JSON"}, folder.path(), exportAnswers);
    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    const std::string opening = "{\"list\": \"" + shown + "\", \"entries\": [\r\n{\"name\": \"Grachtengordel BBS\"";
    EXPECT_EQ(folder.read("KWARTEL.JSON").value_or("").substr(0, opening.size()), opening);
  }
}

// No mode keeps a large buffer on the stack: under a stack limit of 64 KiB
// (which is also the threads' stack then) every mode writes what it writes
// without the limit, on one thread and on a list long enough to be read in
// pieces.
TEST(E2eDataExport, EveryModeRunsOnA64KibStack) {
  struct Mode {
    const char* option;  // nullptr: none
    std::string keys;
    const char* file;  // what it writes
  };
  const Mode modes[] = {
      {nullptr, test::telixDialogue(), "TELIX.FON"},
      {"EXPORT", exportAnswers, "KWARTEL.TXT"},
      {"OFFLINE", "", "KWARTEL.TXT"},
      {"CSV", exportAnswers, "KWARTEL.CSV"},
      {"JSON", exportAnswers, "KWARTEL.JSON"},
      {"SYNCTERM", exportAnswers, "syncterm.lst"},
      {"QODEM", exportAnswers, "fonebook.txt"},
      {"EDIT", "\x1bj", "PTTBASIS.NEW"},
  };
  test::TempFolder source;
  test::copyExamples(source, {"ZEB0101.LST"});
  const std::string example = source.read("ZEB0101.LST").value_or("");
  ASSERT_FALSE(example.empty());
  std::string longList = example.substr(0, example.find("\x1a"));
  while (longList.size() < (9u << 20)) longList += longList;
  for (const std::string& list : {example, longList}) {
    for (const Mode& mode : modes) {
      SCOPED_TRACE(std::string(mode.option ? mode.option : "(none)") + (list.size() > example.size() ? ", long" : ""));
      std::optional<std::string> written[2];
      std::string screens[2];
      for (bool limited : {false, true}) {
        test::TempFolder folder;
        test::copyExamples(folder, {"PTTBASIS.DAT"});
        folder.write("ZEB0101.LST", list);
        std::vector<std::string> arguments{
            "-c", (limited ? "ulimit -s 64 && " : "") + std::string("exec \"$0\" \"$@\""), KWARTEL_BINARY};
        if (mode.option) arguments.emplace_back(mode.option);
        test::BinaryResult result = test::runBinary("/bin/sh", arguments, folder.path(), mode.keys);
        ASSERT_EQ(result.exitCode, 0) << (limited ? "limited: " : "") << result.err;
        written[limited] = folder.read(mode.file);
        screens[limited] = result.out;
      }
      EXPECT_TRUE(written[0]);
      EXPECT_EQ(written[1], written[0]);
      EXPECT_EQ(screens[1], screens[0]);
    }
  }
}

TEST(E2eDataExportTerminal, ACsvRunNamesItsFileOnTheBannerAndInTheSummary) {
  if (!test::haveTmux()) GTEST_SKIP() << "tmux is not installed";
  test::TempFolder folder;
  test::copyExamples(folder, {"ZEB0101.LST", "PTTBASIS.DAT"});
  test::TmuxSession session(80, 25, "tmux-256color");
  ASSERT_TRUE(session.started());
  test::startIn(session, folder.path(), std::string(KWARTEL_BINARY) + " csv");
  ASSERT_TRUE(session.waitForText("Type uw netnummer")) << session.screen();
  session.send("020", true);
  for (const char* key : {"Enter", "n", "Enter", "n", "n", "n", "n", "n", "n"}) session.send(key);
  ASSERT_TRUE(session.waitForText("EXIT=0")) << session.screen();
  std::vector<std::string> screen = test::lines(session.screen());
  ASSERT_GE(screen.size(), 9u);
  EXPECT_EQ(screen[2], "│ DESQview aware.  [Exporteren naar KWARTEL.CSV  (UTF-8)]                      │");
  EXPECT_EQ(screen[5], "ZEBlijst is gekonverteerd!");
  EXPECT_EQ(screen[8], "Totaal gekonverteerd       : 9 [Naar KWARTEL.CSV!]");
  // The label in bright yellow (93), the banner's white (97) after it.
  std::string coloured = session.screen(true);
  EXPECT_NE(coloured.find("\x1b[93m[Exporteren naar KWARTEL.CSV  (UTF-8)]\x1b[97m"), std::string::npos) << coloured;
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"KWARTEL.CSV", "PTTBASIS.DAT", "ZEB0101.LST"}));
}

}  // namespace
}  // namespace kwartel
