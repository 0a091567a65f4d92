// The manual page: it must format without a single warning (a warning is a
// macro the user's man may render wrongly), man must show it, and the Dutch
// texts it quotes must stand in it exactly as the program writes them.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "support/test_support.h"

namespace kwartel::test {
namespace {

const std::string manPage = std::string(KWARTEL_SOURCE_DIR) + "/doc/kwartel.1";

struct CommandResult {
  int status = -1;
  std::string out;
  std::string err;
};

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a shell command with its output and errors caught in files.
CommandResult run(const std::string& command) {
  TempFolder scratch;
  std::string full = command + " >" + scratch.file("out") + " 2>" + scratch.file("err");
  int raw = std::system(full.c_str());
  CommandResult result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = slurp(scratch.file("out"));
  result.err = slurp(scratch.file("err"));
  return result;
}

bool haveCommand(const std::string& name) { return run("command -v " + name).status == 0; }

TEST(ReleaseManPage, GroffFormatsItWithoutWarnings) {
  if (!haveCommand("groff")) GTEST_SKIP() << "groff is not installed";
  CommandResult result = run("groff -ww -man -Tutf8 '" + manPage + "'");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "") << "groff warned";
  EXPECT_NE(result.out.find("KWARTEL"), std::string::npos);
}

TEST(ReleaseManPage, ManShowsIt) {
  if (!haveCommand("man")) GTEST_SKIP() << "man is not installed";
  CommandResult result = run("MANWIDTH=80 MANPAGER=cat PAGER=cat man -l '" + manPage + "'");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("SYNOPSIS"), std::string::npos);
  EXPECT_NE(result.out.find("EXIT STATUS"), std::string::npos);
}

// Formatted on one very long line per paragraph, so no text is broken or
// padded, and with bold and underline left out: what remains is the text a
// reader sees.
TEST(ReleaseManPage, QuotesTheProgramTextsExactly) {
  if (!haveCommand("groff")) GTEST_SKIP() << "groff is not installed";
  CommandResult result = run("groff -man -Tutf8 -P-cbou -rLL=3000n '" + manPage + "'");
  ASSERT_EQ(result.status, 0) << result.err;
  const char* texts[] = {
      "KWARTEL afgebroken.",
      "ZEBxx.LST niet gevonden in huidige directory.",
      "Meerdere ZEB-lijsten gevonden, delete de oude ZEB-lijst(en)!",
      "PTTBASIS.DAT niet gevonden!",
      "Fout bij lezen PTTBASIS.DAT!",
      "PTTBASIS.DAT bevat meer dan 200 basisgebieden!",
      "Klaar! Rename PTTBASIS.NEW naar PTTBASIS.DAT.",
      "[Exporteren naar KWARTEL.TXT  (ASCII)]",
      "KWARTEL <Optie>",
      "ZEBlijst is gekonverteerd!",
      "De Kwartelslag BBS",
      "099  -123456",
      "099  -654321",
      "[O]verschrijven, [A]ndere naam geven, [S]toppen?",
      "Netnummer niet herkend! [O]pnieuw, [D]oorgaan, [S]toppen?",
      "Type uw netnummer in (daarna ENTER): ",
      "In welke directory staat Telix [Enter=Huidige] : ",
      "Wilt u echt stoppen (j/n)?",
      "[Let op: Telix leest max. 1000 BBS-en!]",
      "[Exporteren naar KWARTEL.CSV  (UTF-8)]",
      "[Exporteren naar KWARTEL.JSON  (UTF-8)]",
      "Konverteren ZEBlijst naar KWARTEL.CSV  (UTF-8)",
      "[Naar KWARTEL.CSV!]",
      "[Naar KWARTEL.JSON!]",
      "[Exporteren naar syncterm.lst  (SyncTERM)]",
      "[Exporteren naar fonebook.txt  (Qodem)]",
      "Konverteren ZEBlijst naar syncterm.lst  (SyncTERM)",
      "Konverteren ZEBlijst naar fonebook.txt  (Qodem)",
      "[Naar syncterm.lst!]",
      "[Naar fonebook.txt!]",
      "syncterm -bsyncterm.lst",
      "Telefoonlijst \"TELIX.FON\" bestaat reeds!",
      "Runtime error 101: writing the last screen (standard output: ",
      "kwartel: the program file is not as it was built",
      "kwartel: TELIX.FON: the finished phone directory cannot take the old one's place: ",
      "Runtime error",
      "KWARTEL_DRIVE_C",
      "ESCDELAY",
      "Maak het venster minstens 80x25 groot",
      "NO_COLOR",
      "iconv -f CP437 -t UTF-8 KWARTEL.TXT",
  };
  for (const char* text : texts) EXPECT_NE(result.out.find(text), std::string::npos) << "missing: " << text;
  for (const char* option :
       {"EDIT", "EXPORT", "OFFLINE", "CSV", "JSON", "SYNCTERM", "QODEM", "ZEB*.LST", "PTTBASIS.DAT", "TELIX.FON",
        "KWARTEL.TXT", "KWARTEL.CSV", "KWARTEL.JSON", "syncterm.lst", "fonebook.txt", "PTTBASIS.NEW"})
    EXPECT_NE(result.out.find(option), std::string::npos) << "missing: " << option;
  for (const char* status : {"\n       0  ", "\n       1  ", "\n       130  ", "2, 3, 5, 100, 101", "\n       70  "})
    EXPECT_NE(result.out.find(status), std::string::npos) << "exit status not listed: " << status;
}

