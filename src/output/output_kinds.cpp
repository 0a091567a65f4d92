/*
 * Ties each output mode to its screen texts, its limit and the function that builds its writer.
 * outputKind finds the row by mode; calling that row's create with the run's state then gives a
 * fresh writer, which the caller owns. The four data formats share one writer class and differ in
 * the format their create hands it. The table is constant and keeps nothing of a run.
 */
#include <stdexcept>

#include "output/data_export.h"
#include "output/output_writer.h"
#include "output/telix_directory.h"
#include "output/text_export.h"

namespace kwartel {

namespace {

template <typename Writer>
std::unique_ptr<OutputWriter> make(RunState& state) {
  return std::make_unique<Writer>(state);
}

// The format is a template argument because create is a plain function pointer that takes only the
// state: makeData<DataFormat::csv> is thus a function of its own that passes DataFormat::csv to
// the constructor.
template <DataFormat format>
std::unique_ptr<OutputWriter> makeData(RunState& state) {
  return std::make_unique<DataExportWriter>(state, format);
}

// Rows are found by their mode, not their position, so their order is free; of two rows with one
// mode the first would win.
constexpr OutputKind outputKinds[] = {
    {.mode = OutputMode::telixDirectory,
     .bannerLabel = {},
     .progressTarget = "Telix's telefoonlijst",
     .writtenTag = {},
     .readerLimit = telixEntryLimit,
     .limitTag = " [Let op: Telix leest max. 1000 BBS-en!]",
     .notesExclusion = true,
     .primesEntryProcessor = true,
     .create = make<TelixDirectoryWriter>},
    {.mode = OutputMode::textExport,
     .bannerLabel = "[Exporteren naar KWARTEL.TXT  (ASCII)]",
     .progressTarget = "KWARTEL.TXT  (ASCII-Formaat)",
     .writtenTag = " [Naar KWARTEL.TXT!]",
     .readerLimit = 0,
     .limitTag = {},
     .notesExclusion = false,
     .primesEntryProcessor = false,
     .create = make<TextExportWriter>},
    {.mode = OutputMode::csvExport,
     .bannerLabel = "[Exporteren naar KWARTEL.CSV  (UTF-8)]",
     .progressTarget = "KWARTEL.CSV  (UTF-8)",
     .writtenTag = " [Naar KWARTEL.CSV!]",
     .readerLimit = 0,
     .limitTag = {},
     .notesExclusion = false,
     .primesEntryProcessor = false,
     .create = makeData<DataFormat::csv>},
    {.mode = OutputMode::jsonExport,
     .bannerLabel = "[Exporteren naar KWARTEL.JSON  (UTF-8)]",
     .progressTarget = "KWARTEL.JSON  (UTF-8)",
     .writtenTag = " [Naar KWARTEL.JSON!]",
     .readerLimit = 0,
     .limitTag = {},
     .notesExclusion = false,
     .primesEntryProcessor = false,
     .create = makeData<DataFormat::json>},
    {.mode = OutputMode::syncTermList,
     .bannerLabel = "[Exporteren naar syncterm.lst  (SyncTERM)]",
     .progressTarget = "syncterm.lst  (SyncTERM)",
     .writtenTag = " [Naar syncterm.lst!]",
     .readerLimit = 0,
     .limitTag = {},
     .notesExclusion = false,
     .primesEntryProcessor = false,
     .create = makeData<DataFormat::syncTerm>},
    {.mode = OutputMode::qodemPhoneBook,
     .bannerLabel = "[Exporteren naar fonebook.txt  (Qodem)]",
     .progressTarget = "fonebook.txt  (Qodem)",
     .writtenTag = " [Naar fonebook.txt!]",
     .readerLimit = 0,
     .limitTag = {},
     .notesExclusion = false,
     .primesEntryProcessor = false,
     .create = makeData<DataFormat::qodem>},
};

}  // namespace

const OutputKind& outputKind(OutputMode mode) {
  for (const OutputKind& kind : outputKinds)
    if (kind.mode == mode) return kind;
  // Reached when a mode has no row, for instance an enumerator added without one.
  throw std::logic_error("no output kind for this mode");
}

}  // namespace kwartel
