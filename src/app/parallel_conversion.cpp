#include "app/parallel_conversion.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <exception>
#include <new>

#include "platform/ordered_work.h"

namespace kwartel {

void (*beforePieceForTests)(std::uint64_t start) = nullptr;
void (*beforePieceRecordWrittenForTests)() = nullptr;

namespace {

// Measured (bench/README.md), interleaved runs on 2, 4 and 15 cores: a
// list of 10 MB gains at most a sixth of its time in pieces, for 1.3 to 2.8
// times the processor time, and the report of it on 2 cores takes longer;
// from 20 MB the pieces gain a fifth and more on 2 cores already. So a
// list is read in pieces from 16 MiB, on every core up to mostThreads, and
// on one thread below that or on a single core.
constexpr std::uint64_t smallestListInPieces = 16 << 20;
// Pieces this long at most: few enough hand-overs. Shorter where the
// records are dense: the pieces in hand hold their records until they are
// written, and each is kept to about this many bytes of them.
constexpr std::size_t defaultPieceSize = 1 << 20;
constexpr std::uint64_t recordBytesPerPiece = 1 << 20;
// A record may be a hundred times the list bytes of its entry (a report's
// block for a one-letter entry of three bytes), so the pieces may need to
// be that short; and the first pieces, planned before any has told how
// dense the entries are, are.
constexpr std::uint64_t shortestPiece = 4 << 10;
constexpr std::uint64_t firstPieces = 8 << 10;
constexpr std::size_t mostThreads = 8;
// A piece is cut at the first block start this far after its nominal end
// at most; a list without empty lines is read on one thread from there.
constexpr std::uint64_t searchReach = 1 << 20;
// A piece is read this much at a time: its lines are read while the bytes
// are still in the core's cache.
constexpr std::size_t readStep = 32 << 10;

// A piece of the list as a file: its bytes from `start` up to `end`, read
// at their offsets in steps of the reader's buffer, which stays in the
// core's cache while its lines are read. It notes where the list's data
// ends within it: a read that gives less than it asks for, or a byte 26.
class PieceOfList : public File {
 public:
  PieceOfList(File& list, std::uint64_t start, std::uint64_t end) : list_(list), at_(start), end_(end) {}
  IoStatus read(void* buffer, std::size_t n, std::size_t& got) override {
    got = 0;
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, end_ - at_));
    if (n == 0) return {};
    IoStatus status = list_.readAt(at_, buffer, n, got);
    if (!status.ok()) return status;
    at_ += got;
    read_ += got;
    if (got < n || std::memchr(buffer, '\x1a', got) != nullptr) endsList_ = true;
    return {};
  }
  IoStatus write(const void*, std::size_t) override { return IoStatus{5, "read only"}; }
  IoStatus seek(std::uint64_t) override { return IoStatus{1, "a piece is read in order"}; }
  IoStatus size(std::uint64_t& bytes) override {
    bytes = end_ - at_ + read_;
    return {};
  }
  IoStatus sync() override { return {}; }
  IoStatus close() override { return {}; }

  std::uint64_t bytesRead() const { return read_; }
  bool endsList() const { return endsList_; }

 private:
  File& list_;
  std::uint64_t at_, end_;
  std::uint64_t read_ = 0;
  bool endsList_ = false;
};

// What every piece of one reading shares; it outlives the pieces. Read on
// every worker for every entry, so it keeps a cache line of its own, apart
// from what the run's thread changes.
struct alignas(64) Reading {
  File& list;
  const std::string& name;
  LineEnd lineEnd;
  ListKind kind;
  const ConversionSettings& settings;
  const BaseAreaTable& baseAreas;
  const OutputWriter& output;
  // Set on the run's thread once the output takes no more records: every
  // piece still being read lies after those taken, so none of its entries
  // can go into the file any more.
  alignas(64) std::atomic<bool> outputFull{false};
};

class Piece : public OrderedWork::Piece {
 public:
  // `room`: the records the output takes at most; `last`: the piece reaches
  // the list's end, which ends its last block.
  Piece(const Reading& reading, const ListStart& start, const ListStart& end, std::uint64_t room, ListPiece storage,
        bool last)
      : reading_(reading),
        start_(start.offset),
        place_(start.place),
        end_(end.offset),
        endPlace_(end.place),
        room_(room),
        last_(last) {
    result.records = std::move(storage.records);
    result.records.clear();
  }

