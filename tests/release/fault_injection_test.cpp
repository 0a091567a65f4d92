// What a user's files go through when things fail. In-process: every file
// operation of a whole conversion, report or editor session is failed in
// turn (the failing double around the real file layer), with the new file
// made without a name and with one named from the start, and each time the
// old output is byte for byte as it was unless the run finished, no
// temporary file is left, and the run ended with a clear error. Then the
// built program, for the failures a user meets: a full disk (ulimit -f), a
// folder that cannot be written, SIGINT and SIGHUP in the middle of a run,
// SIGKILL, and Ctrl-C and hang-up at each kind of question in a real
// terminal.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/program.h"
#include "console/multitasker.h"
#include "console/scripted_backend.h"
#include "platform/posix_file_system.h"
#include "platform/program_end.h"
#include "platform/self_check.h"
#include "support/failing_file_system.h"
#include "support/test_support.h"
#include "support/tmux_session.h"

namespace kwartel {
namespace {

using namespace std::chrono_literals;

// Test names from the cases' own names.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& p) {
  return p.param.name;
}

const std::string telixAnswers = test::telixDialogue() + test::overwriteOldDirectory;
const std::string exportAnswers = test::reportDialogue();
// The editor: slot 3 of the first row becomes 555, then a key per row.
const std::string editorAnswers =
    "V3\n555\n"
    "xxxxx";

const std::string finishedRun = "ZEBlijst is gekonverteerd!";
const std::string finishedEditor = "Klaar! Rename PTTBASIS.NEW naar PTTBASIS.DAT.";
const std::string abortMessage = "KWARTEL afgebroken.";

struct Scenario {
  const char* name;
  std::vector<std::string> arguments;
  std::string keys;
  std::string output;        // the file the session replaces
  std::string finishedText;  // on the last screen of a finished session
};

const Scenario scenarios[] = {
    {"Conversion", {}, telixAnswers, "TELIX.FON", finishedRun},
    {"Report", {"EXPORT"}, exportAnswers, "KWARTEL.TXT", finishedRun},
    {"Csv", {"CSV"}, exportAnswers, "KWARTEL.CSV", finishedRun},
    {"Json", {"JSON"}, exportAnswers, "KWARTEL.JSON", finishedRun},
    {"SyncTerm", {"SYNCTERM"}, exportAnswers, "syncterm.lst", finishedRun},
    {"Qodem", {"QODEM"}, exportAnswers, "fonebook.txt", finishedRun},
    {"Editor", {"EDIT"}, editorAnswers, "PTTBASIS.NEW", finishedEditor},
};

std::string oldBytesOf(const std::string& output) { return "the user's old " + output + "\r\n\x1a"; }

void populate(const test::TempFolder& folder, const Scenario& scenario) {
  test::copyExamples(folder, {"ZEB0101.LST", "PTTBASIS.DAT"});
  folder.write(scenario.output, oldBytesOf(scenario.output));
}

std::string exampleBaseAreas() { return test::exampleBytes("PTTBASIS.DAT"); }

struct Outcome {
  int exitCode = -1;
  std::string screen;
  std::string err;
  long operations = 0;
};

// A session on a file system that makes the new file without a name, or
// on one that cannot (and names it from the start).
struct FaultCase {
  std::string name;
  Scenario scenario;
  bool unnamedFiles;
};

std::vector<FaultCase> faultCases() {
  std::vector<FaultCase> cases;
  for (const Scenario& scenario : scenarios) {
    cases.push_back({scenario.name, scenario, true});
    cases.push_back({std::string(scenario.name) + "NamedFromTheStart", scenario, false});
  }
  return cases;
}

// The whole program in-process on the folder, its file operations counted,
// the Nth failing with `failCode` (0: none fails).
Outcome runThroughFailingFiles(const test::TempFolder& folder, const Scenario& scenario, bool unnamedFiles, long failAt,
                               int failCode) {
  PosixFileSystem posix(folder.path());
  FailingFileSystem files(posix, failAt, failCode);
  files.makeUnnamedFiles(unnamedFiles);
  ScriptedBackend backend(scenario.keys);
  Console console(backend);
  testing::internal::CaptureStderr();
  Outcome outcome;
  outcome.exitCode = test::runWholeProgram(console, files, scenario.arguments);
  outcome.err = testing::internal::GetCapturedStderr();
  outcome.screen = screenAsText(console.screen());
  outcome.operations = files.operations();
  return outcome;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class ReleaseFaultInjection : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ReleaseFaultInjection, EveryFailedOperationKeepsTheOldFileAndEndsClearly) {
  const Scenario& scenario = GetParam().scenario;
  const bool unnamedFiles = GetParam().unnamedFiles;
  const std::string oldBytes = oldBytesOf(scenario.output);
  const std::string baseAreas = exampleBaseAreas();
  const std::vector<std::string> names = [&] {
    std::vector<std::string> n{"PTTBASIS.DAT", "ZEB0101.LST", scenario.output};
    std::sort(n.begin(), n.end());
    return n;
  }();

  test::TempFolder reference;
  populate(reference, scenario);
  Outcome clean = runThroughFailingFiles(reference, scenario, unnamedFiles, 0, 0);
  ASSERT_EQ(clean.exitCode, 0) << clean.err << clean.screen;
  ASSERT_TRUE(contains(clean.screen, scenario.finishedText)) << clean.screen;
  const std::string newBytes = reference.read(scenario.output).value_or("");
  ASSERT_NE(newBytes, oldBytes);
  ASSERT_GT(clean.operations, 3);
  RecordProperty("operations", std::to_string(clean.operations));

  for (int failCode : {101, 5}) {
    for (long n = 1; n <= clean.operations; ++n) {
      SCOPED_TRACE("operation " + std::to_string(n) + " of " + std::to_string(clean.operations) + " fails with " +
                   std::to_string(failCode));
      test::TempFolder folder;
      populate(folder, scenario);
      Outcome o = runThroughFailingFiles(folder, scenario, unnamedFiles, n, failCode);

      EXPECT_EQ(folder.names(), names) << "a temporary file was left";
      EXPECT_EQ(folder.read("PTTBASIS.DAT"), baseAreas);
      std::string now = folder.read(scenario.output).value_or("(missing)");
      bool finished = o.exitCode == 0 && contains(o.screen, scenario.finishedText);
      if (finished) {
        EXPECT_EQ(now, newBytes);
        // The rename is the commit point: a failed sync of the folder after
        // it is one warning line after the screen, and the run's success.
        if (!o.err.empty()) {
          EXPECT_EQ(o.err, "kwartel: warning: " + scenario.output +
                               " is in place, but syncing its folder failed (.: injected failure)\n");
        }
        continue;
      }
      EXPECT_EQ(now, oldBytes);
      if (contains(o.screen, abortMessage)) {
        // A stop the failure caused (a table that cannot be read, an output
        // that cannot be made or cannot take the old one's place) is no
        // success for a script.
        EXPECT_EQ(o.exitCode, exitUnusableInput) << o.screen;
        EXPECT_EQ(o.err.rfind("kwartel: ", 0), 0u) << o.err;
        EXPECT_TRUE(contains(o.err, "kwartel: PTTBASIS.DAT: ") || contains(o.err, scenario.output + ": "))
            << "the message names no file: " << o.err;
      } else {
        EXPECT_NE(o.exitCode, exitInputExhausted) << "the failure made the program ask for more keys\n" << o.screen;
        EXPECT_EQ(o.err.rfind("Runtime error " + std::to_string(o.exitCode) + ": ", 0), 0u) << o.err;
        EXPECT_TRUE(contains(o.err, "(")) << "the message names no file: " << o.err;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sessions, ReleaseFaultInjection, ::testing::ValuesIn(faultCases()), caseName<FaultCase>);

// ---- The built program.

// A list of `count` entries, each with two description lines.
std::string generatedList(int count) {
  std::vector<std::string> lines{"ZEB-lijst", ""};
  for (int i = 0; i < count; ++i) {
    std::string number = std::to_string(1000000 + i);
    std::string name = "BBS nummer " + std::to_string(i);
    name.resize(30, ' ');
    lines.push_back(name + " 075  -" + number + "  1294T8");
    lines.push_back(std::string(28, ' ') + "Bestanden en berichten, nummer " + std::to_string(i));
    lines.push_back(std::string(28, ' ') + "Tweede regel van de beschrijving");
    lines.push_back("");
  }
  return test::dosLines(lines);
}

struct BinaryFolder {
  explicit BinaryFolder(int entries = 0) {
    if (entries > 0)
      folder.write("ZEB0101.LST", generatedList(entries));
    else
      test::copyExamples(folder, {"ZEB0101.LST"});
    test::copyExamples(folder, {"PTTBASIS.DAT"});
  }
  test::TempFolder folder;
};

// Entries that are on-line and off-line by turns.
std::string onAndOffLineList(int pairs) {
  std::vector<std::string> lines{"ZEB-lijst", ""};
  for (int i = 0; i < pairs; ++i) {
    lines.insert(lines.end(), {"Grachtengordel BBS            +020  -6231234   1294", "",
                               "Domstad BBS                   -OFFLINE         129", ""});
  }
  return test::dosLines(lines);
}

// Under a file-size limit (`ulimit -f`) a write past the limit fails as on
// a full disk: it must fail as a write, not kill the program half-way with
// its temporary file left behind. One block of the limit is 512 or 1024
// bytes: either way the limit falls inside each output.
struct FullDiskCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string keys;
  std::string list;
  std::string output;
};

class ReleaseFullDisk : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(ReleaseFullDisk, ReportsAWriteErrorAndKeepsTheOldFile) {
  const FullDiskCase& c = GetParam();
  BinaryFolder run;
  run.folder.write("ZEB0101.LST", c.list);
  run.folder.write(c.output, oldBytesOf(c.output));
  std::vector<std::string> arguments{"-c", "ulimit -f 4 && exec \"$0\" \"$@\"", KWARTEL_BINARY};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  test::BinaryResult result = test::runBinary("/bin/sh", arguments, run.folder.path(), c.keys);
  EXPECT_EQ(result.exitCode, 101) << result.err << result.out;
  EXPECT_EQ(result.err.rfind("Runtime error 101: ", 0), 0u) << result.err;
  EXPECT_TRUE(contains(result.err, c.output)) << result.err;
  EXPECT_EQ(run.folder.read(c.output), oldBytesOf(c.output));
  std::vector<std::string> names{c.output, "PTTBASIS.DAT", "ZEB0101.LST"};
  std::sort(names.begin(), names.end());
  EXPECT_EQ(run.folder.names(), names) << "a temporary file was left";
}

// Some 35 KB of phone directory, far more report; some 20 KB of off-line
// report.
INSTANTIATE_TEST_SUITE_P(
    Outputs, ReleaseFullDisk,
    ::testing::Values(FullDiskCase{"PhoneDirectory", {}, telixAnswers, generatedList(400), "TELIX.FON"},
                      FullDiskCase{"Report", {"EXPORT"}, exportAnswers, generatedList(400), "KWARTEL.TXT"},
                      FullDiskCase{"Json", {"JSON"}, exportAnswers, generatedList(400), "KWARTEL.JSON"},
                      FullDiskCase{"SyncTerm", {"SYNCTERM"}, exportAnswers, generatedList(400), "syncterm.lst"},
                      FullDiskCase{"Qodem", {"QODEM"}, exportAnswers, generatedList(400), "fonebook.txt"},
                      FullDiskCase{"OfflineReport", {"OFFLINE"}, "", onAndOffLineList(200), "KWARTEL.TXT"}),
    caseName<FullDiskCase>);

// A folder where nothing can be created, even by root: the run stops with
// run-time error 5 naming the folder before anything is written.
TEST(ReleaseUnwritableFolder, TelixFolderWhereNothingCanBeCreated) {
  BinaryFolder run;
  test::BinaryResult result = test::runBinary(KWARTEL_BINARY, {}, run.folder.path(), test::telixDialogue("/proc/1"));
  EXPECT_EQ(result.exitCode, 5) << result.err;
  EXPECT_EQ(result.err.rfind("Runtime error 5: creating a file in the folder (/proc/1: ", 0), 0u) << result.err;
  EXPECT_FALSE(contains(result.out, finishedRun)) << result.out;
  EXPECT_EQ(run.folder.names(), (std::vector<std::string>{"PTTBASIS.DAT", "ZEB0101.LST"}));
}

// Permissions hold back everyone but root.
struct ReadOnlyCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string keys;
  std::string subfolder;  // the folder made read-only, "" for the current one
  std::string output;
};

class ReleaseReadOnlyFolder : public ::testing::TestWithParam<ReadOnlyCase> {};

// Root writes into read-only folders, so as root the program runs as the
// nobody user (setpriv), for whom the permissions hold.
std::vector<std::string> asUnprivileged(std::vector<std::string> command) {
  if (::geteuid() != 0) return command;
  command.insert(command.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  return command;
}

TEST_P(ReleaseReadOnlyFolder, KeepsTheOldFileAndLeavesNothing) {
  const ReadOnlyCase& c = GetParam();
  BinaryFolder run;
  if (::geteuid() == 0) {
    int status = 0;
    std::string probe = "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups test -x " +
                        std::string(KWARTEL_BINARY) + " 2>/dev/null";
    status = std::system(probe.c_str());
    if (status != 0) GTEST_SKIP() << "running as root, and the nobody user cannot run the program here";
    ::chmod(run.folder.path().c_str(), 0755);
  }
  std::string folder = c.subfolder.empty() ? run.folder.path() : run.folder.file(c.subfolder);
  std::filesystem::create_directories(folder);
  std::string target = folder + "/" + c.output;
  {
    std::ofstream out(target, std::ios::binary);
    out << oldBytesOf(c.output);
  }
  auto namesBefore = [&] {
    std::vector<std::string> n;
    for (const auto& e : std::filesystem::directory_iterator(folder)) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  };
  std::vector<std::string> before = namesBefore();
  ::chmod(folder.c_str(), 0555);
  std::vector<std::string> command = asUnprivileged({KWARTEL_BINARY});
  command.insert(command.end(), c.arguments.begin(), c.arguments.end());
  std::vector<std::string> arguments(command.begin() + 1, command.end());
  test::BinaryResult result = test::runBinary(command.front(), arguments, run.folder.path(), c.keys);
  ::chmod(folder.c_str(), 0755);
  bool aborted = result.exitCode == exitUnusableInput && contains(result.out, abortMessage) &&
                 result.err.rfind("kwartel: ", 0) == 0;
  bool error =
      result.exitCode != 0 && result.err.rfind("Runtime error " + std::to_string(result.exitCode) + ": ", 0) == 0;
  EXPECT_TRUE(aborted || error) << result.exitCode << "\n" << result.err << result.out;
  EXPECT_FALSE(contains(result.out, finishedRun)) << result.out;
  EXPECT_EQ(namesBefore(), before);
  std::ifstream in(target, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), oldBytesOf(c.output));
}

INSTANTIATE_TEST_SUITE_P(Folders, ReleaseReadOnlyFolder,
                         ::testing::Values(ReadOnlyCase{"TelixFolder",
                                                        {},
                                                        test::telixDialogue("telix") + test::overwriteOldDirectory,
                                                        "telix",
                                                        "TELIX.FON"},
                                           ReadOnlyCase{"ReportFolder", {"EXPORT"}, exportAnswers, "", "KWARTEL.TXT"}),
                         caseName<ReadOnlyCase>);

// The program in scripted mode, its input a pipe kept open: with manual
// selection it waits for a key per entry, in the middle of the run, with its
// temporary file open.
class ScriptedChild {
 public:
  ScriptedChild(const std::string& folder, const std::vector<std::string>& arguments) {
    int in[2];
    if (::pipe(in) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      int devNull = ::open("/dev/null", O_WRONLY);
      ::dup2(devNull, 1);
      ::dup2(devNull, 2);
      ::close(in[0]);
      ::close(in[1]);
      test::execIn(folder, KWARTEL_BINARY, arguments);
    }
    ::close(in[0]);
    input_ = in[1];
  }
  ~ScriptedChild() {
    if (input_ >= 0) ::close(input_);
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  void send(const std::string& keys) {
    if (::write(input_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) ADD_FAILURE() << "write";
  }
  void signal(int number) { ::kill(pid_, number); }
  pid_t pid() const { return pid_; }
  // The wait status, or -1 when the program does not end within 10 s.
  int wait() {
    auto end = std::chrono::steady_clock::now() + 10s;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return status;
      }
      std::this_thread::sleep_for(10ms);
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  bool reaped_ = false;
};

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return done();
}

// Whether the process has a file open in `folder` that is none of `known`
// (the list, the table, the old output): the new output, named or not.
bool hasNewFileOpen(pid_t pid, const std::string& folder, const std::vector<std::string>& known) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::error_code unreadable;
    std::string target = std::filesystem::read_symlink(entry.path(), unreadable).string();
    if (unreadable || target.rfind(folder + "/", 0) != 0) continue;
    std::string name = target.substr(folder.size() + 1);
    if (std::find(known.begin(), known.end(), name) == known.end()) return true;
  }
  return false;
}

struct SignalCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string keys;  // up to the manual selection, which is answered J
  std::string output;
  int signal;
};

