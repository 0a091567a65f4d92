// The BBS list through the entry reader and the selection rules, under
// settings taken from the front of the input; the rest of the input is the
// list. It is read through the real file layer, as a run reads it, a block
// at a time by the reader of the kind its content tells, each block judged
// as a run judges it.
// Every selected entry is also turned into its phone directory record, or
// into its CSV row and JSON object, which must be well-formed UTF-8 without
// a control character (the row's own CR LF apart).

#include <cstdint>
#include <memory>

#include "console/console.h"
#include "console/scripted_backend.h"
#include "fuzz_support.h"
#include "list/line_speeds.h"
#include "list/list_blocks.h"
#include "list/list_format.h"
#include "list/process_entry.h"
#include "list/run_state.h"
#include "output/data_encoding.h"
#include "output/data_record.h"
#include "output/telix_directory.h"
#include "platform/dos_text.h"
#include "platform/dos_text_reader.h"
#include "support/memory_file_system.h"

namespace {

using namespace kwartel;

void takeSettings(fuzz::ByteSource& in, RunState& state) {
  ConversionSettings& s = state.settings;
  std::uint8_t flags = in.next();
  s.onlyBaseArea = flags & 0x01;
  s.markBaseArea = flags & 0x02;
  s.onlyMaxSpeed = flags & 0x04;
  s.onlyNew = flags & 0x08;
  s.only24Hours = flags & 0x10;
  s.dropNoNumber = flags & 0x20;
  s.onlyKeyword = flags & 0x40;
  s.markKeyword = flags & 0x80;
  std::uint8_t mode = in.next();
  s.outputMode = mode & 0x01 ? OutputMode::textExport : OutputMode::telixDirectory;
  s.offlineReport = mode & 0x02;
  s.speedChoice = 1 + in.next() % speedChoices;
  s.maxSpeed = lineSpeedOfChoice(s.speedChoice).rate;
  s.protocolChoice = 1 + in.next() % (protocolTable.size() - 1);
  s.emulationChoice = 1 + in.next() % (emulationTable.size() - 1);
  s.keyword = in.take(in.next() % 21);
  s.typedAreaCode = in.take(in.next() % 7);
  s.globalPassword = in.take(in.next() % 15);
  s.globalScript = in.take(in.next() % 16);
  s.manualSelection = false;  // the form waits for keys: not what this target is about

  clearBaseAreaTable(state.baseAreas);
  state.baseAreas.rowCount = in.next() % 4;
  for (int r = 1; r <= state.baseAreas.rowCount; ++r)
    for (int slot = 0; slot < BaseAreaRow::slotCount; ++slot) {
      auto low = in.next();
      auto high = in.next();
      state.baseAreas.setSlot(r, slot, static_cast<std::int16_t>(low | (high << 8)));
    }
  s.ownAreaRow = in.next() % (state.baseAreas.rowCount + 1);
}

// Well-formed UTF-8 (no overlong form, no surrogate, nothing past U+10FFFF)
// in which no character is a control character.
bool cleanUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80                   ? 1
                         : lead >= 0xC2 && lead < 0xE0 ? 2
                         : lead >= 0xE0 && lead < 0xF0 ? 3
                         : lead >= 0xF0 && lead < 0xF5 ? 4
                                                       : 0;
    if (length == 0 || i + length > text.size()) return false;
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3F);
    }
    constexpr char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < shortest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return false;
    if (point < 0x20 || (point >= 0x7F && point < 0xA0)) return false;
    i += length;
  }
  return true;
}

void encodeAsData(const BbsEntry& entry) {
  const DataRecord record = dataRecordOf(entry);
  std::string row;
  appendCsvRecord(row, record);
  if (row.size() < csvRowEnd.size() || row.substr(row.size() - csvRowEnd.size()) != csvRowEnd) __builtin_trap();
  if (!cleanUtf8(std::string_view(row).substr(0, row.size() - csvRowEnd.size()))) __builtin_trap();
  std::string object;
  appendJsonRecord(object, record);
  if (!cleanUtf8(object)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteSource in(data, size);
  ScriptedBackend backend{std::string()};
  Console console(backend);
  test::MemoryFileSystem files;
  RunState state(console, files);
  takeSettings(in, state);
  bool telix = state.settings.outputMode == OutputMode::telixDirectory;

  files.write("ZEB1.LST", std::string(reinterpret_cast<const char*>(in.rest()), in.restSize()));
  IoStatus status;
  std::unique_ptr<File> file = files.open("ZEB1.LST", OpenMode::read, status);
  if (!file) __builtin_trap();  // the file was just written
  state.listFile = "ZEB1.LST";
  DosTextReader list(std::move(file), state.listFile);
  upperCaseInPlace(state.settings.keyword);

  // Each of the three readers, as the list's content tells its kind.
  const std::string_view bytes(reinterpret_cast<const char*>(in.rest()), in.restSize());
  std::unique_ptr<ListReader> blocks = listReaderFor(listKindOf(bytes.substr(0, listKindBytes)), list, false);
  ListBlock block;
  while (blocks->next(block)) {
    const EntryVerdict verdict = judgeBlock(state.settings, state.baseAreas, block);
    state.counters += verdict.counts;
    if (!verdict.goesOut()) continue;
    const BbsEntry& entry = verdict.entry;
    if (telix) {
      auto record = composeDirectoryEntry(state.settings, entry);
      (void)record;
    } else {
      encodeAsData(entry);
    }
  }
  list.close();
  return 0;
}
