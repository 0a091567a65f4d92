#include "platform/ordered_work.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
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

// A worker on a stack of the program's own, given back when it is joined:
// the system keeps the stacks of the threads it made for later ones, and a
// process held to its memory (ulimit -v) would then read the rest of its
// list on one thread with that much less than a run on one thread has.
class Worker {
 public:
  // False when the system gives no stack or thread; the worker is then not
  // there.
  bool start(void (*body)(void*), void* argument) {
    body_ = body;
    argument_ = argument;
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::size_t size = 0;
    pthread_attr_t attributes;
    if (::pthread_getattr_default_np(&attributes) != 0) return false;
    ::pthread_attr_getstacksize(&attributes, &size);
    ::pthread_attr_destroy(&attributes);
    size = (std::max<std::size_t>(size, PTHREAD_STACK_MIN) + page - 1) / page * page;
    // A page below the stack that nothing may touch: an overflow faults
    // there, as on a stack the system made.
    void* mapping =
        ::mmap(nullptr, size + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED) return false;
    mapping_ = mapping;
    mappingSize_ = size + page;
    ::mprotect(mapping, page, PROT_NONE);
    if (::pthread_attr_init(&attributes) != 0) return release();
    const bool started = ::pthread_attr_setstack(&attributes, static_cast<char*>(mapping) + page, size) == 0 &&
                         ::pthread_create(&thread_, &attributes, &Worker::run, this) == 0;
    ::pthread_attr_destroy(&attributes);
    if (!started) return release();
    running_ = true;
    return true;
  }

  void join() {
    if (running_) ::pthread_join(thread_, nullptr);
    running_ = false;
    release();
  }

  ~Worker() { join(); }

 private:
  static void* run(void* self) {
    const Worker& worker = *static_cast<Worker*>(self);
    worker.body_(worker.argument_);
    return nullptr;
  }

  bool release() {
    if (mapping_ != nullptr) ::munmap(mapping_, mappingSize_);
    mapping_ = nullptr;
    return false;
  }

  void (*body_)(void*) = nullptr;
  void* argument_ = nullptr;
  pthread_t thread_{};
  bool running_ = false;
  void* mapping_ = nullptr;
  std::size_t mappingSize_ = 0;
};

}  // namespace

std::size_t usableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<std::size_t>(count);
  }
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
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
  // Each where it was made: its thread has its address.
  std::deque<Worker> workers;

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
      // Marked before the lock is released, so no other worker picks this slot. The calling thread
      // removes only done slots, so `next` stays valid during the unlocked run.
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
    for (Worker& worker : workers) worker.join();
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
  // No more threads (a limit of the process or of its memory): the work is
  // done by those that started.
  try {
    for (std::size_t i = 0; i < threads; ++i) {
      if (failsToStartForTests != nullptr && failsToStartForTests(i)) break;
      Worker& worker = shared_->workers.emplace_back();
      if (!worker.start([](void* shared) { static_cast<Shared*>(shared)->work(); }, shared_.get())) {
        shared_->workers.pop_back();
        break;
      }
    }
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
