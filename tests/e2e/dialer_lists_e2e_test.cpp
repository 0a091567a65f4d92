// syncterm.lst and fonebook.txt of the built program on the bundled example,
// read back by readers written from the rules of the programs that read
// them, hold the entries of KWARTEL.CSV of the same answers; and a SYNCTERM
// run in a real terminal.

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "support/tmux_session.h"

namespace kwartel {
namespace {

const std::string exportAnswers = test::reportDialogue();

// SyncTERM: a section is a line that, blanks around it cut, starts with [
// and ends with ]; the name is what stands between. Other lines that are
// not empty and not a comment (;) are a key, up to the first = or :,
// blanks around it cut, and a value, blanks around it cut and cut again at
// a byte 255; of sections whose names match without regard to case only
// the first counts. Qodem: [entry] opens a block of key=value lines (blanks
// around the line cut); notes=<<<END opens the notes, which end at the
// first line that, its trailing blanks cut, is E, EN or END;
// keybindings_filename is a block's last key.
const char* readBack = R"PY(
import csv, sys

WHITE = b" \t\r\n\v\f\xff"

def syncterm_sections(path):
    data = open(path, "rb").read()
    problems = []
    if b"\r" in data or (data and not data.endswith(b"\n")):
        problems.append(path + ": not LF line ends")
    sections, current, seen = [], None, set()
    for raw in data.split(b"\n")[:-1]:
        line = raw.strip(WHITE)
        if not line or line.startswith(b";"):
            continue
        if line.startswith(b"["):
            if not line.endswith(b"]"):
                problems.append("not a section: %r" % raw)
                continue
            name = line[1:-1]
            folded = name.lower()
            if folded in seen:
                problems.append("a section SyncTERM drops: %r" % name)
            seen.add(folded)
            current = {"name": name.decode("cp437")}
            sections.append(current)
            continue
        if not raw.startswith(b"\t"):
            problems.append("a key without its tab: %r" % raw)
        cut = min(i for i in (line.find(b"="), line.find(b":"), len(line)) if i >= 0)
        key, value = line[:cut].strip(WHITE), line[cut + 1:].split(b"\xff")[0].strip(WHITE)
        if current is None or key.decode("cp437") in current:
            problems.append("a key outside a section or twice: %r" % raw)
            continue
        current[key.decode("cp437")] = value.decode("cp437")
    return sections, problems

QODEM_KEYS = ["name", "address", "port", "username", "password", "tagged", "doorway", "method", "emulation",
              "codepage", "quicklearn", "use_modem_cfg", "baud", "data_bits", "parity", "stop_bits", "xonxoff",
              "rtscts", "lock_dte_baud", "times_on", "use_default_toggles", "toggles", "last_call", "notes",
              "script_filename", "capture_filename", "translate_8bit_filename", "translate_unicode_filename",
              "keybindings_filename"]

def qodem_entries(path):
    data = open(path, "rb").read()
    problems = []
    if b"\r" in data or not data.startswith(b"# Qodem Phonebook\n#\n[entry]\n"):
        problems.append(path + ": not LF line ends or not the heading")
    entries, current, state = [], None, "none"
    for line in data.decode("utf-8").split("\n"):
        if state == "notes":
            line = line.rstrip(" \r\n")
            if line and "END".startswith(line):
                state = "entry"
            else:
                current["notes"].append(line)
            continue
        line = line.strip(" \r\n")
        if not line or line.startswith("#"):
            continue
        if state == "none":
            if line.startswith("[entry]"):
                current, state = {"keys": [], "notes": []}, "entry"
                entries.append(current)
            continue
        if "=" not in line:
            continue
        key, value = line.split("=", 1)
        current["keys"].append(key)
        if key == "notes":
            state = "notes"
        else:
            current[key] = value
        if key == "keybindings_filename":
            state = "none"
    for k, entry in enumerate(entries):
        keys = entry.pop("keys")
        expected = QODEM_KEYS if entry["notes"] else [key for key in QODEM_KEYS if key != "notes"]
        if keys != expected:
            problems.append("entry %d keys %r" % (k, keys))
    return entries, problems

with open("KWARTEL.CSV", encoding="utf-8", newline="") as f:
    rows = list(csv.DictReader(f, strict=True))
sections, problems = syncterm_sections("syncterm.lst")
entries, qodem_problems = qodem_entries("fonebook.txt")
problems += qodem_problems
if not (len(rows) == len(sections) == len(entries) > 0):
    problems.append("counts: CSV %d, SyncTERM %d, Qodem %d" % (len(rows), len(sections), len(entries)))
for k, (row, section, entry) in enumerate(zip(rows, sections, entries)):
    number = row["number"].rstrip(" ")
    descriptions = [d for d in (row["description_1"], row["description_2"]) if d]
    expected = {"name": row["name"].strip(" ").replace("[", "(").replace("]", ")"), "ConnectionType": "Modem",
                "Address": number, "ScreenMode": "80x25", "Font": "Codepage 437 English"}
    if descriptions:
        expected["Comment"] = " / ".join(descriptions)
    if section != expected:
        problems.append("entry %d: SyncTERM %r, CSV %r" % (k, section, expected))
    seen = {key: entry.get(key) for key in ("name", "address", "baud", "method", "emulation", "codepage")}
    seen["notes"] = entry["notes"]
    wanted = {"name": row["name"], "address": number, "baud": row["speed"], "method": "MODEM", "emulation": "ANSI",
              "codepage": "CP437", "notes": descriptions}
    if seen != wanted:
        problems.append("entry %d: Qodem %r, CSV %r" % (k, seen, wanted))
print("\n".join(problems) if problems else "same %d entries" % len(rows))
sys.exit(1 if problems else 0)
)PY";

TEST(E2eDialerLists, ReadersOfTheirRulesReadTheExampleBackAsTheCsvHasIt) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  test::BinaryResult check = test::readExampleBack({"CSV", "SYNCTERM", "QODEM"}, exportAnswers, readBack);
  EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
  EXPECT_EQ(check.out, "same 9 entries\n") << check.err;
}

