#include <stdexcept>

#include "output/output_writer.h"
#include "output/telix_directory.h"
#include "output/text_export.h"

namespace kwartel {

namespace {

template <typename Writer>
std::unique_ptr<OutputWriter> make(RunState& state) {
  return std::make_unique<Writer>(state);
}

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
};

}  // namespace

const OutputKind& outputKind(OutputMode mode) {
  for (const OutputKind& kind : outputKinds)
    if (kind.mode == mode) return kind;
  throw std::logic_error("no output kind for this mode");
}

}  // namespace kwartel
