#pragma once
// What the tests share: a temporary working folder, file helpers, the
// examples, and a run on a scripted console with its files in memory or in
// a temporary folder.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/scripted_backend.h"
#include "list/run_state.h"
#include "platform/dos_text.h"
#include "platform/posix_file_system.h"
#include "platform/program_end.h"
#include "support/memory_file_system.h"
#include "support/named_case.h"

namespace kwartel::test {

// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kwartel-test-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = buffer.data();
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::optional<std::string> read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }
  // Names in the folder, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const auto& e : std::filesystem::directory_iterator(path_)) result.push_back(e.path().filename().string());
    std::sort(result.begin(), result.end());
    return result;
  }

 private:
  std::string path_;
};

// The usage screen from row 6 on, as the program shows it for an unknown option.
inline const std::vector<std::string> usageRows = {
    "KWARTEL <Optie>",
    "",
    "",
    "         Edit     - PTTBASIS.DAT editor.",
    "",
    "         Export   - Exporteert de ZEB-lijst met de gekonverteerde",
    "                    opties naar KWARTEL.TXT (ASCII-formaat) toe.",
    "",
    "         Offline  - Exporteert een lijst van BBS-en die offline zijn",
    "                    naar KWARTEL.TXT (ASCII-formaat) toe.",
};

// Lines joined with DOS line ends, each line ended.
inline std::string dosLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// Little-endian 16-bit words as bytes.
inline std::string words16(const std::vector<int>& values) {
  std::string bytes;
  for (int v : values) {
    auto u = static_cast<std::uint16_t>(v);
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  return bytes;
}

// A finished phone directory's 64-byte header: identification, version 1,
// the count, 56 zeros.
inline std::string telixHeader(int count) {
  return std::string("\x1A\x29\x2B\x2E", 4) + words16({1, count}) + std::string(56, '\0');
}

// An entry line of a list in its columns: name 1-27, status 31, the number
// field from 32 (area code 32-36, dash 37, local number 38-45), speed flags
// 48-53, on-line hours 61-65; no spaces at the end.
inline std::string entryLine(std::string name, char status, std::string numberField, const std::string& flags,
                             const std::string& hours = "") {
  name.resize(30, ' ');
  numberField.resize(16, ' ');
  std::string line = name + status + numberField + flags;
  if (!hours.empty()) {
    line.resize(60, ' ');
    line += hours;
  }
  return std::string(trimTrailingSpaces(line));
}
// A description line of a list: its text from column 29.
inline std::string description(const std::string& text) { return std::string(28, ' ') + text; }

// A socket file at `path`: a Unix socket bound there and closed again.
inline void makeSocketAt(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

inline std::string examplePath(const std::string& name) {
  return std::string(KWARTEL_SOURCE_DIR) + "/examples/" + name;
}
// The bytes of a file (the test fails without it).
inline std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "no " << path;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// The bytes of a file of the examples folder, or of the source tree.
inline std::string exampleBytes(const std::string& name) { return fileBytes(examplePath(name)); }
inline std::string sourceBytes(const std::string& relative) {
  return fileBytes(std::string(KWARTEL_SOURCE_DIR) + "/" + relative);
}
// Copies a file of the examples into `folder` under the name `as`: on disk
// with its permissions, as a user's copy has them; into anything else that
// writes a file by name, its bytes.
inline void copyExample(const TempFolder& folder, const std::string& name, const std::string& as) {
  std::filesystem::copy_file(examplePath(name), folder.file(as));
}
template <typename Folder>
void copyExample(Folder& folder, const std::string& name, const std::string& as) {
  folder.write(as, exampleBytes(name));
}
// Copies the named files of the examples into `folder`.
template <typename Folder>
void copyExamples(Folder& folder, const std::vector<std::string>& names) {
  for (const auto& name : names) copyExample(folder, name, name);
}

// The defaults of the selection's questions that every run asks, from the
// modem's speed to the keyword.
inline std::string selectionDefaults() {
  return std::string("\n")  // the modem's highest speed: 14400
         + "n"              // only what that speed reaches?
         + "n"              // only new BBSes?
         + "n"              // only BBSes open 24 hours?
         + "n"              // drop BBSes without a number?
         + "n";             // only BBSes with a keyword?
}

// The settings as the dialogue leaves them after its defaults (14400 Bps,
// Zmodem, ANSI, TELIX.FON in the working folder), for runs that skip it.
inline void takeDialogueDefaults(ConversionSettings& s) {
  s.maxSpeed = 14400;
  s.speedChoice = 4;
  s.protocolChoice = 12;
  s.emulationChoice = 6;
  s.directoryFileName = "TELIX.FON";
}

// The dialogue of a run without option answered as a user who takes every
// default, with 020 as the own area code (a known one); the Telix folder and
// the answer to "confirm every BBS by hand?" as given. A run that meets an
// old TELIX.FON asks next whether to replace it.
inline std::string telixDialogue(const std::string& telixFolder = "", char byHand = 'n') {
  return std::string("020\n")   // the own area code
         + "n"                  // only the BBSes of the own base area?
         + "n"                  // mark those of the own base area?
         + selectionDefaults()  // the modem's speed .. only BBSes with a keyword?
         + "n"                  // mark BBSes with a keyword?
         + "\n"                 // the protocol: Zmodem
         + "\n"                 // the emulation: ANSI
         + "n"                  // a global password?
         + "n"                  // a global script?
         + telixFolder + "\n"   // the Telix folder
         + byHand;              // confirm every BBS by hand?
}
// The same for EXPORT, which asks neither the markings nor the Telix
// settings, and replaces KWARTEL.TXT without asking.
inline std::string reportDialogue(char byHand = 'n') {
  return std::string("020\n")   // the own area code
         + "n"                  // only the BBSes of the own base area?
         + selectionDefaults()  // the modem's speed .. only BBSes with a keyword?
         + byHand;              // confirm every BBS by hand?
}
// The answer to "TELIX.FON bestaat reeds!" that replaces the old directory.
inline const std::string overwriteOldDirectory = "O";

// A test name from a case's description: its words run together, each
// capitalised ("no list" gives "NoList"); other characters are left out.
inline std::string caseTitle(std::string_view text) {
  std::string title;
  bool wordStart = true;
  for (char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      title += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
      wordStart = false;
    } else {
      wordStart = true;
    }
  }
  return title.empty() ? "Empty" : title;
}
// A test name from keys: letters and digits as they are, Enter, Esc and the
// space bar by name, any other byte by its code ("Amijn\r" gives "AmijnEnter").
inline std::string keysTitle(std::string_view keys) {
  static const char* const hex = "0123456789ABCDEF";
  std::string title;
  for (char c : keys) {
    auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte))
      title += c;
    else if (c == '\r')
      title += "Enter";
    else if (c == '\x1b')
      title += "Esc";
    else if (c == ' ')
      title += "Space";
    else
      title += std::string("X") + hex[byte >> 4] + hex[byte & 15];
  }
  return title.empty() ? "NoKeys" : title;
}

