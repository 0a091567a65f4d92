// The built program checks its own file: a copy with one byte more is
// refused with the warning, an unchanged copy is not.

#include <sys/wait.h>

#include <cstdlib>

#include "support/test_support.h"

namespace kwartel {
namespace {

const std::string warning = "Het programmabestand KWARTEL is veranderd, mogelijk door een virus!";

struct Outcome {
  int exitCode = -1;
  std::string screen;
};

Outcome runCopy(const test::TempFolder& folder, const std::string& parameter = {}) {
  std::string command = "cd '" + folder.path() + "' && ./kwartel " + parameter + " </dev/null >screen.out 2>errors.out";
  int status = std::system(command.c_str());
  Outcome outcome;
  if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
  outcome.screen = folder.read("screen.out").value_or("");
  return outcome;
}

void copyProgram(const test::TempFolder& folder) {
  std::filesystem::copy_file(KWARTEL_BINARY, folder.file("kwartel"));
  folder.write("ZEB1.LST", "\r\n");
}

void changeProgram(const test::TempFolder& folder) {
  std::ofstream out(folder.file("kwartel"), std::ios::binary | std::ios::app);
  out.put('\0');
}

TEST(PlatformSelfCheckE2E, ChangedProgramFileWarnsAndExitsWithOne) {
  test::TempFolder folder;
  copyProgram(folder);
  changeProgram(folder);
  Outcome outcome = runCopy(folder);
  EXPECT_EQ(outcome.exitCode, 1) << folder.read("errors.out").value_or("");
  EXPECT_EQ(folder.read("errors.out"),
            "kwartel: the program file is not as it was built (its digest does not match): it may have been damaged "
            "or infected; reinstall it\n");
  std::size_t at = outcome.screen.find(warning);
  ASSERT_NE(at, std::string::npos) << outcome.screen;
  EXPECT_NE(outcome.screen.find("\nKWARTEL afgebroken.\n", at), std::string::npos) << outcome.screen;
}

// --help and --version are answered before the self-check, which shows its
// warning on the screen: they need no terminal, and a stripped install still
// says what it is.
TEST(PlatformSelfCheckE2E, HelpAndVersionOfAChangedProgramFileStillAnswer) {
  test::TempFolder folder;
  copyProgram(folder);
  changeProgram(folder);
  for (const char* parameter : {"--help", "--version"}) {
    Outcome outcome = runCopy(folder, parameter);
    EXPECT_EQ(outcome.exitCode, 0) << parameter;
    EXPECT_NE(outcome.screen.find("kwartel"), std::string::npos) << outcome.screen;
    EXPECT_EQ(outcome.screen.find(warning), std::string::npos) << outcome.screen;
  }
}

TEST(PlatformSelfCheckE2E, UnchangedProgramFilePassesTheCheck) {
  test::TempFolder folder;
  copyProgram(folder);
  Outcome outcome = runCopy(folder);
  EXPECT_NE(outcome.screen.find("KWARTEL 4.00"), std::string::npos) << outcome.screen;
  EXPECT_EQ(outcome.screen.find(warning), std::string::npos) << outcome.screen;
}

}  // namespace
}  // namespace kwartel
