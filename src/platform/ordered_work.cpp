#include "platform/ordered_work.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/interrupt_cleanup.h"

namespace kwartel {

namespace {

constexpr auto waitStep = std::chrono::milliseconds(10);

struct Slot {
  std::unique_ptr<OrderedWork::Piece> piece;
  bool started = false;
  bool done = false;
  std::exception_ptr failure;
};

}  // namespace

std::size_t usableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<std::size_t>(count);
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

struct OrderedWork::Shared {
  std::mutex mutex;
  std::condition_variable pieceWaiting;  // for the workers
  std::condition_variable pieceDone;     // for the calling thread
  // The pieces planned and not yet taken, in their order; a deque, so that
  // a worker's slot stays where it is while others come and go.
  std::deque<Slot> slots;
  std::size_t window = 1;
  bool stopping = false;
  std::vector<std::thread> workers;

  void work() {
#ifdef __linux__
    pthread_setname_np(pthread_self(), "kwartel-worker");
#endif
    std::unique_lock lock(mutex);
    for (;;) {
      Slot* next = nullptr;
      pieceWaiting.wait(lock, [&] {
        if (stopping) return true;
        for (Slot& slot : slots)
          if (!slot.started) {
            next = &slot;
            return true;
          }
        return false;
      });
      if (stopping) return;
      next->started = true;
      lock.unlock();
      std::exception_ptr failure;
      try {
        next->piece->run();
      } catch (...) { failure = std::current_exception(); }
      lock.lock();
      next->failure = failure;
      next->done = true;
      pieceDone.notify_all();
    }
  }

  void stop() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    pieceWaiting.notify_all();
    for (std::thread& worker : workers)
      if (worker.joinable()) worker.join();
    workers.clear();
    slots.clear();
  }
};

bool (*OrderedWork::failsToStartForTests)(std::size_t worker) = nullptr;

OrderedWork::OrderedWork(std::size_t threads, std::size_t window) : shared_(std::make_unique<Shared>()) {
  threads = std::max<std::size_t>(threads, 1);
  shared_->window = std::max(window, threads);
  // The workers take none of the signals that come from outside: an
  // interrupt is the calling thread's to answer, as in a run on one thread.
  // A fault of their own (SIGSEGV, SIGBUS and the like) they take, so that
  // its handler restores the terminal and removes the temporary files.
  const sigset_t asynchronous = interrupt::asynchronousSignals();
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &asynchronous, &before);
  try {
    shared_->workers.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) {
      if (failsToStartForTests != nullptr && failsToStartForTests(i)) break;
      shared_->workers.emplace_back([shared = shared_.get()] { shared->work(); });
    }
  } catch (const std::system_error&) {
    // No more threads (a limit of the process or of its memory): the work
    // is done by those that started.
  } catch (const std::bad_alloc&) {}
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

OrderedWork::~OrderedWork() { shared_->stop(); }

std::size_t OrderedWork::threads() const { return shared_->workers.size(); }

void OrderedWork::run(const std::function<std::unique_ptr<Piece>()>& plan, const std::function<bool(Piece&)>& take,
                      const std::function<void()>& wait) {
  Shared& s = *shared_;
  bool planning = true;
  try {
    for (;;) {
      while (planning) {
        {
          std::lock_guard lock(s.mutex);
          if (s.slots.size() >= s.window) break;
        }
        std::unique_ptr<Piece> piece = plan();
        if (!piece) {
          planning = false;
          break;
        }
        {
          std::lock_guard lock(s.mutex);
          s.slots.emplace_back();
          s.slots.back().piece = std::move(piece);
        }
        s.pieceWaiting.notify_one();
      }
      std::unique_ptr<Piece> piece;
      std::exception_ptr failure;
      {
        std::unique_lock lock(s.mutex);
        if (s.slots.empty()) return;
        if (s.workers.empty() && !s.slots.front().started) {
          // No worker: the piece is run here, in its turn.
          Slot& front = s.slots.front();
          front.started = true;
          lock.unlock();
          try {
            front.piece->run();
          } catch (...) { front.failure = std::current_exception(); }
          lock.lock();
          front.done = true;
        }
        while (!s.slots.front().done) {
          if (s.pieceDone.wait_for(lock, waitStep, [&] { return s.slots.front().done; })) break;
          lock.unlock();
          wait();
          lock.lock();
        }
        piece = std::move(s.slots.front().piece);
        failure = s.slots.front().failure;
        s.slots.pop_front();
      }
      if (failure) std::rethrow_exception(failure);
      if (!take(*piece)) {
        s.stop();
        return;
      }
    }
  } catch (...) {
    s.stop();
    throw;
  }
}

}  // namespace kwartel