// A run of the bundled example in a real terminal (tmux, 80x25) with the
// option given, brought through the dialogue with the form on to its first
// BBS.
class E2eDialerListsTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    test::copyExamples(folder, {"ZEB0101.LST", "PTTBASIS.DAT"});
  }
  // False, with the screen on standard error, when a step did not show.
  bool toTheForm(const std::string& option) {
    if (!session.started()) return false;
    test::startIn(session, folder.path(), std::string(KWARTEL_BINARY) + " " + option);
    if (!session.waitForText("Type uw netnummer")) return false;
    banner = session.screen(true);
    session.send("020", true);
    for (const char* key : {"Enter", "n", "Enter", "n", "n", "n", "n", "n", "j"}) session.send(key);
    return session.waitForText("Grachtengordel BBS");
  }

  test::TempFolder folder;
  test::TmuxSession session{80, 25, "tmux-256color"};
  std::string banner;  // the first question's screen, with its colours
};

// Enter takes the first BBS, A lets the rest go by themselves.
TEST_F(E2eDialerListsTerminal, ASyncTermRunNamesItsFileOnTheBannerAndInTheSummary) {
  ASSERT_TRUE(toTheForm("syncterm")) << session.screen();
  // The label in bright yellow (93), the banner's white (97) after it.
  EXPECT_NE(banner.find("\x1b[93m[Exporteren naar syncterm.lst  (SyncTERM)]\x1b[97m"), std::string::npos) << banner;
  session.send("Enter");
  ASSERT_TRUE(session.waitForText("De Zaanse Molen")) << session.screen();
  session.send("a");
  ASSERT_TRUE(session.waitForText("EXIT=0")) << session.screen();
  std::vector<std::string> screen = test::lines(session.screen());
  ASSERT_GE(screen.size(), 9u);
  EXPECT_EQ(screen[2], "│ DESQview aware.  [Exporteren naar syncterm.lst  (SyncTERM)]                  │");
  EXPECT_EQ(screen[5], "ZEBlijst is gekonverteerd!");
  EXPECT_EQ(screen[8], "Totaal gekonverteerd       : 9 [Naar syncterm.lst!]");
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"PTTBASIS.DAT", "ZEB0101.LST", "syncterm.lst"}));
  const std::string list = folder.read("syncterm.lst").value_or("");
  EXPECT_EQ(list.substr(0, list.find('\n') + 1), "[Grachtengordel BBS]\n");
  std::size_t sections = 0;
  for (std::size_t at = 0; (at = list.find("\n[", at)) != std::string::npos; ++at) ++sections;
  EXPECT_EQ(sections + 1, 9u) << list;
}

// Esc on the form at the second BBS: the list holds the first, and the
// short summary says so.
TEST_F(E2eDialerListsTerminal, EscOnTheFormKeepsTheBbsesTakenSoFar) {
  folder.write("syncterm.lst", "[Oud]\n");
  ASSERT_TRUE(toTheForm("SyncTerm")) << session.screen();
  session.send("Space");
  ASSERT_TRUE(session.waitForText("De Zaanse Molen")) << session.screen();
  session.send("Escape");
  ASSERT_TRUE(session.waitForText("EXIT=0")) << session.screen();
  std::vector<std::string> screen = test::lines(session.screen());
  ASSERT_GE(screen.size(), 8u);
  EXPECT_EQ(screen[5], "ZEB-lijst gekonverteerd!");
  EXPECT_EQ(screen[7], "Totaal gekonverteerd       : 1");
  EXPECT_EQ(folder.read("syncterm.lst"),
            "[Grachtengordel BBS]\n\tConnectionType=Modem\n\tAddress=6231234\n"
            "\tComment=Bestanden, berichten en FidoNet-echomail / Modems: V32Bis, knooppunt 2:280/1\n"
            "\tScreenMode=80x25\n\tFont=Codepage 437 English\n");
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"PTTBASIS.DAT", "ZEB0101.LST", "syncterm.lst"}));
}

}  // namespace
}  // namespace kwartel