class ReleaseSignalMidRun : public ::testing::TestWithParam<SignalCase> {};

// SIGKILL (or a power cut) leaves no handler to clean up after it; but
// while the new file is written it has no name (O_TMPFILE), and it is named
// only just before it is moved into place, so nothing of the run is left
// beside the old file. A file system without O_TMPFILE gets a named
// temporary from the start, which a SIGKILL leaves: there the case skips.
TEST_P(ReleaseSignalMidRun, KeepsTheOldFileAndRemovesTheTemporary) {
  const SignalCase& c = GetParam();
  BinaryFolder run(50);
  if (c.signal == SIGKILL) {
    std::string unsupported = test::whyNoUnnamedFiles(run.folder.path());
    if (!unsupported.empty()) GTEST_SKIP() << unsupported;
  }
  run.folder.write(c.output, oldBytesOf(c.output));
  const std::vector<std::string> names = run.folder.names();
  ScriptedChild child(run.folder.path(), c.arguments);
  child.send(c.keys);
  // The run has begun when it has its new file open, named or not.
  ASSERT_TRUE(waitUntil([&] { return hasNewFileOpen(child.pid(), run.folder.path(), names); }))
      << "the program never opened its new file";
  child.send("\n\n\n");  // three entries accepted by hand, then it waits for the fourth
  std::this_thread::sleep_for(100ms);
  child.signal(c.signal);
  int status = child.wait();
  ASSERT_NE(status, -1) << "the program did not end";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "wait status " << status;
  EXPECT_EQ(run.folder.read(c.output), oldBytesOf(c.output));
  EXPECT_EQ(run.folder.names(), names) << "a temporary file was left";
}