// Runs `step`, which may end the program: the end (exit code and line for
// standard error), or nothing when it returned.
template <typename Step>
std::optional<ProgramEnd> endOf(Step&& step) {
  try {
    step();
  } catch (const ProgramEnd& end) { return end; }
  return std::nullopt;
}
// The same, only the exit code.
template <typename Step>
std::optional<int> exitCodeOf(Step&& step) {
  std::optional<ProgramEnd> end = endOf(std::forward<Step>(step));
  if (!end) return std::nullopt;
  return end->exitCode;
}

// Text of `length` cells from (column, row), as code page 437 bytes.
inline std::string screenText(const ScreenBuffer& screen, int column, int row, int length) {
  std::string text;
  for (int c = column; c < column + length && c <= ScreenBuffer::columns; ++c)
    text.push_back(static_cast<char>(screen.at(c, row).code));
  return text;
}
// A whole row with trailing blanks removed.
inline std::string screenRow(const ScreenBuffer& screen, int row) {
  std::string text = screen.rowCodes(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}
inline int foregroundAt(const ScreenBuffer& screen, int column, int row) { return screen.at(column, row).foreground(); }

// Text straight into a screen buffer, character by character, as the
// console writes it.
inline void writeText(ScreenBuffer& screen, std::string_view text) {
  for (char c : text) screen.writeChar(static_cast<std::uint8_t>(c));
}
inline int backgroundAt(const ScreenBuffer& screen, int column, int row) { return screen.at(column, row).background(); }

// Where a run's files are: in memory, where the folder and the file layer
// are one (the usual case); or in a temporary folder on disk with the real
// file layer over it, for what only a disk has (permissions, links, pipes,
// sockets, another process).
struct InMemory {
  MemoryFileSystem files;
  MemoryFileSystem& folder = files;
};
struct OnDisk {
  TempFolder folder;
  PosixFileSystem files{folder.path()};
};

// A run on a scripted console: keys are given up front.
template <typename Storage>
struct BasicScriptedRun : Storage {
  explicit BasicScriptedRun(std::string keys = {})
      : backend(std::move(keys)), console(backend), state(console, this->files) {}
  ScriptedBackend backend;
  Console console;
  RunState state;
  const ScreenBuffer& screen() const { return console.screen(); }
};
struct ScriptedRun : BasicScriptedRun<InMemory> {
  using BasicScriptedRun::BasicScriptedRun;
};
struct DiskScriptedRun : BasicScriptedRun<OnDisk> {
  using BasicScriptedRun::BasicScriptedRun;
};

}  // namespace kwartel::test