// apropos finds a page by its NAME line, as lexgrog reads it: every kind of
// output must be named there.
TEST(ReleaseManPage, TheNameLineNamesEveryOutput) {
  if (!haveCommand("lexgrog")) GTEST_SKIP() << "lexgrog (man-db) is not installed";
  CommandResult result = run("lexgrog '" + manPage + "'");
  ASSERT_EQ(result.status, 0) << result.err;
  for (const char* output : {"Telix phone directory", "report", "CSV", "JSON", "SyncTERM", "Qodem"})
    EXPECT_NE(result.out.find(output), std::string::npos) << "not in the NAME line: " << output << "\n" << result.out;
}

// A signal that ends a scripted run writes no last screen, and the page
// says so instead of promising the screen whatever the way the run ends.
TEST(ReleaseManPage, SaysThatASignalWritesNoScreen) {
  if (!haveCommand("groff")) GTEST_SKIP() << "groff is not installed";
  CommandResult page = run("groff -man -Tutf8 -P-cbou -rLL=3000n '" + manPage + "'");
  ASSERT_EQ(page.status, 0) << page.err;
  EXPECT_EQ(page.out.find("whatever the way"), std::string::npos);
  EXPECT_NE(page.out.find("writes no screen: standard output gets nothing"), std::string::npos);

  // Standard input stays open, so the program waits for its first key when
  // the signal comes (or, on a slow machine, has not yet started: either
  // way nothing may reach standard output).
  TempFolder folder;
  copyExamples(folder, {"ZEB0101.LST", "PTTBASIS.DAT"});
  const std::string screen = folder.file("screen.txt");
  CommandResult ended = run("cd '" + folder.path() + "' && { sleep 3 | '" + KWARTEL_BINARY + "' > '" + screen +
                            "' & } && sleep 0.3 && kill -TERM $! && wait $!; echo $?");
  EXPECT_EQ(ended.out, "143\n");
  EXPECT_EQ(slurp(screen), "");
}

// The summary the page shows is the one the bundled example gives with
// every default, line for line.
TEST(ReleaseManPage, ShowsTheSummaryTheExampleGives) {
  if (!haveCommand("groff")) GTEST_SKIP() << "groff is not installed";
  CommandResult page = run("groff -man -Tutf8 -P-cbou -rLL=3000n '" + manPage + "'");
  ASSERT_EQ(page.status, 0) << page.err;
  TempFolder folder;
  copyExamples(folder, {"ZEB0101.LST", "PTTBASIS.DAT"});
  BinaryResult result = runBinary(KWARTEL_BINARY, {}, folder.path(), "020\nnn\nnnnnnn\n\nnn\nn");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::string first = "ZEBlijst is gekonverteerd!", last = "Aantal 28800 Bps [V34]     : ";
  const std::size_t start = result.out.find(first), end = result.out.find('\n', result.out.find(last));
  ASSERT_NE(start, std::string::npos) << result.out;
  ASSERT_NE(end, std::string::npos) << result.out;
  // The page's block starts with the summary's first line, its note too.
  const std::string firstLine = result.out.substr(start, result.out.find('\n', start) - start);
  ASSERT_NE(page.out.find(firstLine), std::string::npos) << firstLine;
  std::string shown;
  for (std::size_t at = page.out.find(firstLine); at != std::string::npos && shown.size() < end - start;) {
    std::size_t lineEnd = page.out.find('\n', at);
    std::string line = page.out.substr(at, lineEnd - at);
    line.erase(0, line.find_first_not_of(' '));
    line.erase(line.find_last_not_of(' ') + 1);
    shown += line + "\n";
    at = lineEnd == std::string::npos ? lineEnd : lineEnd + 1;
  }
  EXPECT_EQ(shown, result.out.substr(start, end - start + 1));
}

}  // namespace
}  // namespace kwartel::test