const std::string telixManual = test::telixDialogue("", 'j') + test::overwriteOldDirectory;
const std::string exportManual = test::reportDialogue('j');

INSTANTIATE_TEST_SUITE_P(
    Signals, ReleaseSignalMidRun,
    ::testing::Values(SignalCase{"InterruptPhoneDirectory", {}, telixManual, "TELIX.FON", SIGINT},
                      SignalCase{"HangUpPhoneDirectory", {}, telixManual, "TELIX.FON", SIGHUP},
                      SignalCase{"TerminatePhoneDirectory", {}, telixManual, "TELIX.FON", SIGTERM},
                      SignalCase{"InterruptReport", {"EXPORT"}, exportManual, "KWARTEL.TXT", SIGINT},
                      SignalCase{"HangUpReport", {"EXPORT"}, exportManual, "KWARTEL.TXT", SIGHUP},
                      SignalCase{"InterruptCsv", {"CSV"}, exportManual, "KWARTEL.CSV", SIGINT},
                      SignalCase{"HangUpJson", {"JSON"}, exportManual, "KWARTEL.JSON", SIGHUP},
                      SignalCase{"InterruptSyncTerm", {"SYNCTERM"}, exportManual, "syncterm.lst", SIGINT},
                      SignalCase{"HangUpQodem", {"QODEM"}, exportManual, "fonebook.txt", SIGHUP},
                      SignalCase{"QuitPhoneDirectory", {}, telixManual, "TELIX.FON", SIGQUIT},
                      SignalCase{"User1Report", {"EXPORT"}, exportManual, "KWARTEL.TXT", SIGUSR1},
                      SignalCase{"User2PhoneDirectory", {}, telixManual, "TELIX.FON", SIGUSR2},
                      SignalCase{"AlarmPhoneDirectory", {}, telixManual, "TELIX.FON", SIGALRM},
                      SignalCase{"VirtualAlarmReport", {"EXPORT"}, exportManual, "KWARTEL.TXT", SIGVTALRM},
                      SignalCase{"ProfileCsv", {"CSV"}, exportManual, "KWARTEL.CSV", SIGPROF},
                      SignalCase{"CpuTimePhoneDirectory", {}, telixManual, "TELIX.FON", SIGXCPU},
                      SignalCase{"KillPhoneDirectory", {}, telixManual, "TELIX.FON", SIGKILL},
                      SignalCase{"KillReport", {"EXPORT"}, exportManual, "KWARTEL.TXT", SIGKILL},
                      SignalCase{"KillCsv", {"CSV"}, exportManual, "KWARTEL.CSV", SIGKILL},
                      SignalCase{"KillJson", {"JSON"}, exportManual, "KWARTEL.JSON", SIGKILL}),
    caseName<SignalCase>);

