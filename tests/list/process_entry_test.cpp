/*
 * Checks how one block of a BBS list is turned into an entry with its counters and its selection.
 * The table-driven test writes a small list to disk, reads it back through the block reader and
 * passes the block to processEntry, then adds the verdict to fresh counters and compares them
 * field by field. Settings and the base-area table live in the run that ListEntryRun owns, so a
 * test changes them before it reads a block. Shorter tests cover what must not leak from one entry
 * to the next, the number conversions, the condition for manual selection, and judgeBlock, which
 * adds the decision whether a block counts and goes out.
 */
#include "list/process_entry.h"

#include <functional>

#include "list/selection_rules.h"
#include "platform/dos_text.h"
#include "support/test_support.h"

namespace kwartel {
namespace {

// An entry line in the list's columns: name from 1, status in 31, number
// field 32..46, speed flags from 48, hours from 61 (when given; without
// hours the line ends after the flags).
std::string entryLine(std::string name, char status, std::string number, std::string flags, std::string hours = {}) {
  // resize both pads and cuts, so a name of more than 30 characters loses its tail instead of
  // pushing the status out of column 31. The same holds for the number and its 15 columns.
  name.resize(30, ' ');
  number.resize(15, ' ');
  std::string line = name + status + number + ' ' + flags;
  if (hours.empty()) {
    // Trailing blanks go, so an entry without flags ends at its number or even earlier. If the
    // whole line is blank, find_last_not_of gives npos, npos + 1 wraps to 0 and the result is an
    // empty line.
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
  }
  // Whatever the flags' length, the hours land in column 61. One character of hours thus makes a
  // line of 61 characters and two make 62, the pair of lengths on either side of the limit where
  // hours begin to be recognised.
  line.resize(60, ' ');
  return line + hours;
}

// A description line: its text starts in column 29.
std::string descriptionLine(const std::string& text) { return std::string(28, ' ') + text; }

// Cuts as well as fills: a text longer than `length` loses its end. hoursName relies on this to
// keep 23 columns of a longer name.
std::string pad(std::string text, std::size_t length, char filler) {
  text.resize(length, filler);
  return text;
}

// The name of an entry with hours: columns 1..23 of its line and " *".
std::string hoursName(const std::string& name) { return pad(name, 23, ' ') + " *"; }

// Owns a list and reads its blocks as the run does.
class ListEntryRun {
 public:
  ListEntryRun() {
    // With this top speed an entry without flags gets baud code 5, which is why 5 stands beside
    // speed 0 in the cases that leave maxSpeed alone.
    settings().maxSpeed = 14400;
    // Row 1: Amsterdam and Zaandam; row 2 holds Groningen twice.
    BaseAreaTable& t = table();
    // The expected counts take slot 0 as no match of its own. Code 20 stands in slots 0 and 1 of
    // row 1 and counts once; 50 stands in slots 0, 1 and 3 of row 2 and counts twice. Row 3 holds
    // codes with the last digit set to zero, so 05981 is found there as 5980.
    t.rows[1].slots = {20, 20, 75};
    t.rows[2].slots = {50, 50, 590, 50};
    t.rows[3].slots = {513, 510, 5980};
    t.rowCount = 3;
  }

  // Gives the run's own settings, not a copy, so a change made through this reference holds for
  // the reads that follow it.
  ConversionSettings& settings() { return run_.state.settings; }
  BaseAreaTable& table() { return run_.state.baseAreas; }

  // The list: an empty line that ends its header, then `lines`.
  void openList(std::vector<std::string> lines, bool finalLineEnd = true) {
    // Without this line the first entry line would be taken for part of the header. It also means
    // that a case whose list starts with "" gets a truly empty entry line, since the header has
    // already been closed.
    lines.insert(lines.begin(), "");
    std::string bytes = test::dosLines(lines);
    // Takes the CR and LF off the last line, so that the list stops in the middle of a line as far
    // as the reader can tell.
    if (!finalLineEnd && bytes.size() >= 2) bytes.resize(bytes.size() - 2);
    run_.folder.write("ZEB0101.LST", bytes);
    IoStatus status;
    auto file = run_.state.files.open("ZEB0101.LST", OpenMode::read, status);
    ASSERT_TRUE(status.ok()) << status.reason;
    list_ = std::make_unique<DosTextReader>(std::move(file), "ZEB0101.LST");
    blocks_ = std::make_unique<ListBlockReader>(*list_);
  }

  // Returns false when the list has no further block. `block` is filled by the call and can then
  // be read more than once.
  bool nextBlock(ListBlock& block) { return blocks_->next(block); }

  // The entry of `block`, with the keyword in capitals as the run makes it.
  EntryVerdict read(const ListBlock& block) {
    // Works on a copy, because the capitals are needed for the search while settings() must keep
    // the keyword as it was typed. The table test compares the keyword before and after to hold
    // this rule.
    ConversionSettings s = settings();
    upperCaseInPlace(s.keyword);
    return processEntry(s, table(), block);
  }
  // The entry of the next block.
  EntryVerdict readNext() {
    // EXPECT and not ASSERT, since ASSERT can only leave a function that returns void. If there is
    // no block, the test is marked as failed and goes on with the block as it stands.
    ListBlock block;
    EXPECT_TRUE(nextBlock(block));
    return read(block);
  }

