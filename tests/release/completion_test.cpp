// The bash completion (completions/kwartel.bash, installed as
// share/bash-completion/completions/kwartel): the option words for the first
// word that is not an option, nothing after it; the options after a dash,
// and the fixed values of those that have them; through compgen in bash -c,
// and with Tab in bash in a real terminal.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <set>
#include <string>

#include "support/test_support.h"
#include "support/tmux_session.h"

namespace kwartel::test {
namespace {

const std::string completionFile = std::string(KWARTEL_SOURCE_DIR) + "/completions/kwartel.bash";

bool haveBash() { return std::system("command -v bash >/dev/null 2>&1") == 0; }

// The words the completion offers for the command line `words`, the last of
// which is being completed; one a line.
std::string offered(const std::string& words) {
  TempFolder scratch;
  std::string script = "source " + shellQuoted(completionFile) + " && COMP_WORDS=(" + words +
                       ") && COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) && COMP_LINE=\"${COMP_WORDS[*]}\" && "
                       "$(complete -p kwartel | sed -n 's/.*-F \\([^ ]*\\) .*/\\1/p') && "
                       "printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort";
  std::string command = "bash --norc --noprofile -c " + shellQuoted(script) + " >" + scratch.file("out") + " 2>&1";
  if (std::system(command.c_str()) != 0) return "(bash failed: " + scratch.read("out").value_or("") + ")";
  std::string out = scratch.read("out").value_or("");
  return out == "\n" ? "" : out;
}

TEST(ReleaseCompletion, OffersTheOptionWordsForTheFirstWordOnly) {
  if (!haveBash()) GTEST_SKIP() << "bash is not installed";
  const struct {
    const char* name;
    std::string words;
    std::string expected;
  } cases[] = {
      {"nothing typed", "kwartel ''", "CSV\nEDIT\nEXPORT\nJSON\nOFFLINE\nQODEM\nSYNCTERM\n"},
      {"a capital", "kwartel E", "EDIT\nEXPORT\n"},
      {"small letters", "kwartel ex", "export\n"},
      {"small letters, one", "kwartel o", "offline\n"},
      {"the dialling lists", "kwartel S", "SYNCTERM\n"},
      {"the dialling lists, small", "kwartel q", "qodem\n"},
      {"two dashes", "kwartel --v", "--version\n"},
      {"no such word", "kwartel X", ""},
      {"the second word", "kwartel EXPORT ''", ""},
      {"the first word after options", "kwartel --only-new --speed 9600 C", "CSV\n"},
      {"after an option's value given with =", "kwartel --speed = 9600 C", "CSV\n"},
      {"a word after the first", "kwartel --only-new CSV --area-code 020 E", ""},
      {"after the end of the options", "kwartel -- --", ""},
      {"a word after the end of the options", "kwartel -- j", "json\n"},
      {"an option after the option word", "kwartel CSV --only-n", "--only-new\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(offered(c.words), c.expected) << c.name;
}

TEST(ReleaseCompletion, OffersTheFixedValuesOfAnOption) {
  if (!haveBash()) GTEST_SKIP() << "bash is not installed";
  const struct {
    const char* name;
    std::string words;
    std::string expected;
  } cases[] = {
      {"the kinds", "kwartel --format ''", "csv\nexport\njson\noffline\nqodem\nsyncterm\ntelix\n"},
      {"a kind in capitals", "kwartel --format S", "syncterm\n"},
      {"after =", "kwartel --format = j", "json\n"},
      {"just after =", "kwartel --format =", "csv\nexport\njson\noffline\nqodem\nsyncterm\ntelix\n"},
      {"the speeds", "kwartel --speed 1", "1200\n14400\n19200\n"},
      {"a protocol with blanks", "kwartel --protocol y", "Y-Modem\\ G\nY-Modem\\ \\(Batch\\)\n"},
      {"a protocol in small letters", "kwartel --protocol zm", "Zmodem\n"},
      {"the emulations", "kwartel --emulation V", "VT102\nVT52\n"},
      {"the existing file", "kwartel --existing ''", "rename=\nreplace\nstop\n"},
      {"an unknown area code", "kwartel --area-code-unknown ''", "continue\n"},
      {"a free value", "kwartel --area-code ''", ""},
      {"a value as a word after the end", "kwartel -- --speed 1", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(offered(c.words), c.expected) << c.name;
}

// What --help lists reaches the completion: its option words are offered
// when nothing is typed, its options after a dash.
TEST(ReleaseCompletion, OffersEveryOptionWordAndOptionThatHelpLists) {
  if (!haveBash()) GTEST_SKIP() << "bash is not installed";
  TempFolder folder;
  std::set<std::string> words;
  for (const auto& word : helpOptionWords(folder.path())) words.insert(word);
  ASSERT_GT(words.size(), 3u) << "--help lists no option words";
  std::string expected;
  for (const auto& word : words) expected += word + "\n";
  EXPECT_EQ(offered("kwartel ''"), expected);

  const std::set<std::string> options = helpOptions(folder.path());
  ASSERT_GT(options.size(), 20u) << "--help lists too few options";
  expected.clear();
  for (const auto& option : options) expected += option + "\n";
  EXPECT_EQ(offered("kwartel -"), expected);
}

TEST(ReleaseCompletion, TabCompletesAnOptionWordInATerminal) {
  if (!haveTmux() || !haveBash()) GTEST_SKIP() << "tmux or bash is not installed";
  TmuxSession session(80, 25, "tmux-256color");
  ASSERT_TRUE(session.started());
  session.type("exec bash --norc --noprofile");
  session.type("PS1='B''$ '; source " + shellQuoted(completionFile) + "; echo READY-$((1+1))");
  ASSERT_TRUE(session.waitForText("READY-2")) << session.screen();
  session.send(shellQuoted("kwartel off"), true);
  session.send("Tab");
  // The word completed and a blank after it, as for a whole word.
  session.send("X", true);
  ASSERT_TRUE(session.waitForText("B$ kwartel offline X")) << session.screen();
  session.send("C-u");
  session.send(shellQuoted("kwartel --"), true);
  session.send("Tab");
  session.send("Tab");
  ASSERT_TRUE(session.waitForText("--version")) << session.screen();
  EXPECT_NE(session.screen().find("--help"), std::string::npos) << session.screen();
}

}  // namespace
}  // namespace kwartel::test