// ---- In a real terminal: Ctrl-C and hang-up at every kind of question.

struct QuestionCase {
  const char* name;
  std::vector<std::string> arguments;
  // tmux key names that lead to the question, and a text that shows it.
  std::vector<std::string> keys;
  std::string shownText;
  bool hangUp;  // SIGHUP instead of Ctrl-C
};

class ReleaseTerminalInterrupt : public ::testing::TestWithParam<QuestionCase> {
 protected:
  void SetUp() override {
    if (!test::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    test::copyExamples(folder, {"ZEB0101.LST", "PTTBASIS.DAT"});
    folder.write("TELIX.FON", oldBytesOf("TELIX.FON"));
  }
  test::TempFolder folder;
};

TEST_P(ReleaseTerminalInterrupt, RestoresTheTerminalAndKeepsTheFiles) {
  const QuestionCase& c = GetParam();
  const std::vector<std::string> names = folder.names();
  const std::string baseAreas = folder.read("PTTBASIS.DAT").value();
  test::TmuxSession session(80, 25, "tmux-256color");
  ASSERT_TRUE(session.started());
  std::string command = "clear; cd " + test::shellQuoted(folder.path()) + " && " + KWARTEL_BINARY;
  for (const auto& a : c.arguments) command += " " + a;
  session.type(command + "; echo EXIT=$?");
  for (const auto& k : c.keys) {
    if (k.rfind("wait:", 0) == 0) {
      ASSERT_TRUE(session.waitForText(k.substr(5))) << session.screen();
      continue;
    }
    session.send(k);
  }
  ASSERT_TRUE(session.waitForText(c.shownText)) << session.screen();
  if (c.hangUp) {
    int status = 0;
    test::run("pkill -HUP -P " + session.display("#{pane_pid}"), &status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(session.waitForText("EXIT=129")) << session.screen();
  } else {
    session.send("C-c");
    ASSERT_TRUE(session.waitForText("EXIT=130")) << session.screen();
  }
  test::expectTerminalRestored(session);
  EXPECT_EQ(folder.names(), names);
  EXPECT_EQ(folder.read("TELIX.FON"), oldBytesOf("TELIX.FON"));
  EXPECT_EQ(folder.read("PTTBASIS.DAT"), baseAreas);
}

const std::vector<std::string> toTheSpeedChoice = {"wait:Type uw netnummer",       "0", "2", "0", "Enter",
                                                   "wait:basisgebied konverteren", "n", "n"};
std::vector<std::string> then(std::vector<std::string> keys, std::initializer_list<std::string> more) {
  keys.insert(keys.end(), more);
  return keys;
}
const std::vector<std::string> toTheDirectory =
    then(toTheSpeedChoice, {"Enter", "n", "n", "n", "n", "n", "n", "Enter", "Enter", "n", "n"});
const std::vector<std::string> toTheExistingFile = then(toTheDirectory, {"wait:In welke directory", "Enter", "n"});
// By hand: O at the existing-file question leads to the form of the first BBS.
const std::vector<std::string> toTheForm =
    then(toTheDirectory, {"wait:In welke directory", "Enter", "j", "wait:bestaat reeds", "o"});

INSTANTIATE_TEST_SUITE_P(
    Questions, ReleaseTerminalInterrupt,
    ::testing::Values(
        QuestionCase{"AreaCodeLine", {}, {"wait:Type uw netnummer", "0", "2"}, "Type uw netnummer", false},
        QuestionCase{"YesNo", {}, then(toTheSpeedChoice, {"Enter"}), "max. snelheid", false},
        QuestionCase{"SpeedChoice", {}, then(toTheSpeedChoice, {"Space"}), "Hoogste lijnsnelheid", false},
        QuestionCase{"DirectoryLine", {}, then(toTheDirectory, {"C", ":"}), "In welke directory", false},
        QuestionCase{"ExistingFile", {}, toTheExistingFile, "bestaat reeds", false},
        QuestionCase{"ManualSelectionForm", {}, toTheForm, "Handmatige Selektie", false},
        QuestionCase{"EditorNumber", {"EDIT"}, {"wait:eranderen", "V", "1"}, "Nummer [0-16]", false},
        QuestionCase{"HangUpAtYesNo", {}, then(toTheSpeedChoice, {"Enter"}), "max. snelheid", true},
        QuestionCase{"HangUpAtExistingFile", {}, toTheExistingFile, "bestaat reeds", true},
        QuestionCase{"HangUpOnTheManualSelectionForm", {}, toTheForm, "Handmatige Selektie", true},
        QuestionCase{"HangUpInTheEditor", {"EDIT"}, {"wait:eranderen", "V"}, "Nummer [0-16]", true}),
    caseName<QuestionCase>);

}  // namespace
}  // namespace kwartel
