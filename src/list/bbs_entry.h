#pragma once
// One BBS of the list as its block gives it and the rules judged it: a
// value, made anew for every block on whichever thread reads it (judgeBlock),
// and handed to the writer's encode.

#include <cstdint>

#include "platform/bounded_text.h"

namespace kwartel {

// The formats of list the program reads; every one gives the same entry.
enum class ListKind : std::uint8_t { zeb, abn, nodelist };

// What the ABN list and the nodelist tell of a BBS beyond the ZEB list's
// columns; empty for a ZEB list. The data exports write them as they are.
struct ListFormatFields {
  ListKind listKind = ListKind::zeb;
  BoundedText<32> fidonet;  // zone:net/node
  // A telnet address: the host, and its port (0 when there is no address).
  BoundedText<255> telnetHost;
  std::uint16_t telnetPort = 0;
  BoundedText<9> systemType;  // the ABN list's word: ANSI, RIP, ...
  BoundedText<7> days;        // the ABN day mask as written, Sunday first
  BoundedText<255> flags;
  BoundedText<255> moreDescriptions;  // the ABN description lines after the second
  // The list says there is no number to call (a nodelist's -Unpublished-).
  bool noNumber = false;

  // Empty again, for the next block of a list of `kind`, without writing
  // the texts' whole storage.
  void reset(ListKind kind) {
    listKind = kind;
    fidonet.clear();
    telnetHost.clear();
    telnetPort = 0;
    systemType.clear();
    days.clear();
    flags.clear();
    moreDescriptions.clear();
    noNumber = false;
  }
};

struct BbsEntry {
  BoundedText<25> name;
  // Columns 1..27 without trailing blanks, before any cut or mark: the name
  // as the list spells it, for the data exports.
  BoundedText<27> listName;
  BoundedText<17> number;
  BoundedText<14> areaCodePart;
  BoundedText<14> localPart;
  char statusChar = ' ';
  long speed = 0;  // bits per second
  // The speed flags that stand in their columns, whatever the user's modem
  // reaches: bit k for element k of the line speed table.
  std::uint8_t speedFlagsPresent = 0;
  std::uint8_t baudCode = 0;
  long shownSpeed = 0;
  bool hasHours = false;
  BoundedText<3> hoursFrom;
  BoundedText<3> hoursTo;
  BoundedText<255> hoursText;
  BoundedText<255> description1;
  BoundedText<255> description2;
  std::uint8_t keywordPos1 = 0;
  std::uint8_t keywordPos2 = 0;
  std::uint8_t keywordLength = 0;
  // The keyword search found the keyword in a description line, also where
  // the position byte cannot say so (a match before the description's
  // columns).
  bool keywordFound = false;
  bool inBaseArea = false;
  bool selected = true;
  ListFormatFields format;
};

}  // namespace kwartel
