/*
 * Holds the in-memory file layer to the behaviour of a real disk. Each step is a closure over the
 * common FileSystem interface that turns what it met into one string, and a test compares the
 * string from memory with the one from a temporary folder. The expected answers are thus mostly
 * not written out: the disk supplies them. The steps of the long session build on one another's
 * files, so their order matters. Two further tests check what the disk has no counterpart for: the
 * set-up and look-up helpers, and failures injected by a wrapper.
 */
#include "support/memory_file_system.h"

#include <functional>

#include "support/failing_file_system.h"
#include "support/test_support.h"

namespace kwartel {
namespace {

using test::MemoryFileSystem;

// A step of a session with the file layer, and what it answered: the DOS
// error number and the system's words (nothing when it went well), or what
// it read or found.
struct Step {
  const char* name;
  // Takes the interface, so the same closure runs on both layers and cannot lean on either one's
  // extras.
  std::function<std::string(FileSystem&)> run;
};

// Number and words both go into the text, so a memory error with the right code but another
// wording still counts as a difference.
std::string answer(const IoStatus& status) {
  return status.ok() ? "ok" : std::to_string(status.code) + " " + status.reason;
}

// Reports the status and the handle apart: a layer that gives an error together with a file, or
// success without one, shows up as a different text.
std::string opened(FileSystem& files, const std::string& path, OpenMode mode) {
  IoStatus status;
  auto file = files.open(path, mode, status);
  return answer(status) + (file ? " open" : " none");
}

std::string readAll(FileSystem& files, const std::string& path) {
  IoStatus status;
  auto file = files.open(path, OpenMode::read, status);
  if (!file) return answer(status);
  // Room for one read of at most 100 bytes; the session's files are far shorter. A test with
  // longer contents would see them cut off here.
  std::string bytes(100, '\0');
  std::size_t got = 0;
  status = file->read(bytes.data(), bytes.size(), got);
  // Cuts the buffer to what was read; otherwise the padding zeros would be part of the answer. A
  // file holding "oud" gives "ok [oud]".
  bytes.resize(got);
  return answer(status) + " [" + bytes + "]";
}

std::string written(FileSystem& files, const std::string& path, OpenMode mode, const std::string& bytes) {
  IoStatus status;
  auto file = files.open(path, mode, status);
  if (!file) return answer(status);
  // A statement of its own, because the operands of + have no fixed order of evaluation and the
  // write must come before the close. When both go well the answer is "ok ok".
  std::string result = answer(file->write(bytes.data(), bytes.size()));
  return result + " " + answer(file->close());
}

// Ends each name with a semicolon and keeps the order given, so a different order counts as a
// difference; no names give an empty text.
std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const auto& name : names) text += name + ";";
  return text;
}

