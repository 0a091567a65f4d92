#include "platform/ordered_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kwartel {
namespace {

struct Square : OrderedWork::Piece {
  Square(int number, int sleep, std::atomic<int>& nowRunning, std::atomic<int>& mostRunning)
      : n(number), sleepMs(sleep), running(nowRunning), most(mostRunning) {}
  void run() override {
    int now = ++running;
    // Raises most to now without a lock. A failed exchange reloads seen, and the loop ends once
    // another thread has stored as much or more: with now 3 and seen 2, a rival's 4 makes the
    // exchange fail, and 3 > 4 stops the loop.
    for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {}
    std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    if (n == failing) throw std::runtime_error("piece " + std::to_string(n));
    result = n * n;
    --running;
  }
  int n, sleepMs;
  int failing = -1;
  int result = 0;
  std::atomic<int>& running;
  std::atomic<int>& most;
};

struct SquaresRun {
  std::vector<int> taken;
  int waits = 0;
  int most = 0;
};

SquaresRun runSquares(std::size_t threads, std::size_t window, int count, int failing = -1, int stopAfter = -1) {
  std::atomic<int> running = 0, most = 0;
  std::mt19937 random(static_cast<unsigned>(threads * 31 + window));
  SquaresRun result;
  // Plain, like random and result: the callbacks share them without a lock, so they must not run
  // at the same time as each other.
  int planned = 0;
  OrderedWork work(threads, window);
  try {
    work.run(
        [&]() -> std::unique_ptr<OrderedWork::Piece> {
          if (planned == count) return nullptr;
          auto piece = std::make_unique<Square>(planned, static_cast<int>(random() % 4), running, most);
          piece->failing = failing;
          ++planned;
          return piece;
        },
        [&](OrderedWork::Piece& piece) {
          result.taken.push_back(static_cast<Square&>(piece).result);
          // This piece already counts as taken: with a window of 8, at most 9 may be planned when
          // the first is handed over.
          EXPECT_LE(planned - static_cast<int>(result.taken.size()), static_cast<int>(window)) << "planned too far";
          return static_cast<int>(result.taken.size()) != stopAfter;
        },
        [&] { ++result.waits; });
  } catch (const std::runtime_error& error) {
    // -1 is no square, so it marks the point in taken where the failure came out of run.
    result.taken.push_back(-1);
    EXPECT_EQ(error.what(), "piece " + std::to_string(failing));
  }
  result.most = most;
  return result;
}

std::vector<int> squares(int count) {
  std::vector<int> expected;
  for (int n = 0; n < count; ++n) expected.push_back(n * n);
  return expected;
}

TEST(ParallelOrderedWork, TakesEveryPieceInItsOrderOnAnyNumberOfThreads) {
  for (std::size_t threads : {1u, 2u, 3u, 8u}) {
    SquaresRun run = runSquares(threads, threads * 2, 60);
    EXPECT_EQ(run.taken, squares(60)) << threads << " threads";
    EXPECT_LE(run.most, static_cast<int>(threads));
  }
  EXPECT_GT(runSquares(4, 8, 60).most, 1) << "the pieces ran at the same time";
  EXPECT_EQ(runSquares(3, 3, 0).taken, std::vector<int>{});
}

// A piece's failure comes when its turn comes: the pieces before it are
// all taken, none after it.
TEST(ParallelOrderedWork, AFailingPieceFailsInItsTurn) {
  for (std::size_t threads : {1u, 4u, 8u}) {
    // Piece 17 fails, so the squares of 0 to 16, the last being 256, come before the mark.
    std::vector<int> expected = squares(17);
    expected.push_back(-1);
    EXPECT_EQ(runSquares(threads, threads + 1, 40, 17).taken, expected) << threads << " threads";
  }
}

TEST(ParallelOrderedWork, StopsWhenTheTakerSaysSo) { EXPECT_EQ(runSquares(4, 8, 100, -1, 5).taken, squares(5)); }

// The calling thread is not left waiting blind: it is called back at least
// every 10 ms, and what it throws ends the work at once, the workers joined.
TEST(ParallelOrderedWork, WaitsInShortStepsAndAFailureWhileWaitingEndsTheWork) {
  // Long enough that the third wait, about 30 ms in, comes before the first piece is done.
  struct Slow : OrderedWork::Piece {
    void run() override { std::this_thread::sleep_for(std::chrono::milliseconds(120)); }
  };
  OrderedWork work(2, 2);
  int waits = 0;
  int planned = 0;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(work.run(
                   [&]() -> std::unique_ptr<OrderedWork::Piece> {
                     if (planned++ == 50) return nullptr;
                     return std::make_unique<Slow>();
                   },
                   [](OrderedWork::Piece&) { return true; },
                   [&] {
                     if (++waits == 3) throw std::runtime_error("interrupted");
                   }),
               std::runtime_error);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(waits, 3);
  // Three waits of 10 ms, then the pieces in hand finish: far from the 50
  // pieces' 3 s.
  EXPECT_LT(took, std::chrono::milliseconds(1000));
}

// A worker that cannot be started is done without; with none at all the
// calling thread runs the pieces, each in its turn, failures included.
std::size_t workersThatStart = 0;
bool refuseBeyondTheFirst(std::size_t worker) { return worker >= workersThatStart; }

TEST(ParallelOrderedWork, GoesOnWithTheWorkersThatStartedDownToNone) {
  OrderedWork::failsToStartForTests = refuseBeyondTheFirst;
  for (std::size_t started : {0u, 1u, 3u}) {
    SCOPED_TRACE(std::to_string(started) + " of 8 started");
    workersThatStart = started;
    {
      OrderedWork work(8, 10);
      EXPECT_EQ(work.threads(), started);
    }
    SquaresRun run = runSquares(8, 10, 40);
    EXPECT_EQ(run.taken, squares(40));
    EXPECT_LE(run.most, std::max(1, static_cast<int>(started)));
    std::vector<int> failed = squares(9);
    failed.push_back(-1);
    EXPECT_EQ(runSquares(8, 10, 40, 9).taken, failed);
  }
  OrderedWork::failsToStartForTests = nullptr;
}

// The process's address space in KiB, as `ulimit -v` holds it.
long addressSpaceKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
  return -1;
}

// Once the work has ended its workers' stacks are given back: a run held to
// its memory reads on after the pieces with what a run on one thread has.
TEST(ParallelOrderedWork, TheWorkersStacksAreGivenBackWhenTheWorkEnds) {
  const long before = addressSpaceKiB();
  ASSERT_GT(before, 0);
  EXPECT_EQ(runSquares(4, 8, 20).taken, squares(20));
  // A worker's stack is megabytes; the allocator may keep a little.
  EXPECT_LT(addressSpaceKiB() - before, 1024);
}

// Only a lower bound is checked, since the number depends on the machine.
TEST(ParallelOrderedWork, UsableCoresAreAtLeastOne) { EXPECT_GE(usableCores(), 1u); }

}  // namespace
}  // namespace kwartel
