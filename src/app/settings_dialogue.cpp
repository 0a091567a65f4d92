#include "app/settings_dialogue.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "app/command_line.h"
#include "console/prompts.h"
#include "list/line_speeds.h"
#include "output/telix_directory.h"
#include "platform/dos_text.h"
#include "platform/program_end.h"
#include "platform/replacement_file.h"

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

int chooseSpeed(Console& console) {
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

  int index = dialogueStartSpeedChoice;
  // After the fastest comes the slowest.
  cycleChoice(console, index, speedChoices + 1, [&](int i) {
    redrawEntry(console, speedColumn, workAreaRow, speedBlanks, lineSpeedOfChoice(i).text);
    redrawEntry(console, modulationColumn, modulationRow, modulationBlanks, lineSpeedOfChoice(i).modulation);
  });
  console.setForeground(lightGrey);
  return index;
}

// The default protocol and emulation: a name from the list Telix knows,
// stepped through with the space bar.
template <typename Table>
int chooseFromList(Console& console, int start, std::string_view title, const Table& table, int blanks) {
  int index = start;
  clearWorkArea(console);
  writePieces(console, {{lightGrey, title}, {yellow, "Gebruik Spatie"}, {lightGrey, "]: "}});
  console.setForeground(yellow);
  console.write(table[start].name);
  cycleChoice(console, index, static_cast<int>(table.size()),
              [&](int i) { redrawEntry(console, listColumn, workAreaRow, blanks, table[i].name); });
  console.setForeground(lightGrey);
  return index;
}

// The global password and script: the text itself is asked on the row below
// the question.
std::string askGlobalText(Console& console, std::string_view label, char mask) {
  console.gotoXY(1, workAreaRow + 1);
  console.setForeground(lightGrey);
  console.write(label);
  return readAnswer(console, yellow, mask);
}

struct QuestionText {
  std::string_view lead, keyWord, trailing;
};
// In the order of YesNoQuestion.
constexpr QuestionText questionTexts[] = {
    {"Alleen BBS-en in uw ", "basisgebied", " konverteren (j/"},
    {"Wel BBS-en in uw ", "basisgebied", " markeren (j/"},
    {"Selekteer alleen BBS-en die ", "max. snelheid", " van uw modem aankunnen (j/"},
    {"Alleen ", "nieuwe", " BBS-en konverteren (j/"},
    {"Selekteer alleen BBS-en die ", "24", " uur beschikbaar zijn (j/"},
    {"Verwijder BBS-en waarvan geen ", "telefoonnummer ", "bij is vermeld (j/"},
    {"Alleen BBS-en met een ", "sleutelwoord", " in de omschrijving konverteren (j/"},
    {"Wel BBS-en met een ", "sleutelwoord", " in de omschrijving markeren (j/"},
    {"Voeg een globaal ", "paswoord ", "aan elk BBS toe (j/"},
    {"Voeg een globaal ", "script ", "aan elk BBS toe (j/"},
    {"Wilt U ", "handmatig", " de ZEB-lijst konverteren (j/"},
};

// The answers as the user gives them on the screen, one question at a time.
class ScreenAnswers final : public DialogueAnswers {
 public:
  explicit ScreenAnswers(Console& console) : console_(console) {}

  std::string areaCode() override {
    console_.setForeground(lightGrey);
    clearWorkArea(console_);
    console_.write("Type uw netnummer in (daarna ENTER): ");
    return readAnswer(console_, yellow);
  }
  bool goOnWithout(AreaCodeCheck check) override {
    if (check == AreaCodeCheck::tooShort) return false;  // asked again, without a word
    clearWorkArea(console_);
    writePieces(console_, {{lightGrey, "Netnummer niet herkend! ["},
                           {yellow, "O"},
                           {lightGrey, "]pnieuw, ["},
                           {yellow, "D"},
                           {lightGrey, "]oorgaan, ["},
                           {yellow, "S"},
                           {lightGrey, "]toppen?"}});
    int lastKey = console_.readKeyUpper();
    if (lastKey == 'S' || lastKey == key::escape) abortRun(console_);
    return lastKey == 'D';
  }
  bool yes(YesNoQuestion question) override {
    const QuestionText& text = questionTexts[static_cast<std::size_t>(question)];
    return askQuestion(console_, text.lead, text.keyWord, text.trailing);
  }
  int speed() override { return chooseSpeed(console_); }
  int protocol() override {
    return chooseFromList(console_, defaultProtocolChoice, "Selekteer standaard protocol [", protocolTable,
                          protocolBlanks);
  }
  int emulation() override {
    return chooseFromList(console_, defaultEmulationChoice, "Selekteer standaard emulatie [", emulationTable,
                          emulationBlanks);
  }
  std::string keyword() override {
    console_.setForeground(lightGrey);
    console_.write("Wat is het sleutelwoord: ");
    return readAnswer(console_, yellow);
  }
  // The password goes to the screen only as stars: someone may be watching.
  std::string password() override { return askGlobalText(console_, "Globaal paswoord: ", '*'); }
  std::string script() override { return askGlobalText(console_, "Globaal Script: ", 0); }
  std::string telixFolder() override {
    clearWorkArea(console_);
    writePieces(console_,
                {{lightGrey, "In welke directory staat Telix ["}, {yellow, "Enter=Huidige"}, {lightGrey, "] : "}});
    return readAnswer(console_, lightGrey);
  }

 private:
  Console& console_;
};

// The answers given as options; every other answer is the dialogue's
// default, what Enter or N gives.
class OptionAnswers final : public DialogueAnswers {
 public:
  OptionAnswers(Console& console, const DialogueOptions& options, std::string password)
      : console_(console), options_(options), password_(std::move(password)) {}