// The same session on the disk and in memory, step by step; every answer
// must be the same. The folders are made through each one's own means.
const Step steps[] = {
    {"read a missing file", [](FileSystem& f) { return opened(f, "ZEB.LST", OpenMode::read); }},
    {"read in a missing folder", [](FileSystem& f) { return opened(f, "geen/ZEB.LST", OpenMode::read); }},
    {"create in a missing folder",
     [](FileSystem& f) { return opened(f, "geen/TELIX.FON", OpenMode::createOrReplace); }},
    {"create", [](FileSystem& f) { return written(f, "TELIX.FON", OpenMode::createOrReplace, "oud"); }},
    {"replace with fewer bytes",
     [](FileSystem& f) {
       std::string result = written(f, "TELIX.FON", OpenMode::createOrReplace, "oude inhoud");
       // The new bytes are the beginning of the old ones. If replacing did not empty the file
       // first, reading it back would give "oude inhoud" instead of "oud".
       result += " " + written(f, "TELIX.FON", OpenMode::createOrReplace, "oud");
       return result + " " + readAll(f, "TELIX.FON");
     }},
    {"create anew what exists", [](FileSystem& f) { return opened(f, "TELIX.FON", OpenMode::createNew); }},
    {"create anew", [](FileSystem& f) { return written(f, "TELIX.$$$", OpenMode::createNew, "nieuw"); }},
    {"read it", [](FileSystem& f) { return readAll(f, "TELIX.$$$"); }},
    {"open a folder", [](FileSystem& f) { return opened(f, "map", OpenMode::read); }},
    {"replace a folder", [](FileSystem& f) { return opened(f, "map", OpenMode::createOrReplace); }},
    {"create anew over a folder", [](FileSystem& f) { return opened(f, "map", OpenMode::createNew); }},
    {"write a file opened for reading",
     [](FileSystem& f) {
       // Needs the TELIX.FON of the earlier steps, as the handle is used without a check. The
       // close after the write, and the seek after the close, compare how both layers treat a
       // handle in those states.
       IoStatus status;
       auto file = f.open("TELIX.FON", OpenMode::read, status);
       std::string result = answer(file->write("x", 1));
       result += " then " + answer(file->close());
       return result + " then " + answer(file->seek(0));
     }},
    {"read and write in place",
     [](FileSystem& f) {
       IoStatus status;
       auto file = f.open("TELIX.FON", OpenMode::readWrite, status);
       // Offset 5 lies past the end of the three bytes "oud". On a POSIX disk, writing one byte
       // there fills bytes 3 and 4 with zeros and makes the size 6; memory has to do the same.
       std::string result = answer(file->seek(5));
       result += " " + answer(file->write("!", 1));
       std::uint64_t size = 0;
       result += " " + answer(file->size(size));
       result += " " + std::to_string(size);
       result += " " + answer(file->close());
       // The zeros of the gap survive in a std::string, so they are compared too.
       return result + " " + readAll(f, "TELIX.FON");
     }},
    {"read at an offset",
     [](FileSystem& f) {
       IoStatus status;
       auto file = f.open("TELIX.FON", OpenMode::read, status);
       std::string bytes(4, '\0');
       std::size_t got = 0;
       // The file is the one the previous step stretched: "oud", two zeros and "!". Four bytes
       // from offset 1 are therefore "ud" and both zeros.
       std::string result = std::to_string(file->canReadAt()) + " " + answer(file->readAt(1, bytes.data(), 4, got));
       result += " [" + bytes.substr(0, got) + "] " + answer(file->readAt(9, bytes.data(), 4, got));
       result += " " + std::to_string(got) + " " + answer(file->read(bytes.data(), 2, got));
       result += " [" + bytes.substr(0, got) + "] " + answer(file->close());
       // Asked a second time after the close, so the answers for an open and a closed file are
       // both compared.
       return result + " " + std::to_string(file->canReadAt());
     }},
    {"a removed file stays readable while open",
     [](FileSystem& f) {
       written(f, "weg.txt", OpenMode::createOrReplace, "nog hier");
       IoStatus status;
       // Opened before the removal and kept until the step returns. POSIX keeps the contents for
       // an open handle while the name is already gone, so the read should still give "nog hier"
       // and the last open should find nothing.
       auto file = f.open("weg.txt", OpenMode::read, status);
       std::string result = answer(f.remove("weg.txt"));
       std::string bytes(20, '\0');
       std::size_t got = 0;
       file->read(bytes.data(), bytes.size(), got);
       result += " " + bytes.substr(0, got);
       return result + " " + opened(f, "weg.txt", OpenMode::read);
     }},
    {"rename over a file", [](FileSystem& f) { return answer(f.rename("TELIX.$$$", "TELIX.FON")); }},
    {"after the rename",
     [](FileSystem& f) {
       // The contents tell which file survived: "nieuw" was written to TELIX.$$$, "oud" to the
       // TELIX.FON it replaced.
       std::string result = readAll(f, "TELIX.FON");
       return result + " " + readAll(f, "TELIX.$$$");
     }},
    {"rename a missing file", [](FileSystem& f) { return answer(f.rename("TELIX.$$$", "TELIX.FON")); }},
    {"rename into a missing folder", [](FileSystem& f) { return answer(f.rename("TELIX.FON", "geen/TELIX.FON")); }},
    {"rename onto a folder", [](FileSystem& f) { return answer(f.rename("TELIX.FON", "map")); }},
    {"rename into a folder",
     [](FileSystem& f) {
       // From here on TELIX.FON is in the folder map. Later steps rely on that, both those that
       // expect it there and the one that removes it as missing.
       std::string result = answer(f.rename("TELIX.FON", "map/TELIX.FON"));
       return result + " " + readAll(f, "map/TELIX.FON");
     }},
    {"remove a missing file", [](FileSystem& f) { return answer(f.remove("TELIX.FON")); }},
    {"remove in a missing folder", [](FileSystem& f) { return answer(f.remove("geen/TELIX.FON")); }},
    {"remove a folder", [](FileSystem& f) { return answer(f.remove("map")); }},
    {"find files",
     [](FileSystem& f) {
       std::string result = written(f, "zeb0101.lst", OpenMode::createNew, "");
       result += written(f, "ZEB2.LST", OpenMode::createNew, "");
       result += written(f, "map/ZEB3.LST", OpenMode::createNew, "") + " ";
       // Names and patterns differ in case on purpose, so the handling of case is compared as
       // well. The last search, in a folder that also holds map, shows whether folders count as
       // files.
       return result + joined(f.findFiles("", "ZEB*.LST")) + " " + joined(f.findFiles("map", "zeb?.lst")) + " " +
              joined(f.findFiles("", "*"));
     }},
    {"match names",
     [](FileSystem& f) {
       // A dash stands for no match, so each of the four answers keeps its place in the text.
       return f.matchName("", "ZEB0101.LST").value_or("-") + " " + f.matchName("", "MAP").value_or("-") + " " +
              f.matchName("map", "telix.fon").value_or("-") + " " + f.matchName("", "niets").value_or("-");
     }},
    {"folders",
     [](FileSystem& f) {
       // One digit for each question, 1 for a folder: "11100" would mean that the first three
       // paths are folders and the last two are not.
       return std::to_string(f.isFolder("")) + std::to_string(f.isFolder("map")) + std::to_string(f.isFolder("./map")) +
              std::to_string(f.isFolder("map/TELIX.FON")) + std::to_string(f.isFolder("geen"));
     }},
    {"checks of a target",
     [](FileSystem& f) {
       return answer(f.checkReplaceable("map")) + ", " + answer(f.checkReplaceable("map/TELIX.FON")) + ", " +
              answer(f.checkReplaceable("nieuw")) + ", " + answer(f.checkFolderWritable("map")) + ", " +
              answer(f.checkFolderWritable("geen"));
     }},
    {"paths with dots", [](FileSystem& f) { return readAll(f, "./map/../map/TELIX.FON"); }},
    {"sync", [](FileSystem& f) { return answer(f.syncFolder("")) + " " + answer(f.syncFolder("map")); }},
    {"links", [](FileSystem& f) { return f.resolveLinks("map/TELIX.FON"); }},
};

