#include "app/parallel_conversion.h"

#include <algorithm>
#include <charconv>
#include <exception>

#include "list/list_blocks.h"
#include "list/process_entry.h"
#include "platform/dos_text_blocks.h"
#include "platform/file_error.h"
#include "platform/ordered_work.h"

namespace kwartel {

namespace {

// Measured (bench/README.md): below this a list is read faster on one
// thread than the threads take to start and hand over.
constexpr std::uint64_t smallestListInPieces = 4 << 20;
// Small enough that the pieces in hand, their entries held until they are
// written, stay a few megabytes.
constexpr std::size_t defaultPieceSize = 128 << 10;
constexpr std::size_t mostThreads = 8;
// A piece is cut at the first block start this far after its nominal end
// at most; a list without empty lines is read on one thread from there.
constexpr std::uint64_t searchReach = 1 << 20;
constexpr std::size_t bytesPerStep = 1024;

class Piece : public OrderedWork::Piece {
 public:
  Piece(File& list, const std::string& name, LineEnd lineEnd, const ConversionSettings& settings,
        const BaseAreaTable& baseAreas, std::uint64_t start, std::uint64_t end, bool first,
        std::vector<EntryVerdict> storage)
      : list_(list),
        name_(name),
        lineEnd_(lineEnd),
        settings_(settings),
        baseAreas_(baseAreas),
        start_(start),
        end_(end),
        first_(first) {
    result.toWrite = std::move(storage);
    result.toWrite.clear();
  }

  void run() override {
    // Each worker reads into a buffer of its own, kept for its next piece.
    thread_local std::vector<char> bytes;
    bytes.resize(static_cast<std::size_t>(end_ - start_));
    std::size_t got = 0;
    IoStatus status = list_.readAt(start_, bytes.data(), bytes.size(), got);
    if (!status.ok()) throw fileError(FileAccess::reading, "reading a text line", name_, status);
    const std::string_view text(bytes.data(), got);
    // A list cut short while it is read ends where its data ends.
    result.endsList = got < bytes.size() || text.find('\x1a') != text.npos;
    auto reader = readerOfBytes(text, name_, lineEnd_);
    ListBlockReader blocks(*reader, nullptr, !first_);
    ListBlock block;
    // Each entry is judged where it is kept, so that it is never copied;
    // one that is not written gives its place to the next.
    struct Judged {
      const Piece& piece;
      const ListBlock& block;
      operator EntryVerdict() const { return processEntry(piece.settings_, piece.baseAreas_, block); }
    };
    while (blocks.next(block)) {
      ++result.steps;
      const EntryVerdict& verdict = result.toWrite.emplace_back(Judged{*this, block});
      result.counts += verdict.counts;
      const bool counted = block.ended && !verdict.entry.name.empty();
      if (counted) ++result.counts.totalCount;
      if (!counted || !verdict.entry.selected) result.toWrite.pop_back();
    }
    result.steps += got / bytesPerStep;
  }

  ListPiece result;

 private:
  File& list_;
  const std::string& name_;
  LineEnd lineEnd_;
  const ConversionSettings& settings_;
  const BaseAreaTable& baseAreas_;
  std::uint64_t start_, end_;
  bool first_;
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

std::optional<std::uint64_t> readListInPieces(File& list, const std::string& name, LineEnd lineEnd,
                                              const ConversionSettings& settings, const BaseAreaTable& baseAreas,
                                              const PieceReading& how, const std::function<void(ListPiece&)>& take,
                                              const std::function<void()>& wait) {
  OrderedWork work(how.threads, 2 * how.threads);
  // The entries' storage goes from piece to piece, so that it is allocated
  // (and its pages touched) once.
  std::vector<std::vector<EntryVerdict>> spare;
  std::uint64_t start = 0;
  bool planning = true;
  std::optional<std::uint64_t> rest;
  work.run(
      [&]() -> std::unique_ptr<OrderedWork::Piece> {
        if (!planning) return nullptr;
        IoStatus status;
        const std::optional<std::uint64_t> end =
            findBlockStart(list, start + std::max<std::size_t>(how.pieceSize, 1), searchReach, lineEnd, status);
        if (!status.ok()) {
          planning = false;
          return std::make_unique<FailedPiece>(
              std::make_exception_ptr(fileError(FileAccess::reading, "reading a text line", name, status)));
        }
        if (!end) {
          planning = false;
          rest = start;
          return nullptr;
        }
        std::vector<EntryVerdict> storage;
        if (!spare.empty()) {
          storage = std::move(spare.back());
          spare.pop_back();
        }
        auto piece = std::make_unique<Piece>(list, name, lineEnd, settings, baseAreas, start, *end, start == 0,
                                             std::move(storage));
        start = *end;
        return piece;
      },
      [&](OrderedWork::Piece& done) {
        ListPiece& piece = static_cast<Piece&>(done).result;
        take(piece);
        spare.push_back(std::move(piece.toWrite));
        if (!piece.endsList) return true;
        rest.reset();
        planning = false;
        return false;
      },
      wait);
  return rest;
}

}  // namespace kwartel
