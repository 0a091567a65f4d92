#pragma once
// A real terminal for journeys: a tmux server on a private socket with one
// session of a given size running a plain shell. Every wait polls with a
// deadline, so a journey ends in a few seconds at most; the server is killed
// and its socket removed when the session object goes.

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kwartel::test {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

inline constexpr auto deadline = 5s;

inline std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// Runs a shell command; gives its standard output and, in `status`, its exit status.
inline std::string run(const std::string& command, int* status = nullptr) {
  std::string output;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  std::array<char, 4096> buffer;
  std::size_t got;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) output.append(buffer.data(), got);
  int result = ::pclose(pipe);
  if (status != nullptr) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return output;
}

inline bool haveTmux() {
  int status = 0;
  run("command -v tmux >/dev/null 2>&1", &status);
  return status == 0;
}

inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

// One tmux server on its own socket with one session running a plain shell.
class TmuxSession {
 public:
  TmuxSession(int columns, int rows, const std::string& term, const std::string& extraEnvironment = "") {
    static int counter = 0;
    socket_ = "kwartel-journey-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    std::string shell = "env -u ESCDELAY PS1='$ ' TERM=" + term + " " + extraEnvironment + " sh";
    int status = 0;
    run(tmux() + " new-session -d -s j -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " " +
            shellQuoted(shell),
        &status);
    started_ = status == 0;
    if (started_) socketPath_ = display("#{socket_path}");
  }
  // A killed server leaves its socket file behind.
  ~TmuxSession() {
    run(tmux() + " kill-server >/dev/null 2>&1");
    std::error_code ignored;
    if (!socketPath_.empty()) std::filesystem::remove(socketPath_, ignored);
  }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool started() const { return started_; }
  const std::string& socketPath() const { return socketPath_; }

  // Keys in tmux's names (Escape, Up, C-c) or literal text with `literal`.
  void send(const std::string& keys, bool literal = false) {
    run(tmux() + " send-keys -t j " + (literal ? "-l " : "") + keys);
  }
  void type(const std::string& text) {
    send(shellQuoted(text), true);
    send("Enter");
  }
  std::string screen(bool withColours = false) {
    return run(tmux() + " capture-pane -p " + (withColours ? "-e " : "") + "-t j");
  }
  std::string display(const std::string& format) {
    std::string out = run(tmux() + " display-message -p -t j " + shellQuoted(format));
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // From now on every byte the pane's programs write to the terminal is
  // also appended to `file`.
  void recordOutput(const std::string& file) {
    run(tmux() + " pipe-pane -t j -O " + shellQuoted("cat >> " + shellQuoted(file)));
  }
  void resize(int columns, int rows) {
    run(tmux() + " resize-window -t j -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  }

  // Polls the screen until `done` holds or the deadline passes.
  bool waitFor(const std::function<bool(const std::string&)>& done, std::chrono::milliseconds limit = deadline) {
    auto end = Clock::now() + limit;
    for (;;) {
      if (done(screen())) return true;
      if (Clock::now() >= end) return false;
      std::this_thread::sleep_for(20ms);
    }
  }
  bool waitForText(const std::string& text, std::chrono::milliseconds limit = deadline) {
    return waitFor([&](const std::string& s) { return s.find(text) != std::string::npos; }, limit);
  }

 private:
  std::string tmux() const { return "LC_ALL=C.UTF-8 tmux -L " + socket_ + " -f /dev/null"; }
  std::string socket_;
  std::string socketPath_;
  bool started_ = false;
};

// `command` typed into the session's shell in `folder` on a cleared screen,
// its exit status echoed after it as EXIT=N for the waits.
inline void startIn(TmuxSession& session, const std::string& folder, const std::string& command) {
  session.type("clear; cd " + shellQuoted(folder) + " && " + command + "; echo EXIT=$?");
}

// The terminal is back in its cooked state (the shell's stty shows icanon and
// echo on, not off) and on its normal screen. The marker after the answer is
// worked out by the shell, so the typed command line does not satisfy the wait.
inline void expectTerminalRestored(TmuxSession& session) {
  session.type(
      "stty -a | tr ' ' '\\n' | grep -x -e icanon -e -icanon -e echo -e -echo | tr '\\n' ' '; echo STTY-$((1+1))");
  ASSERT_TRUE(session.waitForText("STTY-2")) << session.screen();
  std::string screen = session.screen();
  EXPECT_NE(screen.find("\nicanon echo STTY-2"), std::string::npos) << screen;
  EXPECT_EQ(session.display("#{alternate_on}"), "0");
}

// The program's dialogue in the session, from the question after the own
// area code (whether to convert the base area) to the question of the Telix
// folder: every answer the default.
inline void answerDefaultsUpToTheTelixFolder(TmuxSession& session) {
  for (const char* key : {"n", "n", "Enter", "n", "n", "n", "n", "n", "n", "Enter", "Enter", "n", "n"})
    session.send(key);
  ASSERT_TRUE(session.waitForText("In welke directory staat Telix")) << session.screen();
}

// On from the question of the Telix folder: the default folder, `byHand`
// ("j" or "n") to "confirm every BBS by hand?", and O (overwrite) to the
// question about the old TELIX.FON.
inline void answerTheFolderAndOverwrite(TmuxSession& session, const std::string& byHand) {
  session.send("Enter");
  ASSERT_TRUE(session.waitForText("handmatig")) << session.screen();
  session.send(byHand);
  ASSERT_TRUE(session.waitForText("bestaat reeds")) << session.screen();
  session.send("o");
}

}  // namespace kwartel::test
