#include "output/text_export.h"

#include <charconv>
#include <cstring>

#include "output/replacement_output.h"
#include "platform/bounded_text.h"
#include "platform/file_error.h"
#include "platform/program_end.h"

namespace kwartel {

namespace {

// Code page 437 frame and rule characters of the report.
constexpr char doubleVertical = '\xBA';                    // 186
constexpr char lightShade = '\xB0';                        // 176
constexpr char darkShade = '\xB2';                         // 178
constexpr char horizontal = '\xC4';                        // 196
constexpr char topLeft = '\xD6', topRight = '\xB7';        // 214, 183
constexpr char bottomLeft = '\xD3', bottomRight = '\xBD';  // 211, 189
constexpr char teeRight = '\xC3', teeLeft = '\xB4';        // 195, 180
constexpr std::size_t innerWidth = 74;                     // a frame line is 76 characters
constexpr std::size_t ruleWidth = 76;
constexpr std::size_t shadeRun = 12;
constexpr std::string_view lineEnd = "\r\n";

// Both titles are 48 bytes, padded with blanks where needed, so the title line comes to 1 + 1 + 12
// + 48 + 12 + 1 + 1 = 76, the width of the frame lines. A title of another length would push the
// right border out of line.
constexpr std::string_view exportTitle = " KWARTEL 4.00 - Lijst met gekonverteerde BBS-en ";
constexpr std::string_view offlineTitle = " KWARTEL 4.00 -    Lijst met Offline BBS-en     ";

constexpr std::string_view nameLabel = "Naam             : ";
constexpr std::string_view numberLabel = "Nummer           : ";
constexpr std::string_view speedLabel = "Baudrate         : ";
constexpr std::string_view hoursLabel = "Tijden           : ";
constexpr std::string_view description1Label = "Omschrijving [1] : ";
constexpr std::string_view description2Label = "Omschrijving [2] : ";
constexpr std::string_view hoursUnit = " uur";

constexpr const char* writeFailure = "writing the report";
constexpr ReplacementWords reportWords{.creating = "creating the report", .finishing = "closing the report"};

// The path for text that put could not place at once; a failed append becomes an exception naming
// the target, so callers check no status.
void putSlow(BufferedReplacement& out, std::string_view text) {
  IoStatus status = out.append(text.data(), text.size());
  if (!status.ok()) throw fileError(FileAccess::writing, writeFailure, out.target(), status);
}

void put(BufferedReplacement& out, std::string_view text) {
  if (!out.appendIfRoom(text.data(), text.size())) putSlow(out, text);
}

std::string frameLine(char left, char right) {
  std::string line(1, left);
  line.append(innerWidth, horizontal);
  line.push_back(right);
  line += lineEnd;
  return line;
}

constexpr std::size_t speedDigitsMax = 24;

// A BBS of the report gathered whole before it goes to the output: its
// pieces are a few bytes each, and one move per BBS costs less than a call
// per piece. A bounded text holds at most 255 bytes and the labels are of one
// width, so the block is never full.
class ReportBlock {
 public:
  // With labels of 19 bytes a line takes at most 19 + 255 + 4 + 2 = 280, and the block 6 * 280 +
  // 76 + 2 = 1758. add checks no bound, so a further line in fillBlock needs a larger capacity
  // here.
  static constexpr std::size_t labelMax = nameLabel.size();
  static constexpr std::size_t lineMax = labelMax + 255 + hoursUnit.size() + lineEnd.size();
  static constexpr std::size_t capacity = 6 * lineMax + ruleWidth + lineEnd.size();

  // The texts of the list, mostly far shorter than their bound.
  template <std::size_t N>
  void line(std::string_view label, const BoundedText<N>& value, std::string_view tail = {}) {
    add(label);
    copyShortText(bytes_ + used_, value.view().data(), value.size());
    used_ += value.size();
    add(tail);
    add(lineEnd);
  }
  void line(std::string_view label, std::string_view value) {
    add(label);
    add(value);
    add(lineEnd);
  }
  // The view points into this block: it ends with the block and does not grow with lines added
  // later.
  std::string_view text() const { return {bytes_, used_}; }

 private:
  void add(std::string_view piece) {
    // An empty piece may have no data at all, and memcpy takes no null.
    if (piece.empty()) return;
    std::memcpy(bytes_ + used_, piece.data(), piece.size());
    used_ += piece.size();
  }
  char bytes_[capacity];
  std::size_t used_ = 0;
};

static_assert(nameLabel.size() == numberLabel.size() && nameLabel.size() == speedLabel.size() &&
              nameLabel.size() == hoursLabel.size() && nameLabel.size() == description1Label.size() &&
              nameLabel.size() == description2Label.size());
// These two values arrive as plain views, which carry no bound of their own; this keeps them
// within the 255 bytes that lineMax allows for a value.
static_assert(speedDigitsMax <= 255 && ruleWidth <= 255);

}  // namespace

std::string textExportPath(RunState& state) { return outputPathOf(state, textExportFileName); }

void TextExportWriter::open() {
  out_ = openReplacement(state_, textExportPath(state_), reportWords);
  BufferedReplacement& out = *out_;

  std::string heading = frameLine(topLeft, topRight);
  heading.push_back(doubleVertical);
  heading.push_back(lightShade);
  heading.append(shadeRun, darkShade);
  heading += state_.settings.offlineReport ? offlineTitle : exportTitle;
  heading.append(shadeRun, darkShade);
  heading.push_back(lightShade);
  heading.push_back(doubleVertical);
  heading += lineEnd;
  heading += frameLine(bottomLeft, bottomRight);
  heading += frameLine(teeRight, teeLeft);
  heading += " ";
  heading += lineEnd;
  put(out, heading);
}

namespace {

// The report's block of one BBS.
void fillBlock(ReportBlock& block, const BbsEntry& entry) {
  block.line(nameLabel, entry.name);
  block.line(numberLabel, entry.number);
  char digits[speedDigitsMax];
  // to_chars writes no closing zero, so the length comes from the end it returns: 4 for a speed of
  // 2400. The 24 characters hold any 64-bit integer with its sign.
  char* end = std::to_chars(digits, digits + sizeof digits, entry.shownSpeed).ptr;
  block.line(speedLabel, std::string_view(digits, static_cast<std::size_t>(end - digits)));
  block.line(hoursLabel, entry.hoursText, hoursUnit);
  block.line(description1Label, entry.description1);
  block.line(description2Label, entry.description2);
  // Made on the first call and reused after it. With the empty label the line is just the 76 rule
  // bytes and the line end.
  static const std::string rule(ruleWidth, horizontal);
  block.line({}, rule);
}

}  // namespace

// Uses no member of the writer, out_ included, and appends to `record`, so what the string already
// holds is kept.
void TextExportWriter::encode(const BbsEntry& entry, std::string& record) const {
  ReportBlock block;
  fillBlock(block, entry);
  record += block.text();
}

bool TextExportWriter::writeEncoded(std::string_view record) {
  put(*out_, record);
  return true;
}

void TextExportWriter::finish() { commitReplacement(state_, *out_, reportWords); }

}  // namespace kwartel
