#include "output/qodem_phone_book.h"

#include <charconv>
#include <string_view>

#include "output/data_encoding.h"
#include "platform/dos_text.h"

namespace kwartel {

namespace {

// What Qodem writes for an entry that nobody has changed: no port, user or
// password, untagged, the global doorway choice, no calls yet.
constexpr std::string_view beforeSpeed =
    "port=\n"
    "username=\n"
    "password=\n"
    "tagged=false\n"
    "doorway=config\n"
    "method=MODEM\n"
    "emulation=ANSI\n"
    "codepage=CP437\n"
    "quicklearn=false\n"
    "use_modem_cfg=true\n"
    "baud=";
constexpr std::string_view afterSpeed =
    "\n"
    "data_bits=8\n"
    "parity=none\n"
    "stop_bits=1\n"
    "xonxoff=false\n"
    "rtscts=true\n"
    "lock_dte_baud=true\n"
    "times_on=0\n"
    "use_default_toggles=true\n"
    "toggles=0\n"
    "last_call=0\n";
constexpr std::string_view notesOpening = "notes=<<<END\n";
constexpr std::string_view notesEnd = "END";
constexpr std::string_view lastKeys =
    "script_filename=\n"
    "capture_filename=\n"
    "translate_8bit_filename=\n"
    "translate_unicode_filename=\n"
    "keybindings_filename=\n"
    "\n";

// Qodem ends the notes at the first line that, its trailing blanks cut, is
// a beginning of END ("E", "EN" or "END"); it keeps leading blanks, so such
// a description goes with one blank before it. Code 0 is written as a blank
// too.
bool endsTheNotes(std::string_view codes) {
  std::size_t n = codes.size();
  while (n > 0 && (codes[n - 1] == ' ' || codes[n - 1] == '\0')) --n;
  return n > 0 && notesEnd.substr(0, n) == codes.substr(0, n);
}

void appendNote(std::string& out, std::string_view description) {
  if (endsTheNotes(description)) out.push_back(' ');
  appendUtf8(out, description);
  out.push_back('\n');
}

}  // namespace

void appendQodemHeading(std::string& out) { out += "# Qodem Phonebook\n#\n"; }

void appendQodemEntry(std::string& out, const BbsEntry& entry) {
  out += "[entry]\nname=";
  appendUtf8(out, entry.listName.view());
  out += "\naddress=";
  appendUtf8(out, trimTrailingSpaces(entry.number.view()));
  out.push_back('\n');
  out += beforeSpeed;
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, entry.shownSpeed).ptr);
  out += afterSpeed;
  const std::string_view one = trimTrailingSpaces(entry.description1.view());
  const std::string_view two = trimTrailingSpaces(entry.description2.view());
  if (!one.empty() || !two.empty()) {
    out += notesOpening;
    if (!one.empty()) appendNote(out, one);
    if (!two.empty()) appendNote(out, two);
    out += notesEnd;
    out.push_back('\n');
  }
  out += lastKeys;
}

}  // namespace kwartel
