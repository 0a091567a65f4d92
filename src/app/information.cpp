#include "app/information.h"

namespace kwartel {

namespace {

constexpr const char* helpText = R"(kwartel - Dutch BBS lists into the Telix phone directory

Usage: kwartel [OPTION]

kwartel reads the BBS list ZEB*.LST in the current folder and writes the
BBSes you choose into the phone directory of the Telix terminal program
(TELIX.FON), into a readable report (KWARTEL.TXT), data (CSV, JSON) or the
dialling list of SyncTERM or Qodem, or lets you edit the base-area table
PTTBASIS.DAT. Its dialogue is in Dutch, on
an 80x25 screen.

Options (only the first parameter counts; it is upper-cased and searched for
these words in this order, so export, /Export and EXPORTX all work):
  (none)       the dialogue, then the list into TELIX.FON
  EDIT         the base-area editor; writes PTTBASIS.NEW
  CSV          the dialogue, then the selection as data into KWARTEL.CSV
  JSON         the dialogue, then the selection as data into KWARTEL.JSON
  SYNCTERM     the dialogue, then the selection as SyncTERM's list syncterm.lst
  QODEM        the dialogue, then the selection as Qodem's phone book
  OFFLINE      a report of the off-line BBSes into KWARTEL.TXT, no dialogue
  EXPORT       the dialogue, then the selection as a report into KWARTEL.TXT
  anything else shows the usage screen
  --help, -h   this text (exactly these, as the first parameter)
  --version    the name and version

Files:
  ZEB*.LST      the BBS list: exactly one in the current folder, any case
  PTTBASIS.DAT  the base-area table, only read
  TELIX.FON     the phone directory, in the Telix folder you name
  KWARTEL.TXT   the report (code page 437, CR LF line ends)
  KWARTEL.CSV, KWARTEL.JSON  the data of CSV and JSON (UTF-8)
  syncterm.lst  SyncTERM's dialling list; open it with syncterm -bsyncterm.lst
  fonebook.txt  Qodem's phone book; L in Qodem's phone book (Alt-D) loads it
  PTTBASIS.NEW  the editor's result; rename it to PTTBASIS.DAT yourself
An output is written beside the old file and takes its place only when it is
complete; a symbolic link stays, and the file it leads to is replaced.

Keys:
  Enter        ends an answer, accepts a choice
  Esc          stops the dialogue (KWARTEL afgebroken.); in a line, erases it
  Space bar    steps through the choices (speed, protocol, emulation)
  Ctrl-C       ends the program at once; the old files stay
  Ctrl-Z       suspends the program; fg goes on where it was

Exit status:
  0            every orderly end: a finished run, the usage screen, and a
               stop you chose (S or Esc at a question)
  1            input missing or unusable, after its screen: no list, several
               lists, PTTBASIS.DAT missing, unreadable or over 200 base
               areas, a phone directory that cannot be created; standard
               error names the file and the reason (kwartel: FILE: why).
               Also: scripted input ran out, an unusable terminal, or an
               altered program file
  130          Ctrl-C
  128 + N      ended by signal N (129 SIGHUP, 143 SIGTERM, ...) once the
               terminal is restored and unfinished outputs removed
  70           an internal error
  2, 3, 5, 100, 101, ...
               a DOS error number: a file operation failed; standard error
               says what, and the file
)";

}  // namespace

std::optional<std::string> informationText(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return std::nullopt;
  const std::string& first = arguments.front();
  if (first == "--help" || first == "-h") return std::string(helpText);
  if (first == "--version") return std::string("kwartel ") + programVersion + "\n";
  return std::nullopt;
}

}  // namespace kwartel
