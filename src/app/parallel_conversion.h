#pragma once
// The list read on several cores: a long list is cut into pieces at its
// kind's block starts (list_format.h), each piece read, its blocks
// judged and its records made on a worker thread, and the pieces taken in
// list order on the run's thread, which alone writes the output and draws
// the screen. Entries are independent once the settings are fixed, the
// counters are sums, the records are made by the writer's own encode, and
// the writer gets them in the same order, so the files, counts and screens
// are those of the reading on one thread (conversion_run.cpp), which stays
// the reference and reads every list this one does not.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "basearea/base_area_table.h"
#include "list/conversion_settings.h"
#include "list/list_format.h"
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

// Records an output made on another thread (OutputWriter::encode), one
// after another.
struct EncodedRecords {
  std::string bytes;
  std::vector<std::uint32_t> ends;  // where each record ends in `bytes`
  // The records given to forEach's `take` without its throwing: a take
  // that fails leaves the records from the one that failed.
  std::size_t taken = 0;
  void clear() {
    bytes.clear();
    ends.clear();
    taken = 0;
  }
  template <typename Take>
  void forEach(Take take) {
    for (; taken < ends.size(); ++taken) {
      const std::size_t start = taken == 0 ? 0 : ends[taken - 1];
      take(std::string_view(bytes).substr(start, ends[taken] - start));
    }
  }
};

// What a piece gives the run, in list order.
struct ListPiece {
  RunCounters counts;  // every block's, the entries counted in totalCount included
  // The records of the entries that go out, in order, as many as the
  // output took when the piece was planned: the output holds no more.
  EncodedRecords records;
  std::uint64_t bytes = 0;  // of the list, read
  bool endsList = false;    // a byte 26 or the data's end came within it
  // The piece could not get the memory it needed: it gives nothing, and
  // the list is read on the run's thread from its start.
  bool outOfMemory = false;
};

// For the tests: when set, called on the thread that reads each piece, with
// the piece's start, before it reads (a fault or a failed allocation made
// there).
extern void (*beforePieceForTests)(std::uint64_t start);
// For the tests: when set, called on the run's thread before each record of
// a piece is written (a failed allocation made there).
extern void (*beforePieceRecordWrittenForTests)();

// Reads `list` (`name` in messages), a list of `kind`, in pieces as
// `how` says, from its start up to where no block start follows within
// reach (near the end, or a long stretch without one), and gives each
// piece to `take` in order. `wait` is called at least every 10 ms while
// the calling thread waits for a piece. Gives the offset, at a block
// start, from which the run reads the rest on its own thread; nullopt when
// a piece ended the list. Where a thread cannot be started the pieces are
// read by those that started; where none did, or a piece (or its planning)
// cannot get its memory, the rest from there is left to the run's thread,
// which then reads it as it reads a whole list, and ends as it would.
// Where `take` cannot get the memory to write a piece's records, the
// pieces stop, and once their memory is freed the records from the one
// that failed are given to `take` again (the piece's counts now zero),
// and the rest of the list after that piece is left to the run's thread;
// a second failure stands. A read that fails throws as the reader on one
// thread does, in its turn. The records are made by `output`, which must be
// open; it is asked how many more it takes (on the calling thread) as each
// piece is planned.
std::optional<ListStart> readListInPieces(File& list, const std::string& name, LineEnd lineEnd, ListKind kind,
                                          const ConversionSettings& settings, const BaseAreaTable& baseAreas,
                                          const OutputWriter& output, const PieceReading& how,
                                          const std::function<void(ListPiece&)>& take,
                                          const std::function<void()>& wait);

}  // namespace kwartel
