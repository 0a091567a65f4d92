#include "basearea/base_area_file.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "console/prompts.h"
#include "platform/file_error.h"
#include "platform/program_end.h"
#include "platform/replacement_file.h"

namespace kwartel {

namespace {

constexpr std::string_view notFoundText = "PTTBASIS.DAT niet gevonden!";
constexpr std::string_view unreadableText = "Fout bij lezen PTTBASIS.DAT!";
constexpr std::string_view tooManyRowsText = "PTTBASIS.DAT bevat meer dan 200 basisgebieden!";
constexpr std::string_view writtenText = "Klaar! Rename PTTBASIS.NEW naar PTTBASIS.DAT.";
constexpr int writtenColumn = 1, writtenRow = 7;
constexpr int cursorColumnAfterWrite = 1, cursorRowAfterWrite = 24;

using Record = std::array<std::uint8_t, baseAreaRecordSize>;

constexpr ReplacementWords newTableWords{.creating = "creating the new base-area table",
                                         .finishing = "finishing the new base-area table"};

// The table messages stand in the work area and end the program; no colour
// is set, the callers leave light grey. The table is input the run cannot do
// without: a script sees the stop as a failure.
[[noreturn]] void refuseTable(Console& console, std::string_view message, std::string_view file,
                              std::string_view reason) {
  clearWorkArea(console);
  console.write(message);
  console.lineEnd();
  endAborted(console, unusableInput(file, reason));
}

constexpr std::string_view notFoundReason = "the base-area table is not in the current folder";
constexpr std::string_view tooManyRowsReason = "the base-area table holds more than 200 base areas";

[[noreturn]] void refuseUnreadable(Console& console, std::string_view file, std::string_view why) {
  refuseTable(console, unreadableText, file, "the base-area table cannot be read: " + std::string(why));
}

// Each slot is a two's complement 16-bit number, low byte first, as the DOS
// program stored its integers.
void decodeRecord(const Record& bytes, BaseAreaRow& row) {
  for (int s = 0; s < BaseAreaRow::slotCount; ++s) {
    auto low = static_cast<std::uint16_t>(bytes[2 * s]);
    auto high = static_cast<std::uint16_t>(bytes[2 * s + 1]);
    row.slots[s] = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
  }
}

Record encodeRecord(const BaseAreaRow& row) {
  Record bytes{};
  for (int s = 0; s < BaseAreaRow::slotCount; ++s) {
    auto value = static_cast<std::uint16_t>(row.slots[s]);
    bytes[2 * s] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[2 * s + 1] = static_cast<std::uint8_t>(value >> 8);
  }
  return bytes;
}

}  // namespace

void loadBaseAreaTable(BaseAreaTable& table, Console& console, FileSystem& files) {
  table.rowCount = 0;

  // DOS names are case-blind: pttbasis.dat is the table too. The table is
  // only read, so it is opened for reading only and a read-only file works.
  std::optional<std::string> found = files.matchName("", baseAreaFileName);
  if (!found) refuseTable(console, notFoundText, baseAreaFileName, notFoundReason);
  // Opened through the walk: a link planted in a shared folder is refused
  // like a file that cannot be read, and so is a folder, which DOS refused
  // to open as a file (that is not "not found").
  IoStatus status;
  std::unique_ptr<File> file = files.open(*found, OpenMode::read, status);
  if (!file && status.code == dos::fileNotFound) refuseTable(console, notFoundText, *found, notFoundReason);
  if (!file) refuseUnreadable(console, *found, status.reason);
  status = file->permissions(table.filePermissions);
  if (!status.ok()) throw fileError(FileAccess::reading, "reading the base-area table", baseAreaFileName, status);

  std::uint64_t bytes = 0;
  status = file->size(bytes);
  if (!status.ok()) throw fileError(FileAccess::reading, "reading the base-area table", baseAreaFileName, status);
  // Refused before a row is loaded: the editor would otherwise write back a
  // table shortened to the 200 rows it has room for.
  if (bytes / baseAreaRecordSize > static_cast<std::uint64_t>(BaseAreaTable::maxRows))
    refuseTable(console, tooManyRowsText, *found,
                std::string(tooManyRowsReason) + " (" + std::to_string(bytes / baseAreaRecordSize) + " records)");

  for (;;) {
    Record record{};
    std::size_t got = 0;
    status = file->read(record.data(), record.size(), got);
    if (!status.ok())
      throw fileError(FileAccess::reading, "reading a record of the base-area table", baseAreaFileName, status);
    if (got == 0) break;
    if (got < record.size())
      throw RuntimeError{dos::diskReadError, "reading a record of the base-area table", baseAreaFileName,
                         "the file ends inside record " + std::to_string(table.rowCount + 1) + " (" +
                             std::to_string(got) + " of " + std::to_string(baseAreaRecordSize) +
                             " bytes; the length is not a multiple of " + std::to_string(baseAreaRecordSize) + ")"};
    // The file grew after its length was taken: still never more than 200.
    if (table.rowCount == BaseAreaTable::maxRows) refuseTable(console, tooManyRowsText, *found, tooManyRowsReason);
    ++table.rowCount;
    decodeRecord(record, table.row(table.rowCount));
  }

  status = file->close();
  if (!status.ok()) throw fileError(FileAccess::reading, "closing the base-area table", baseAreaFileName, status);
}

void checkBaseAreaFileReplaceable(FileSystem& files) {
  ReplacementFile::checkTarget(files, resolveCaseBlind(files, baseAreaNewFileName));
}

std::string writeBaseAreaFile(const BaseAreaTable& table, Console& console, FileSystem& files) {
  // An existing PTTBASIS.NEW, in whatever case, is replaced without a
  // question, but only once the new table is complete: a failure leaves it
  // as it was. A new one takes the table's permissions.
  std::unique_ptr<ReplacementFile> output = openReplacementFile(
      files, resolveCaseBlind(files, baseAreaNewFileName), baseAreaNewFileName, newTableWords, table.filePermissions);

  for (int r = 1; r <= table.rowCount; ++r) {
    Record record = encodeRecord(table.row(r));
    IoStatus status = output->write(record.data(), record.size());
    if (!status.ok())
      throw fileError(FileAccess::writing, "writing a record of the new base-area table", baseAreaNewFileName, status);
  }
  std::string warning = settleCommit(output->commit(), baseAreaNewFileName, newTableWords);

  console.gotoXY(writtenColumn, writtenRow);
  console.write(writtenText);
  console.gotoXY(cursorColumnAfterWrite, cursorRowAfterWrite);
  return warning;
}

}  // namespace kwartel
