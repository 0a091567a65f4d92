// The README shows each mode as a shell session: a ```console block of
// `$ ` commands, each followed by what it prints. Every session is run on
// the bundled example in a folder of its own, with the built program first
// on the PATH, and must print exactly what the README says it prints.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace kwartel::test {
namespace {

struct Step {
  std::string command;
  std::string printed;  // every line that follows the command, each ended by a line feed
};
using Session = std::vector<Step>;

std::vector<Session> consoleSessions(const std::string& text) {
  std::vector<Session> sessions;
  const std::string opening = "```console\n", closing = "```\n";
  for (std::size_t at = 0; (at = text.find(opening, at)) != std::string::npos;) {
    const std::size_t start = at + opening.size();
    const std::size_t end = text.find(closing, start);
    if (end == std::string::npos) break;
    at = end + closing.size();
    Session session;
    for (std::size_t line = start; line < end;) {
      const std::size_t next = text.find('\n', line) + 1;
      const std::string content = text.substr(line, next - line);
      if (content.rfind("$ ", 0) == 0)
        session.push_back({content.substr(2, content.size() - 3), ""});
      else if (!session.empty())
        session.back().printed += content;
      line = next;
    }
    sessions.push_back(session);
  }
  return sessions;
}

TEST(ReleaseReadmeSessions, EverySessionPrintsWhatTheReadmeShows) {
  const std::vector<Session> sessions = consoleSessions(sourceBytes("README.md"));
  ASSERT_FALSE(sessions.empty()) << "README.md: no ```console session found";
  const std::string programFolder = std::filesystem::path(KWARTEL_BINARY).parent_path().string();
  for (const Session& session : sessions) {
    ASSERT_FALSE(session.empty()) << "a session without a command";
    SCOPED_TRACE(session.front().command);
    TempFolder folder;
    copyExamples(folder, {"ZEB0101.LST", "PTTBASIS.DAT"});
    for (const Step& step : session) {
      SCOPED_TRACE(step.command);
      BinaryResult result =
          runBinary("/bin/sh", {"-c", step.command}, folder.path(), "", {"PATH=" + programFolder + ":/usr/bin:/bin"});
      EXPECT_EQ(result.exitCode, 0) << result.err;
      EXPECT_EQ(result.err, "");
      EXPECT_EQ(result.out, step.printed);
    }
  }
}

// The front page promises one example of each mode: every option word of
// --help, and the run without one, is the mode of a session's command.
TEST(ReleaseReadmeSessions, EveryModeHasASession) {
  std::string commands;
  for (const Session& session : consoleSessions(sourceBytes("README.md")))
    for (const Step& step : session) commands += step.command + "\n";
  TempFolder scratch;
  std::vector<std::string> words = helpOptionWords(scratch.path());
  ASSERT_GE(words.size(), 3u) << "--help lists too few option words";
  for (const std::string& word : words)
    EXPECT_NE(commands.find("kwartel " + word + " "), std::string::npos) << "no session runs kwartel " << word << "\n"
                                                                         << commands;
  // The phone directory: a command of kwartel with none of the words.
  bool withoutWord = false;
  for (std::size_t at = 0; (at = commands.find("kwartel ", at)) != std::string::npos; ++at) {
    const std::string command = commands.substr(at, commands.find('\n', at) - at) + " ";
    bool hasWord = false;
    for (const std::string& word : words) hasWord = hasWord || command.find(" " + word + " ") != std::string::npos;
    withoutWord = withoutWord || !hasWord;
  }
  EXPECT_TRUE(withoutWord) << "no session runs kwartel without an option word\n" << commands;
}

}  // namespace
}  // namespace kwartel::test
