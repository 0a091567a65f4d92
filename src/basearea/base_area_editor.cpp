#include "basearea/base_area_editor.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "basearea/base_area_file.h"
#include "console/prompts.h"

namespace kwartel {

namespace {

// Row 5 holds the menu line and, in its place, the prompts.
constexpr int promptColumn = 1, promptRow = 5;
constexpr int headingRow = 7;
constexpr int slotNumberColumn = 1, slotColonColumn = 3, slotValueColumn = 7;
constexpr int menuBlanks = 74;        // over the menu line
constexpr int slotPromptBlanks = 32;  // over the slot prompt and its answer
constexpr int headingBlanks = 38;     // over the heading line

constexpr std::string_view jumpPrompt = "Type Netnummer in (02153 --> 02150!) : ";
constexpr std::string_view slotPrompt = "Nummer [0-16] (0=Basisgebied): ";
constexpr std::string_view baseAreaNumberPrompt = "Nieuw basisgebied nummer: ";
constexpr std::string_view areaCodePrompt = "Welk netnummer moet er voor in de plaats: ";
constexpr std::string_view stopQuestion = "Wilt u echt stoppen (j/n)?";

constexpr int keyJump = 'S', keyChange = 'V', keyYes = 'J';

class BaseAreaEditor {
 public:
  BaseAreaEditor(BaseAreaTable& table, Console& console, FileSystem& files)
      : table_(table), console_(console), files_(files) {}

  [[noreturn]] void run() {
    clearBaseAreaTable(table_);
    loadBaseAreaTable(table_, console_, files_);
    checkBaseAreaFileReplaceable(files_);
    editorRow_ = 0;
    while (editorRow_ < table_.rowCount) {
      ++editorRow_;
      drawRowScreen();
      int key = console_.readKeyUpper();
      if (key == keyJump) jumpToBaseArea();
      if (key == keyChange) editRowValue();
      if (key == key::escape) confirmStop();
    }
    writeAndEnd();
  }

 private:
  [[noreturn]] void writeAndEnd() { endProgram(console_, writeBaseAreaFile(table_, console_, files_)); }

  void drawRowScreen() {
    showBanner(console_);
    console_.gotoXY(promptColumn, promptRow);
    writePieces(console_, {{colour::lightCyan, "["},
                           {colour::yellow, "V"},
                           {colour::lightCyan, "]eranderen, ["},
                           {colour::yellow, "S"},
                           {colour::lightCyan, "]pring basisgebied of andere toets voor verder."}});
    console_.lineEnd();
    console_.lineEnd();

    // The number is a normalised area code without its leading 0: behind
    // the literal 0 it reads as the code the user knows (2150 as 02150).
    console_.setForeground(colour::white);
    console_.write("Basisgebied: 0");
    console_.writeNumber(table_.slot(editorRow_, 0));
    console_.setForeground(colour::lightGrey);
    console_.write("    [ESC] - Stoppen");
    console_.lineEnd();
    console_.lineEnd();

    for (int k = 1; k <= BaseAreaTable::areaCodesPerRow; ++k) {
      int row = console_.currentRow();
      console_.gotoXY(slotNumberColumn, row);
      console_.setForeground(colour::cyan);
      console_.writeNumber(k);
      console_.gotoXY(slotColonColumn, row);
      console_.setForeground(colour::green);
      console_.write(":");
      console_.gotoXY(slotValueColumn, row);
      console_.setForeground(colour::lightGreen);
      console_.writeNumber(table_.slot(editorRow_, k));
      console_.lineEnd();
    }
  }

  // The prompt at (1,5), over `blanks` blanks in the current colour.
  void showPrompt(int blanks, std::string_view prompt) {
    console_.gotoXY(promptColumn, promptRow);
    console_.writeRepeated(' ', blanks);
    console_.setForeground(colour::yellow);
    console_.gotoXY(promptColumn, promptRow);
    console_.write(prompt);
  }

  // A whole number from `lowest` to `highest`. Anything else asks the same
  // prompt again and drops the rest of that line: a bad answer must not end
  // the editor and lose the session's edits. When the prompt is asked again
  // the whole of row 5 is blanked, so no echo of the bad answer stays beside
  // it.
  long long askNumber(int blanks, std::string_view prompt, bool discardRest, long long lowest, long long highest) {
    showPrompt(blanks, prompt);
    for (;;) {
      std::optional<long long> number = console_.readNumber(discardRest);
      if (number && *number >= lowest && *number <= highest) return *number;
      console_.discardTypedLine();
      showPrompt(ScreenBuffer::columns, prompt);
    }
  }

  static constexpr long long int16Lowest = std::numeric_limits<std::int16_t>::min();
  static constexpr long long int16Highest = std::numeric_limits<std::int16_t>::max();

  void jumpToBaseArea() {
    int targetRow = editorRow_;
    // Whatever else is on the line stays for the next number prompt.
    auto number = static_cast<std::int16_t>(askNumber(menuBlanks, jumpPrompt, false, int16Lowest, int16Highest));
    // The last row with that number wins; 0 is compared like any other.
    for (int r = 1; r <= table_.rowCount; ++r)
      if (table_.slot(r, 0) == number) targetRow = r;
    editorRow_ = targetRow - 1;
  }

  void editRowValue() {
    // The slot prompt drops the rest of its line; the value prompt keeps it.
    auto slot = static_cast<int>(askNumber(menuBlanks, slotPrompt, true, 0, BaseAreaTable::areaCodesPerRow));
    std::string_view prompt = slot == 0 ? baseAreaNumberPrompt : areaCodePrompt;
    auto value = static_cast<std::int16_t>(askNumber(slotPromptBlanks, prompt, false, int16Lowest, int16Highest));
    table_.setSlot(editorRow_, slot, value);
    --editorRow_;
  }

  void confirmStop() {
    console_.gotoXY(1, headingRow);
    console_.writeRepeated(' ', headingBlanks);
    console_.gotoXY(1, headingRow);
    console_.write(stopQuestion);
    if (console_.readKeyUpper() == keyYes) writeAndEnd();
    --editorRow_;
  }

  BaseAreaTable& table_;
  Console& console_;
  FileSystem& files_;
  int editorRow_ = 0;  // the row on the screen; 0 before the first
};

}  // namespace

void runBaseAreaEditor(BaseAreaTable& table, Console& console, FileSystem& files) {
  BaseAreaEditor(table, console, files).run();
}

}  // namespace kwartel