 private:
  test::ScriptedRun run_;
  // blocks_ is built on *list_, so it has to stay below it: members are destroyed in reverse
  // order, and the block reader then goes before the text reader it was given.
  std::unique_ptr<DosTextReader> list_;
  std::unique_ptr<ListBlockReader> blocks_;
};

// The counters one entry may add to.
struct Counts {
  // The cases name just the counters that go up, and the rest stay 0. Designated initialisers must
  // follow the order of these fields, so moving a field breaks the cases that use it.
  std::uint64_t newCount = 0;
  std::uint64_t changedCount = 0;
  std::uint64_t offlineCount = 0;
  std::uint64_t nameChangeCount = 0;
  // Counts matches and not entries: a row that holds the code twice adds 2 for one entry.
  std::uint64_t baseAreaCount = 0;
  std::uint64_t not24hCount = 0;
  // Follows from the last flag present, whatever the user's top speed is. Flags "129" with
  // maxSpeed 2400 give speed 2400 but class 3, and "   4T" gives class 5 although the entry is
  // dialled at 19200.
  int speedClass = 0;  // the element of speedClassCount that went up, 0 for none
  std::uint64_t excludedCount = 0;
};

void expectCounts(const RunCounters& c, const Counts& e) {
  // processEntry does not decide whether a block belongs to the totals, so these two stay 0 here.
  // judgeBlock is what raises totalCount.
  EXPECT_EQ(c.totalCount, 0u);
  EXPECT_EQ(c.writtenCount, 0u);
  EXPECT_EQ(c.newCount, e.newCount);
  EXPECT_EQ(c.changedCount, e.changedCount);
  EXPECT_EQ(c.offlineCount, e.offlineCount);
  EXPECT_EQ(c.nameChangeCount, e.nameChangeCount);
  EXPECT_EQ(c.baseAreaCount, e.baseAreaCount);
  EXPECT_EQ(c.not24hCount, e.not24hCount);
  // Element 0 must stay 0 as well. With speedClass 4 the loop wants 1 in element 4 and 0 in the
  // other six; with speedClass 0 it wants seven zeros, which the test on k != 0 provides.
  for (int k = 0; k <= 6; ++k)
    EXPECT_EQ(c.speedClassCount[static_cast<std::size_t>(k)], k == e.speedClass && k != 0 ? 1u : 0u) << "class " << k;
  EXPECT_EQ(c.excludedCount, e.excludedCount);
}

// One row of the table: the settings to change, the list to write and the outcome to expect. The
// rows are filled by position up to the counts, so a new field has to go into each row at the same
// place.
struct EntryCase {
  const char* label;
  // Applied after the ListEntryRun constructor and before the block is read, so it can replace the
  // maxSpeed of 14400 set there.
  std::function<void(ConversionSettings&)> configure;
  std::vector<std::string> list;  // the entry line first
  bool finalLineEnd;
  // What processEntry makes of it.
  std::string name;
  // The blanks between area code and dash are gone: "020  -6231234" becomes "020-6231234". When
  // the typed area code is the entry's own, only the local part is left, and a six-digit one keeps
  // a blank behind it ("123456 "). A line without a number gives just "-".
  std::string number;
  // The highest speed among the flags that the user's top speed allows, or maxSpeed itself when
  // the flags present are all above it: "    T8" with 2400 gives 2400. No flags give 0. A top
  // speed of 14400 still lets flag 4 through as 19200.
  long speed;
  // Belongs to the speed, except when the speed is 0: then it is the code of maxSpeed, so 9600
  // without flags gives 4.
  int baudCode;
  // "24" stands for a line without hours, and the test derives hasHours from it. Otherwise the
  // first two and the last two characters are set around " - ": "18-24" becomes "18 - 24", and
  // "22" alone becomes "22 - ".
  std::string hoursText;
  // Holds at most 50 characters, starting at column 29. A line that stops before column 29 gives
  // an empty text but still takes its place, so the line after it fills the second description.
  std::string description1;
  std::string description2;
  // The column of the match in its description line minus 28, kept within a byte. "berichten"
  // starts in column 42 and gives 14. A match in column 1 gives -27, which appears as 229, and one
  // in column 28 gives 0, the same as no match, though onlyKeyword still selects that entry. So 0
  // must not be read as "not found".
  int keywordPos1;
  int keywordPos2;
  // Later rules can overturn earlier ones. onlyNew drops an entry that the base-area rule kept,
  // onlyKeyword selects again one that was excluded, and the off-line report drops a keyword match
  // that is not off-line.
  bool selected;
  // True also when the rules then drop the entry. An OFFLINE number has no area code, so it stays
  // outside the base area even when the typed area code lies in the own row.
  bool inBaseArea;
  // Counted whether or not the entry is selected: an entry with hours that only24Hours drops still
  // adds to not24hCount.
  Counts counts;
  // An empty line ended the block (else the list's end cut it off).
  bool ended;
  std::string nextEntryLine;  // of the block after it; empty: none
};

// GoogleTest prints a parameter with this operator when a case fails, so the report shows the
// label and not the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const EntryCase& c) { return out << c.label; }

// Leaves the settings as the ListEntryRun constructor made them, with maxSpeed 14400 and no own
// area row.
void none(ConversionSettings&) {}

// These strings are built at start-up and copied into the rows of entryCases. Objects of one
// source file are initialised in the order they are written, so they have to stay above the table.
const std::string grachten = entryLine("Grachtengordel BBS", '+', "020  -6231234", "1294");
const std::string martini = entryLine("Martini Toren", ' ', "050  -123456", "1294");
// Both its name and its number are on the exclusion side, yet it adds just 1 to excludedCount.
// "Andere BBS" shows that the number is enough by itself.
const std::string boycotted = entryLine("De Kwartelslag BBS", ' ', "099  -123456", "1294");
// One character longer than the 23 that the hours form keeps. With hours it becomes "Amsterdamse
// Grachtenpos *", exactly 25 characters; a "[!]" or "[S]" in front makes it too long, and the cut
// at 25 takes the end, including the " *" if there was one.
const std::string longName = "Amsterdamse Grachtenpost";  // 24 characters
const std::string bestanden = descriptionLine("Bestanden en berichten");
const std::string scripts = descriptionLine("Telix-scripts en SALT");
const std::string volgende = "Volgende BBS";

// 255 bytes of the list's character set, NUL and tabs included.
const std::string oddName = std::string("Caf\x82\x00\tBBS", 9);
// The hours still start in column 61, so the first 65 characters are a normal entry and the filler
// behind them must not change the result. The length 9 given for the name is needed because a NUL
// would otherwise end the string early.
const std::string oddEntry = pad(entryLine(oddName, '+', "020  -6231234", "1294", "10-\x9F\xE1"), 255, '\xDB');
// Tabs fill the 28 columns before the text, so the columns count bytes and a tab is not widened.
// The description is then the three odd bytes and 47 filler bytes, 50 in total.
const std::string oddDescription = pad(std::string(28, '\t') + std::string("\x00\x81\xFF", 3), 255, '\xB0');

// Laid out by hand, a case in a few lines so that its fields read across.
// clang-format off
const EntryCase entryCases[] = {
    // The parts of the entry line.
    {"plain entry, no typed area code", none, {grachten, bestanden, "", volgende}, true,
     "Grachtengordel BBS", "020-6231234", 19200, 5, "24", "Bestanden en berichten", "", 0, 0, true, false,
     {.newCount = 1, .speedClass = 4}, true, volgende},
    {"local call, six-digit number keeps its blank", [](ConversionSettings& s) { s.typedAreaCode = "050"; },
     {martini, "", volgende}, true,
     "Martini Toren", "123456 ", 19200, 5, "24", "", "", 0, 0, true, false, {.speedClass = 4}, true, volgende},
    {"typed area code elsewhere: full number", [](ConversionSettings& s) { s.typedAreaCode = "050"; },
     {grachten, ""}, true,
     "Grachtengordel BBS", "020-6231234", 19200, 5, "24", "", "", 0, 0, true, false,
     {.newCount = 1, .speedClass = 4}, true, ""},
    {"maxSpeed 2400, flags 1 2 9", [](ConversionSettings& s) { s.maxSpeed = 2400; },
     {entryLine("Drie Vlaggen", ' ', "010  -4123456", "129"), ""}, true,
     "Drie Vlaggen", "010-4123456", 2400, 2, "24", "", "", 0, 0, true, false, {.speedClass = 3}, true, ""},
    {"maxSpeed 14400, only flag 4 dials 19200", none,
     {entryLine("Vier", ' ', "010  -4123456", "   4"), ""}, true,
     "Vier", "010-4123456", 19200, 5, "24", "", "", 0, 0, true, false, {.speedClass = 4}, true, ""},
    {"flags all above maxSpeed: maxSpeed", [](ConversionSettings& s) { s.maxSpeed = 2400; },
     {entryLine("Snel", ' ', "010  -4123456", "    T8"), ""}, true,
     "Snel", "010-4123456", 2400, 2, "24", "", "", 0, 0, true, false, {.speedClass = 6}, true, ""},
    {"no flag: speed 0, code of maxSpeed", [](ConversionSettings& s) { s.maxSpeed = 9600; },
     {entryLine("Onbekend", ' ', "010  -4123456", ""), ""}, true,
     "Onbekend", "010-4123456", 0, 4, "24", "", "", 0, 0, true, false, {}, true, ""},
    {"maxSpeed 28800, every flag", [](ConversionSettings& s) { s.maxSpeed = 28800; },
     {entryLine("Maasstad Data", ' ', "010  -4123456", "1294T8"), ""}, true,
     "Maasstad Data", "010-4123456", 28800, 6, "24", "", "", 0, 0, true, false, {.speedClass = 6}, true, ""},
    {"name of 27 columns keeps 25", none,
     {entryLine("ABCDEFGHIJKLMNOPQRSTUVWXYZ!", ' ', "010  -4123456", "12"), ""}, true,
     "ABCDEFGHIJKLMNOPQRSTUVWXY", "010-4123456", 2400, 2, "24", "", "", 0, 0, true, false, {.speedClass = 2}, true, ""},
    {"name followed by a tab keeps it", none,
     {entryLine("Tab BBS\t", ' ', "010  -4123456", "12"), ""}, true,
     "Tab BBS\t", "010-4123456", 2400, 2, "24", "", "", 0, 0, true, false, {.speedClass = 2}, true, ""},
    {"OFFLINE number: no area code, not in base area",
     [](ConversionSettings& s) { s.typedAreaCode = "050"; s.ownAreaRow = 2; s.onlyBaseArea = true; },
     {entryLine("Domstad BBS", '-', "OFFLINE", "129"), descriptionLine("Tijdelijk uit de lucht"), ""}, true,
     "Domstad BBS", "OFFLINE", 9600, 4, "24", "Tijdelijk uit de lucht", "", 0, 0, false, false,
     {.offlineCount = 1, .speedClass = 3}, true, ""},
    {"NAAM-MOD kept without dropNoNumber", none,
     {entryLine("Zoetermeer Point", '!', "NAAM-MOD", "12"), ""}, true,
     "Zoetermeer Point", "NAAM VERANDERD!", 2400, 2, "24", "", "", 0, 0, true, false,
     {.nameChangeCount = 1, .speedClass = 2}, true, ""},
    {"NAAM-MOD dropped with dropNoNumber", [](ConversionSettings& s) { s.dropNoNumber = true; },
     {entryLine("Zoetermeer Point", '!', "NAAM-MOD", "12"), ""}, true,
     "Zoetermeer Point", "NAAM VERANDERD!", 2400, 2, "24", "", "", 0, 0, false, false,
     {.nameChangeCount = 1, .speedClass = 2}, true, ""},
    {"line of 61 characters has no hours", none,
     {entryLine("Eenenzestig", ' ', "010  -4123456", "12", "2"), ""}, true,
     "Eenenzestig", "010-4123456", 2400, 2, "24", "", "", 0, 0, true, false, {.speedClass = 2}, true, ""},
    {"line of 62 characters: hours without end", none,
     {entryLine("Tweeenzestig", ' ', "010  -4123456", "12", "22"), ""}, true,
     hoursName("Tweeenzestig"), "010-4123456", 2400, 2, "22 - ", "", "", 0, 0, true, false,
     {.not24hCount = 1, .speedClass = 2}, true, ""},
    {"hours, name of 10 characters", none,
     {entryLine("Martini To", ' ', "050  -123456", "1294", "18-24"), ""}, true,
     hoursName("Martini To"), "050-123456", 19200, 5, "18 - 24", "", "", 0, 0, true, false,
     {.not24hCount = 1, .speedClass = 4}, true, ""},
    {"only24Hours drops an entry with hours", [](ConversionSettings& s) { s.only24Hours = true; },
     {entryLine("Purmerend Online", '*', "02990-23456", "12", "23-07"), ""}, true,
     hoursName("Purmerend Online"), "02990-23456", 2400, 2, "23 - 07", "", "", 0, 0, false, false,
     {.changedCount = 1, .not24hCount = 1, .speedClass = 2}, true, ""},

    // What is left in currentLine.
    {"empty entry line reads nothing", none, {"", volgende}, true,
     "", "-", 0, 5, "24", "", "", 0, 0, true, false, {}, true, volgende},
    {"two descriptions, then the next block", none, {grachten, bestanden, scripts, "", volgende}, true,
     "Grachtengordel BBS", "020-6231234", 19200, 5, "24", "Bestanden en berichten", "Telix-scripts en SALT", 0, 0,
     true, false, {.newCount = 1, .speedClass = 4}, true, volgende},
    {"three descriptions: the third is passed over", none,
     {grachten, bestanden, scripts, descriptionLine("Derde regel"), ""}, true,
     "Grachtengordel BBS", "020-6231234", 19200, 5, "24", "Bestanden en berichten", "Telix-scripts en SALT", 0, 0,
     true, false, {.newCount = 1, .speedClass = 4}, true, ""},
    {"last entry, one description, no final line end", none, {grachten, bestanden}, false,
     "Grachtengordel BBS", "020-6231234", 19200, 5, "24", "Bestanden en berichten", "", 0, 0, true, false,
     {.newCount = 1, .speedClass = 4}, true, ""},
    {"entry line last in the file", none, {grachten}, false,
     "Grachtengordel BBS", "020-6231234", 19200, 5, "24", "", "", 0, 0, true, false,
     {.newCount = 1, .speedClass = 4}, true, ""},
    {"short description lines give what exists", none,
     {grachten, descriptionLine("").substr(0, 20), pad(descriptionLine("ab"), 30, ' '), volgende}, true,
     "Grachtengordel BBS", "020-6231234", 19200, 5, "24", "", "ab", 0, 0, true, false,
     {.newCount = 1, .speedClass = 4}, false, ""},

    // Base area.
    {"onlyBaseArea without own row selects nothing", [](ConversionSettings& s) { s.onlyBaseArea = true; },
     {martini, ""}, true,
     "Martini Toren", "050-123456", 19200, 5, "24", "", "", 0, 0, false, false, {.speedClass = 4}, true, ""},
    {"onlyBaseArea, entry in own base area",
     [](ConversionSettings& s) { s.onlyBaseArea = true; s.ownAreaRow = 1; },
     {grachten, ""}, true,
     "Grachtengordel BBS", "020-6231234", 19200, 5, "24", "", "", 0, 0, true, true,
     {.newCount = 1, .baseAreaCount = 1, .speedClass = 4}, true, ""},
    {"onlyBaseArea, entry elsewhere", [](ConversionSettings& s) { s.onlyBaseArea = true; s.ownAreaRow = 1; },
     {martini, ""}, true,
     "Martini Toren", "050-123456", 19200, 5, "24", "", "", 0, 0, false, false, {.speedClass = 4}, true, ""},
    {"markBaseArea cuts a long name to 25", [](ConversionSettings& s) { s.markBaseArea = true; s.ownAreaRow = 1; },
     {entryLine(longName, ' ', "075  -171717", "129"), ""}, true,
     "[!]Amsterdamse Grachtenpo", "075-171717", 9600, 4, "24", "", "", 0, 0, true, true,
     {.baseAreaCount = 1, .speedClass = 3}, true, ""},
    {"hours replace the base-area mark", [](ConversionSettings& s) { s.markBaseArea = true; s.ownAreaRow = 1; },
     {entryLine(longName, ' ', "075  -171717", "129", "23-07"), ""}, true,
     "Amsterdamse Grachtenpos *", "075-171717", 9600, 4, "23 - 07", "", "", 0, 0, true, true,
     {.baseAreaCount = 1, .not24hCount = 1, .speedClass = 3}, true, ""},
    {"row holding the code twice marks and counts twice",
     [](ConversionSettings& s) { s.markBaseArea = true; s.ownAreaRow = 2; },
     {martini, ""}, true,
     "[!][!]Martini Toren", "050-123456", 19200, 5, "24", "", "", 0, 0, true, true,
     {.baseAreaCount = 2, .speedClass = 4}, true, ""},
    {"five-digit area code in its row", [](ConversionSettings& s) { s.onlyBaseArea = true; s.ownAreaRow = 3; },
     {entryLine("Hoogezand Express", '+', "05981-12345", "12"), ""}, true,
     "Hoogezand Express", "05981-12345", 2400, 2, "24", "", "", 0, 0, true, true,
     {.newCount = 1, .baseAreaCount = 1, .speedClass = 2}, true, ""},

    {"own base area, dropped again by a later rule",
     [](ConversionSettings& s) { s.onlyBaseArea = true; s.ownAreaRow = 1; s.onlyNew = true; },
     {entryLine("Grachten Oud", ' ', "020  -6231234", "1294"), ""}, true,
     "Grachten Oud", "020-6231234", 19200, 5, "24", "", "", 0, 0, false, true,
     {.baseAreaCount = 1, .speedClass = 4}, true, ""},
    // Exclusion, new only, maximum speed.
    {"exclusion: name and number count once", none, {boycotted, ""}, true,
     "De Kwartelslag BBS", "099-123456", 19200, 5, "24", "", "", 0, 0, false, false,
     {.speedClass = 4, .excludedCount = 1}, true, ""},
    {"exclusion by number alone", none, {entryLine("Andere BBS", ' ', "099  -654321", "12"), ""}, true,
     "Andere BBS", "099-654321", 2400, 2, "24", "", "", 0, 0, false, false,
     {.speedClass = 2, .excludedCount = 1}, true, ""},
    {"onlyNew drops a changed entry, still counted", [](ConversionSettings& s) { s.onlyNew = true; },
     {entryLine("Gewijzigd", '*', "010  -4123456", "12"), ""}, true,
     "Gewijzigd", "010-4123456", 2400, 2, "24", "", "", 0, 0, false, false,
     {.changedCount = 1, .speedClass = 2}, true, ""},
    {"onlyMaxSpeed 19200 keeps flag 4", [](ConversionSettings& s) { s.onlyMaxSpeed = true; s.maxSpeed = 19200; },
     {entryLine("Vier", ' ', "010  -4123456", "   4"), ""}, true,
     "Vier", "010-4123456", 19200, 5, "24", "", "", 0, 0, true, false, {.speedClass = 4}, true, ""},
    {"onlyMaxSpeed 28800 drops flags 4 and T",
     [](ConversionSettings& s) { s.onlyMaxSpeed = true; s.maxSpeed = 28800; },
     {entryLine("Vier en T", ' ', "010  -4123456", "   4T"), ""}, true,
     "Vier en T", "010-4123456", 19200, 5, "24", "", "", 0, 0, false, false, {.speedClass = 5}, true, ""},
    {"onlyMaxSpeed drops an entry without flags", [](ConversionSettings& s) { s.onlyMaxSpeed = true; },
     {entryLine("Onbekend", ' ', "010  -4123456", ""), ""}, true,
     "Onbekend", "010-4123456", 0, 5, "24", "", "", 0, 0, false, false, {}, true, ""},

    // Off-line.
    {"OFFLINE ending in column 46: only the rule sees it", [](ConversionSettings& s) { s.dropNoNumber = true; },
     {entryLine("Laat Offline", ' ', "        OFFLINE", "12"), ""}, true,
     "Laat Offline", "-  OFFLIN", 2400, 2, "24", "", "", 0, 0, false, false, {.speedClass = 2}, true, ""},
    {"off-line report: OFFLINE in column 46 counts", [](ConversionSettings& s) { s.offlineReport = true; },
     {entryLine("Laat Offline", ' ', "        OFFLINE", "12"), ""}, true,
     "Laat Offline", "-  OFFLIN", 2400, 2, "24", "", "", 0, 0, true, false, {.speedClass = 2}, true, ""},
    {"off-line report keeps an excluded off-line entry", [](ConversionSettings& s) { s.offlineReport = true; },
     {entryLine("De Kwartelslag BBS", '-', "OFFLINE", "12"), ""}, true,
     "De Kwartelslag BBS", "OFFLINE", 2400, 2, "24", "", "", 0, 0, true, false,
     {.offlineCount = 1, .speedClass = 2, .excludedCount = 1}, true, ""},
    {"off-line report drops a keyword match",
     [](ConversionSettings& s) { s.offlineReport = true; s.onlyKeyword = true; s.keyword = "berichten"; },
     {grachten, bestanden, ""}, true,
     "Grachtengordel BBS", "020-6231234", 19200, 5, "24", "Bestanden en berichten", "", 14, 0, false, false,
     {.newCount = 1, .speedClass = 4}, true, ""},

    // Keyword.
    {"onlyKeyword selects an excluded entry", [](ConversionSettings& s) { s.onlyKeyword = true; s.keyword = "scripts"; },
     {boycotted, scripts, ""}, true,
     "De Kwartelslag BBS", "099-123456", 19200, 5, "24", "Telix-scripts en SALT", "", 7, 0, true, false,
     {.speedClass = 4, .excludedCount = 1}, true, ""},
    {"onlyKeyword selects outside the own base area",
     [](ConversionSettings& s) { s.onlyBaseArea = true; s.onlyKeyword = true; s.keyword = "salt"; },
     {martini, scripts, ""}, true,
     "Martini Toren", "050-123456", 19200, 5, "24", "Telix-scripts en SALT", "", 18, 0, true, false,
     {.speedClass = 4}, true, ""},
    {"onlyKeyword selects again what the hours and off-line rules dropped", [](ConversionSettings& s) {
       // The entry is off-line and has hours, so two rules drop it before the keyword "uit", at
       // position 11 of its description, selects it again. Its counters for off-line and for hours
       // go up all the same.
       s.only24Hours = true; s.dropNoNumber = true; s.onlyKeyword = true; s.keyword = "uit"; },
     {entryLine("Domstad BBS", '-', "OFFLINE", "129", "18-24"), descriptionLine("Tijdelijk uit de lucht"), ""}, true,
     hoursName("Domstad BBS"), "OFFLINE", 9600, 4, "18 - 24", "Tijdelijk uit de lucht", "", 11, 0, true, false,
     {.offlineCount = 1, .not24hCount = 1, .speedClass = 3}, true, ""},
    {"onlyKeyword drops an entry without it", [](ConversionSettings& s) { s.onlyKeyword = true; s.keyword = "doors"; },
     {grachten, bestanden, scripts, ""}, true,
     "Grachtengordel BBS", "020-6231234", 19200, 5, "24", "Bestanden en berichten", "Telix-scripts en SALT", 0, 0,
     false, false, {.newCount = 1, .speedClass = 4}, true, ""},
    {"keyword in both descriptions: one [S], two positions",
     [](ConversionSettings& s) { s.markKeyword = true; s.keyword = "bbs"; },
     {martini, descriptionLine("Beste BBS van het land"), descriptionLine("Bel de bbs nu"), ""}, true,
     "[S]Martini Toren", "050-123456", 19200, 5, "24", "Beste BBS van het land", "Bel de bbs nu", 7, 8, true, false,
     {.speedClass = 4}, true, ""},
    {"small keyword, mixed-case description", [](ConversionSettings& s) { s.onlyKeyword = true; s.keyword = "telix"; },
     {martini, descriptionLine("Veel TeLiX scripts"), ""}, true,
     "Martini Toren", "050-123456", 19200, 5, "24", "Veel TeLiX scripts", "", 6, 0, true, false, {.speedClass = 4},
     true, ""},
    {"keyword only in the second description", [](ConversionSettings& s) { s.markKeyword = true; s.keyword = "salt"; },
     {grachten, bestanden, scripts, ""}, true,
     "[S]Grachtengordel BBS", "020-6231234", 19200, 5, "24", "Bestanden en berichten", "Telix-scripts en SALT", 0, 18,
     true, false, {.newCount = 1, .speedClass = 4}, true, ""},
    {"keyword mark after the hours form", [](ConversionSettings& s) { s.markKeyword = true; s.keyword = "telix"; },
     {entryLine(longName, ' ', "075  -171717", "129", "23-07"), scripts, ""}, true,
     "[S]Amsterdamse Grachtenpo", "075-171717", 9600, 4, "23 - 07", "Telix-scripts en SALT", "", 1, 0, true, false,
     {.not24hCount = 1, .speedClass = 3}, true, ""},
    {"keyword and base-area marks combine", [](ConversionSettings& s) {
       // The base-area marks go on first, one for each match in row 2, and the keyword mark comes
       // in front of them: "[S][!][!]Martini Toren" is 22 characters and so escapes the cut at 25.
       s.markKeyword = true; s.keyword = "telix"; s.markBaseArea = true; s.ownAreaRow = 2; },
     {martini, scripts, ""}, true,
     "[S][!][!]Martini Toren", "050-123456", 19200, 5, "24", "Telix-scripts en SALT", "", 1, 0, true, true,
     {.baseAreaCount = 2, .speedClass = 4}, true, ""},
    {"keyword before column 29: a match outside the description",
     [](ConversionSettings& s) { s.onlyKeyword = true; s.markKeyword = true; s.keyword = "telix"; },
     {martini, pad("Telix", 28, ' ') + "Geen trefwoord hier", ""}, true,
     "[S]Martini Toren", "050-123456", 19200, 5, "24", "Geen trefwoord hier", "", 229, 0, true, false,
     {.speedClass = 4}, true, ""},
    {"keyword starting in column 28 has position 0", [](ConversionSettings& s) { s.onlyKeyword = true; s.keyword = "xy"; },
     {martini, std::string(27, ' ') + "xyz", ""}, true,
     "Martini Toren", "050-123456", 19200, 5, "24", "yz", "", 0, 0, true, false, {.speedClass = 4}, true, ""},
    {"empty keyword: onlyKeyword and markKeyword do nothing",
     [](ConversionSettings& s) { s.onlyKeyword = true; s.markKeyword = true; },
     {martini, scripts, ""}, true,
     "Martini Toren", "050-123456", 19200, 5, "24", "Telix-scripts en SALT", "", 0, 0, true, false,
     {.speedClass = 4}, true, ""},

    // Lines no list should hold.
    {"255 bytes of high bytes, NUL and tabs", [](ConversionSettings& s) { s.keyword = "\x81\xFF"; },
     {oddEntry, oddDescription, oddDescription}, true,
     oddName + std::string(14, ' ') + " *", "020-6231234", 19200, 5, "10 - \x9F\xE1",
     std::string("\x00\x81\xFF", 3) + std::string(47, '\xB0'), std::string("\x00\x81\xFF", 3) + std::string(47, '\xB0'),
     2, 2, true, false, {.newCount = 1, .not24hCount = 1, .speedClass = 4}, false, ""},
    {"line beyond 255 bytes: the reader keeps 255", none,
     {grachten, pad(descriptionLine("Lang"), 400, 'x'), ""}, true,
     "Grachtengordel BBS", "020-6231234", 19200, 5, "24", pad("Lang", 50, 'x'), "", 0, 0, true, false,
     {.newCount = 1, .speedClass = 4}, true, ""},
};
// clang-format on

class ListEntryTable : public testing::TestWithParam<EntryCase> {};

// Runs one row of the table through a fresh ListEntryRun, so nothing can pass from one case to
// another.
TEST_P(ListEntryTable, GivesTheEntryItsCountsAndTheBlockItsEnd) {
  const EntryCase& c = GetParam();
  ListEntryRun run;
  c.configure(run.settings());
  run.openList(c.list, c.finalLineEnd);
  ListBlock block;
  ASSERT_TRUE(run.nextBlock(block));
  // A copy, taken before the entry is read, so that the comparison at the end is with the old
  // value and not with the same object.
  const ConversionSettings before = run.settings();
  const EntryVerdict verdict = run.read(block);

  const BbsEntry& e = verdict.entry;
  EXPECT_EQ(e.name.view(), c.name);
  EXPECT_EQ(e.number.view(), c.number);
  EXPECT_EQ(e.speed, c.speed);
  EXPECT_EQ(e.baudCode, c.baudCode);
  // No case here lets the shown speed differ from the speed, so both are held to the one expected
  // value.
  EXPECT_EQ(e.shownSpeed, c.speed);
  EXPECT_EQ(e.hasHours, c.hoursText != "24");
  EXPECT_EQ(e.hoursText.view(), c.hoursText);
  EXPECT_EQ(e.description1.view(), c.description1);
  EXPECT_EQ(e.description2.view(), c.description2);
  EXPECT_EQ(e.keywordPos1, c.keywordPos1);
  EXPECT_EQ(e.keywordPos2, c.keywordPos2);
  EXPECT_EQ(e.selected, c.selected);
  EXPECT_EQ(e.inBaseArea, c.inBaseArea);
  // The verdict holds the outcome of one entry; adding it to counters that start at zero shows
  // exactly what that entry contributes to a run.
  RunCounters counted;
  counted += verdict.counts;
  expectCounts(counted, c.counts);
  // A list that stops after the entry line or after one description still gives an ended block.
  // One that stops after two or more descriptions, with no empty line, gives false. The cases
  // without a final line end and the one with the short description lines show the two sides.
  EXPECT_EQ(block.ended, c.ended);
  ListBlock next;
  const bool more = run.nextBlock(next);
  // Shows where the reader stands after the block: a third description must be passed over and not
  // come back as the next entry. An empty expectation covers the end of the list.
  EXPECT_EQ(more ? std::string(next.entryLine()) : std::string(), c.nextEntryLine);

  // Read again, the block gives the same entry: nothing of the run changed.
  const EntryVerdict again = run.read(block);
  // Guards against marks being added to the block itself or matches piling up: a second reading
  // would then give another name or a higher count.
  EXPECT_EQ(again.entry.name.view(), e.name.view());
  EXPECT_EQ(again.entry.selected, e.selected);
  EXPECT_EQ(again.counts.baseAreaMatches, verdict.counts.baseAreaMatches);
  EXPECT_EQ(run.settings().keyword.view(), before.keyword.view());
}

// Test names in GoogleTest must be unique and may not hold blanks or punctuation, so the label is
// reduced to its letters and digits. "maxSpeed 2400, flags 1 2 9" becomes "maxSpeed2400flags129";
// two labels that differ just in punctuation would clash.
INSTANTIATE_TEST_SUITE_P(ListEntryLines, ListEntryTable, testing::ValuesIn(entryCases),
                         [](const testing::TestParamInfo<EntryCase>& param) {
                           std::string name;
                           for (char ch : std::string(param.param.label))
                             if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))
                               name += ch;
                           return name;
                         });

