#pragma once
// The list read on several cores: a long list is cut into pieces at block
// starts (dos_text_blocks.h), each piece read and its entries judged on a
// worker thread, and the pieces' entries taken in list order on the run's
// thread, which alone writes the output and draws the screen. Entries are
// independent once the settings are fixed, the counters are sums, and the
// writers see the same entries in the same order, so the files, counts and
// screens are those of the reading on one thread (conversion_run.cpp),
// which stays the reference and reads every list this one does not.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "basearea/base_area_table.h"
#include "list/bbs_entry.h"
#include "list/conversion_settings.h"
#include "list/process_entry.h"
#include "list/run_counters.h"
#include "output/output_writer.h"
#include "platform/dos_text_reader.h"
#include "platform/file_system.h"

namespace kwartel {

struct PieceReading {
  std::size_t threads = 1;
  std::size_t pieceSize = 0;  // bytes; a piece ends at the first block start after this many
};

// How a list of `listBytes` is read: on several threads only when it is
// long enough to gain, the manual selection form is not in use and the
// file can be read at offsets; nullopt for the reading on one thread.
// `threadsAllowed`: the value of KWARTEL_THREADS, a most number of threads
// (1: always one).
std::optional<PieceReading> pieceReadingFor(std::uint64_t listBytes, const ConversionSettings& settings,
                                            const File& list, const std::optional<std::string>& threadsAllowed);

// Entries packed into a few bytes each (a text as its length and its bytes
// alone), so that the entries a piece holds until the run writes them cost
// little memory and no copy of a whole entry.
class PackedEntries {
 public:
  void clear() {
    used_ = 0;
    count_ = 0;
  }
  void add(const BbsEntry& entry);
  std::size_t count() const { return count_; }
  std::size_t bytes() const { return used_; }
  // Gives each entry, in order, through one entry that is overwritten.
  template <typename Take>
  void forEach(Take take) const {
    BbsEntry entry;
    const char* from = bytes_.get();
    for (std::size_t i = 0; i < count_; ++i) {
      from = unpack(from, entry);
      take(entry);
    }
  }

 private:
  static const char* unpack(const char* from, BbsEntry& entry);
  std::unique_ptr<char[]> bytes_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  std::size_t count_ = 0;
};

// Records an output made apart (OutputWriter::encode), one after another.
struct EncodedRecords {
  std::string bytes;
  std::vector<std::uint32_t> ends;  // where each record ends in `bytes`
  void clear() {
    bytes.clear();
    ends.clear();
  }
  template <typename Take>
  void forEach(Take take) const {
    std::size_t start = 0;
    for (std::uint32_t end : ends) {
      take(std::string_view(bytes).substr(start, end - start));
      start = end;
    }
  }
};

// What a piece gives the run, in list order.
struct ListPiece {
  RunCounters counts;  // every block's, the entries counted in totalCount included
  // The counted entries that are selected, in order: as entries, or as
  // their records when the output makes them apart.
  PackedEntries toWrite;
  EncodedRecords records;
  std::uint64_t steps = 0;  // of the run: its blocks and kilobytes
  bool endsList = false;    // a byte 26 or the data's end came within it
};

// Reads `list` (`name` in messages) in pieces as `how` says, from its start
// up to where no block start follows within reach (near the end, or a long
// stretch without an empty line), and gives each piece to `take` in order.
// `wait` is called at least every 10 ms while the calling thread waits for
// a piece. Gives the offset, at a block start, from which the run reads the
// rest on its own thread; nullopt when a piece ended the list. A read that
// fails throws as the reader on one thread does, in its turn. `encoder`:
// the output, when it makes its records apart; the pieces then hold the
// records instead of the entries.
std::optional<std::uint64_t> readListInPieces(File& list, const std::string& name, LineEnd lineEnd,
                                              const ConversionSettings& settings, const BaseAreaTable& baseAreas,
                                              const OutputWriter* encoder, const PieceReading& how,
                                              const std::function<void(ListPiece&)>& take,
                                              const std::function<void()>& wait);

}  // namespace kwartel
