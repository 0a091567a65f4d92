#pragma once
// What the output tests share: a run prepared for writing.

#include <string>

#include "list/bbs_entry.h"
#include "platform/program_end.h"
#include "support/failing_file_system.h"
#include "support/test_support.h"

namespace kwartel::test {

// A Telix run with the dialogue's defaults (Zmodem, ANSI, TELIX.FON in the
// working folder), on scripted keys, with an entry to give the writers.
template <typename Storage>
struct BasicOutputRun : BasicScriptedRun<Storage> {
  explicit BasicOutputRun(std::string keys = {}) : BasicScriptedRun<Storage>(std::move(keys)) {
    this->state.settings.protocolChoice = 12;
    this->state.settings.emulationChoice = 6;
    this->state.settings.directoryFileName = "TELIX.FON";
    this->state.settings.maxSpeed = 28800;
  }
  BbsEntry entry;
};
struct OutputRun : BasicOutputRun<InMemory> {
  using BasicOutputRun::BasicOutputRun;
};
struct DiskOutputRun : BasicOutputRun<OnDisk> {
  using BasicOutputRun::BasicOutputRun;
};

// A writer's whole run, `runWith(run, files)`, first on a file layer that
// only counts, then once for each of those operations failing in turn, each
// time on a fresh `Run(args...)` whose folder holds `name` with `old`. Every
// failure is a run-time error naming the file (or, for the check of the
// folder, the folder) with a reason; `name` stays `old` unless the failure
// came at the folder sync, after the move, when it is the complete new file;
// nothing else is left in the folder.
template <typename Run, typename RunWith, typename... Args>
void expectAnyFailureKeepsTheOldOrTheCompleteFile(const std::string& name, const std::string& old, RunWith runWith,
                                                  const Args&... args) {
  long operations = 0;
  std::string complete;
  {
    Run run(args...);
    run.folder.write(name, old);
    FailingFileSystem counting(run.files);
    runWith(run, counting);
    operations = counting.operations();
    complete = *run.folder.read(name);
    ASSERT_GT(complete.size(), 64u * 1024u);
  }
  for (long n = 1; n <= operations; ++n) {
    Run run(args...);
    run.folder.write(name, old);
    FailingFileSystem failing(run.files, n);
    bool oldExpected = false;
    try {
      runWith(run, failing);
    } catch (const RuntimeError& error) {
      EXPECT_NE(error.code, 0) << n;
      EXPECT_TRUE(error.file.find(name) != std::string::npos || error.failed == "creating a file in the folder")
          << n << ": " << error.message();
      EXPECT_FALSE(error.reason.empty()) << n;
      oldExpected = error.failed.find("folder sync") == std::string::npos;
    }
    EXPECT_EQ(*run.folder.read(name), oldExpected ? old : complete) << "operation " << n;
    EXPECT_EQ(run.folder.names(), std::vector<std::string>{name}) << "operation " << n;
  }
}

}  // namespace kwartel::test
