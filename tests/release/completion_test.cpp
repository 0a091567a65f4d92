// The bash completion (completions/kwartel.bash, installed as
// share/bash-completion/completions/kwartel): the option words and --help,
// -h and --version for the first parameter, nothing after it; through
// compgen in bash -c, and with Tab in bash in a real terminal.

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

TEST(ReleaseCompletion, OffersTheOptionWordsForTheFirstParameterOnly) {
  if (!haveBash()) GTEST_SKIP() << "bash is not installed";
  const struct {
    const char* name;
    std::string words;
    std::string expected;
  } cases[] = {
      {"nothing typed", "kwartel ''", "--help\n--version\n-h\nCSV\nEDIT\nEXPORT\nJSON\nOFFLINE\nQODEM\nSYNCTERM\n"},
      {"a capital", "kwartel E", "EDIT\nEXPORT\n"},
      {"small letters", "kwartel ex", "export\n"},
      {"small letters, one", "kwartel o", "offline\n"},
      {"the dialling lists", "kwartel S", "SYNCTERM\n"},
      {"the dialling lists, small", "kwartel q", "qodem\n"},
      {"a dash", "kwartel -", "--help\n--version\n-h\n"},
      {"two dashes", "kwartel --v", "--version\n"},
      {"no such word", "kwartel X", ""},
      {"the second parameter", "kwartel EXPORT ''", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(offered(c.words), c.expected) << c.name;
}

// A word added to the program must reach the completion: the words that
// --help lists as options are the words offered when nothing is typed.
TEST(ReleaseCompletion, OffersEveryOptionWordThatHelpLists) {
  if (!haveBash()) GTEST_SKIP() << "bash is not installed";
  TempFolder folder;
  std::set<std::string> listed = {"--help", "--version", "-h"};
  for (const auto& word : helpOptionWords(folder.path())) listed.insert(word);
  ASSERT_GT(listed.size(), 3u) << "--help lists no option words";
  std::string expected;
  for (const auto& word : listed) expected += word + "\n";
  EXPECT_EQ(offered("kwartel ''"), expected);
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
