#include "app/settings_dialogue.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "console/prompts.h"
#include "list/line_speeds.h"
#include "output/telix_directory.h"
#include "platform/dos_text.h"

namespace kwartel {

namespace {

using colour::lightGrey;
using colour::yellow;

// Where the choices stand on the question row, and how wide a blank run
// wipes the longest entry of each.
constexpr int speedColumn = 66, speedBlanks = 5;
constexpr int modulationColumn = 66, modulationRow = 8, modulationBlanks = 12;
constexpr int barColumn = 68, barRow = 7, protocolLabelColumn = 56;
constexpr std::uint8_t verticalBar = 179;
constexpr int listColumn = 48, protocolBlanks = 23, emulationBlanks = 10;

constexpr std::string_view defaultDirectoryFileName = "TELIX.FON";

// Area codes of three characters (050) stand as they are; longer ones lose
// their last digit, because the table groups the codes by their leading
// digits (0598 and 0590 are one base area, 590).
constexpr std::size_t keptAreaCodeLength = 3;
constexpr std::size_t shortestAreaCode = 3;

// The number a normalised area code stands for, 0 when the text is not a
// whole number that fits 32 bits.
long long areaCodeNumber(std::string_view normalised) {
  long long value = 0;
  if (!parseDosInteger(normalised, value)) return 0;
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) return 0;
  return value;
}

// A line input of the dialogue: the only place where the cursor shows.
std::string readAnswer(Console& console, int echoColour, char mask = 0) {
  console.setForeground(echoColour);
  showCursor(console);
  std::string line = console.readLine(mask);
  hideCursor(console);
  console.setForeground(lightGrey);
  return line;
}

// A yes/no question on the question row: true for J, false for every other
// key but ESC, which ends the run.
bool askQuestion(Console& console, std::string_view lead, std::string_view keyWord, std::string_view trailing) {
  clearWorkArea(console);
  writePieces(console, {{lightGrey, lead}, {yellow, keyWord}, {lightGrey, trailing}});
  askYesNo(console);
  int lastKey = console.readKeyUpper();
  if (lastKey == key::escape) abortRun(console);
  return lastKey == 'J';
}

void redrawEntry(Console& console, int column, int row, int blanks, std::string_view text) {
  console.setForeground(yellow);
  console.gotoXY(column, row);
  console.writeRepeated(' ', blanks);
  console.gotoXY(column, row);
  console.write(text);
}

// The own area code, asked again until the code is known or the user goes
// on without it. Returns whether the code was recognised.
bool askAreaCode(RunState& state) {
  Console& console = state.console;
  ConversionSettings& s = state.settings;
  for (;;) {
    console.setForeground(lightGrey);
    clearWorkArea(console);
    console.write("Type uw netnummer in (daarna ENTER): ");
    std::string typed = readAnswer(console, yellow);
    AreaCodeCheck check = recogniseAreaCode(state, typed);
    if (check == AreaCodeCheck::tooShort) continue;
    if (check == AreaCodeCheck::recognised) return true;

    clearWorkArea(console);
    writePieces(console, {{lightGrey, "Netnummer niet herkend! ["},
                          {yellow, "O"},
                          {lightGrey, "]pnieuw, ["},
                          {yellow, "D"},
                          {lightGrey, "]oorgaan, ["},
                          {yellow, "S"},
                          {lightGrey, "]toppen?"}});
    int lastKey = console.readKeyUpper();
    if (lastKey == 'S' || lastKey == key::escape) abortRun(console);
    if (lastKey == 'D') {
      s.notRecognised = false;
      s.askBaseAreaQuestions = false;
      return false;
    }
  }
}

void chooseSpeed(RunState& state) {
  Console& console = state.console;
  ConversionSettings& s = state.settings;
  s.maxSpeed = lineSpeedOfChoice(dialogueStartSpeedChoice).rate;
  s.speedChoice = dialogueStartSpeedChoice;
  clearWorkArea(console);
  console.setForeground(lightGrey);
  console.write("Hoogste lijnsnelheid van uw modem ");
  spaceEnterHint(console);
  console.setForeground(yellow);
  console.gotoXY(speedColumn, workAreaRow);
  console.write(lineSpeedOfChoice(dialogueStartSpeedChoice).text);
  console.gotoXY(modulationColumn, modulationRow);
  console.write(lineSpeedOfChoice(dialogueStartSpeedChoice).modulation);
  console.setForeground(lightGrey);
  console.gotoXY(barColumn, barRow);
  console.writeChar(verticalBar);
  console.gotoXY(protocolLabelColumn, modulationRow);
  console.write("Protocol:");

  int index = s.speedChoice;
  // After the fastest comes the slowest.
  cycleChoice(console, index, speedChoices + 1, [&](int i) {
    redrawEntry(console, speedColumn, workAreaRow, speedBlanks, lineSpeedOfChoice(i).text);
    redrawEntry(console, modulationColumn, modulationRow, modulationBlanks, lineSpeedOfChoice(i).modulation);
  });
  s.speedChoice = index;
  s.maxSpeed = lineSpeedOfChoice(index).rate;
  console.setForeground(lightGrey);
}

// The default protocol and emulation: a name from the list Telix knows,
// stepped through with the space bar.
template <typename Table>
void chooseFromList(Console& console, int& index, int start, std::string_view title, const Table& table, int blanks) {
  index = start;
  clearWorkArea(console);
  writePieces(console, {{lightGrey, title}, {yellow, "Gebruik Spatie"}, {lightGrey, "]: "}});
  console.setForeground(yellow);
  console.write(table[start].name);
  cycleChoice(console, index, static_cast<int>(table.size()),
              [&](int i) { redrawEntry(console, listColumn, workAreaRow, blanks, table[i].name); });
  console.setForeground(lightGrey);
}

// The global password and script: the text itself is asked on the row below
// the question.
std::string askGlobalText(Console& console, std::string_view label, char mask) {
  console.gotoXY(1, workAreaRow + 1);
  console.setForeground(lightGrey);
  console.write(label);
  return readAnswer(console, yellow, mask);
}

void askTelixDirectory(RunState& state) {
  Console& console = state.console;
  ConversionSettings& s = state.settings;
  clearWorkArea(console);
  s.directoryFileName = defaultDirectoryFileName;
  writePieces(console,
              {{lightGrey, "In welke directory staat Telix ["}, {yellow, "Enter=Huidige"}, {lightGrey, "] : "}});
  s.telixDirectory = readAnswer(console, lightGrey);
  // Empty means the current folder: the file name then stands alone.
  if (!s.telixDirectory.empty()) appendBackslash(s.telixDirectory);
}

}  // namespace

