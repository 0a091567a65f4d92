#pragma once
// PTTBASIS.DAT and PTTBASIS.NEW: records of 34 bytes, 17 signed 16-bit
// little-endian numbers each, no header, no trailer.

#include <string>

#include "basearea/base_area_table.h"
#include "console/console.h"
#include "platform/file_system.h"

namespace kwartel {

inline constexpr const char* baseAreaFileName = "PTTBASIS.DAT";
inline constexpr const char* baseAreaNewFileName = "PTTBASIS.NEW";
inline constexpr std::size_t baseAreaRecordSize = 34;

// Fills rows 1 to rowCount from PTTBASIS.DAT (found without regard to case,
// opened for reading only). A file that cannot be opened, or one of more than
// 200 records, ends the program with its message; an incomplete last record
// is a run-time error 100.
void loadBaseAreaTable(BaseAreaTable& table, Console& console, FileSystem& files);

// Refuses (a run-time error, as writeBaseAreaFile would give) a PTTBASIS.NEW
// that can never be replaced: a folder, a named pipe, a device, a file or
// folder the user may not write. The editor asks before the user's edits, so
// they are not typed in vain; the write checks again.
void checkBaseAreaFileReplaceable(FileSystem& files);

// Writes rows 1 to rowCount to PTTBASIS.NEW and reports it at (1,7), the
// cursor left at (1,24). A failure is a run-time error naming the file.
// Gives the warning for standard error when the new file is in place but
// its folder could not be synced, "" otherwise.
std::string writeBaseAreaFile(const BaseAreaTable& table, Console& console, FileSystem& files);

}  // namespace kwartel