#include "app/program.h"
#include "console/multitasker.h"
#include "platform/self_check.h"

namespace kwartel::test {

// A self-check that always gives the same answer.
class FixedSelfCheck : public SelfCheck {
 public:
  explicit FixedSelfCheck(bool intact) : intact_(intact) {}
  bool executableIntact() override { return intact_; }

 private:
  bool intact_;
};

// An environment in which no variable is set.
inline const EnvironmentLookup noEnvironment = [](const std::string&) -> std::optional<std::string> {
  return std::nullopt;
};

// The whole program in-process on `console` and `files`, with a self-check
// that passes (or fails, when the program file is not `intact`) and no
// multitasker: its exit code.
inline int runWholeProgram(Console& console, FileSystem& files, std::vector<std::string> arguments, bool intact = true,
                           const EnvironmentLookup& environment = noEnvironment) {
  FixedSelfCheck selfCheck(intact);
  NoMultitasker multitasker;
  ProgramContext context{console, files, selfCheck, multitasker, environment, std::move(arguments)};
  return runProgram(context);
}

// The whole program in-process, on a scripted console.
template <typename Storage>
struct BasicProgramRun : Storage {
  explicit BasicProgramRun(std::string keys = {}) : backend(std::move(keys)), console(backend) {}

  int run(std::vector<std::string> arguments = {}, bool intact = true) {
    return runWholeProgram(console, this->files, std::move(arguments), intact, environment);
  }