AreaCodeCheck recogniseAreaCode(RunState& state, std::string_view typed) {
  ConversionSettings& s = state.settings;
  s.typedAreaCode = typed;
  BoundedText<255> normalised = s.typedAreaCode;
  if (normalised.size() > keptAreaCodeLength) normalised[normalised.size() - 1] = '0';
  long long number = areaCodeNumber(normalised);
  if (normalised.size() < shortestAreaCode) return AreaCodeCheck::tooShort;

  // Every row is visited, so of several rows with the same number the last
  // one counts. The area codes of a row only matter for the BBSes later.
  const BaseAreaTable& table = state.baseAreas;
  int rows = std::clamp(table.rowCount, 0, BaseAreaTable::maxRows);
  bool found = false;
  for (int r = 1; r <= rows; ++r) {
    long long baseArea = table.row(r).baseAreaNumber();
    if (baseArea != 0 && baseArea == number) {
      s.ownAreaRow = r;
      s.notRecognised = false;
      found = true;
    }
  }
  return found ? AreaCodeCheck::recognised : AreaCodeCheck::notRecognised;
}

void cycleChoice(Console& console, int& index, int bound, const std::function<void(int)>& drawEntry) {
  for (;;) {
    int lastKey = console.readKeyUpper();
    if (lastKey == key::space) ++index;
    if (lastKey == key::escape) abortRun(console);
    if (index >= bound) index = 1;
    drawEntry(index);
    if (lastKey == key::enter) return;
  }
}

void appendBackslash(BoundedText<255>& text) {
  if (text.empty() || text[text.size() - 1] != '\\') text.append("\\");
}

void runSettingsDialogue(RunState& state) {
  Console& console = state.console;
  ConversionSettings& s = state.settings;
  const bool telix = s.outputMode == OutputMode::telixDirectory;

  bool recognised = askAreaCode(state);

  if (recognised && s.askBaseAreaQuestions) {
    if (askQuestion(console, "Alleen BBS-en in uw ", "basisgebied", " konverteren (j/")) {
      // A BBS without a number has no area code that could place it in
      // the base area.
      s.onlyBaseArea = true;
      s.dropNoNumber = true;
    } else if (telix) {
      if (askQuestion(console, "Wel BBS-en in uw ", "basisgebied", " markeren (j/")) s.markBaseArea = true;
    }
  }

  chooseSpeed(state);

  if (askQuestion(console, "Selekteer alleen BBS-en die ", "max. snelheid", " van uw modem aankunnen (j/"))
    s.onlyMaxSpeed = true;
  if (askQuestion(console, "Alleen ", "nieuwe", " BBS-en konverteren (j/")) s.onlyNew = true;
  if (askQuestion(console, "Selekteer alleen BBS-en die ", "24", " uur beschikbaar zijn (j/")) s.only24Hours = true;
  if (!s.onlyBaseArea &&
      askQuestion(console, "Verwijder BBS-en waarvan geen ", "telefoonnummer ", "bij is vermeld (j/"))
    s.dropNoNumber = true;

  if (askQuestion(console, "Alleen BBS-en met een ", "sleutelwoord", " in de omschrijving konverteren (j/"))
    s.onlyKeyword = true;
  else if (telix && askQuestion(console, "Wel BBS-en met een ", "sleutelwoord", " in de omschrijving markeren (j/"))
    s.markKeyword = true;
  clearWorkArea(console);
  if (s.onlyKeyword || s.markKeyword) {
    console.setForeground(lightGrey);
    console.write("Wat is het sleutelwoord: ");
    s.keyword = readAnswer(console, yellow);
    clearWorkArea(console);
  }

  if (telix) {
    chooseFromList(console, s.protocolChoice, defaultProtocolChoice, "Selekteer standaard protocol [", protocolTable,
                   protocolBlanks);
    chooseFromList(console, s.emulationChoice, defaultEmulationChoice, "Selekteer standaard emulatie [", emulationTable,
                   emulationBlanks);
    // The password goes to the screen only as stars: someone may be watching.
    if (askQuestion(console, "Voeg een globaal ", "paswoord ", "aan elk BBS toe (j/"))
      s.globalPassword = askGlobalText(console, "Globaal paswoord: ", '*');
    if (askQuestion(console, "Voeg een globaal ", "script ", "aan elk BBS toe (j/"))
      s.globalScript = askGlobalText(console, "Globaal Script: ", 0);
    askTelixDirectory(state);
  }

  if (askQuestion(console, "Wilt U ", "handmatig", " de ZEB-lijst konverteren (j/")) s.manualSelection = true;
  clearWorkArea(console);
  console.setForeground(lightGrey);
}

}  // namespace kwartel
