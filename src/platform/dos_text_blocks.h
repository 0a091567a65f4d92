#pragma once
// A DOS text file cut into pieces that can be read apart, one piece on each
// core: every piece but the first starts right after an empty line, where a
// reader of the whole file stands at the start of a block whatever came
// before. A line end byte always ends a line (also within the skipped rest
// of a long line), so such a place is known from the four bytes before it
// and the one at it; nothing before them counts.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos_text_reader.h"
#include "platform/file_system.h"

namespace kwartel {

// Whether a line starts at `at` right after an empty line, `bytes` being the
// file from its start (or from at most four bytes before `at`, with `base`
// the offset of bytes[0]). `lineEnd` is the whole file's. The
// byte at `at` must be in `bytes`: a carriage return followed by a line feed
// has not ended its line yet.
bool startsAfterEmptyLine(std::string_view bytes, std::uint64_t base, std::uint64_t at, LineEnd lineEnd);

// The first offset at or after `from` (at least 1) where a line starts right
// after an empty line, read from `file` with readAt; nullopt when the data
// ends first or when none lies within `limit` bytes of `from` (a list
// without empty lines), and with `status` set when a read fails.
std::optional<std::uint64_t> findBlockStart(File& file, std::uint64_t from, std::uint64_t limit, LineEnd lineEnd,
                                            IoStatus& status);

// The line end of the whole file as DosTextReader decides it (lineEndOf
// over its first bytes), read with readAt; the DOS rules when the file holds
// no line end at all, and with `status` set when a read fails.
LineEnd lineEndOfFile(File& file, IoStatus& status);

// A reader of lines over bytes in memory (a piece read apart), with the
// line end already decided; it reads as a DosTextReader over a file that
// holds just these bytes. The bytes must outlive the reader.
std::unique_ptr<DosTextReader> readerOfBytes(std::string_view bytes, std::string name, LineEnd lineEnd);

}  // namespace kwartel
