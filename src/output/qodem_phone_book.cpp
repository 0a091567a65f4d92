#include "output/qodem_phone_book.h"

#include <array>
#include <charconv>
#include <string_view>

#include "output/data_encoding.h"
#include "platform/dos_text.h"

namespace kwartel {

namespace {

// What Qodem writes for an entry that nobody has changed: no port, user or
// password, untagged, the global doorway choice, no calls yet.
constexpr std::string_view beforePort = "port=";
constexpr std::string_view beforeMethod =
    "\n"
    "username=\n"
    "password=\n"
    "tagged=false\n"
    "doorway=config\n"
    "method=";
constexpr std::string_view beforeSpeed =
    "\n"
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
// How a telnet entry's notes give the number it also has.
constexpr std::string_view modemNotePrefix = "Modem: ";
constexpr std::string_view lastKeys =
    "script_filename=\n"
    "capture_filename=\n"
    "translate_8bit_filename=\n"
    "translate_unicode_filename=\n"
    "keybindings_filename=\n"
    "\n";

// The port speeds Qodem knows; any other it reads as its default and saves
// as that.
constexpr std::array<long, 10> portSpeeds = {300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400};
constexpr long defaultPortSpeed = 115200;

// Appends `codes` through the glyph table without the blanks it ends in
// (code 0 is a blank there too); gives where the text began.
std::size_t appendTrimmed(std::string& out, std::string_view codes) {
  const std::size_t at = out.size();
  appendUtf8(out, codes);
  std::size_t end = out.size();
  while (end > at && out[end - 1] == ' ') --end;
  out.resize(end);
  return at;
}

// Qodem ends the notes at the first line that, its trailing blanks cut, is
// a beginning of END ("E", "EN" or "END"); it keeps leading blanks, so such
// a description goes with one blank before it. An empty one is no note.
void appendNote(std::string& out, std::string_view description) {
  const std::size_t at = appendTrimmed(out, description);
  const std::string_view note = std::string_view(out).substr(at);
  if (note.empty()) return;
  if (notesEnd.substr(0, note.size()) == note) out.insert(at, 1, ' ');
  out.push_back('\n');
}

// The port speed Qodem dials the entry at: the smallest of those Qodem
// knows that carries `speed`, and Qodem's own default when it is 0 (none
// named).
long qodemBaud(long speed) {
  if (speed == 0) return defaultPortSpeed;
  for (long port : portSpeeds)
    if (port >= speed) return port;
  return portSpeeds.back();
}

// "# Qodem Phonebook" and "#".
void appendQodemHeading(std::string& out) { out += "# Qodem Phonebook\n#\n"; }

}  // namespace

void appendQodemEntry(std::string& out, const BbsEntry& entry) {
  out += "[entry]\nname=";
  appendUtf8(out, entry.listName.view());
  out += "\naddress=";
  // A BBS with a telnet address is called there; its number, if any, is
  // the first note.
  const ListFormatFields& format = entry.format;
  const bool telnet = format.telnetPort != 0;
  appendTrimmed(out, telnet ? format.telnetHost.view() : entry.number.view());
  out.push_back('\n');
  out += beforePort;
  char digits[24];
  if (telnet) out.append(digits, std::to_chars(digits, digits + sizeof digits, format.telnetPort).ptr);
  out += beforeMethod;
  out += telnet ? "TELNET" : "MODEM";
  out += beforeSpeed;
  out.append(digits, std::to_chars(digits, digits + sizeof digits, qodemBaud(entry.shownSpeed)).ptr);
  out += afterSpeed;
  const std::size_t notes = out.size();
  out += notesOpening;
  const std::size_t first = out.size();
  if (telnet) {
    // Whether there is a number shows only after the glyph table, where
    // code 0 is a blank too.
    const std::size_t note = out.size();
    out += modemNotePrefix;
    if (appendTrimmed(out, entry.number.view()) == out.size())
      out.resize(note);
    else
      out.push_back('\n');
  }
  appendNote(out, entry.description1.view());
  appendNote(out, entry.description2.view());
  if (out.size() == first) {
    out.resize(notes);
  } else {
    out += notesEnd;
    out.push_back('\n');
  }
  out += lastKeys;
}

void QodemPhoneBookWriter::open() {
  ExportWriter::open();
  std::string heading;
  appendQodemHeading(heading);
  file_.put(heading);
}

void QodemPhoneBookWriter::encode(const BbsEntry& entry, std::string& record) const { appendQodemEntry(record, entry); }

bool QodemPhoneBookWriter::writeEncoded(std::string_view record) {
  any_ = true;
  return ExportWriter::writeEncoded(record);
}

void QodemPhoneBookWriter::finish() {
  if (any_)
    ExportWriter::finish();
  else
    file_.discard();  // the temporary file goes, the old phone book stays
}

}  // namespace kwartel