  void run() override {
    try {
      read();
    } catch (const std::bad_alloc&) {
      result.records = EncodedRecords();
      result.outOfMemory = true;
    }
  }

  ListPiece result;
  ListStart start() const { return {start_, place_}; }
  ListStart end() const { return {end_, endPlace_}; }
  std::uint64_t bytes() const { return end_ - start_; }

 private:
  void read() {
    if (beforePieceForTests != nullptr) beforePieceForTests(start_);
    const Reading& r = reading_;
    auto file = std::make_unique<PieceOfList>(r.list, start_, end_);
    const PieceOfList& piece = *file;
    DosTextReader lines(std::move(file), r.name, readStep, r.lineEnd);
    const std::unique_ptr<ListReader> blocks = listReaderFor(r.kind, lines, start_ != 0, place_);
    ListBlock block;
    // Counted here, not in `result`, which may share a cache line with
    // another worker's piece.
    RunCounters counts;
    EncodedRecords records = std::move(result.records);
    std::uint64_t made = 0;
    // An output without a limit is never full.
    const bool mayFill = room_ != OutputWriter::noLimit;
    // The storage a piece's records are planned to fill, taken at once: grown
    // by doubling it was copied and its new pages touched again and again
    // (a third of the page faults of a run in pieces). Pages not written are
    // never touched, so a piece with few records costs no memory for it.
    if (room_ != 0 && !(mayFill && r.outputFull.load(std::memory_order_relaxed)))
      records.bytes.reserve(recordBytesPerPiece);
    while (blocks->next(block)) {
      const EntryVerdict verdict = judgeBlock(r.settings, r.baseAreas, block);
      counts += verdict.counts;
      if (!verdict.goesOut() || made == room_) continue;
      if (mayFill && r.outputFull.load(std::memory_order_relaxed)) continue;
      r.output.encode(verdict.entry, records.bytes);
      records.ends.push_back(static_cast<std::uint32_t>(records.bytes.size()));
      ++made;
    }
    result.counts = counts;
    result.records = std::move(records);
    result.bytes = piece.bytesRead();
    result.endsList = last_ || piece.endsList();
  }

  const Reading& reading_;
  std::uint64_t start_;
  ListPlace place_;
  std::uint64_t end_;
  ListPlace endPlace_;  // at end_, where the next piece starts
  std::uint64_t room_;
  bool last_;
};

// A read that failed while the pieces were planned fails in its turn.
class FailedPiece : public OrderedWork::Piece {
 public:
  explicit FailedPiece(std::exception_ptr failure) : failure_(std::move(failure)) {}
  void run() override { std::rethrow_exception(failure_); }

 private:
  std::exception_ptr failure_;
};

}  // namespace

std::optional<PieceReading> pieceReadingFor(std::uint64_t listBytes, const ConversionSettings& settings,
                                            const File& list, const std::optional<std::string>& threadsAllowed) {
  if (listBytes < smallestListInPieces || !list.canReadAt()) return std::nullopt;
  if (settings.manualSelection && !settings.offlineReport) return std::nullopt;
  std::size_t threads = std::min(usableCores(), mostThreads);
  if (threadsAllowed) {
    // A number from 1 up; anything else leaves the choice to the program.
    std::size_t allowed = 0;
    const std::string& text = *threadsAllowed;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), allowed);
    if (error == std::errc() && end == text.data() + text.size() && allowed >= 1) threads = std::min(threads, allowed);
  }
  if (threads < 2) return std::nullopt;
  return PieceReading{threads, defaultPieceSize};
}

