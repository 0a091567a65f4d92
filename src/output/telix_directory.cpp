#include "output/telix_directory.h"

#include <cstring>

#include "output/replacement_output.h"
#include "platform/dos_text.h"
#include "platform/file_error.h"
#include "platform/program_end.h"
#include "platform/replacement_file.h"

namespace kwartel {

namespace {

// Telix recognises its directory by these four bytes, followed by the
// format's version word.
constexpr std::uint8_t identification[4] = {0x1A, 0x29, 0x2B, 0x2E};
constexpr std::uint16_t formatVersion = 1;

// Record layout, as Telix reads it.
constexpr std::size_t nameOffset = 0, nameWidth = 25;
constexpr std::size_t numberOffset = 25, numberWidth = 17;
constexpr std::size_t baudOffset = 42, parityOffset = 43, dataBitsOffset = 44, stopBitsOffset = 45;
constexpr std::size_t scriptOffset = 46, scriptWidth = 12;
// The date of the last call and the number of calls, which Telix keeps.
constexpr std::size_t lastCallOffset = 58, lastCallWidth = 6;
constexpr std::size_t totalCallsOffset = 64, totalCallsWidth = 2;
constexpr std::size_t emulationOffset = 66, protocolOffset = 67;
// The entry's terminal toggles (local echo, added line feeds and the like,
// one bit each) and two filler bytes: the DOS program wrote a blank into all
// three, and Telix reads the directory so.
constexpr std::size_t togglesOffset = 68, filler1Offset = 69, filler2Offset = 70;
constexpr std::uint8_t togglesAsWritten = ' ', fillerByte = ' ';
// Which of Telix's dialling prefixes to dial the entry with: the first.
constexpr std::size_t diallingPrefixOffset = 71;
constexpr std::uint8_t firstDiallingPrefix = 1;
constexpr std::size_t passwordOffset = 72, passwordWidth = 14;
// No parity, eight data bits, one stop bit: what every BBS of the list speaks.
constexpr std::uint8_t noParity = 0, eightDataBits = 8, oneStopBit = 1;

constexpr const char* recordFailure = "writing a record of the phone directory";
constexpr const char* headerFailure = "writing the header of the phone directory";

constexpr ReplacementWords directoryWords{
    .creating = "creating the phone directory",
    .finishing = "finishing the phone directory",
    .abortCreating = "the phone directory cannot be created",
    .abortReplacing = "the finished phone directory cannot take the old one's place"};

[[noreturn]] void writeFailed(const char* what, const std::string& file, const IoStatus& status) {
  throw fileError(FileAccess::writing, what, file, status);
}

void copyField(std::array<std::uint8_t, telixRecordSize>& record, std::size_t offset, std::size_t width,
               std::string_view text) {
  std::memset(record.data() + offset, 0, width);
  std::size_t n = text.size() < width ? text.size() : width;
  if (n != 0) std::memcpy(record.data() + offset, text.data(), n);
}

}  // namespace

std::string directoryPath(const RunState& state) {
  // A path named on the command line is the host's, as typed.
  if (!state.settings.outputPath.empty()) return state.settings.outputPath;
  std::string typed = state.settings.telixDirectory.str() + state.settings.directoryFileName.str();
  return resolveCaseBlind(state.files, hostPathFromDos(typed, state.environment));
}

namespace {

// The bytes the settings give a record, the same for every entry.
std::array<std::uint8_t, telixRecordSize> settingsRecord(const ConversionSettings& settings) {
  std::array<std::uint8_t, telixRecordSize> record{};
  copyField(record, passwordOffset, passwordWidth, settings.globalPassword.view());
  copyField(record, scriptOffset, scriptWidth, settings.globalScript.view());

  // A new entry has never been called.
  std::memset(record.data() + lastCallOffset, 0, lastCallWidth);
  std::memset(record.data() + totalCallsOffset, 0, totalCallsWidth);

  record[parityOffset] = noParity;
  record[dataBitsOffset] = eightDataBits;
  record[stopBitsOffset] = oneStopBit;

  int protocol = settings.protocolChoice;
  if (protocol < 1 || protocol >= static_cast<int>(protocolTable.size())) protocol = defaultProtocolChoice;
  int emulation = settings.emulationChoice;
  if (emulation < 1 || emulation >= static_cast<int>(emulationTable.size())) emulation = defaultEmulationChoice;
  record[emulationOffset] = emulationTable[static_cast<std::size_t>(emulation)].code;
  record[protocolOffset] = static_cast<std::uint8_t>(protocolTable[static_cast<std::size_t>(protocol)].letter);

  record[togglesOffset] = togglesAsWritten;
  record[filler1Offset] = fillerByte;
  record[filler2Offset] = fillerByte;
  record[diallingPrefixOffset] = firstDiallingPrefix;
  return record;
}

// The entry's own bytes of its record.
void putEntry(std::array<std::uint8_t, telixRecordSize>& record, const BbsEntry& entry) {
  copyField(record, nameOffset, nameWidth, entry.name.view());
  copyField(record, numberOffset, numberWidth, entry.number.view());
  record[baudOffset] = entry.baudCode;
}

}  // namespace

void TelixDirectoryWriter::open() {
  std::string path = directoryPath(state_);
  std::unique_ptr<BufferedReplacement> out = openReplacement(state_, path, directoryWords);

  // Until the run is finished the header on disk is all zero: a directory
  // with no identification and a count of 0.
  const std::array<std::uint8_t, telixHeaderSize> provisional{};
  IoStatus status = out->writeNow(provisional.data(), provisional.size());
  if (!status.ok()) writeFailed(headerFailure, path, status);

  out_ = std::move(out);
  settingsRecord_ = settingsRecord(state_.settings);
}

std::array<std::uint8_t, telixRecordSize> composeDirectoryEntry(const ConversionSettings& settings,
                                                                const BbsEntry& entry) {
  std::array<std::uint8_t, telixRecordSize> record = settingsRecord(settings);
  putEntry(record, entry);
  return record;
}

void TelixDirectoryWriter::encode(const BbsEntry& entry, std::string& record) const {
  std::array<std::uint8_t, telixRecordSize> bytes = settingsRecord_;
  putEntry(bytes, entry);
  record.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool TelixDirectoryWriter::writeEncoded(std::string_view record) {
  if (records_ >= telixMaxRecords) return false;
  if (!out_->appendIfRoom(record.data(), record.size())) {
    IoStatus status = out_->append(record.data(), record.size());
    if (!status.ok()) writeFailed(recordFailure, out_->target(), status);
  }
  ++records_;
  return true;
}

void TelixDirectoryWriter::finish() {
  BufferedReplacement& out = *out_;

  // The count is that of the records the file holds, which is the run's
  // writtenCount as far as 16 bits reach.
  std::array<std::uint8_t, telixHeaderSize> header{};
  std::memcpy(header.data(), identification, sizeof identification);
  header[4] = static_cast<std::uint8_t>(formatVersion & 0xFF);
  header[5] = static_cast<std::uint8_t>(formatVersion >> 8);
  header[6] = static_cast<std::uint8_t>(records_ & 0xFF);
  header[7] = static_cast<std::uint8_t>((records_ >> 8) & 0xFF);

  IoStatus status = out.flush();
  if (!status.ok()) writeFailed(recordFailure, out.target(), status);
  status = out.writeAt(0, header.data(), header.size());
  if (!status.ok()) writeFailed(headerFailure, out.target(), status);

  // A finished file that cannot take the old one's place leaves the old
  // directory as it was, and the run stops as when the file cannot be made.
  commitReplacement(state_, out, directoryWords);
}

}  // namespace kwartel
