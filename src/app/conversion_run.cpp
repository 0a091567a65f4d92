#include "app/conversion_run.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "app/existing_file.h"
#include "app/list_text.h"
#include "app/manual_selection.h"
#include "app/parallel_conversion.h"
#include "console/prompts.h"
#include "list/line_speeds.h"
#include "list/list_format.h"
#include "list/process_entry.h"
#include "list/selection_rules.h"
#include "platform/dos_text.h"
#include "platform/dos_text_blocks.h"
#include "platform/file_error.h"
#include "platform/program_end.h"
#include "platform/standard_stream.h"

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

// The run, its output (chosen once from the table of output kinds) and the
// list while it is read.
struct Conversion {
  RunState& state;
  const OutputKind& kind;
  std::unique_ptr<OutputWriter> output;
  std::unique_ptr<DosTextReader> list;
  File* listFile = nullptr;  // the file `list` reads, also read at offsets
};

// The run's progress is the list read: a step of the run (Ctrl-C and the
// count on screen, in a run that writes nothing for a long while) for
// every so many of its bytes, on one thread and in pieces alike. Lines are
// no measure of the work when they are very long, and a list of a few huge
// lines would not answer Ctrl-C until its end.
constexpr std::uint64_t listBytesPerStep = 64;

void stepOverList(Console& console, std::uint64_t bytes) {
  console.step(static_cast<int>(std::min<std::uint64_t>(bytes / listBytesPerStep, Console::stepsPerTurn)));
}

// The list as the reader on the run's thread sees it, each read also its
// steps.
class ListFileReadInSteps : public File {
 public:
  ListFileReadInSteps(std::unique_ptr<File> file, Console& console) : file_(std::move(file)), console_(console) {}
  IoStatus read(void* buffer, std::size_t n, std::size_t& got) override {
    IoStatus status = file_->read(buffer, n, got);
    stepOverList(console_, got);
    return status;
  }
  // The pieces read on other threads take their steps when the run takes
  // them.
  IoStatus readAt(std::uint64_t offset, void* buffer, std::size_t n, std::size_t& got) override {
    return file_->readAt(offset, buffer, n, got);
  }
  bool canReadAt() const override { return file_->canReadAt(); }
  IoStatus write(const void* buffer, std::size_t n) override { return file_->write(buffer, n); }
  IoStatus seek(std::uint64_t position) override { return file_->seek(position); }
  IoStatus size(std::uint64_t& bytes) override { return file_->size(bytes); }
  IoStatus sync() override { return file_->sync(); }
  IoStatus close() override { return file_->close(); }

 private:
  std::unique_ptr<File> file_;
  Console& console_;
};

void openList(Conversion& run) {
  RunState& state = run.state;
  IoStatus status;
  // "-" is standard input, which --list - gives as the list.
  auto file =
      state.listFile == "-" ? openStandardInput(status) : state.files.open(state.listFile, OpenMode::read, status);
  if (!file) throw fileError(FileAccess::reading, "opening the BBS list failed", state.listFile, status);
  file = readListAsItsContentSays(state, std::move(file));
  auto inSteps = std::make_unique<ListFileReadInSteps>(std::move(file), state.console);
  run.listFile = inSteps.get();
  run.list = std::make_unique<DosTextReader>(std::move(inSteps), state.listFile);
}

void prepare(Conversion& run) {
  RunState& state = run.state;
  Console& console = state.console;
  openList(run);
  // The one output that asks about its old file before it is made.
  if (run.kind.mode == OutputMode::telixDirectory) confirmDirectoryFile(state);
  clearWorkArea(console);
  console.setForeground(colour::lightGrey);
  writeProgressHeading(console, run.kind, namesOf(state.listKind).heading);
  if (state.settings.manualSelection && !state.settings.offlineReport) drawManualFrame(state);
  console.setForeground(colour::yellow);
  run.output->open();
  // A long list may go by without a single qualifying entry: the user sees
  // the progress screen from the start, not the dialogue's last question.
  console.busy();
}

