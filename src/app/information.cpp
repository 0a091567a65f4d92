/*
 * Turns two flags of the parsed command line into a ready text, or into nothing when neither is
 * set. The function does no output and looks at no file, screen or run state, so it can be called
 * before any of those exist; writing the text and ending the program are left to the caller. The
 * help is one fixed literal, while the version text is put together on each call around the
 * version the build passes in.
 */
#include "app/information.h"

namespace kwartel {

namespace {

// A raw string: quotes, backslashes and parentheses stand as they print, and only the closing
// parenthesis followed by the word text and a quote ends it. The text starts right behind the
// opening parenthesis, so no blank line comes first, and each line break and indent here reaches
// the reader. Nothing fills in values, so defaults, limits and exit codes are copies kept by hand:
// a change in the code that carries them out needs the same change here. For instance,
// confirmDirectoryFile accepts rename=NAME once; if NAME.FON exists too, the run is refused like
// an unanswered question.
constexpr const char* helpText = R"text(kwartel - Dutch BBS lists into the Telix phone directory

Usage: kwartel [OPTION]... [WORD]
       printf KEYS | kwartel [WORD]

kwartel reads the BBS list in the current folder (ZEB*.LST, its successor
ABN*.LST or the FidoNet nodelist NODELIST.*) and writes the
BBSes you choose into the phone directory of the Telix terminal program
(TELIX.FON), into a readable report (KWARTEL.TXT), data (CSV, JSON) or the
dialling list of SyncTERM or Qodem, or lets you edit the base-area table
PTTBASIS.DAT. Its dialogue is in Dutch, on
an 80x25 screen. Every answer of the dialogue can be given as an option
instead: then there is no dialogue, every answer not given is the
dialogue's default, and the run goes straight to the progress screen.

Options (the option word: the first word that is not an option; it is
upper-cased and searched for these words in this order, so export, /Export
and EXPORTX all work; further words are ignored):
  (none)       the dialogue, then the list into TELIX.FON
  EDIT         the base-area editor; writes PTTBASIS.NEW
  CSV          the dialogue, then the selection as data into KWARTEL.CSV
  JSON         the dialogue, then the selection as data into KWARTEL.JSON
  SYNCTERM     the dialogue, then the selection as SyncTERM's list syncterm.lst
  QODEM        the dialogue, then the selection as Qodem's phone book
  OFFLINE      a report of the off-line BBSes into KWARTEL.TXT, no dialogue
  EXPORT       the dialogue, then the selection as a report into KWARTEL.TXT
  anything else shows the usage screen

Input and output:
  --format KIND        the output kind instead of the option word: telix,
                       export, offline, csv, json, syncterm or qodem (any case)
  --list FILE          read FILE as the list (any name and folder); - reads
                       standard input, only when no dialogue reads the keys
                       there (answers as options, or OFFLINE)
  -o, --output FILE    write the output to FILE (any name and folder); -
                       writes standard output (not the Telix directory), and
                       the last screen then goes nowhere
  --summary FILE       write the run's end as one JSON object to FILE; - to
                       standard output in place of the last screen

Answers (any one of them: no dialogue; --area-code is then needed,
except with OFFLINE, which takes none):
  --area-code CODE     your own area code (the first question)
  --area-code-unknown=continue
                       go on without the base area when CODE is not in
                       PTTBASIS.DAT (the D of "Netnummer niet herkend!");
                       without it such a code ends the program (exit 2)
  --only-base-area     only the BBSes of your own base area
  --mark-base-area     mark those of your own base area (Telix only)
  --speed RATE         your modem's highest speed: 1200, 2400, 9600, 14400
                       (the default), 19200 or 28800
  --only-max-speed     only the BBSes that speed reaches
  --only-new           only the new BBSes
  --only-24h           only the BBSes open 24 hours
  --drop-no-number     leave out the BBSes without a telephone number
  --only-keyword WORD  only the BBSes with WORD in their description
  --mark-keyword WORD  mark the BBSes with WORD (Telix only)
  --protocol NAME      the default protocol (Telix only), the whole name in
                       any case: ASCII, "Cis Quick B", Kermit, Modem7,
                       SEAlink, Telink, X-Modem, 1k-XModem, G-1k-XModem,
                       "Y-Modem (Batch)", "Y-Modem G", Zmodem (the default)
                       or Quit
  --emulation NAME     the default emulation (Telix only): TTY, ANSI-BBS,
                       VT102, VT52, AVATAR or ANSI (the default)
  --password-file FILE a global password: the first line of FILE (Telix
                       only; on the command line it would show in ps)
  --script NAME        a global script (Telix only)
  --telix-folder DIR   the folder of TELIX.FON (Telix only; not with --output)
  --existing replace|stop|rename=NAME
                       when the phone directory exists: replace it, stop
                       (exit 0), or write NAME.FON in its folder instead;
                       without it an existing directory ends with exit 1
  --by-hand            confirm every BBS on the manual form (only when the
                       keys come from a terminal)

Other options:
  -h, --help           this text
  --version            the name, version, copyright and licence
  --                   ends the options: what follows are words

Files:
  ZEB*.LST, ABN*.LST, NODELIST.*
                the BBS list: exactly one in the current folder, any case
  PTTBASIS.DAT  the base-area table, only read
  TELIX.FON     the phone directory, in the Telix folder you name
  KWARTEL.TXT   the report (code page 437, CR LF line ends)
  KWARTEL.CSV, KWARTEL.JSON  the data of CSV and JSON (UTF-8)
  syncterm.lst  SyncTERM's dialling list; open it with syncterm -bsyncterm.lst
                (SyncTERM reads 100000 BBSes at most: the summary warns)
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
  2            a command line that cannot run (an unknown option, a value
               that is not one of the choices, options that contradict),
               or an area code given as an option that PTTBASIS.DAT does
               not hold: one line on standard error names the option
  2, 3, 5, 100, 101, ...
               a DOS error number: a file operation failed; standard error
               says what, and the file
)text";

}  // namespace

// The result has three cases: the help, the version text, or no value when the command line asks
// for neither and the program should go on. The caller owns the returned string. Both texts
// already end with a line end, so adding another would print a blank line.
std::optional<std::string> informationText(const CommandLine& commandLine) {
  // Tested before the version, so a command line with both flags set gets the help alone. The copy
  // runs up to the literal's terminating zero, so a zero byte inside the text would cut the help
  // short there.
  if (commandLine.help) return std::string(helpText);
  if (commandLine.version)
    return std::string("kwartel ") + programVersion +
           "\nCopyright (c) 2026 the KWARTEL authors\n"
           "License MIT: you may use, copy, change and distribute it, provided the\n"
           "copyright notice and the permission notice stay with it. There is NO WARRANTY.\n";
  // No value, rather than an empty string, marks that nothing was asked for; the caller has to
  // test for it before using the text.
  return std::nullopt;
}

}  // namespace kwartel
