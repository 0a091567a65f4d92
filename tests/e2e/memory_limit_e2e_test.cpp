// A long list read in pieces under a limit of the process's memory (ulimit
// -v): the threads or the pieces' buffers that cannot be had are done
// without, down to the run's own thread, and the run ends exactly as it
// does on one thread, which needs a few MiB.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace kwartel {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KWARTEL_LIMIT_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KWARTEL_LIMIT_SANITIZED 1
#endif
#endif

// About 20 MB of blocks, long enough to be read in pieces.
std::string longList() {
  std::string list = "ZEB-LIJST\r\n\r\n";
  for (int i = 0; list.size() < (20u << 20); ++i) {
    list += test::entryLine("BBS " + std::to_string(i), i % 5 == 0 ? '+' : ' ', "020-" + std::to_string(1000000 + i),
                            i % 2 ? "1294" : "12");
    list += "\r\n" + test::description("Fido en files " + std::to_string(i)) + "\r\n\r\n";
  }
  return list;
}

struct Ending {
  test::BinaryResult result;
  std::string output;
};

Ending runUnder(const test::TempFolder& folder, const std::string& limit, const std::vector<std::string>& environment) {
  std::remove(folder.file("KWARTEL.TXT").c_str());
  const std::string command =
      (limit.empty() ? std::string() : "ulimit -v " + limit + " && ") + "exec '" + KWARTEL_BINARY + "' EXPORT";
  Ending ending;
  ending.result = test::runBinary("/bin/sh", {"-c", command}, folder.path(), "020\nN\nNNNNNN", environment);
  std::ifstream in(folder.file("KWARTEL.TXT"), std::ios::binary);
  ending.output.assign(std::istreambuf_iterator<char>(in), {});
  return ending;
}

TEST(MemoryLimitE2e, ALongListUnderUlimitEndsAsOnOneThread) {
#ifdef KWARTEL_LIMIT_SANITIZED
  GTEST_SKIP() << "a sanitized program reserves more address space than any of these limits";
#endif
  test::TempFolder folder;
  folder.write("ZEB0101.LST", longList());
  {
    std::ifstream table(std::string(KWARTEL_SOURCE_DIR) + "/examples/PTTBASIS.DAT", std::ios::binary);
    folder.write("PTTBASIS.DAT", std::string(std::istreambuf_iterator<char>(table), {}));
  }
  const Ending one = runUnder(folder, "", {"KWARTEL_THREADS=1"});
  ASSERT_EQ(one.result.exitCode, 0) << one.result.err;
  ASSERT_GT(one.output.size(), 30u << 20);
  for (const char* limit : {"40000", "60000", "80000"}) {
    SCOPED_TRACE(std::string("ulimit -v ") + limit);
    const Ending limited = runUnder(folder, limit, {});
    EXPECT_EQ(limited.result.exitCode, 0) << limited.result.err;
    EXPECT_EQ(limited.result.err, one.result.err);
    EXPECT_EQ(limited.result.out, one.result.out);
    EXPECT_TRUE(limited.output == one.output) << limited.output.size() << " bytes";
  }
}

}  // namespace
}  // namespace kwartel