// An entry never carries values of the entry before it: no speed, no area
// code, no base area borrowed.
TEST(ListEntrySequence, AnEntryWithoutFlagsOrNumberTakesNothingFromThePreviousEntry) {
  // The first entry has to carry something that could leak: it lies in row 1, its speed is held to
  // 2400 and its area code is 020. The assertions on it stop the test if that is not so, since the
  // checks on the second entry would then prove nothing.
  ListEntryRun run;
  run.settings().ownAreaRow = 1;
  run.settings().maxSpeed = 2400;
  run.openList({grachten, "", entryLine("Domstad BBS", '-', "OFFLINE", ""), ""});
  const EntryVerdict first = run.readNext();
  ASSERT_TRUE(first.entry.inBaseArea);
  ASSERT_EQ(first.entry.speed, 2400);
  ASSERT_EQ(first.entry.areaCodePart.view(), "020");

  const EntryVerdict second = run.readNext();
  const BbsEntry& e = second.entry;
  EXPECT_EQ(e.number.view(), "OFFLINE");
  EXPECT_EQ(e.areaCodePart.view(), "");
  EXPECT_EQ(e.localPart.view(), "");
  EXPECT_FALSE(e.inBaseArea);
  EXPECT_EQ(e.speed, 0);
  EXPECT_EQ(e.shownSpeed, 0);
  // Comes from the user's top speed of 2400, not from the previous entry, which happens to have
  // the same code.
  EXPECT_EQ(e.baudCode, 2);
  EXPECT_EQ(second.counts.baseAreaMatches, 0u);
}