std::optional<ListStart> readListInPieces(File& list, const std::string& name, LineEnd lineEnd, ListKind kind,
                                          const ConversionSettings& settings, const BaseAreaTable& baseAreas,
                                          const OutputWriter& output, const PieceReading& how,
                                          const std::function<void(ListPiece&)>& take,
                                          const std::function<void()>& wait) {
  Reading reading{list, name, lineEnd, kind, settings, baseAreas, output};
  // The records' storage goes from piece to piece, so that it is allocated
  // (and its pages touched) once.
  std::vector<ListPiece> spare;
  // The records of the piece being written when the writer ran out of
  // memory, from the one that failed; written again once the pieces in
  // hand have let go of theirs.
  std::optional<ListPiece> unwritten;
  std::uint64_t listBytesTaken = 0, recordBytesTaken = 0;
  auto pieceSize = [&]() -> std::uint64_t {
    const std::uint64_t longest = std::max<std::size_t>(how.pieceSize, 1);
    // Until a piece has told how dense the records are, short ones.
    if (recordBytesTaken == 0) return std::min<std::uint64_t>(longest, firstPieces);
    const std::uint64_t fitting = recordBytesPerPiece * listBytesTaken / recordBytesTaken;
    return std::min(longest, std::max(fitting, shortestPiece));
  };
  ListStart start;
  ListPlace nextPlace;  // the place at the next block start, while it is found
  bool planning = true;
  std::optional<ListStart> rest;
  auto work = std::make_unique<OrderedWork>(how.threads, how.threads + 2);
  // Not one thread to be had: the whole list is the run's.
  if (work->threads() == 0) return ListStart{};
  work->run(
      [&]() -> std::unique_ptr<OrderedWork::Piece> {
        if (!planning) return nullptr;
        IoStatus status;
        const std::optional<std::uint64_t> end =
            blockStartIn(kind, list, start.offset + pieceSize(), searchReach, lineEnd, status);
        if (status.ok() && end) movePlace(kind, list, start.offset, *end, lineEnd, nextPlace, status);
        if (!status.ok()) {
          planning = false;
          return std::make_unique<FailedPiece>(std::make_exception_ptr(lineReadFailure(name, status)));
        }
        // What follows the last block start within reach is no longer than
        // a piece: the last piece, read beside the others, where on the
        // run's thread it would be read after them all. Beyond that (a list
        // without empty lines) the run reads the rest, holding no records.
        std::uint64_t listEnd = 0;
        const bool last =
            !end && list.size(listEnd).ok() && listEnd > start.offset && listEnd - start.offset <= pieceSize();
        if (!end && !last) {
          planning = false;
          rest = start;
          return nullptr;
        }
        try {
          ListPiece storage;
          if (!spare.empty()) {
            storage = std::move(spare.back());
            spare.pop_back();
          }
          const ListStart pieceEnd = last ? ListStart{listEnd, nextPlace} : ListStart{*end, nextPlace};
          auto piece =
              std::make_unique<Piece>(reading, start, pieceEnd, output.recordsLeft(), std::move(storage), last);
          if (last) {
            planning = false;
            return piece;
          }
          start = pieceEnd;
          return piece;
        } catch (const std::bad_alloc&) {
          planning = false;
          rest = start;
          return nullptr;
        }
      },
      [&](OrderedWork::Piece& done) {
        ListPiece& piece = static_cast<Piece&>(done).result;
        if (piece.outOfMemory) {
          rest = static_cast<Piece&>(done).start();
          planning = false;
          return false;
        }
        try {
          take(piece);
        } catch (const std::bad_alloc&) {
          // Its counts are taken; its records are written from the one that
          // failed, and the list is read from its end, once the work has
          // ended.
          piece.counts = RunCounters();
          if (piece.endsList)
            rest.reset();
          else
            rest = static_cast<Piece&>(done).end();
          unwritten = std::move(piece);
          planning = false;
          return false;
        }
        if (output.recordsLeft() == 0) reading.outputFull.store(true, std::memory_order_relaxed);
        listBytesTaken += static_cast<Piece&>(done).bytes();
        recordBytesTaken += piece.records.bytes.size();
        // Read before the piece's buffers go back to the spares.
        const bool endsList = piece.endsList;
        spare.push_back(std::move(piece));
        if (!endsList) return true;
        rest.reset();
        planning = false;
        return false;
      },
      wait);
  // The pieces in hand, and their records, go with the work.
  work.reset();
  spare.clear();
  spare.shrink_to_fit();
  if (unwritten) take(*unwritten);
  return rest;
}

}  // namespace kwartel
