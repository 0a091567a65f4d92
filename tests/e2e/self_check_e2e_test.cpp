// The built program checks its own file: a copy with a changed byte of code
// or data is refused with the warning; an unchanged copy is not, nor a copy
// that strip or objcopy --strip-debug made, which converts the example to
// the same files as the program as built; a copy that patchelf changed is
// refused until kwartel-seal seals it again.

#include <elf.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/self_check.h"
#include "support/test_support.h"

namespace kwartel {
namespace {

const std::string warning = "Het programmabestand KWARTEL is veranderd, mogelijk door een virus!";

struct Outcome {
  int exitCode = -1;
  std::string screen;
};

// `limits`: shell commands run first, in the same shell (`ulimit ...`).
Outcome runCopy(const test::TempFolder& folder, const std::string& parameter = {}, const std::string& limits = {}) {
  std::string command =
      "cd '" + folder.path() + "' && " + limits + "./kwartel " + parameter + " </dev/null >screen.out 2>errors.out";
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

// The output of a shell command, empty when it failed.
std::string commandOutput(const std::string& command) {
  test::TempFolder scratch;
  int status = std::system((command + " >'" + scratch.file("out") + "' 2>/dev/null").c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return scratch.read("out").value_or("");
}

// Where in the file the loader takes the byte of `address` from.
std::optional<std::size_t> fileOffsetOf(const std::string& image, std::uint64_t address) {
  Elf64_Ehdr header{};
  if (image.size() < sizeof header || image[EI_CLASS] != ELFCLASS64) return std::nullopt;
  std::memcpy(&header, image.data(), sizeof header);
  for (std::size_t i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr entry{};
    std::memcpy(&entry, image.data() + header.e_phoff + i * header.e_phentsize, sizeof entry);
    if (entry.p_type == PT_LOAD && address >= entry.p_vaddr && address < entry.p_vaddr + entry.p_filesz)
      return entry.p_offset + (address - entry.p_vaddr);
  }
  return std::nullopt;
}

// A byte of code that start-up does not run: the start of the usage screen's
// routine, found by its symbol.
std::optional<std::size_t> codeByte(const std::string& image) {
  std::string symbols = commandOutput("nm -C --defined-only '" + std::string(KWARTEL_BINARY) + "'");
  const std::string name = " T kwartel::showUsage(kwartel::RunState&)\n";
  std::size_t at = symbols.find(name);
  if (at == std::string::npos) return std::nullopt;
  std::size_t lineStart = symbols.rfind('\n', at) + 1;
  std::uint64_t address = std::stoull(symbols.substr(lineStart, at - lineStart), nullptr, 16);
  return fileOffsetOf(image, address + 4);
}

// A byte of data: a letter of the usage screen's text.
std::optional<std::size_t> dataByte(const std::string& image) {
  std::size_t at = image.find("Exporteert de ZEB-lijst");
  if (at == std::string::npos) return std::nullopt;
  return at + 3;
}

void flipByte(const test::TempFolder& folder, std::size_t offset) {
  std::fstream file(folder.file("kwartel"), std::ios::binary | std::ios::in | std::ios::out);
  file.seekg(static_cast<std::streamoff>(offset));
  char byte = 0;
  file.get(byte);
  file.seekp(static_cast<std::streamoff>(offset));
  file.put(static_cast<char>(byte ^ 0x20));
}

TEST(PlatformSelfCheckE2E, AChangedByteOfCodeOrDataWarnsAndExitsWithOne) {
  const std::string image = test::fileBytes(KWARTEL_BINARY);
  ASSERT_TRUE(seal::imageIntact(image));
  const std::pair<const char*, std::optional<std::size_t>> changes[] = {{"code", codeByte(image)},
                                                                        {"data", dataByte(image)}};
  for (const auto& [what, offset] : changes) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(offset) << "no byte of " << what << " found";
    test::TempFolder folder;
    copyProgram(folder);
    flipByte(folder, *offset);
    Outcome outcome = runCopy(folder);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(folder.read("errors.out"),
              "kwartel: the program file is not as it was built (its digest does not match): it may have been "
              "damaged or infected; reinstall it\n");
    std::size_t at = outcome.screen.find(warning);
    ASSERT_NE(at, std::string::npos) << outcome.screen;
    EXPECT_NE(outcome.screen.find("\nKWARTEL afgebroken.\n", at), std::string::npos) << outcome.screen;
  }
}

// --help and --version are answered before the self-check, which shows its
// warning on the screen: they need no terminal, and a changed program file
// still says what it is.
TEST(PlatformSelfCheckE2E, HelpAndVersionOfAChangedProgramFileStillAnswer) {
  test::TempFolder folder;
  copyProgram(folder);
  std::optional<std::size_t> offset = dataByte(test::fileBytes(KWARTEL_BINARY));
  ASSERT_TRUE(offset);
  flipByte(folder, *offset);
  ASSERT_EQ(runCopy(folder).exitCode, 1) << "the copy is changed";
  for (const char* parameter : {"--help", "--version"}) {
    Outcome outcome = runCopy(folder, parameter);
    EXPECT_EQ(outcome.exitCode, 0) << parameter;
    EXPECT_NE(outcome.screen.find("kwartel"), std::string::npos) << outcome.screen;
    EXPECT_EQ(outcome.screen.find(warning), std::string::npos) << outcome.screen;
  }
}

// The check reads the whole program file at every start: under a small
// stack limit it still tells a changed file from an unchanged one, and the
// unchanged one goes on to the usage screen of an unknown option word.
TEST(PlatformSelfCheckE2E, TheCheckRunsUnderASmallStackLimit) {
  const std::string limit = "ulimit -s 64 && ";
  for (bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "changed" : "unchanged");
    test::TempFolder folder;
    copyProgram(folder);
    if (changed) {
      std::optional<std::size_t> offset = dataByte(test::fileBytes(KWARTEL_BINARY));
      ASSERT_TRUE(offset);
      flipByte(folder, *offset);
    }
    Outcome outcome = runCopy(folder, "XYZ", limit);
    EXPECT_EQ(outcome.exitCode, changed ? 1 : 0) << folder.read("errors.out").value_or("");
    EXPECT_EQ(outcome.screen.find(warning) != std::string::npos, changed) << outcome.screen;
    if (!changed) { EXPECT_NE(outcome.screen.find("Exporteert de ZEB-lijst"), std::string::npos) << outcome.screen; }
  }
}

// What no segment holds is not the program: bytes appended to the file do
// not count, as the symbols and debug information that strip removes do not.
TEST(PlatformSelfCheckE2E, UnchangedProgramAndBytesOutsideItsSegmentsPassTheCheck) {
  for (bool appended : {false, true}) {
    test::TempFolder folder;
    copyProgram(folder);
    if (appended) std::ofstream(folder.file("kwartel"), std::ios::binary | std::ios::app) << "appended";
    Outcome outcome = runCopy(folder);
    EXPECT_NE(outcome.screen.find("KWARTEL 4.00"), std::string::npos) << outcome.screen;
    EXPECT_EQ(outcome.screen.find(warning), std::string::npos) << appended << "\n" << outcome.screen;
  }
}

// The screen and the file of a program's run on the example.
std::pair<std::string, std::string> convert(const std::string& program, const std::vector<std::string>& arguments,
                                            const std::string& keys, const std::string& output) {
  test::TempFolder folder;
  test::copyExamples(folder, {"ZEB0101.LST", "PTTBASIS.DAT"});
  test::BinaryResult result = test::runBinary(program, arguments, folder.path(), keys);
  EXPECT_EQ(result.exitCode, 0) << program << "\n" << result.err << result.out;
  return std::make_pair(result.out, folder.read(output).value_or("(none)"));
}

// The program converts the example to the same screens and files as the
// program as built: the phone directory and the report.
void expectConvertsAsBuilt(const std::string& program) {
  static const auto asBuilt = convert(KWARTEL_BINARY, {}, test::telixDialogue(), "TELIX.FON");
  static const auto reportAsBuilt = convert(KWARTEL_BINARY, {"EXPORT"}, test::reportDialogue(), "KWARTEL.TXT");
  ASSERT_NE(asBuilt.second, "(none)");
  EXPECT_EQ(convert(program, {}, test::telixDialogue(), "TELIX.FON"), asBuilt);
  EXPECT_EQ(convert(program, {"EXPORT"}, test::reportDialogue(), "KWARTEL.TXT"), reportAsBuilt);
}

int runShell(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Every distribution strips the programs it packages (Debian's way drops
// the .comment section too): the stripped program converts the example as
// the program as built does, byte for byte.
TEST(PlatformSelfCheckE2E, AStrippedProgramConvertsTheExampleToTheSameFiles) {
  const char* strippers[] = {"strip", "strip --strip-debug", "strip --strip-unneeded", "objcopy --strip-debug",
                             "strip --remove-section=.comment"};
  for (const char* stripper : strippers) {
    SCOPED_TRACE(stripper);
    test::TempFolder folder;
    std::string stripped = folder.file("kwartel");
    std::filesystem::copy_file(KWARTEL_BINARY, stripped);
    std::string command = std::string(stripper) + " '" + stripped + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    expectConvertsAsBuilt(stripped);
  }
}

// Packagers who move the libraries patch the program file's dynamic
// section, which is loaded: the check refuses the patched program, and
// kwartel-seal seals it again, after which it converts as built.
TEST(PlatformSelfCheckE2E, AProgramPatchedByPatchelfRunsAgainOnceSealedAgain) {
  if (runShell("command -v patchelf >/dev/null") != 0) GTEST_SKIP() << "patchelf is not installed";
  const std::string sealTool = (std::filesystem::path(KWARTEL_BINARY).parent_path() / "kwartel-seal").string();
  const char* patches[] = {"--set-rpath /opt/kwartel/lib", "--force-rpath --set-rpath /opt/kwartel/lib:/usr/lib"};
  for (const char* patch : patches) {
    SCOPED_TRACE(patch);
    test::TempFolder folder;
    copyProgram(folder);
    ASSERT_EQ(runShell("patchelf " + std::string(patch) + " '" + folder.file("kwartel") + "'"), 0);
    Outcome refused = runCopy(folder);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.screen.find(warning), std::string::npos) << refused.screen;

    ASSERT_EQ(runShell("'" + sealTool + "' '" + folder.file("kwartel") + "'"), 0);
    Outcome sealed = runCopy(folder);
    EXPECT_EQ(sealed.screen.find(warning), std::string::npos) << sealed.screen;
    EXPECT_NE(sealed.screen.find("KWARTEL 4.00"), std::string::npos) << sealed.screen;
    expectConvertsAsBuilt(folder.file("kwartel"));
  }
}

}  // namespace
}  // namespace kwartel
