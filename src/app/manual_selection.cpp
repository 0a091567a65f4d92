#include "app/manual_selection.h"

#include <cstdint>
#include <string_view>

#include "console/backend.h"
#include "console/prompts.h"

namespace kwartel {

namespace {

// Code page 437 box characters of the form: a double line on the left, a
// single one on top, on the right and at the bottom.
constexpr std::uint8_t topLeft = 214, bottomLeft = 211, leftEdge = 186;
constexpr std::uint8_t horizontal = 196, topRight = 191, bottomRight = 217, rightEdge = 179;
constexpr int innerWidth = 77;  // between the corners: the right edge stands at column 79

// Where the values go; the labels end at column 19 and their colons stand at 20.
constexpr int valueColumn = 22;
constexpr int nameRow = 11, numberRow = 12, speedRow = 13, description1Row = 14, description2Row = 15;
constexpr int hoursColumn = 49;
constexpr int baseAreaTagColumn = 40, keywordTagColumn = 55;
constexpr int nameWidth = 33, numberWidth = 50, speedWidth = 8, hoursWidth = 12, descriptionWidth = 51;
// Character k of a description stands at column 21 + k.
constexpr int descriptionOffset = valueColumn - 1;

void edgeRow(Console& console, std::uint8_t left, std::uint8_t right) {
  console.setForeground(colour::cyan);
  console.writeChar(left);
  console.writeRepeated(horizontal, innerWidth);
  console.writeChar(right);
  console.lineEnd();
}

// A field row: the cyan left edge with what stands before the label, the
// label pieces, the colon with the blank field behind it, the cyan right edge.
void fieldRow(Console& console, std::string_view edgeText, std::initializer_list<Piece> label) {
  console.setForeground(colour::cyan);
  console.writeChar(leftEdge);
  console.write(edgeText);
  writePieces(console, label);
  console.setForeground(colour::lightGrey);
  console.write(":");
  console.writeRepeated(' ', 58);
  console.setForeground(colour::cyan);
  console.writeChar(rightEdge);
  console.lineEnd();
}

void blankField(Console& console, int column, int row, int width) {
  console.gotoXY(column, row);
  console.writeRepeated(' ', width);
  console.gotoXY(column, row);
}

// The description in light grey with the keyword over it in white. The
// position counts from the first character of the description; a match that
// began left of the description (its position wrapped round as a byte) or
// behind its end has no characters here and shows nothing.
void showDescription(Console& console, int row, std::string_view description, int position, int length) {
  console.setForeground(colour::lightGrey);
  blankField(console, valueColumn, row, descriptionWidth);
  console.write(description);
  if (position == 0 || length == 0) return;
  if (static_cast<std::size_t>(position) > description.size()) return;
  console.gotoXY(position + descriptionOffset, row);
  console.setForeground(colour::white);
  console.write(description.substr(static_cast<std::size_t>(position) - 1, static_cast<std::size_t>(length)));
  console.setForeground(colour::lightGrey);
}

void showEntry(Console& console, const BbsEntry& entry) {
  console.setForeground(colour::lightGrey);
  blankField(console, valueColumn, nameRow, nameWidth);
  console.write(entry.name);

  // Yellow for the own base area and for a name change wins over the red
  // of an off-line BBS.
  std::string_view number = entry.number;
  int numberColour = colour::lightGrey;
  if (number.find("OFFLINE") != std::string_view::npos) numberColour = colour::red;
  if (number.find("NAAM-WIJZ") != std::string_view::npos) numberColour = colour::yellow;
  console.setForeground(numberColour);
  // The blanks also remove the tags the previous entry left on this row.
  blankField(console, valueColumn, numberRow, numberWidth);
  if (entry.inBaseArea) console.setForeground(colour::yellow);
  console.write(number);

  if (entry.inBaseArea) {
    console.gotoXY(baseAreaTagColumn, numberRow);
    writePieces(console, {{colour::yellow, "["}, {colour::lightGrey, "Basisgebied"}, {colour::yellow, "]"}});
  }

  console.setForeground(colour::lightGrey);
  blankField(console, valueColumn, speedRow, speedWidth);
  console.writeNumber(entry.shownSpeed);

  blankField(console, hoursColumn, speedRow, hoursWidth);
  if (entry.hasHours)
    writePieces(console,
                {{colour::lightGrey, entry.hoursFrom}, {colour::yellow, " - "}, {colour::lightGrey, entry.hoursTo}});
  else
    writePieces(console, {{colour::lightGrey, "24"}});
  writePieces(console, {{colour::lightGrey, " uur"}});

  showDescription(console, description1Row, entry.description1, entry.keywordPos1, entry.keywordLength);
  showDescription(console, description2Row, entry.description2, entry.keywordPos2, entry.keywordLength);

  // Any position but 0 tags the entry, also one left of or behind the
  // description that had nothing to highlight; a match in column 28 of its
  // line has position 0 and goes untagged.
  if (entry.keywordLength != 0 && (entry.keywordPos1 != 0 || entry.keywordPos2 != 0)) {
    console.gotoXY(keywordTagColumn, numberRow);
    writePieces(console, {{colour::yellow, "["}, {colour::lightGrey, "Sleutelwoord"}, {colour::yellow, "]"}});
    console.setForeground(colour::lightGrey);
  }
}

}  // namespace

void drawManualFrame(RunState& state) {
  Console& console = state.console;

  writePieces(console, {{colour::lightGrey, "["}, {colour::yellow, "Handmatige Selektie"}, {colour::lightGrey, "]"}});
  console.lineEnd();
  console.lineEnd();

  edgeRow(console, topLeft, topRight);
  fieldRow(console, "", {{colour::yellow, "  Naam van het BBS"}});
  fieldRow(console, "", {{colour::yellow, "  Telefoon Nummer "}});

  // The speed row carries the hours label too, so its colon is not at the end.
  console.setForeground(colour::cyan);
  console.writeChar(leftEdge);
  writePieces(console, {{colour::yellow, "         Baudrate "},
                        {colour::lightGrey, ":"},
                        {colour::yellow, "            On-line Tijden"},
                        {colour::lightGrey, ":"}});
  console.setForeground(colour::cyan);
  console.writeRepeated(' ', 31);
  console.writeChar(rightEdge);
  console.lineEnd();

  fieldRow(console, "  ", {{colour::yellow, "Omschrijving ["}, {colour::lightGrey, "1"}, {colour::yellow, "]"}});
  fieldRow(console, "               ", {{colour::yellow, "["}, {colour::lightGrey, "2"}, {colour::yellow, "]"}});
  edgeRow(console, bottomLeft, bottomRight);

  console.setForeground(colour::lightGrey);
  console.lineEnd();
  writePieces(console, {{colour::lightGrey, "Kies: ["},
                        {colour::yellow, "N"},
                        {colour::lightGrey, "]iet Selekteren, ["},
                        {colour::yellow, "A"},
                        {colour::lightGrey, "]utomatisch of ["},
                        {colour::yellow, "elke andere toets"},
                        {colour::lightGrey, "] om te selekteren."}});
  console.setForeground(colour::yellow);
}

ManualChoice askManualSelection(RunState& state, BbsEntry& entry) {
  Console& console = state.console;
  showEntry(console, entry);
  hideCursor(console);
  int answer = console.readKeyUpper();

  switch (answer) {
    case key::escape: return ManualChoice::stop;
    case 'A':
      // The run clears the form and writes the progress lines in the
      // colours they had, then goes on in yellow.
      state.settings.manualSelection = false;
      return ManualChoice::automatic;
    case 'N':
      entry.selected = false;
      console.setForeground(colour::yellow);
      return ManualChoice::drop;
    default:
      // Every other key, the first code of a special key included, leaves
      // the entry as the rules decided; the scan code that follows answers
      // the next entry shown.
      console.setForeground(colour::yellow);
      return ManualChoice::keep;
  }
}

}  // namespace kwartel