// Drawn when the screen is next seen, not for every record.
void showProgress(RunState& state) {
  Console& console = state.console;
  console.showNumberSoon(progressColumn, progressRow, colour::yellow,
                         static_cast<long long>(state.counters.writtenCount));
  console.busy();
}

void countWritten(Conversion& run) {
  ++run.state.counters.writtenCount;
  showProgress(run.state);
}

void writeQualifyingEntry(Conversion& run, const BbsEntry& entry) {
  if (run.output->write(entry)) countWritten(run);
}

// After A on the form the run goes on without it, on the progress screen.
void leaveManualSelection(Conversion& run) {
  Console& console = run.state.console;
  clearWorkArea(console);
  writeProgressHeading(console, run.kind, namesOf(run.state.listKind).afterManual);
  console.setForeground(colour::yellow);
}

// The step between the verdict on an entry and its writer: the manual form,
// when it asks, may drop the entry, turn itself off, or stop the run.
ManualChoice confirmByHand(Conversion& run, BbsEntry& entry) {
  if (!showsManualSelection(run.state.settings, entry)) return ManualChoice::keep;
  ManualChoice choice = askManualSelection(run.state, entry);
  if (choice == ManualChoice::automatic) leaveManualSelection(run);
  return choice;
}

// One pass over the list, a block at a time, each judged (judgeBlock) and
// then shown on the manual form when it asks; a block the list's end cuts
// off after its second description line is shown on the form but never
// counted. False when the user stopped the run on the form.
bool readBlocks(Conversion& run, ListReader& blocks) {
  RunState& state = run.state;
  ListBlock block;
  while (blocks.next(block)) {
    EntryVerdict verdict = judgeBlock(state.settings, state.baseAreas, block);
    if (confirmByHand(run, verdict.entry) == ManualChoice::stop) return false;
    state.counters += verdict.counts;
    if (verdict.goesOut()) writeQualifyingEntry(run, verdict.entry);
  }
  return true;
}

// The list file for a second reader after the pieces: the run's own reader
// keeps it and closes it.
class BorrowedFile : public File {
 public:
  explicit BorrowedFile(File& file) : file_(file) {}
  IoStatus read(void* buffer, std::size_t n, std::size_t& got) override { return file_.read(buffer, n, got); }
  IoStatus write(const void* buffer, std::size_t n) override { return file_.write(buffer, n); }
  IoStatus seek(std::uint64_t position) override { return file_.seek(position); }
  IoStatus size(std::uint64_t& bytes) override { return file_.size(bytes); }
  IoStatus sync() override { return file_.sync(); }
  IoStatus close() override { return {}; }

 private:
  File& file_;
};

[[noreturn]] void listReadFailed(RunState& state, const IoStatus& status) {
  throw lineReadFailure(state.listFile, status);
}

// A long list in pieces on several threads (parallel_conversion.h), the
// records written here in list order; what lies beyond the last piece is
// read here as on one thread. False as readBlocks.
bool readInPieces(Conversion& run, const PieceReading& how) {
  RunState& state = run.state;
  File& file = *run.listFile;
  IoStatus status;
  const LineEnd lineEnd = lineEndOfFile(file, status);
  if (!status.ok()) listReadFailed(state, status);
  const std::optional<ListStart> rest = readListInPieces(
      file, state.listFile, lineEnd, state.listKind, state.settings, state.baseAreas, *run.output, how,
      [&run](ListPiece& piece) {
        run.state.counters += piece.counts;
        piece.records.forEach([&run](std::string_view record) {
          if (beforePieceRecordWrittenForTests != nullptr) beforePieceRecordWrittenForTests();
          if (run.output->writeEncoded(record)) countWritten(run);
        });
        stepOverList(run.state.console, piece.bytes);
      },
      [&state] { state.console.busy(); });
  if (!rest) return true;
  status = file.seek(rest->offset);
  if (!status.ok()) listReadFailed(state, status);
  DosTextReader tail(std::make_unique<BorrowedFile>(file), state.listFile, DosTextReader::defaultBufferSize, lineEnd);
  const std::unique_ptr<ListReader> blocks = listReaderFor(state.listKind, tail, rest->offset > 0, rest->place);
  return readBlocks(run, *blocks);
}

