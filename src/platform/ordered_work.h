#pragma once
// Pieces of work done on several threads and taken in their order on the
// calling thread, at most a window of pieces ahead of it, so that memory
// stays bounded whatever the length of the work. The calling thread alone
// plans and takes the pieces (and so alone draws the screen and writes the
// outputs); the workers only run them. A failure of a piece (an exception)
// reaches the calling thread when that piece's turn comes, as if it had
// been done there in order; a failure of the calling thread stops the
// workers, which finish the piece in hand, and is passed on once they have
// ended.

#include <cstddef>
#include <functional>
#include <memory>

namespace kwartel {

// The cores this process may run on (at least 1).
std::size_t usableCores();

class OrderedWork {
 public:
  class Piece {
   public:
    virtual ~Piece() = default;
    // On a worker thread; may throw.
    virtual void run() = 0;
  };

  // Up to `threads` workers; at most `window` pieces (at least `threads`)
  // planned and not yet taken. A worker the system cannot start is done
  // without: the work goes on with those that started, and with none the
  // calling thread runs every piece itself, in order.
  OrderedWork(std::size_t threads, std::size_t window);
  ~OrderedWork();
  OrderedWork(const OrderedWork&) = delete;
  OrderedWork& operator=(const OrderedWork&) = delete;

  // Until `plan` gives no piece: `plan` gives the next piece (nullptr when
  // there are no more), `take` receives each piece after it ran, in the
  // order planned, and `wait` is called at least every 10 ms while the
  // calling thread waits for a piece. All three on the calling thread. Once
  // `take` returns false, no further piece is planned or taken.
  void run(const std::function<std::unique_ptr<Piece>()>& plan, const std::function<bool(Piece&)>& take,
           const std::function<void()>& wait);

  // The workers that started.
  std::size_t threads() const;

  // For the tests: when set, asked before each worker is started (0, 1,
  // ...); true makes that start fail as one the system refuses.
  static bool (*failsToStartForTests)(std::size_t worker);

 private:
  struct Shared;
  std::unique_ptr<Shared> shared_;
};

}  // namespace kwartel
