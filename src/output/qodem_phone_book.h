#pragma once
// The selection as Qodem's phone book, fonebook.txt, laid out as Qodem saves
// its own: a heading of two comment lines, then an [entry] block per BBS with
// every key Qodem writes, in its order, LF line ends, UTF-8 (each code page
// 437 byte as the glyph the screen shows for it, as in the data exports).
// Each BBS is dialled by modem with the modem's own settings, ANSI in code
// page 437; the descriptions are its notes.

#include <string>

#include "list/bbs_entry.h"

namespace kwartel {

inline constexpr const char* qodemPhoneBookFileName = "fonebook.txt";

// "# Qodem Phonebook" and "#".
void appendQodemHeading(std::string& out);

// The entry's block, the empty line after it included.
void appendQodemEntry(std::string& out, const BbsEntry& entry);

}  // namespace kwartel
