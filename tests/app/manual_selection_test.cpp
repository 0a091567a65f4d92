/*
 * Checks the form that asks the user about one entry at a time: its frame, its fields, and what
 * each key does to the entry and to the run. Most tests script the keys, draw the screen with
 * prepareScreen, fill an entry with setEntry and call askManualSelection, which uses up one key
 * for each entry shown. Text and colours are then read back from the screen buffer by column and
 * row, both counted from 1. The last test makes its entry from list lines through processEntry, so
 * that the keyword's position comes from a real match.
 */
#include "app/manual_selection.h"

#include <string>
#include <vector>

#include "app/conversion_run.h"
#include "console/backend.h"
#include "list/process_entry.h"
#include "list/selection_rules.h"
#include "output/output_writer.h"
#include "support/test_support.h"

namespace kwartel {
namespace {

using test::foregroundAt;
using test::screenRow;
using test::screenText;

// A run with the entry the form asks about.
struct FormRun : test::ScriptedRun {
  using ScriptedRun::ScriptedRun;
  // Kept beside the run state because askManualSelection takes both and can change both: selected
  // in the entry, manualSelection in the settings.
  BbsEntry entry;
};

// One letter per cell for the colour of columns 1..last of a row, so that a
// row's colours read as one line: c cyan, r red, g light grey, y yellow, w white.
std::string coloursOf(const ScreenBuffer& screen, int row, int last = 79) {
  // The letter at index i is the colour of column i + 1, so substr(48, 11) on a result gives
  // columns 49 to 59.
  std::string letters;
  for (int column = 1; column <= last; ++column) {
    switch (foregroundAt(screen, column, row)) {
      case colour::cyan: letters += 'c'; break;
      case colour::red: letters += 'r'; break;
      case colour::lightGrey: letters += 'g'; break;
      case colour::yellow: letters += 'y'; break;
      case colour::white: letters += 'w'; break;
      // No expected row contains a question mark, so an unforeseen colour fails the comparison
      // while the letters after it keep their places.
      default: letters += '?'; break;
    }
  }
  return letters;
}

std::string run(char letter, int count) { return std::string(static_cast<std::size_t>(count), letter); }

// The screen as the run leaves it before the first entry: the progress
// lines on rows 6 and 7, the form from row 8 on.
void prepareScreen(RunState& state) {
  state.console.gotoXY(1, 6);
  writeProgressHeading(state.console, outputKind(state.settings.outputMode), "ZEBlijst");
  // The tests look for the fields on fixed rows 11 to 15, so the frame has to begin on row 8,
  // right below the heading.
  drawManualFrame(state);
}

void setEntry(BbsEntry& e, std::string_view name, std::string_view number) {
  // Whatever an earlier entry left behind goes back to its default, and selected goes back to
  // true. Hours, descriptions, keyword positions and flags must therefore be set after this call,
  // not before it.
  e = BbsEntry{};
  e.name = name;
  e.number = number;
  e.shownSpeed = 14400;
}

TEST(ListManualFrame, DrawsRowsEightToEighteenWithTheirBoxCodesAndColours) {
  FormRun r;
  r.console.gotoXY(1, 8);
  drawManualFrame(r.state);
  const ScreenBuffer& s = r.screen();

  EXPECT_EQ(screenRow(s, 8), "[Handmatige Selektie]");
  EXPECT_EQ(coloursOf(s, 8, 21), "g" + run('y', 19) + "g");
  EXPECT_EQ(screenRow(s, 9), "");

  // An edge in column 1, 77 cells and an edge in column 79; column 80 stays blank.
  EXPECT_EQ(screenRow(s, 10), "\xD6" + run('\xC4', 77) + "\xBF");
  EXPECT_EQ(screenRow(s, 16), "\xD3" + run('\xC4', 77) + "\xD9");
  EXPECT_EQ(coloursOf(s, 10), run('c', 79));
  EXPECT_EQ(coloursOf(s, 16), run('c', 79));

  // The edge, 19 characters of label with the colon in column 20, 58 blanks and the right edge
  // make 79. The field's text starts in column 22, one blank behind the colon.
  EXPECT_EQ(screenRow(s, 11), "\xBA  Naam van het BBS:" + run(' ', 58) + "\xB3");
  EXPECT_EQ(screenRow(s, 12), "\xBA  Telefoon Nummer :" + run(' ', 58) + "\xB3");
  EXPECT_EQ(coloursOf(s, 11), "c" + run('y', 18) + run('g', 59) + "c");
  EXPECT_EQ(coloursOf(s, 12), "c" + run('y', 18) + run('g', 59) + "c");

  EXPECT_EQ(screenRow(s, 13), "\xBA         Baudrate :            On-line Tijden:" + run(' ', 31) + "\xB3");
  // Two labels share this row, with grey colons in columns 20 and 47. The blanks from column 48 on
  // are cyan, unlike those of the other fields, until the hours are written over them in their own
  // colours.
  EXPECT_EQ(coloursOf(s, 13), "c" + run('y', 18) + "g" + run('y', 26) + "g" + run('c', 32));

  EXPECT_EQ(screenRow(s, 14), "\xBA  Omschrijving [1]:" + run(' ', 58) + "\xB3");
  // Yellow runs from column 4 up to the opening bracket in column 17; the digit is grey, the
  // closing bracket yellow, and the colon and the field are grey: 3 + 14 + 2 + 59 + 1 = 79.
  EXPECT_EQ(coloursOf(s, 14), "ccc" + run('y', 14) + "gy" + run('g', 59) + "c");
  EXPECT_EQ(screenRow(s, 15), "\xBA" + run(' ', 15) + "[2]:" + run(' ', 58) + "\xB3");
  EXPECT_EQ(coloursOf(s, 15), run('c', 16) + "ygy" + run('g', 59) + "c");

  for (int row = 11; row <= 15; ++row) {
    EXPECT_EQ(s.at(20, row).code, ':') << row;
    EXPECT_EQ(s.at(1, row).code, 186) << row;
    EXPECT_EQ(s.at(79, row).code, 179) << row;
    EXPECT_EQ(s.at(80, row).code, ' ') << row;
  }
  EXPECT_EQ(s.at(47, 13).code, ':');

  EXPECT_EQ(screenRow(s, 17), "");
  const std::string choice = "Kies: [N]iet Selekteren, [A]utomatisch of [elke andere toets] om te selekteren.";
  EXPECT_EQ(screenRow(s, 18), choice);
  // The N, the A and the words between the last brackets are yellow. The parts add up to 7 + 1 +
  // 18 + 1 + 16 + 17 + 19 = 79, which is why the cursor ends in column 80.
  EXPECT_EQ(coloursOf(s, 18, 79), run('g', 7) + "y" + run('g', 18) + "y" + run('g', 16) + run('y', 17) + run('g', 19));
  EXPECT_EQ(s.column(), 80);
  EXPECT_EQ(s.row(), 18);
  // The last words are grey, so yellow must have been set again after them.
  EXPECT_EQ(s.foreground(), colour::yellow);
  for (int row = 19; row <= 25; ++row) EXPECT_EQ(screenRow(s, row), "") << row;
}

TEST(ListManualDisplay, ShowsTheFieldsOfTheEntryAndHidesTheCursor) {
  FormRun r("x");
  prepareScreen(r.state);
  setEntry(r.entry, "Het Kwartelnest", "020-1234567");
  BbsEntry& e = r.entry;
  e.hasHours = true;
  e.hoursFrom = "08";
  e.hoursTo = "23";
  e.description1 = "Files en mail";
  e.description2 = "Tweede regel";
  askManualSelection(r.state, r.entry);
  const ScreenBuffer& s = r.screen();

  EXPECT_EQ(screenText(s, 22, 11, 15), "Het Kwartelnest");
  EXPECT_EQ(screenText(s, 22, 12, 11), "020-1234567");
  EXPECT_EQ(screenText(s, 22, 13, 6), "14400 ");
  EXPECT_EQ(screenText(s, 49, 13, 12), "08 - 23 uur ");
  // Columns 49 to 59: the hours and the word behind them are grey, the dash and the blanks around
  // it yellow.
  EXPECT_EQ(coloursOf(s, 13).substr(48, 11), "ggyyygggggg");
  EXPECT_EQ(screenText(s, 22, 14, 13), "Files en mail");
  EXPECT_EQ(screenText(s, 22, 15, 12), "Tweede regel");
  // The rest of the form is untouched: colons, edges, labels.
  EXPECT_EQ(screenRow(s, 11), "\xBA  Naam van het BBS: Het Kwartelnest" + run(' ', 42) + "\xB3");
  EXPECT_EQ(coloursOf(s, 11), "c" + run('y', 18) + run('g', 59) + "c");
  EXPECT_EQ(coloursOf(s, 14), "ccc" + run('y', 14) + "gy" + run('g', 59) + "c");
  // No tags on row 12 without base area and keyword.
  EXPECT_EQ(screenText(s, 33, 12, 46), run(' ', 46));
  EXPECT_FALSE(s.cursorVisible());
  EXPECT_EQ(s.foreground(), colour::yellow);
  EXPECT_TRUE(r.entry.selected);
}

TEST(ListManualDisplay, WritesTwentyFourHoursWhenTheEntryHasNoHours) {
  FormRun r("x");
  prepareScreen(r.state);
  setEntry(r.entry, "Altijd Open", "-");
  r.entry.hoursFrom = "08";  // left over from an earlier entry: not shown
  askManualSelection(r.state, r.entry);
  // hasHours alone decides: it is false here, so the hour that is set stays off the screen. The
  // six blanks make the check as wide as a field with two hours in it.
  EXPECT_EQ(screenText(r.screen(), 49, 13, 12), "24 uur      ");
  EXPECT_EQ(coloursOf(r.screen(), 13).substr(48, 6), "gggggg");
}

// The base area wins over what the number says: OFFLINE is red outside it and yellow within.
// NAAM-WIJZ is yellow by itself, NAAM VERANDERD! only within the base area.
TEST(ListManualDisplay, ColoursTheNumberYellowOverRedOverGrey) {
  struct Case {
    std::string_view number;
    bool inBaseArea;
    char colourLetter;
  } cases[] = {
      {"020-1234567", false, 'g'},     {"OFFLINE", false, 'r'},        {"NAAM-WIJZ", false, 'y'},
      {"NAAM VERANDERD!", false, 'g'}, {"NAAM VERANDERD!", true, 'y'}, {"020-1234567", true, 'y'},
      {"OFFLINE", true, 'y'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.number) + (c.inBaseArea ? " in base area" : ""));
    FormRun r("x");
    prepareScreen(r.state);
    setEntry(r.entry, "Een BBS", c.number);
    r.entry.inBaseArea = c.inBaseArea;
    askManualSelection(r.state, r.entry);
    const ScreenBuffer& s = r.screen();
    int length = static_cast<int>(c.number.size());
    EXPECT_EQ(screenText(s, 22, 12, length), c.number);
    EXPECT_EQ(coloursOf(s, 12).substr(21, c.number.size()), run(c.colourLetter, length));
    if (c.inBaseArea) {
      EXPECT_EQ(screenText(s, 40, 12, 13), "[Basisgebied]");
      // The tag takes columns 40 to 52, its brackets in yellow and the 11 letters between them in
      // grey.
      EXPECT_EQ(coloursOf(s, 12).substr(39, 13), "y" + run('g', 11) + "y");
    } else {
      EXPECT_EQ(screenText(s, 40, 12, 13), run(' ', 13));
    }
  }
}

TEST(ListManualDisplay, HighlightsTheKeywordInWhiteOverItsCharacters) {
  struct Case {
    const char* what;
    std::string_view description1, description2;
    // Positions count from 1 within a description, so position p is screen column 21 + p: position
    // 10 gives column 31, position 6 column 27. At position 0 nothing is highlighted in that
    // description.
    std::uint8_t pos1, pos2, length;
    int row;          // where the white cells are, 0 for none
    int firstColumn;  // of the white cells
    // Only characters that exist are coloured: "Alleen mail" has 11, so a match of 6 from position
    // 8 covers positions 8 to 11, which is 4 cells.
    int whiteCount;
    // The tag does not depend on a visible highlight: position 30 in "Kort" still shows it, while
    // a keyword length of 0 hides it even with position 10.
    bool tag;
  } cases[] = {
      {"in description 1", "Files en mail voor iedereen", "", 10, 0, 4, 14, 31, 4, true},
      {"in description 2", "Files", "Veel mail", 0, 6, 4, 15, 27, 4, true},
      {"at the first character", "MAIL en files", "", 1, 0, 4, 14, 22, 4, true},
      {"running past the end", "Alleen mail", "", 8, 0, 6, 14, 29, 4, true},
      // A match left of the description wraps round as a byte: no
      // characters there, so no highlight, but the entry did match.
      {"left of the description", "Files en mail", "", 240, 0, 4, 0, 0, 0, true},
      {"behind the description", "Kort", "", 30, 0, 4, 0, 0, 0, true},
      {"without a keyword length", "Files en mail", "", 10, 0, 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FormRun r("x");
    prepareScreen(r.state);
    setEntry(r.entry, "Een BBS", "020-1234567");
    BbsEntry& e = r.entry;
    e.description1 = c.description1;
    e.description2 = c.description2;
    e.keywordPos1 = c.pos1;
    e.keywordPos2 = c.pos2;
    e.keywordLength = c.length;
    askManualSelection(r.state, r.entry);
    const ScreenBuffer& s = r.screen();

    EXPECT_EQ(screenText(s, 22, 14, static_cast<int>(c.description1.size())), c.description1);
    EXPECT_EQ(screenText(s, 22, 15, static_cast<int>(c.description2.size())), c.description2);
    for (int row : {14, 15}) {
      // Both rows are compared whole, so a white cell in the wrong row or column fails too. Row 0,
      // for a case without highlight, matches neither.
      std::string grey = "ccc" + run('y', 14) + "gy" + run('g', 59) + "c";
      if (row == 15) grey = run('c', 16) + "ygy" + run('g', 59) + "c";
      if (row == c.row)
        grey.replace(static_cast<std::size_t>(c.firstColumn - 1), static_cast<std::size_t>(c.whiteCount),
                     run('w', c.whiteCount));
      EXPECT_EQ(coloursOf(s, row), grey) << "row " << row;
    }
    if (c.tag) {
      EXPECT_EQ(screenText(s, 55, 12, 14), "[Sleutelwoord]");
      EXPECT_EQ(coloursOf(s, 12).substr(54, 14), "y" + run('g', 12) + "y");
    } else {
      EXPECT_EQ(screenText(s, 55, 12, 14), run(' ', 14));
    }
    EXPECT_EQ(s.foreground(), colour::yellow);
  }
}

TEST(ListManualDisplay, ClearsTheFieldsAndTagsOfThePreviousEntry) {
  // Two entries, so two keys. The first entry has the longer text in each field and sets off both
  // tags, so that anything left uncleared shows up behind the second.
  FormRun r("xx");
  prepareScreen(r.state);
  setEntry(r.entry, "Een heel lange BBS naam!!", "OFFLINE");
  BbsEntry& e = r.entry;
  e.inBaseArea = true;
  e.shownSpeed = 28800;
  e.hasHours = true;
  e.hoursFrom = "23";
  e.hoursTo = "07";
  e.description1 = run('a', 50);
  e.description2 = "Alleen hier staat het sleutelwoord";
  e.keywordPos2 = 13;
  e.keywordLength = 5;
  askManualSelection(r.state, r.entry);
  // Makes sure there is something to clear; otherwise the checks on the second entry would prove
  // nothing. Position 13 in description 2 is column 21 + 13 = 34.
  ASSERT_EQ(screenText(r.screen(), 55, 12, 14), "[Sleutelwoord]");
  ASSERT_EQ(foregroundAt(r.screen(), 34, 15), colour::white);

  setEntry(r.entry, "Kort", "-");
  r.entry.shownSpeed = 300;
  askManualSelection(r.state, r.entry);
  const ScreenBuffer& s = r.screen();
  // One blank, the 4 letters of the name and 53 blanks fill the 58 cells behind the colon.
  EXPECT_EQ(screenRow(s, 11), "\xBA  Naam van het BBS: Kort" + run(' ', 53) + "\xB3");
  EXPECT_EQ(screenRow(s, 12), "\xBA  Telefoon Nummer : -" + run(' ', 56) + "\xB3");
  EXPECT_EQ(screenRow(s, 13),
            "\xBA         Baudrate : 300" + run(' ', 8) + "On-line Tijden: 24 uur" + run(' ', 24) + "\xB3");
  EXPECT_EQ(screenRow(s, 14), "\xBA  Omschrijving [1]:" + run(' ', 58) + "\xB3");
  EXPECT_EQ(screenRow(s, 15), "\xBA" + run(' ', 15) + "[2]:" + run(' ', 58) + "\xB3");
  EXPECT_EQ(coloursOf(s, 15), run('c', 16) + "ygy" + run('g', 59) + "c");
  // The number was yellow for the base area before; the colour must not carry over.
  EXPECT_EQ(coloursOf(s, 12).substr(21, 1), "g");
}

TEST(ListManualKeys, ActOnTheEntryAndTheModeInEitherCase) {
  struct Case {
    std::string key;
    ManualChoice choice;
    // Esc leaves the entry selected, so this flag alone does not tell the caller that the user
    // stopped: that is in the choice returned.
    bool selected;
    bool manual;
  } cases[] = {
      {"n", ManualChoice::drop, false, true},      {"N", ManualChoice::drop, false, true},
      {"a", ManualChoice::automatic, true, false}, {"A", ManualChoice::automatic, true, false},
      {"x", ManualChoice::keep, true, true},       {"j", ManualChoice::keep, true, true},
      {" ", ManualChoice::keep, true, true},       {"\r", ManualChoice::keep, true, true},
      {"\x1B", ManualChoice::stop, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("key " + c.key);
    FormRun r(c.key);
    r.state.settings.manualSelection = true;
    prepareScreen(r.state);
    setEntry(r.entry, "Een BBS", "020-1234567");
    // A count other than 0 shows that asking neither raises it nor resets it; A and Esc must leave
    // it alone as well.
    r.state.counters.writtenCount = 3;
    EXPECT_EQ(askManualSelection(r.state, r.entry), c.choice);
    EXPECT_EQ(r.entry.selected, c.selected);
    EXPECT_EQ(r.state.settings.manualSelection, c.manual);
    EXPECT_EQ(r.backend.keysLeft(), 0u);
    EXPECT_EQ(r.state.counters.writtenCount, 3u);
    // The form stays: after A and ESC the run clears it.
    EXPECT_EQ(screenRow(r.screen(), 8), "[Handmatige Selektie]");
    // The form goes on to the next entry in yellow; after A and ESC the run
    // writes its own screen in its own colours.
    if (c.choice == ManualChoice::keep || c.choice == ManualChoice::drop)
      EXPECT_EQ(r.screen().foreground(), colour::yellow);
    else
      EXPECT_EQ(r.screen().foreground(), colour::lightGrey);
  }
}

// The user can only drop entries: no key selects an entry that is not
// selected already.
TEST(ListManualKeys, NeverSelectAnEntry) {
  // The key n is left out, since it clears the flag anyway.
  for (const char* key : {"x", "a", "\r"}) {
    SCOPED_TRACE(std::string("key ") + key);
    FormRun r(key);
    r.state.settings.manualSelection = true;
    prepareScreen(r.state);
    setEntry(r.entry, "Een BBS", "020-1234567");
    // Has to come after setEntry, which makes the entry selected again.
    r.entry.selected = false;
    askManualSelection(r.state, r.entry);
    EXPECT_FALSE(r.entry.selected);
  }
}

TEST(ListManualKeys, ASpecialKeyAcceptsTheShownEntryAndItsScanCodeAnswersTheNext) {
  // F1 (0, 59), then n: three entries shown, the third one dropped by the n.
  FormRun r(std::string("\0", 1) + static_cast<char>(key::f1) + "n");
  r.state.settings.manualSelection = true;
  prepareScreen(r.state);
  // Each call takes one byte, not one key press: the 0 keeps the first entry, the 59 keeps the
  // second, and the n drops the third.
  for (bool expected : {true, true, false}) {
    setEntry(r.entry, "Een BBS", "020-1234567");
    askManualSelection(r.state, r.entry);
    EXPECT_EQ(r.entry.selected, expected);
  }
  EXPECT_EQ(r.backend.keysLeft(), 0u);
}

TEST(ListManualKeys, AScanCodeThatIsALetterActsAsThatLetterForTheNextEntry) {
  // F7 gives 0, then 65: the letter A for the next entry shown.
  FormRun r(std::string("\0", 1) + static_cast<char>(65));
  r.state.settings.manualSelection = true;
  prepareScreen(r.state);
  setEntry(r.entry, "Een BBS", "020-1234567");
  askManualSelection(r.state, r.entry);
  EXPECT_TRUE(r.entry.selected);
  // The 0 has kept this entry and left the form on. The 65 still waits in the script and turns the
  // form off at the next entry, although the user typed no letter.
  EXPECT_TRUE(r.state.settings.manualSelection);
  setEntry(r.entry, "Nog een BBS", "020-7654321");
  askManualSelection(r.state, r.entry);
  EXPECT_TRUE(r.entry.selected);
  EXPECT_FALSE(r.state.settings.manualSelection);
}

// An entry line: name in columns 1..30, area code 020 in 32, the local
// number from 38, speed flags from 48.
std::string listEntry(const std::string& name) {
  std::string line = name;
  // Pads a short name and cuts a long one to 31 characters, so that the area code starts in column
  // 32 either way.
  line.resize(31, ' ');
  return line + "020  -6231234  1294";
}

// A match that begins left of the description selects and marks the entry
// but has no characters to highlight. Its position is below 0 for columns
// 1..27, which is not 0, so the keyword tag shows; a match in column 28 has
// position 0 and shows no tag.
TEST(ListManualRun, AMatchLeftOfTheDescriptionShowsNoHighlightAndATagOnlyWhenItsPositionIsNotZero) {
  struct Case {
    std::size_t column;  // where the keyword starts in the description line
    bool tag;
  } cases[] = {{1, true}, {27, true}, {28, false}, {29, true}};
  // The description's text begins in column 29, so the position is the column less 28. Column 1
  // gives -27, which is 229 as a byte, and column 27 gives -1, or 255: both are not 0. Column 28
  // gives 0, and column 29 gives 1, the first character shown.
  for (const Case& c : cases) {
    SCOPED_TRACE("column " + std::to_string(c.column));
    // Blanks stand before the keyword and behind it up to column 38, then letters up to column 60.
    // The longest start, 28 + 5 = 33 characters, is shorter than 38, so neither resize cuts into
    // the keyword.
    std::string line(c.column - 1, ' ');
    line += "TELIX";
    line.resize(28 + 10, ' ');
    line.resize(60, 'd');
    FormRun r("x");
    ListBlock block;
    block.lines[0] = listEntry("Alfa");
    block.lines[1] = line;
    // The entry line, the description and a third line that is left unset.
    block.lineCount = 3;
    block.ended = true;
    ConversionSettings& settings = r.state.settings;
    settings.maxSpeed = 14400;
    settings.manualSelection = true;
    settings.onlyKeyword = true;
    // This setting puts the [S] before the name that is checked below.
    settings.markKeyword = true;
    settings.keyword = "TELIX";
    prepareScreen(r.state);
    r.entry = processEntry(settings, r.state.baseAreas, block).entry;
    // If the entry did not call for the form, the checks on the form would mean nothing, so the
    // test stops here.
    ASSERT_TRUE(showsManualSelection(settings, r.entry));
    EXPECT_EQ(askManualSelection(r.state, r.entry), ManualChoice::keep);

    EXPECT_TRUE(r.entry.selected);
    EXPECT_EQ(r.entry.name.view(), "[S]Alfa");
    EXPECT_EQ(r.backend.keysLeft(), 0u);
    const ScreenBuffer& s = r.screen();
    EXPECT_EQ(screenText(s, 55, 12, 14), c.tag ? "[Sleutelwoord]" : run(' ', 14));
    std::string grey = "ccc" + run('y', 14) + "gy" + run('g', 59) + "c";
    // Index 21 is column 22, the first cell of the description. Only the match in column 29 has
    // characters on the screen to turn white, the five of the keyword.
    if (c.column == 29) grey.replace(21, 5, run('w', 5));
    EXPECT_EQ(coloursOf(s, 14), grey);
  }
}

}  // namespace
}  // namespace kwartel
