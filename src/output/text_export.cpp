#include "output/text_export.h"

#include <charconv>

#include "platform/file_error.h"
#include "platform/program_end.h"
#include "platform/replacement_file.h"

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

void put(BufferedReplacement& out, std::string_view text) {
  IoStatus status = out.append(text.data(), text.size());
  if (!status.ok()) throw fileError(FileAccess::writing, writeFailure, out.target(), status);
}

std::string frameLine(char left, char right) {
  std::string line(1, left);
  line.append(innerWidth, horizontal);
  line.push_back(right);
  line += lineEnd;
  return line;
}

void putLine(BufferedReplacement& out, std::string_view label, std::string_view value, std::string_view tail = {}) {
  put(out, label);
  put(out, value);
  put(out, tail);
  put(out, lineEnd);
}

}  // namespace

std::string textExportPath(RunState& state) { return resolveCaseBlind(state.files, textExportFileName); }

void TextExportWriter::open() {
  std::string path = textExportPath(state_);
  IoStatus status;
  std::unique_ptr<ReplacementFile> file = ReplacementFile::create(state_.files, path, status);
  if (!file) throw fileError(FileAccess::writing, "creating the report", path, status);
  out_ = std::make_unique<BufferedReplacement>(std::move(file));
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

bool TextExportWriter::write() {
  BufferedReplacement& out = *out_;
  const BbsEntry& entry = state_.entry;

  putLine(out, nameLabel, entry.name.view());
  putLine(out, numberLabel, entry.number.view());
  char digits[24];
  char* end = std::to_chars(digits, digits + sizeof digits, entry.shownSpeed).ptr;
  putLine(out, speedLabel, std::string_view(digits, static_cast<std::size_t>(end - digits)));
  putLine(out, hoursLabel, entry.hoursText.view(), hoursUnit);
  putLine(out, description1Label, entry.description1.view());
  putLine(out, description2Label, entry.description2.view());
  static const std::string rule(ruleWidth, horizontal);
  putLine(out, {}, rule);
  return true;
}

void TextExportWriter::finish() {
  BufferedReplacement& out = *out_;
  ReplacementFile::CommitResult result = out.commit();
  if (result.committed()) {
    if (!result.status.ok()) state_.warnings.push_back(folderSyncWarning(out.target(), result.status));
    return;
  }
  throw fileError(FileAccess::writing, std::string("closing the report (") + commitStepName(result.step) + ")",
                  out.target(), result.status);
}

}  // namespace kwartel
