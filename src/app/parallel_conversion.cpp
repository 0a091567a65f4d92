#include "app/parallel_conversion.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <exception>
#include <type_traits>

#include "list/list_blocks.h"
#include "list/process_entry.h"
#include "platform/dos_text_blocks.h"
#include "platform/file_error.h"
#include "platform/ordered_work.h"

namespace kwartel {

namespace {

// Measured (bench/README.md): below this a list is read faster on one
// thread than the threads take to start and hand over.
constexpr std::uint64_t smallestListInPieces = 8 << 20;
// Pieces this long at most: few enough hand-overs. Shorter where the
// entries are dense: the pieces in hand hold their entries until they are
// written, and each is kept to about this many bytes of them.
constexpr std::size_t defaultPieceSize = 1 << 20;
constexpr std::uint64_t packedBytesPerPiece = 1 << 20;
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
constexpr std::size_t bytesPerStep = 1024;

// Every field of an entry, once, for packing it and unpacking it alike.
template <typename Entry, typename Field>
void eachField(Entry& e, Field&& field) {
  field(e.name), field(e.listName), field(e.number), field(e.areaCodePart), field(e.localPart);
  field(e.statusChar), field(e.speed), field(e.speedFlagsPresent), field(e.baudCode), field(e.shownSpeed);
  field(e.hasHours), field(e.hoursFrom), field(e.hoursTo), field(e.hoursText);
  field(e.description1), field(e.description2);
  field(e.keywordPos1), field(e.keywordPos2), field(e.keywordLength), field(e.keywordFound);
  field(e.inBaseArea), field(e.selected);
  field(e.format.listKind), field(e.format.fidonet), field(e.format.telnetHost), field(e.format.telnetPort);
  field(e.format.systemType), field(e.format.days), field(e.format.flags), field(e.format.moreDescriptions);
  field(e.format.noNumber);
}
#if defined(__x86_64__) && defined(__linux__)
// A field added to the entry must be added to eachField too; the size tells.
static_assert(sizeof(BbsEntry) == 1928, "a field of BbsEntry that eachField does not pack");
#endif

// Packed, a text is its length and its bytes. Both ways all N bytes are
// moved at once, whatever the text's length, into or out of a buffer that
// always has room for a whole entry and more after what it holds.
constexpr std::size_t packingRoom = sizeof(BbsEntry) + 256;

struct Packer {
  char*& to;
  template <std::size_t N>
  void operator()(const BoundedText<N>& text) {
    *to++ = static_cast<char>(text.size());
    std::memcpy(to, text.data(), N);
    to += text.size();
  }
  template <typename Value>
  void operator()(const Value& value) {
    static_assert(std::is_trivially_copyable_v<Value>);
    std::memcpy(to, &value, sizeof value);
    to += sizeof value;
  }
};

struct Unpacker {
  const char*& from;
  template <std::size_t N>
  void operator()(BoundedText<N>& text) {
    const auto n = static_cast<unsigned char>(*from++);
    text.assignWhole(from, n);
    from += n;
  }
  template <typename Value>
  void operator()(Value& value) {
    std::memcpy(&value, from, sizeof value);
    from += sizeof value;
  }
};

class Piece : public OrderedWork::Piece {
 public:
  Piece(File& list, const std::string& name, LineEnd lineEnd, const ConversionSettings& settings,
        const BaseAreaTable& baseAreas, const OutputWriter* encoder, std::uint64_t start, std::uint64_t end, bool first,
        ListPiece storage)
      : list_(list),
        name_(name),
        lineEnd_(lineEnd),
        settings_(settings),
        baseAreas_(baseAreas),
        encoder_(encoder),
        start_(start),
        end_(end),
        first_(first) {
    result.toWrite = std::move(storage.toWrite);
    result.toWrite.clear();
    result.records = std::move(storage.records);
    result.records.clear();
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
    // Counted here, not in `result`, which may share a cache line with
    // another worker's piece.
    RunCounters counts;
    PackedEntries toWrite = std::move(result.toWrite);
    EncodedRecords records = std::move(result.records);
    std::uint64_t blockCount = 0;
    while (blocks.next(block)) {
      ++blockCount;
      const EntryVerdict verdict = processEntry(settings_, baseAreas_, block);
      counts += verdict.counts;
      if (!block.ended || verdict.entry.name.empty()) continue;
      ++counts.totalCount;
      if (!verdict.entry.selected) continue;
      if (encoder_ == nullptr) {
        toWrite.add(verdict.entry);
        continue;
      }
      encoder_->encode(verdict.entry, records.bytes);
      records.ends.push_back(static_cast<std::uint32_t>(records.bytes.size()));
    }
    result.counts = counts;
    result.toWrite = std::move(toWrite);
    result.records = std::move(records);
    result.steps = blockCount + got / bytesPerStep;
  }