TEST(ListEntrySequence, AnEntryWithoutHoursHasNoneOfThoseOfTheEntryBefore) {
  ListEntryRun run;
  // Neither onlyKeyword nor markKeyword is set, yet the position is still filled in: "BBS" starts
  // at 5 in "Een BBS". That gives the second entry a position it could wrongly keep.
  run.settings().keyword = "bbs";
  run.openList({entryLine("Met Uren", ' ', "010  -4123456", "12", "18-24"), descriptionLine("Een BBS"), "",
                entryLine("Zonder Uren", ' ', "010  -4123456", "12"), descriptionLine("Niets"), ""});
  ASSERT_EQ(run.readNext().entry.keywordPos1, 5);
  const EntryVerdict second = run.readNext();
  const BbsEntry& e = second.entry;
  EXPECT_EQ(e.name.view(), "Zonder Uren");
  EXPECT_FALSE(e.hasHours);
  EXPECT_EQ(e.hoursText.view(), "24");
  EXPECT_EQ(e.keywordPos1, 0);
  EXPECT_EQ(e.description1.view(), "Niets");
  EXPECT_FALSE(second.counts.notAllDay);
}

// The run puts the keyword in capitals once; an empty entry line (an empty
// line right after a block) gives its length too, and counts nothing.
TEST(ListEntryKeyword, GivesItsLengthAlsoOnNoLine) {
  // Calls processEntry directly, without the helper that makes capitals, so the keyword is written
  // here in the form the run would pass. Its length of 5 counts the accented letter as one byte.
  ConversionSettings settings;
  settings.keyword = "T\x82LIX";  // the accented letter stays as it is
  BaseAreaTable table;
  ListBlock noLine;
  // The entry line counts as a line even when it is empty, so this is a block of one line and not
  // a block of none.
  noLine.lineCount = 1;
  noLine.ended = true;
  const EntryVerdict verdict = processEntry(settings, table, noLine);
  EXPECT_EQ(verdict.entry.keywordLength, 5);
  EXPECT_TRUE(verdict.entry.name.empty());
  RunCounters counted;
  counted += verdict.counts;
  EXPECT_TRUE(counted == RunCounters{});
}

