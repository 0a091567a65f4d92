#pragma once
// A list read in another code than the PC's: a code page 437 list passed
// through iconv comes as UTF-8. A list whose bytes are all valid UTF-8 and
// hold a character beyond ASCII is read so: each character becomes its byte
// of the glyph table, `?` where the table has none. Every other list is
// read as its bytes stand.

#include <memory>
#include <string>
#include <string_view>

#include "list/run_state.h"
#include "platform/file_system.h"

namespace kwartel {

// Whether `file`, read from where it stands up to its end or a byte 26
// (where its text ends), is valid UTF-8 holding a character beyond ASCII.
// Reads the file; the caller puts it back. `status` is set when a read
// fails.
bool readsAsUtf8(File& file, IoStatus& status);

// The code page 437 bytes of the UTF-8 text `utf8`, appended to `out`. An
// unfinished character at the end stays in `utf8` for the next call (give
// `last` to turn it into `?`); gives how many bytes were taken.
std::size_t appendCp437OfUtf8(std::string_view utf8, std::string& out, bool last);

// `file` read as UTF-8: what it reads is the code page 437 text. It reads
// on from the position `file` stands at; it is never read at an offset.
std::unique_ptr<File> utf8ListFile(std::unique_ptr<File> file);

// The list `file` (state.listFile, opened and at its start) as its content
// says it is read: its kind into state.listKind, and when it is UTF-8 the
// file to read it through, with a line for standard error that says so.
// A failed read throws as a failed read of the list does.
std::unique_ptr<File> readListAsItsContentSays(RunState& state, std::unique_ptr<File> file);

}  // namespace kwartel