  ScriptedBackend backend;
  Console console;
  EnvironmentLookup environment = noEnvironment;
  const ScreenBuffer& screen() const { return console.screen(); }
};
struct ProgramRun : BasicProgramRun<InMemory> {
  using BasicProgramRun::BasicProgramRun;
};
struct DiskProgramRun : BasicProgramRun<OnDisk> {
  using BasicProgramRun::BasicProgramRun;
};

}  // namespace kwartel::test

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace kwartel::test {

struct BinaryResult {
  int exitCode = -1;  // the exit code, or 128 + the signal
  std::string out;
  std::string err;
};

// In a forked child, once its standard files are set: `program` run in
// `folder` with `arguments` and the extra `environment` settings. The child
// ends with 126 when the folder is missing, 127 when the program cannot run.
[[noreturn]] inline void execIn(const std::string& folder, const std::string& program,
                                const std::vector<std::string>& arguments,
                                const std::vector<std::string>& environment = {}) {
  if (::chdir(folder.c_str()) != 0) ::_exit(126);
  for (const auto& setting : environment) ::putenv(const_cast<char*>(setting.c_str()));
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

// Runs a program in `folder` with `input` as its standard input (a pipe, so
// kwartel runs in scripted mode) and collects both outputs.
inline BinaryResult runBinary(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& folder, const std::string& input,
                              const std::vector<std::string>& environment = {}) {
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    execIn(folder, program, arguments, environment);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  // A program that ends before it reads its keys (a refusal before the
  // first question) closes the pipe: the write then fails with EPIPE
  // rather than ending the test. Set after the fork, so the program keeps
  // its own SIGPIPE.
  struct sigaction ignorePipe {};
  struct sigaction oldPipe {};
  ignorePipe.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignorePipe, &oldPipe);
  BinaryResult result;
  std::size_t written = 0;
  int inFd = in[1];
  if (input.empty()) {
    ::close(inFd);
    inFd = -1;
  } else {
    ::fcntl(inFd, F_SETFL, O_NONBLOCK);
  }
  int openOutputs = 2;
  while (openOutputs > 0 || inFd >= 0) {
    std::vector<pollfd> fds;
    if (out[0] >= 0) fds.push_back({out[0], POLLIN, 0});
    if (err[0] >= 0) fds.push_back({err[0], POLLIN, 0});
    if (inFd >= 0) fds.push_back({inFd, POLLOUT, 0});
    if (fds.empty()) break;
    if (::poll(fds.data(), fds.size(), 20000) <= 0) break;  // a hung program fails the test, not the suite
    for (auto& p : fds) {
      if (p.revents == 0) continue;
      if (p.fd == inFd) {
        ssize_t n = ::write(inFd, input.data() + written, input.size() - written);
        if (n > 0) written += static_cast<std::size_t>(n);
        if (n < 0 || written == input.size()) {
          ::close(inFd);
          inFd = -1;
        }
        continue;
      }
      char buffer[65536];
      ssize_t n = ::read(p.fd, buffer, sizeof buffer);
      if (n <= 0) {
        ::close(p.fd);
        (p.fd == out[0] ? out[0] : err[0]) = -1;
        --openOutputs;
        continue;
      }
      (p.fd == out[0] ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
    }
  }
  if (inFd >= 0) ::close(inFd);
  if (out[0] >= 0) ::close(out[0]);
  if (err[0] >= 0) ::close(err[0]);
  ::sigaction(SIGPIPE, &oldPipe, nullptr);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// The option words (EDIT, CSV, ...) that the built program's --help lists,
// in its order; empty when --help fails.
inline std::vector<std::string> helpOptionWords(const std::string& folder) {
  BinaryResult help = runBinary(KWARTEL_BINARY, {"--help"}, folder, "");
  std::vector<std::string> words;
  std::size_t at = help.out.find("\nOptions");
  if (help.exitCode != 0 || at == std::string::npos) return words;
  const std::size_t end = help.out.find("\n\n", at);
  while (at < end) {
    const std::size_t next = help.out.find('\n', at + 1);
    const std::string line = help.out.substr(at + 1, next - at - 1);
    const std::size_t wordEnd = line.find(' ', 2);
    if (line.size() > 2 && line.compare(0, 2, "  ") == 0 && line[2] != ' ' && wordEnd != std::string::npos) {
      std::string word = line.substr(2, wordEnd - 2);
      if (word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos) words.push_back(word);
    }
    at = next;
  }
  return words;
}

// Every "-x" and "--name" that starts an entry of the lists of --help,
// sorted.
inline std::set<std::string> helpOptions(const std::string& folder) {
  BinaryResult help = runBinary(KWARTEL_BINARY, {"--help"}, folder, "");
  std::set<std::string> options;
  for (std::size_t at = 0; (at = help.out.find("\n  -", at)) != std::string::npos;) {
    at += 3;
    for (;;) {
      const std::size_t end = help.out.find_first_of(" ,=\n", at);
      options.insert(help.out.substr(at, end - at));
      if (help.out.compare(end, 3, ", -") != 0) break;
      at = end + 2;
    }
  }
  return options;
}

// Why the program cannot make a new file without a name in `folder` (its
// file system has no O_TMPFILE, or there is no /proc to name it by), ""
// when it can. Asked of the system itself, not of the program's file layer,
// so that a fault there fails the tests instead of skipping them.
inline std::string whyNoUnnamedFiles(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0)
    return "the file system of the test folder makes no unnamed files (O_TMPFILE: " +
           std::string(std::strerror(errno)) + "), so the new file has a name from the start";
  struct stat self {};
  bool reachable = ::lstat(("/proc/self/fd/" + std::to_string(fd)).c_str(), &self) == 0;
  ::close(fd);
  if (!reachable) return "no /proc/self/fd to name an unnamed file by, so the new file has a name from the start";
  return {};
}

// How many names a folder of `oldNames` names shows while an output is
// written in it: one more where the new file has a name from the start.
inline std::size_t namesWhileWriting(const TempFolder& folder, std::size_t oldNames) {
  return oldNames + (whyNoUnnamedFiles(folder.path()).empty() ? 0 : 1);
}
// In memory new files come without a name, as on a Linux disk.
inline std::size_t namesWhileWriting(const MemoryFileSystem&, std::size_t oldNames) { return oldNames; }

// The built program run once for each option in a folder with the bundled
// example, each time with `keys`, then `script` run there by python3: the
// script's result, or the first failed run's (its option before its
// errors).
inline BinaryResult readExampleBack(const std::vector<std::string>& options, const std::string& keys,
                                    const std::string& script) {
  TempFolder folder;
  copyExamples(folder, {"ZEB0101.LST", "PTTBASIS.DAT"});
  for (const std::string& option : options) {
    BinaryResult result = runBinary(KWARTEL_BINARY, {option}, folder.path(), keys);
    if (result.exitCode != 0) {
      result.err = option + ": " + result.err;
      return result;
    }
  }
  folder.write("read_back.py", script);
  return runBinary("/usr/bin/env", {"python3", "read_back.py"}, folder.path(), "");
}

// The screen lines of a scripted run's standard output.
inline std::vector<std::string> outputLines(const std::string& out) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at; (at = out.find('\n', start)) != std::string::npos; start = at + 1)
    lines.push_back(out.substr(start, at - start));
  return lines;
}

}  // namespace kwartel::test