TEST(ListEntryCounters, GoOnPastSixteenBits) {
  ListEntryRun run;
  RunCounters c;
  // One more makes 65536, which a 16-bit counter would turn into 0. A single entry reaches the
  // three counters at once: '+' makes it new, its flags end in class 4, and it is excluded.
  c.newCount = 65535;
  c.speedClassCount[4] = 65535;
  c.excludedCount = 65535;
  run.openList({entryLine("De Kwartelslag BBS", '+', "099  -123456", "1294"), ""});
  c += run.readNext().counts;
  EXPECT_EQ(c.newCount, 65536u);
  EXPECT_EQ(c.speedClassCount[4], 65536u);
  EXPECT_EQ(c.excludedCount, 65536u);
}

// The cases fit this reading: the first character is dropped unseen, the rest is read as a signed
// number, and if that rest has three or more characters the last digit becomes 0. So "0513" gives
// 510, "050" gives 50, and "0+12" gives 10 because the sign counts as a character. Text that is no
// number gives 0, as does 40000, which is beyond a signed 16-bit number.
TEST(ListEntryAreaCode, IsNormalisedAsTheBaseAreaTableStoresIt) {
  struct Case {
    const char* areaCodePart;
    int expected;
  } cases[] = {
      {"050", 50},   {"0513", 510},   {"05981", 5980}, {"020", 20},       {"0", 0},     {"", 0},
      {"0a5", 0},    {"0 50", 50},    {"x50", 50},     {"05-9", 0},       {"0+12", 10}, {"012345", 12340},
      {"040000", 0}, {"03276", 3270}, {"0-5", -5},     {"0-1234", -1230}, {"09", 9},    {"05a", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(normalisedEntryAreaCode(c.areaCodePart), c.expected) << c.areaCodePart;
}

// 14400 and 19200 share code 5, and 0 falls back to 1, the same code as 1200.
TEST(ListEntryBaudCode, OfTheUsersTopSpeed) {
  struct Case {
    long maxSpeed;
    int code;
  } cases[] = {{1200, 1}, {2400, 2}, {9600, 4}, {14400, 5}, {19200, 5}, {28800, 6}, {0, 1}};
  for (const Case& c : cases) EXPECT_EQ(baudCodeForMaxSpeed(c.maxSpeed), c.code) << c.maxSpeed;
}

// The manual selection screen comes only for an entry that is still
// selected, and never in the off-line report.
TEST(ListEntryManualSelection, IsAskedOnlyWhenItsConditionsHold) {
  // The first row meets the three conditions and each row after it breaks exactly one, so a
  // condition that is dropped from the code makes its own row fail.
  struct Case {
    const char* label;
    bool manual;
    bool offlineReport;
    bool selected;
    bool asked;
  } cases[] = {
      {"all conditions", true, false, true, true},
      {"manual selection off", false, false, true, false},
      {"off-line report", true, true, true, false},
      {"entry not selected", true, false, false, false},
  };
  for (const Case& c : cases) {
    ConversionSettings s;
    s.manualSelection = c.manual;
    s.offlineReport = c.offlineReport;
    BbsEntry entry;
    entry.selected = c.selected;
    EXPECT_EQ(showsManualSelection(s, entry), c.asked) << c.label;
  }
}

// The one step both readings of the list take: a block counts as a BBS
// of the list when an empty line ended it and its entry has a name, and a
// counted entry goes out when the rules selected it.
TEST(ListJudgeBlock, CountsEndedNamedBlocksAndSendsOutTheSelected) {
  // The first two rows use the same line and differ only in `ended`, so the missing empty line
  // alone keeps the second from counting. The nameless line still has its number in column 32 and
  // its flags in column 48. The last row has no '+' and falls to onlyNew, which shows that an
  // entry can count and yet not go out.
  struct Case {
    const char* what;
    std::string entryLine;
    bool ended;
    bool onlyNew;
    bool counted, goesOut;
  } cases[] = {
      {"ended and named", grachten, true, false, true, true},
      {"named, cut off by the end", grachten, false, false, false, false},
      {"ended, no name", std::string(31, ' ') + "020  -6231234   1294", true, false, false, false},
      {"an empty entry line", "", true, false, false, false},
      {"counted, not selected", martini, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConversionSettings settings;
    settings.onlyNew = c.onlyNew;
    BaseAreaTable table;
    ListBlock block;
    // The block is filled by hand, without a list or reader, so `ended` can be set freely against
    // any entry line.
    block.lines[0] = c.entryLine;
    block.lineCount = 1;
    block.ended = c.ended;
    const EntryVerdict verdict = judgeBlock(settings, table, block);
    EXPECT_EQ(verdict.counts.counted, c.counted);
    EXPECT_EQ(verdict.goesOut(), c.goesOut);
    RunCounters counters;
    counters += verdict.counts;
    // `counted` reaches the run's total through the addition, so a block that does not count must
    // leave totalCount at 0.
    EXPECT_EQ(counters.totalCount, c.counted ? 1u : 0u);
    // The rest is the entry's own verdict.
    const EntryVerdict entry = processEntry(settings, table, block);
    // judgeBlock must add its decision without changing the entry, so the same block given to
    // processEntry has to yield the same name and selection.
    EXPECT_EQ(verdict.entry.name.view(), entry.entry.name.view());
    EXPECT_EQ(verdict.entry.selected, entry.entry.selected);
  }
}

}  // namespace
}  // namespace kwartel