bool readWholeList(Conversion& run, std::optional<PieceReading> how) {
  RunState& state = run.state;
  std::uint64_t bytes = 0;
  // The manual form asks on this thread, entry by entry: never in pieces.
  if (state.settings.manualSelection && !state.settings.offlineReport) how.reset();
  // A list read in another code is read from its start to its end.
  if (!run.listFile->canReadAt()) how.reset();
  if (!how && run.listFile->size(bytes).ok())
    how = pieceReadingFor(bytes, state.settings, *run.listFile,
                          state.environment ? state.environment("KWARTEL_THREADS") : std::nullopt);
  if (how) return readInPieces(run, *how);
  const std::unique_ptr<ListReader> blocks = listReaderFor(state.listKind, *run.list, false);
  return readBlocks(run, *blocks);
}

void finishOutput(Conversion& run) {
  run.list->close();
  run.output->finish();
}

void countLine(Console& console, std::string_view label, std::uint64_t count, std::string_view note = {}) {
  console.write(label);
  console.writeNumber(static_cast<long long>(count));
  console.write(note);
  console.lineEnd();
}

// After ESC on the manual selection form: the records so far are kept, in
// an output finished as at the end of the list.
[[noreturn]] void showShortSummary(RunState& state) {
  Console& console = state.console;
  state.summaryShown = RunState::Summary::shortOne;
  clearWorkArea(console);
  console.setForeground(colour::lightGrey);
  console.write("ZEB-lijst gekonverteerd! ");
  console.lineEnd();
  console.lineEnd();
  console.write("Totaal gekonverteerd       : ");
  console.writeNumber(static_cast<long long>(state.counters.writtenCount));
  console.lineEnd();
  endProgram(console);
}

[[noreturn]] void showSummary(RunState& state, const OutputKind& kind) {
  Console& console = state.console;
  const RunCounters& c = state.counters;
  const ConversionSettings& s = state.settings;

  clearWorkArea(console);
  console.setForeground(colour::lightGrey);
  console.write("ZEBlijst is gekonverteerd!");
  state.summaryShown = RunState::Summary::counts;
  if (showsBoycottNote(kind, c)) console.write(" [1 BBS geboycot]");
  console.lineEnd();
  console.lineEnd();
  countLine(console, "Totaal aantal BBS-en       : ", c.totalCount);
  std::string_view writtenNote = showsLimitTag(kind, c) ? kind.limitTag : kind.writtenTag;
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

bool showsBoycottNote(const OutputKind& kind, const RunCounters& counters) {
  return kind.notesExclusion && counters.excludedCount > 0;
}

bool showsLimitTag(const OutputKind& kind, const RunCounters& counters) {
  return kind.readerLimit != 0 && counters.writtenCount > kind.readerLimit;
}

void writeProgressHeading(Console& console, const OutputKind& kind, std::string_view listWord) {
  console.setForeground(colour::lightGrey);
  console.write("Konverteren ");
  console.write(listWord);
  console.write(" naar ");
  console.write(kind.progressTarget);
  console.lineEnd();
  console.write("Aantal:");
  console.lineEnd();
}

namespace {

[[noreturn]] void convert(RunState& state, const std::optional<PieceReading>& pieces) {
  const OutputKind& kind = outputKind(state.settings.outputMode);
  Conversion run{state, kind, kind.create(state), nullptr};
  // The entries compare their descriptions with the keyword in capitals.
  upperCaseInPlace(state.settings.keyword);
  prepare(run);
  bool complete = readWholeList(run, pieces);
  finishOutput(run);
  if (!complete) showShortSummary(state);
  showSummary(state, kind);
}

}  // namespace

void runConversion(RunState& state) { convert(state, std::nullopt); }

void runConversion(RunState& state, const PieceReading& pieces) { convert(state, pieces); }

}  // namespace kwartel
