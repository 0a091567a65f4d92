// The console operations the screens rely on: writing with wrap and scroll,
// delete line and the work-area clearing built on it, the line input and its
// editing keys, the whole-number reader, the common abort, the multitasker's
// BIOS path and the scripted back end.

#include "console/console.h"

#include "console/multitasker.h"
#include "console/prompts.h"
#include "platform/program_end.h"
#include "support/test_support.h"

namespace kwartel {
namespace {

using test::backgroundAt;
using test::foregroundAt;
using test::screenRow;

// Members are initialised in declaration order, so `backend` must stay above `console`, which is
// constructed from it. A test can ask the backend afterwards how many scripted keys were left.
struct ConsoleRun {
  explicit ConsoleRun(std::string keys = {}) : backend(std::move(keys)), console(backend) {}
  ScriptedBackend backend;
  Console console;
  const ScreenBuffer& screen() const { return console.screen(); }
};

// Puts "row N" on every row from `from` to 25.
void labelRows(Console& console, int from) {
  // The label is at most six characters long, so even the one on row 25 stays far from column 80
  // and does not scroll the labels above it away.
  for (int row = from; row <= 25; ++row) {
    console.gotoXY(1, row);
    console.write("row " + std::to_string(row));
  }
}

TEST(ConsoleWrite, PastColumn80GoesOnAtColumn1OfTheNextRow) {
  ConsoleRun run;
  run.console.gotoXY(78, 3);
  run.console.write("abcde");
  // Columns 78 to 80 take "abc"; "de" lands in columns 1 and 2 of row 4, which leaves the cursor
  // in column 3.
  EXPECT_EQ(test::screenText(run.screen(), 78, 3, 3), "abc");
  EXPECT_EQ(screenRow(run.screen(), 4), "de");
  EXPECT_EQ(run.screen().column(), 3);
  EXPECT_EQ(run.screen().row(), 4);
}

TEST(ConsoleWrite, TheLastCellScrollsTheScreenAndTheNewRowTakesTheCurrentColours) {
  ConsoleRun run;
  labelRows(run.console, 1);
  run.console.setBackground(colour::blue);
  run.console.gotoXY(80, 25);
  // The scroll comes with this character, not with the one after it: the 'x' written at row 25 is
  // found at row 24 straight away, and the cursor waits at the start of an empty row 25.
  run.console.writeChar('x');
  EXPECT_EQ(screenRow(run.screen(), 1), "row 2");
  EXPECT_EQ(run.screen().at(80, 24).code, 'x');
  EXPECT_EQ(screenRow(run.screen(), 25), "");
  // ASSERT stops at the first wrong cell, where EXPECT could report the same failure 80 times.
  for (int column = 1; column <= 80; ++column) ASSERT_EQ(backgroundAt(run.screen(), column, 25), colour::blue);
  EXPECT_EQ(run.screen().column(), 1);
  EXPECT_EQ(run.screen().row(), 25);
}

TEST(ConsoleWrite, LineEndOnRow25Scrolls) {
  ConsoleRun run;
  labelRows(run.console, 1);
  run.console.gotoXY(5, 25);
  // Nothing is written in the last cell here, so the scroll comes from the line end alone.
  run.console.lineEnd();
  EXPECT_EQ(screenRow(run.screen(), 24), "row 25");
  EXPECT_EQ(screenRow(run.screen(), 25), "");
  EXPECT_EQ(run.screen().column(), 1);
  EXPECT_EQ(run.screen().row(), 25);
}

TEST(ConsoleWrite, NumbersInDecimalWithMinusSignAndNoBlanks) {
  ConsoleRun run;
  // The three numbers are written back to back so that a padding blank on either side of one would
  // show up in the joined text.
  run.console.writeNumber(-42);
  run.console.writeNumber(0);
  run.console.writeNumber(65535);
  EXPECT_EQ(screenRow(run.screen(), 1), "-42065535");
}

TEST(ConsoleWrite, ClearScreenBlanksEveryCellInTheCurrentColours) {
  ConsoleRun run;
  labelRows(run.console, 1);
  run.console.setBackground(colour::blue);
  run.console.clearScreen();
  for (int row = 1; row <= 25; ++row) {
    ASSERT_EQ(screenRow(run.screen(), row), "") << row;
    // One column stands for the row. Column 40 lies beyond the labels, so it also shows that cells
    // without text are recoloured.
    ASSERT_EQ(backgroundAt(run.screen(), 40, row), colour::blue) << row;
  }
  EXPECT_EQ(run.screen().column(), 1);
  EXPECT_EQ(run.screen().row(), 1);
}

TEST(ConsoleWrite, DeleteLineMovesTheRowsBelowUpAndLeavesTheCursor) {
  ConsoleRun run;
  labelRows(run.console, 1);
  run.console.setBackground(colour::red);
  run.console.gotoXY(7, 10);
  // Row 10 disappears, rows 11 to 25 each move up one, and the freed row 25 is filled in the
  // background set just before, not in the one the labels were written in.
  run.console.deleteLine();
  EXPECT_EQ(screenRow(run.screen(), 9), "row 9");
  EXPECT_EQ(screenRow(run.screen(), 10), "row 11");
  EXPECT_EQ(screenRow(run.screen(), 24), "row 25");
  EXPECT_EQ(screenRow(run.screen(), 25), "");
  EXPECT_EQ(backgroundAt(run.screen(), 1, 25), colour::red);
  EXPECT_EQ(run.screen().column(), 7);
  EXPECT_EQ(run.screen().row(), 10);
}

TEST(ConsoleWorkArea, ClearingMovesRows19To25UpToRows6To12) {
  ConsoleRun run;
  showBanner(run.console);
  labelRows(run.console, 6);
  run.console.setForeground(colour::yellow);
  clearWorkArea(run.console);
  // The work area moves up by 13 rows: what stood on row 19 is now on row 6, and row 25 ends on
  // row 12. Text low on the screen therefore survives the clearing, and a caller can't count on an
  // empty area below row 6.
  for (int row = 6; row <= 12; ++row) EXPECT_EQ(screenRow(run.screen(), row), "row " + std::to_string(row + 13));
  for (int row = 13; row <= 25; ++row) EXPECT_EQ(screenRow(run.screen(), row), "") << row;
  // Row 3 belongs to the banner above the work area and must stay put. The frame character is one
  // byte in code page 437, so the compared text is 17 bytes long.
  EXPECT_EQ(screenRow(run.screen(), 3).substr(0, 17), "\xB3 DESQview aware.");
  EXPECT_EQ(run.screen().column(), 1);
  EXPECT_EQ(run.screen().row(), 6);
  EXPECT_EQ(run.screen().foreground(), colour::yellow);  // the colours are not touched
}

TEST(ConsoleAbort, InTheMiddleOfAYellowPromptTheMessageStandsGreyAtRow6) {
  ConsoleRun run;
  showBanner(run.console);
  // The banner leaves the cursor at the start of row 6, so this half-finished prompt stands
  // exactly where the abort message has to come. A leftover of it would spoil the comparison of
  // row 6 below.
  run.console.write("Alleen BBS-en in uw ");
  run.console.setForeground(colour::yellow);
  run.console.write("basis");
  try {
    abortRun(run.console);
    // Reached only when abortRun comes back. ADD_FAILURE records the failure without throwing, so
    // the handler below is not entered by it.
    ADD_FAILURE() << "abortRun returned";
  } catch (const ProgramEnd& end) {
    // An abort by the user counts as an orderly end: code 0 and no message for the caller to
    // print, since the screen already carries the text.
    EXPECT_EQ(end.exitCode, 0);
    EXPECT_EQ(end.message, "");
  }
  EXPECT_EQ(screenRow(run.screen(), 6), "KWARTEL afgebroken.");
  // The message is 19 characters long. The colour was yellow when the abort came, so grey in these
  // cells shows that abortRun sets its own colour first.
  for (int column = 1; column <= 19; ++column) EXPECT_EQ(foregroundAt(run.screen(), column, 6), colour::lightGrey);
  EXPECT_EQ(screenRow(run.screen(), 7), "");
  EXPECT_EQ(run.screen().row(), 7);
  EXPECT_TRUE(run.screen().cursorVisible());
}

// ---------------------------------------------------------------------------
// Keys and line input.

TEST(ConsoleKeys, OnlyTheLettersAToZAreUpperCased) {
  // The length is given because the keys contain a 0, at which a plain C string would end. The 0
  // and the ';' after it are the two codes of one special key, and they arrive as two separate
  // reads. 0x82 is an accented letter and must come through unchanged.
  ConsoleRun run(std::string("jz\x82\0;1\x1b", 7));
  std::vector<int> keys;
  for (int i = 0; i < 7; ++i) keys.push_back(run.console.readKeyUpper());
  EXPECT_EQ(keys, (std::vector<int>{'J', 'Z', 0x82, 0, ';', '1', 27}));
}

// The unnamed namespace keeps this type apart from types of the same name in other test programs'
// sources.
struct LineCase {
  const char* name;
  std::string keys;
  std::string line;  // what readLine gives
  std::string echo;  // what row 6 shows from column 1
};

TEST(ConsoleLine, EditingKeysAndTheEcho) {
  // Where letters that are also hex digits follow an escape, the literal is split: "\x1bde" would
  // be read as one long hex escape. The case with zeros passes its length, 7, for the same reason
  // as any text with a 0 inside.
  const LineCase cases[] = {
      {"plain", "050\r", "050", "050"},
      {"line feed is Enter too", "050\n", "050", "050"},
      {"backspace removes the last character", "0501\b\r", "050", "050"},
      {"backspace on an empty line does nothing", "\b\b05\r", "05", "05"},
      {"esc removes everything typed", "abc\x1b" "de\r", "de", "de"},
      {"special keys are not typed", std::string("a\0Kb\0;\r", 7), "ab", "ab"},
      {"accented letters stay as typed", "caf\x82\r", "caf\x82", "caf\x82"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh console for each case, so that the echo of a longer line can't remain behind a
    // shorter one.
    ConsoleRun run(c.keys);
    run.console.gotoXY(1, 6);
    EXPECT_EQ(run.console.readLine(), c.line);
    EXPECT_EQ(screenRow(run.screen(), 6), c.echo);
    // Enter echoes a line end.
    EXPECT_EQ(run.screen().column(), 1);
    EXPECT_EQ(run.screen().row(), 7);
  }
}

TEST(ConsoleLine, TakesAtMost126CharactersAndWrapsItsEcho) {
  std::string typed(130, 'x');
  // Of the 130 characters the last four are dropped, not kept in reserve: the two backspaces take
  // away characters 126 and 125, which leaves 124. The echo agrees, with 80 on row 6 and 44 on row
  // 7.
  ConsoleRun run(typed + "\b\b\r");
  run.console.gotoXY(1, 6);
  EXPECT_EQ(run.console.readLine(), std::string(124, 'x'));
  EXPECT_EQ(screenRow(run.screen(), 6), std::string(80, 'x'));
  EXPECT_EQ(screenRow(run.screen(), 7), std::string(44, 'x'));
}

TEST(ConsoleLine, BackspaceOverAWrappedEchoGoesBackToTheRowAbove) {
  // From column 79 the first two characters fill row 6 and the third wraps to row 7. The first
  // backspace clears that one; the second has to step from column 1 of row 7 back to column 80 of
  // row 6.
  ConsoleRun run(std::string(3, 'x') + "\b\b\r");
  run.console.gotoXY(79, 6);
  EXPECT_EQ(run.console.readLine(), "x");
  EXPECT_EQ(screenRow(run.screen(), 6), std::string(78, ' ') + "x");
  EXPECT_EQ(screenRow(run.screen(), 7), "");
}

TEST(ConsoleLine, AMaskIsEchoedInPlaceOfTheCharacters) {
  ConsoleRun run("geheim\b\r");
  // Six characters are typed and one is taken back, so five mask characters must remain: backspace
  // erases the mask on the screen as well as the character in the line.
  run.console.gotoXY(1, 6);
  EXPECT_EQ(run.console.readLine('*'), "gehei");
  EXPECT_EQ(screenRow(run.screen(), 6), "*****");
}

// ---------------------------------------------------------------------------
// The whole-number reader.

TEST(ConsoleNumber, TakesOneWordAtATimeFromTheLineTypedLast) {
  // The first line serves three reads, with blanks as separators and a sign allowed on either side
  // of zero. After it come an empty line, a line of blanks and "0590", whose leading zero does not
  // make it octal.
  ConsoleRun run("  12 -5 +7\r\r   \r0590\r");
  EXPECT_EQ(run.console.readNumber(false), 12);
  EXPECT_EQ(run.console.readNumber(false), -5);
  EXPECT_EQ(run.console.readNumber(false), 7);
  // The line is used up: empty and blank lines are skipped.
  EXPECT_EQ(run.console.readNumber(false), 590);
  // The reader asked for no key beyond the Enter that closed the last line.
  EXPECT_EQ(run.backend.keysLeft(), 0u);
}

TEST(ConsoleNumber, TheDiscardingVariantDropsTheRestOfTheLine) {
  ConsoleRun run("12 13\r14\r");
  // The true argument throws 13 away together with its line, so the next read has to take a new
  // line and finds 14.
  EXPECT_EQ(run.console.readNumber(true), 12);
  EXPECT_EQ(run.console.readNumber(true), 14);
}

TEST(ConsoleNumber, AWordThatIsNotANumberGivesNothingAndDropsTheLine) {
  // The words cover a letter behind and before the digits, a sign alone, two signs, and a decimal
  // point. A numeric beginning is not accepted by itself: "12a" does not give 12.
  const std::string words[] = {"12a", "a12", "-", "+-3", "1.5"};
  for (const std::string& word : words) {
    SCOPED_TRACE(word);
    ConsoleRun run(word + " 9\r8\r");
    // The 9 behind the bad word is a valid number, but it goes with the rest of the line; the
    // second read therefore gives 8.
    EXPECT_EQ(run.console.readNumber(false), std::nullopt);
    EXPECT_EQ(run.console.readNumber(false), 8);
  }
}

// ---------------------------------------------------------------------------
// The multitasker.

class FakeDesqview : public Multitasker {
 public:
  explicit FakeDesqview(int mode) : mode_(mode) {}
  // The non-zero answer is what makes setUpMultitasker treat DESQview as present.
  std::uint16_t presenceCheck() override { return 0x0250; }
  std::uint16_t shadowBufferQuery(std::uint16_t segment) override {
    // Remembers which segment was asked for, so a test can check the choice made from the video
    // mode. It stays 0 until a query comes.
    askedFor = segment;
    return 0x4321;
  }
  int videoMode() override { return mode_; }
  std::uint16_t askedFor = 0;

 private:
  int mode_;
};

TEST(ConsoleMultitasker, AbsentKeepsDirectVideoAndFetchesNoShadowBuffer) {
  ConsoleRun run;
  NoMultitasker none;
  setUpMultitasker(run.console, none);
  EXPECT_FALSE(run.console.desqviewPresent);
  EXPECT_TRUE(run.console.directVideo());
  EXPECT_EQ(run.console.shadowSegment, 0);
  // Without a multitasker the segment passed in comes back unchanged, so a caller can use the
  // result without first asking whether DESQview is there.
  EXPECT_EQ(desqviewShadowBuffer(none, 0xB800), 0xB800);
  showBanner(run.console);
  EXPECT_EQ(run.console.biosWrites(), 0u);
}

TEST(ConsoleMultitasker, PresentSendsEveryCharacterThroughTheBiosAndTheBannerLooksTheSame) {
  struct ModeCase {
    int mode;
    std::uint16_t segment;
  };
  // Mode 7 is the monochrome text mode, with its screen memory at segment B000; the colour text
  // modes have theirs at B800.
  for (ModeCase c : {ModeCase{7, 0xB000}, ModeCase{3, 0xB800}}) {
    SCOPED_TRACE(c.mode);
    // The reference: the same banner on a console that was never set up for a multitasker.
    ConsoleRun plain;
    showBanner(plain.console);

    ConsoleRun run;
    FakeDesqview desqview(c.mode);
    setUpMultitasker(run.console, desqview);
    EXPECT_TRUE(run.console.desqviewPresent);
    EXPECT_FALSE(run.console.directVideo());
    EXPECT_EQ(desqview.askedFor, c.segment);
    EXPECT_EQ(run.console.shadowSegment, 0x4321);
    showBanner(run.console);
    // The banner is four full rows of 80 characters, so 320 writes means that none of them
    // bypassed the BIOS path.
    EXPECT_EQ(run.console.biosWrites(), 4u * 80u);
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column)
        ASSERT_EQ(run.screen().at(column, row), plain.screen().at(column, row)) << column << "," << row;
  }
}

// ---------------------------------------------------------------------------
// The scripted back end.

TEST(ConsoleScripted, CarriageReturnAndLineFeedCountOnceAndLineFeedAloneIsEnter) {
  // a, CR LF, b, LF, CR, CR LF, LF: seven keys.
  ConsoleRun run("a\r\nb\n\r\r\n\n");
  std::vector<int> keys;
  for (int i = 0; i < 7; ++i) keys.push_back(run.console.readKey());
  EXPECT_EQ(keys, (std::vector<int>{'a', 13, 'b', 13, 13, 13, 13}));
  EXPECT_EQ(run.backend.keysLeft(), 0u);
  // Running out of keys ends the program by an exception instead of waiting, so a script that is
  // too short can't hang the test run. The message must not be empty, unlike the one of an abort.
  try {
    run.console.readKey();
    ADD_FAILURE() << "a key was read after the input ran out";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitCode, exitInputExhausted);
    EXPECT_FALSE(end.message.empty());
  }
}

TEST(ConsoleScripted, TheFinalScreenIs25LinesOfUtf8WithoutTrailingBlanks) {
  ConsoleRun run;
  showBanner(run.console);
  run.console.write("Caf\x82  ");
  run.console.gotoXY(1, 25);
  // Code 0 takes up a cell and is shown as a blank. It stands before the 'x', so it must survive
  // the trimming, which takes off blanks at the end of a row only.
  run.console.writeChar(0);
  run.console.write("x");
  std::vector<std::string> lines = test::outputLines(screenAsText(run.screen()));
  ASSERT_EQ(lines.size(), 25u);
  // Six bytes are two characters here, since each of these line-drawing characters takes three
  // bytes in UTF-8.
  EXPECT_EQ(lines[0].substr(0, 6), "╒═");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "Café");
  EXPECT_EQ(lines[24], " x");
}

}  // namespace
}  // namespace kwartel
