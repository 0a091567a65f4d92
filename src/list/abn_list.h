#pragma once
// The ABN list, the ZEB list's successor: the same grid with a few columns
// moved. A header box, then the column line between two rules of `=`; the
// entries follow the second rule, the first one directly. A block is a run
// of lines that are not empty: several empty lines are one separator, and
// the end of the file ends the last block. Entry line: name 1..27, system
// type 29, status 31, number 32..45 (as the ZEB list), twelve speed columns
// 48..59, on-line hours "HH-HH" in 61..65 and a day mask in 67..73 (blanks
// from 61 on: 24 hours a day). Description lines as the ZEB list's.

#include <cstddef>
#include <string_view>

#include "list/list_blocks.h"
#include "platform/bounded_text.h"

namespace kwartel {

// The column line: it starts with BBS-NAAM and names the number and the
// speeds.
bool isAbnColumnLine(std::string_view line);
// A rule of `=` (blanks around it allowed).
bool isAbnRule(std::string_view line);

// The block of an ABN entry from its `count` lines (at least one, none
// empty), entry line first: the ZEB list's entry line and description
// lines that hold its fields in their columns, and what the ABN list adds.
void abnBlockOf(const BoundedText<255>* lines, std::size_t count, ListBlock& block);

}  // namespace kwartel