TEST(SupportMemoryFileSystem, AnswersAsTheDiskDoes) {
  test::TempFolder folder;
  std::filesystem::create_directory(folder.file("map"));
  PosixFileSystem disk(folder.path());
  MemoryFileSystem memory;
  memory.makeFolder("map");
  // Each step runs on both layers before the next begins. A difference does not stop the loop, but
  // later steps work on what earlier ones left, so look at the first one reported.
  for (const Step& step : steps) EXPECT_EQ(step.run(memory), step.run(disk)) << step.name;
  // Catches names left behind or lost in one layer without any step's answer showing it.
  EXPECT_EQ(memory.names(), folder.names());
  // Written out rather than taken from the disk: it pins down where the session must end, the
  // moved file and the one made by the search step.
  EXPECT_EQ(memory.names("map"), (std::vector<std::string>{"TELIX.FON", "ZEB3.LST"}));
}

// Files made without a name, where the disk makes them too.
TEST(SupportMemoryFileSystem, MakesFilesWithoutANameAsTheDiskDoes) {
  test::TempFolder folder;
  // The reason is empty where the disk can make such files. Elsewhere the disk would have no
  // answer to compare memory with.
  if (!test::whyNoUnnamedFiles(folder.path()).empty()) GTEST_SKIP() << test::whyNoUnnamedFiles(folder.path());
  std::filesystem::create_directory(folder.file("map"));
  PosixFileSystem disk(folder.path());
  MemoryFileSystem memory;
  memory.makeFolder("map");
  auto session = [](FileSystem& f) {
    IoStatus status;
    std::string result = opened(f, "geen", OpenMode::read);
    auto missing = f.openUnnamed("geen", status);
    result += " | " + answer(status) + (missing ? " open" : " none");
    auto file = f.openUnnamed("map", status);
    result += " | " + answer(status) + (file ? " open" : " none");
    // Ends the session with the text so far, so a failed open shows as a difference between the
    // layers instead of a null handle being used.
    if (!file) return result;
    result += " | " + answer(file->write("zonder naam", 11));
    // Listed while the file is open and written but not yet linked: a name showing up here would
    // mean that it was not unnamed.
    result += " " + joined(f.findFiles("map", "*"));
    written(f, "map/BEZET", OpenMode::createNew, "");
    // The taken name and the missing folder come before the good link, which shows whether the
    // file can still be named after a refused attempt. The link after that asks for a second name.
    result += " | " + answer(file->link("map/BEZET"));
    result += " | " + answer(file->link("geen/NIEUW"));
    result += " | " + answer(file->link("map/NIEUW"));
    result += " | " + answer(file->link("map/NOGMAALS"));
    result += " | " + answer(file->close());
    result += " " + readAll(f, "map/NIEUW");
    result += " " + joined(f.findFiles("map", "*"));
    return result;
  };
  EXPECT_EQ(session(memory), session(disk));
}