  ListPiece result;
  std::uint64_t bytes() const { return end_ - start_; }

 private:
  File& list_;
  const std::string& name_;
  LineEnd lineEnd_;
  const ConversionSettings& settings_;
  const BaseAreaTable& baseAreas_;
  const OutputWriter* encoder_;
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

void PackedEntries::add(const BbsEntry& entry) {
  // Packed, an entry never takes more than its own size.
  if (capacity_ - used_ < packingRoom) {
    const std::size_t capacity = std::max(2 * capacity_, used_ + packingRoom + (64 << 10));
    std::unique_ptr<char[]> bytes(new char[capacity]);
    if (used_ != 0) std::memcpy(bytes.get(), bytes_.get(), used_);
    bytes_ = std::move(bytes);
    capacity_ = capacity;
  }
  char* to = bytes_.get() + used_;
  eachField(entry, Packer{to});
  used_ = static_cast<std::size_t>(to - bytes_.get());
  ++count_;
}

const char* PackedEntries::unpack(const char* from, BbsEntry& entry) {
  eachField(entry, Unpacker{from});
  return from;
}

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
                                              const OutputWriter* encoder, const PieceReading& how,
                                              const std::function<void(ListPiece&)>& take,
                                              const std::function<void()>& wait) {
  OrderedWork work(how.threads, how.threads + 2);
  // The entries' storage goes from piece to piece, so that it is allocated
  // (and its pages touched) once.
  std::vector<ListPiece> spare;
  std::uint64_t listBytesTaken = 0, packedBytesTaken = 0;
  auto pieceSize = [&]() -> std::uint64_t {
    const std::uint64_t longest = std::max<std::size_t>(how.pieceSize, 1);
    // Until a piece has told how dense the entries are, short ones.
    if (packedBytesTaken == 0) return std::min<std::uint64_t>(longest, firstPieces);
    const std::uint64_t fitting = packedBytesPerPiece * listBytesTaken / packedBytesTaken;
    return std::min(longest, std::max(fitting, shortestPiece));
  };
  std::uint64_t start = 0;
  bool planning = true;
  std::optional<std::uint64_t> rest;
  work.run(
      [&]() -> std::unique_ptr<OrderedWork::Piece> {
        if (!planning) return nullptr;
        IoStatus status;
        const std::optional<std::uint64_t> end =
            findBlockStart(list, start + pieceSize(), searchReach, lineEnd, status);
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
        ListPiece storage;
        if (!spare.empty()) {
          storage = std::move(spare.back());
          spare.pop_back();
        }
        auto piece = std::make_unique<Piece>(list, name, lineEnd, settings, baseAreas, encoder, start, *end, start == 0,
                                             std::move(storage));
        start = *end;
        return piece;
      },
      [&](OrderedWork::Piece& done) {
        ListPiece& piece = static_cast<Piece&>(done).result;
        take(piece);
        listBytesTaken += static_cast<Piece&>(done).bytes();
        packedBytesTaken += piece.toWrite.bytes() + piece.records.bytes.size();
        // Read before the piece's buffers go back to the spares.
        const bool endsList = piece.endsList;
        spare.push_back(std::move(piece));
        if (!endsList) return true;
        rest.reset();
        planning = false;
        return false;
      },
      wait);
  return rest;
}

}  // namespace kwartel
