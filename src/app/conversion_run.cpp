#include "app/conversion_run.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "console/prompts.h"
#include "list/line_speeds.h"
#include "list/manual_selection.h"
#include "list/process_entry.h"
#include "output/telix_directory.h"
#include "output/text_export.h"
#include "platform/program_end.h"

namespace kwartel {

namespace {

constexpr int progressColumn = 9;
constexpr int progressRow = 7;
// The summary's speed lines stand in columns: the rates right-aligned, the
// colons after the modulations in line.
constexpr std::size_t widest(std::string_view LineSpeed::*field) {
  std::size_t width = 0;
  for (const LineSpeed& speed : lineSpeeds) width = std::max(width, (speed.*field).size());
  return width;
}
constexpr std::string_view speedLabelOpening = "Bps [", speedLabelClosing = "]";
constexpr std::size_t speedTextWidth = widest(&LineSpeed::text);
constexpr std::size_t speedLabelWidth =
    speedLabelOpening.size() + widest(&LineSpeed::modulation) + speedLabelClosing.size();

bool telixMode(const RunState& state) { return state.settings.outputMode == OutputMode::telixDirectory; }

void openList(RunState& state) {
  IoStatus status;
  auto file = state.files.open(state.listFile, OpenMode::read, status);
  if (!file) throw RuntimeError{status.code, "opening the BBS list failed", state.listFile, status.reason};
  state.list = std::make_unique<DosTextReader>(std::move(file), state.listFile);
}

void prepare(RunState& state) {
  Console& console = state.console;
  openList(state);
  if (telixMode(state)) confirmDirectoryFile(state);
  clearWorkArea(console);
  console.setForeground(colour::lightGrey);
  writeProgressHeading(state, "ZEBlijst");
  if (state.settings.manualSelection && !state.settings.offlineReport) drawManualFrame(state);
  console.setForeground(colour::yellow);
  if (telixMode(state))
    openTelixDirectory(state);
  else
    openTextExport(state);
  // A long list may go by without a single qualifying entry: the user sees
  // the progress screen from the start, not the dialogue's last question.
  console.busy();
}

void showProgress(RunState& state) {
  Console& console = state.console;
  console.gotoXY(progressColumn, progressRow);
  console.setForeground(colour::yellow);
  console.writeNumber(static_cast<long long>(state.counters.writtenCount));
  console.busy();
}

void writeQualifyingEntry(RunState& state) {
  if (telixMode(state)) {
    // The header counts in 16 bits: a directory never holds more records
    // than it can count.
    if (state.counters.writtenCount >= telixMaxRecords) return;
    writeDirectoryEntry(state);
  } else {
    writeExportEntry(state);
  }
  ++state.counters.writtenCount;
  showProgress(state);
}

// One pass over the list. An entry is counted, and written when it
// qualifies, in the pass in which the current line is empty after the entry
// processor ran: for an entry with two description lines that is the pass
// that reads the empty line after them.
void readWholeList(RunState& state) {
  state.blockStart = false;
  for (;;) {
    state.list->readLine(state.currentLine);
    if (state.blockStart) processEntry(state);
    if (state.currentLine.empty()) state.blockStart = true;
    bool named = !state.entry.name.empty();
    if (state.blockStart && named) ++state.counters.totalCount;
    if (state.blockStart && state.entry.selected && named) writeQualifyingEntry(state);
    if (state.list->atEnd()) break;
  }
}

void finishOutput(RunState& state) {
  state.list->close();
  if (telixMode(state))
    finishTelixDirectory(state);
  else
    closeTextExport(state);
}

void countLine(Console& console, std::string_view label, std::uint64_t count, std::string_view note = {}) {
  console.write(label);
  console.writeNumber(static_cast<long long>(count));
  console.write(note);
  console.lineEnd();
}

[[noreturn]] void showSummary(RunState& state) {
  Console& console = state.console;
  const RunCounters& c = state.counters;
  const ConversionSettings& s = state.settings;
  bool telix = telixMode(state);

  clearWorkArea(console);
  console.setForeground(colour::lightGrey);
  console.write("ZEBlijst is gekonverteerd!");
  if (telix && c.excludedCount > 0) console.write(" [1 BBS geboycot]");
  console.lineEnd();
  console.lineEnd();
  countLine(console, "Totaal aantal BBS-en       : ", c.totalCount);
  std::string_view writtenNote;
  if (!telix)
    writtenNote = " [Naar KWARTEL.TXT!]";
  else if (c.writtenCount > telixEntryLimit)
    writtenNote = " [Let op: Telix leest max. 1000 BBS-en!]";
  countLine(console, "Totaal gekonverteerd       : ", c.writtenCount, writtenNote);
  countLine(console, "Nieuwe BBS-en              : ", c.newCount);
  countLine(console, "Aantal veranderd           : ", c.changedCount);
  countLine(console, "Aantal off-line            : ", c.offlineCount);
  countLine(console, "Aantal naamswijzigingen    : ", c.nameChangeCount);
  if (s.onlyBaseArea || s.markBaseArea) countLine(console, "BBS-en in basisgebied      : ", c.baseAreaCount);
  countLine(console, "Niet 24 uur BBS-en         : ", c.not24hCount);
  console.lineEnd();

  // "Aantal  2400 Bps [V22Bis]  : 3"
  for (int k = 1; k <= speedChoices; ++k) {
    const LineSpeed& speed = lineSpeedOfChoice(k);
    std::string prefix = "Aantal ";
    prefix.append(speedTextWidth - speed.text.size(), ' ');
    std::string label(speedLabelOpening);
    label += speed.modulation;
    label += speedLabelClosing;
    label.resize(speedLabelWidth, ' ');
    label += ": ";
    writePieces(console, {{colour::lightGrey, prefix}, {colour::yellow, speed.text}, {colour::yellow, " "}});
    console.setForeground(colour::lightGrey);
    countLine(console, label, c.speedClassCount[static_cast<std::size_t>(k)]);
  }
  endProgram(console);
}

}  // namespace

void runConversion(RunState& state) {
  prepare(state);
  readWholeList(state);
  finishOutput(state);
  showSummary(state);
}

}  // namespace kwartel
