#pragma once
// The BBS list's fixed columns, counted from 1 as the list's makers count
// them. An entry line is the first line of a block; the lines after it are
// its descriptions. Everything that reads a list line by column (the entry
// reader, its rules, an output that shows columns) takes them from here.

#include <cstddef>
#include <string_view>

#include "list/line_speeds.h"
#include "platform/dos_text.h"

namespace kwartel {

// Columns `from` to `to` of a line, both included.
struct ListColumns {
  std::size_t from;
  std::size_t to;
};

// As far as the line reaches; possibly empty.
inline std::string_view columnsOf(std::string_view line, ListColumns columns) {
  return columnRange(line, columns.from, columns.to);
}

namespace listLayout {

// The entry line.
inline constexpr ListColumns name{1, 27};
inline constexpr std::size_t status = 31;
inline constexpr ListColumns areaCode{32, 36};  // left-aligned, blanks after it
inline constexpr std::size_t dash = 37;
inline constexpr ListColumns localNumber{38, 45};
// A local call is dialled as the list writes the local number: the first
// seven of its columns, trailing blanks and all.
inline constexpr ListColumns localCallNumber{38, 44};
// Where a number stands, or the words "OFFLINE" or "NAAM" in its place. The
// rules look one column further, so that an "OFFLINE" ending in column 46 is
// seen by them but does not make the number.
inline constexpr ListColumns numberField{32, 45};
inline constexpr ListColumns ruleNumberField{32, 46};
// One column per speed: the columns of the speed table.
inline constexpr ListColumns speedFlags{lineSpeeds.front().flagColumn, lineSpeeds.back().flagColumn};
// A line longer than this carries on-line hours, "HH-HH" in columns 61..65.
inline constexpr std::size_t lengthWithoutHours = 61;
inline constexpr ListColumns hoursFrom{61, 62};
inline constexpr ListColumns hoursTo{64, 65};
// Beside hours the entry's name is this much of the line and a mark.
inline constexpr ListColumns nameBesideHours{1, 23};

// The words that stand in the number field in place of a number: the BBS
// is off line, or has changed its name ("NAAM-MOD" for the rules).
inline constexpr std::string_view offlineWord = "OFFLINE";
inline constexpr std::string_view nameWord = "NAAM";
inline constexpr std::string_view nameChangeWord = "NAAM-MOD";

// The status characters of column 31; any other means no status.
inline constexpr char statusNew = '+';
inline constexpr char statusChanged = '*';
inline constexpr char statusOffline = '-';
inline constexpr char statusNameChanged = '!';

// A description line: its text is columns 29..78; a position within the
// description counts from column 29.
inline constexpr ListColumns description{29, 78};
inline constexpr std::size_t descriptionOffset = description.from - 1;

}  // namespace listLayout

}  // namespace kwartel