TEST(SupportMemoryFileSystem, SetsUpAndShowsFilesByPath) {
  MemoryFileSystem files;
  files.write("a/b/C.DAT", "abc");
  EXPECT_TRUE(files.isFolder("a/b"));
  EXPECT_EQ(files.read("a/b/C.DAT"), "abc");
  // A missing file gives no value, which keeps it apart from an empty one.
  EXPECT_EQ(files.read("a/b/D.DAT"), std::nullopt);
  EXPECT_TRUE(files.exists("a"));
  // Paths are followed from the root: the folder b exists, but only inside a.
  EXPECT_FALSE(files.exists("b"));
  EXPECT_EQ(files.names(), (std::vector<std::string>{"a"}));
  EXPECT_EQ(files.names("a"), (std::vector<std::string>{"b"}));
  // A folder moves with what is in it.
  ASSERT_TRUE(files.rename("a", "x").ok());
  EXPECT_EQ(files.read("x/b/C.DAT"), "abc");
  EXPECT_EQ(files.names(), (std::vector<std::string>{"x"}));
  // The interrupt handler can remove nothing on the disk in its name.
  EXPECT_EQ(files.hostPath("TELIX.$$$").rfind("/dev/null/", 0), 0u);
}

// Failures in memory come from wrapping it: the Nth operation, or the Nth of
// one kind on one file.
TEST(SupportMemoryFileSystem, FailsWhereAFailingFileSystemAroundItSays) {
  MemoryFileSystem memory;
  memory.write("OUD.DAT", "oud");
  FailingFileSystem files(memory);
  // The opens and the writes to ANDER.DAT do not count. The counted writes are "a", "b" and "c",
  // so the second, "b", is the one that fails with 101.
  files.countOnly(FileOperation::write, "NIEUW.DAT");
  files.failAt(2, 101);
  IoStatus status;
  auto other = files.open("ANDER.DAT", OpenMode::createOrReplace, status);
  auto file = files.open("NIEUW.DAT", OpenMode::createOrReplace, status);
  ASSERT_TRUE(file && other);
  EXPECT_TRUE(other->write("x", 1).ok());
  EXPECT_TRUE(file->write("a", 1).ok());
  EXPECT_TRUE(other->write("y", 1).ok());
  IoStatus failed = file->write("b", 1);
  EXPECT_EQ(failed.code, 101);
  EXPECT_EQ(failed.reason, "injected failure");
  EXPECT_TRUE(file->write("c", 1).ok());
  // The failed write counts as well, and the failure does not last: "c" is the third and succeeds.
  EXPECT_EQ(files.operations(), 3);
  file->close();
  other->close();
  // The refused "b" never reached memory and left no gap, so "c" follows directly on "a".
  EXPECT_EQ(memory.read("NIEUW.DAT"), "ac");
  EXPECT_EQ(memory.read("ANDER.DAT"), "xy");
}

}  // namespace
}  // namespace kwartel