  std::string areaCode() override { return options_.areaCode.value_or(""); }
  bool goOnWithout(AreaCodeCheck check) override {
    if (check == AreaCodeCheck::notRecognised && options_.continueUnknownAreaCode) return true;
    const std::string code = "'" + areaCode() + "'";
    endAborted(console_,
               ProgramEnd{exitBadCommandLine,
                          check == AreaCodeCheck::tooShort
                              ? "kwartel: --area-code: " + code + " is too short (the dialogue would ask again)"
                              : "kwartel: --area-code: " + code +
                                    " is not in the base-area table (Netnummer niet herkend!); "
                                    "--area-code-unknown=continue goes on without the base area"});
  }
  bool yes(YesNoQuestion question) override {
    switch (question) {
      case YesNoQuestion::onlyBaseArea: return options_.onlyBaseArea;
      case YesNoQuestion::markBaseArea: return options_.markBaseArea;
      case YesNoQuestion::onlyMaxSpeed: return options_.onlyMaxSpeed;
      case YesNoQuestion::onlyNew: return options_.onlyNew;
      case YesNoQuestion::only24Hours: return options_.only24Hours;
      case YesNoQuestion::dropNoNumber: return options_.dropNoNumber;
      case YesNoQuestion::onlyKeyword: return options_.onlyKeyword.has_value();
      case YesNoQuestion::markKeyword: return options_.markKeyword.has_value();
      case YesNoQuestion::globalPassword: return options_.passwordFile.has_value();
      case YesNoQuestion::globalScript: return options_.script.has_value();
      case YesNoQuestion::byHand: return options_.byHand;
    }
    return false;
  }
  int speed() override { return options_.speedChoice.value_or(dialogueStartSpeedChoice); }
  int protocol() override { return options_.protocolChoice.value_or(defaultProtocolChoice); }
  int emulation() override { return options_.emulationChoice.value_or(defaultEmulationChoice); }
  std::string keyword() override { return options_.onlyKeyword.value_or(options_.markKeyword.value_or("")); }
  std::string password() override { return password_; }
  std::string script() override { return options_.script.value_or(""); }
  std::string telixFolder() override { return options_.telixFolder.value_or(""); }

 private:
  Console& console_;
  const DialogueOptions& options_;
  std::string password_;
};

// The own area code, asked again until the code is known or the answers go
// on without it. Returns whether the code was recognised.
bool settleAreaCode(RunState& state, DialogueAnswers& answers) {
  ConversionSettings& s = state.settings;
  for (;;) {
    AreaCodeCheck check = recogniseAreaCode(state, answers.areaCode());
    if (check == AreaCodeCheck::recognised) return true;
    if (answers.goOnWithout(check)) {
      s.notRecognised = false;
      s.askBaseAreaQuestions = false;
      return false;
    }
  }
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

void runSettingsDialogue(RunState& state, DialogueAnswers& answers) {
  Console& console = state.console;
  ConversionSettings& s = state.settings;
  const bool telix = s.outputMode == OutputMode::telixDirectory;
  using Q = YesNoQuestion;

  bool recognised = settleAreaCode(state, answers);

  if (recognised && s.askBaseAreaQuestions) {
    if (answers.yes(Q::onlyBaseArea)) {
      // A BBS without a number has no area code that could place it in
      // the base area.
      s.onlyBaseArea = true;
      s.dropNoNumber = true;
    } else if (telix) {
      if (answers.yes(Q::markBaseArea)) s.markBaseArea = true;
    }
  }

  s.speedChoice = answers.speed();
  s.maxSpeed = lineSpeedOfChoice(s.speedChoice).rate;

  if (answers.yes(Q::onlyMaxSpeed)) s.onlyMaxSpeed = true;
  if (answers.yes(Q::onlyNew)) s.onlyNew = true;
  if (answers.yes(Q::only24Hours)) s.only24Hours = true;
  if (!s.onlyBaseArea && answers.yes(Q::dropNoNumber)) s.dropNoNumber = true;

  if (answers.yes(Q::onlyKeyword))
    s.onlyKeyword = true;
  else if (telix && answers.yes(Q::markKeyword))
    s.markKeyword = true;
  clearWorkArea(console);
  if (s.onlyKeyword || s.markKeyword) {
    s.keyword = answers.keyword();
    clearWorkArea(console);
  }

  if (telix) {
    s.protocolChoice = answers.protocol();
    s.emulationChoice = answers.emulation();
    if (answers.yes(Q::globalPassword)) s.globalPassword = answers.password();
    if (answers.yes(Q::globalScript)) s.globalScript = answers.script();
    s.directoryFileName = defaultDirectoryFileName;
    // A named output is not looked for in a Telix folder.
    if (s.outputPath.empty()) {
      s.telixDirectory = answers.telixFolder();
      // Empty means the current folder: the file name then stands alone.
      if (!s.telixDirectory.empty()) appendBackslash(s.telixDirectory);
    }
    // A directory that cannot be replaced there, a folder that cannot take
    // the new one, or one reached through a link that is not followed,
    // ends the run now, not after every answer. A named output was checked
    // before the first question.
    if (s.outputPath.empty()) ReplacementFile::checkTarget(state.files, directoryPath(state));
  }

  if (answers.yes(Q::byHand)) s.manualSelection = true;
  clearWorkArea(console);
  console.setForeground(lightGrey);
}

void runSettingsDialogue(RunState& state) {
  ScreenAnswers onScreen(state.console);
  runSettingsDialogue(state, onScreen);
}

void answerSettingsDialogue(RunState& state, const DialogueOptions& options, std::string password) {
  OptionAnswers given(state.console, options, std::move(password));
  runSettingsDialogue(state, given);
}

}  // namespace kwartel
