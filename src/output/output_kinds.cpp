/*
 * Holds one constant table with a row for each output a run can make, and finds rows in it by
 * option word, --format word, mode, or mode and report together. A row joins the texts the screens
 * show to a function that builds the writer, so choosing a row also chooses the writer. The
 * searches go from the top and stop at the first match, which makes the order of the rows part of
 * the result. The two lookups by word give nullptr when nothing fits, while the two by mode throw.
 */
#include <stdexcept>
#include <string>

#include "output/data_export.h"
#include "output/output_writer.h"
#include "output/qodem_phone_book.h"
#include "output/syncterm_list.h"
#include "output/telix_directory.h"
#include "output/text_export.h"
#include "platform/dos_text.h"
#include "platform/file_system.h"

namespace kwartel {

namespace {

// Gives each writer class a plain function of one signature, so that its address can stand in the
// constant table; the caller owns the writer it returns.
template <typename Writer>
std::unique_ptr<OutputWriter> make(RunState& state) {
  return std::make_unique<Writer>(state);
}

// The report of every selected BBS and the one of those off line differ in
// their word and their heading alone.
constexpr OutputKind textExport(std::string_view word, std::string_view formatWord, bool offlineReport) {
  return {.mode = OutputMode::textExport,
          .optionWord = word,
          .formatWord = formatWord,
          .offlineReport = offlineReport,
          .fileName = textExportFileName,
          .bannerLabel = "[Exporteren naar KWARTEL.TXT  (ASCII)]",
          .progressTarget = "KWARTEL.TXT  (ASCII-Formaat)",
          .writtenTag = " [Naar KWARTEL.TXT!]",
          .readerLimit = 0,
          .limitTag = {},
          .notesExclusion = false,
          .create = make<TextExportWriter>};
}

// In the order the option words are tried: the data formats and the
// dialling lists come before the report's words, so CSVOFFLINE is CSV with
// the dialogue and QODEMEXPORT is Qodem's.
constexpr OutputKind outputKinds[] = {
    {.mode = OutputMode::csvExport,
     .optionWord = "CSV",
     .formatWord = "csv",
     .offlineReport = false,
     .fileName = csvExportFileName,
     .bannerLabel = "[Exporteren naar KWARTEL.CSV  (UTF-8)]",
     .progressTarget = "KWARTEL.CSV  (UTF-8)",
     .writtenTag = " [Naar KWARTEL.CSV!]",
     .readerLimit = 0,
     .limitTag = {},
     .notesExclusion = false,
     .create = make<CsvExportWriter>},
    {.mode = OutputMode::jsonExport,
     .optionWord = "JSON",
     .formatWord = "json",
     .offlineReport = false,
     .fileName = jsonExportFileName,
     .bannerLabel = "[Exporteren naar KWARTEL.JSON  (UTF-8)]",
     .progressTarget = "KWARTEL.JSON  (UTF-8)",
     .writtenTag = " [Naar KWARTEL.JSON!]",
     .readerLimit = 0,
     .limitTag = {},
     .notesExclusion = false,
     .create = make<JsonExportWriter>},
    {.mode = OutputMode::syncTermList,
     .optionWord = "SYNCTERM",
     .formatWord = "syncterm",
     .offlineReport = false,
     .fileName = syncTermListFileName,
     .bannerLabel = "[Exporteren naar syncterm.lst  (SyncTERM)]",
     .progressTarget = "syncterm.lst  (SyncTERM)",
     .writtenTag = " [Naar syncterm.lst!]",
     .readerLimit = syncTermEntryLimit,
     .limitTag = " [Let op: SyncTERM leest max. 100000 BBS-en!]",
     .notesExclusion = false,
     .create = make<SyncTermListWriter>},
    {.mode = OutputMode::qodemPhoneBook,
     .optionWord = "QODEM",
     .formatWord = "qodem",
     .offlineReport = false,
     .fileName = qodemPhoneBookFileName,
     .bannerLabel = "[Exporteren naar fonebook.txt  (Qodem)]",
     .progressTarget = "fonebook.txt  (Qodem)",
     .writtenTag = " [Naar fonebook.txt!]",
     .readerLimit = 0,
     .limitTag = {},
     .notesExclusion = false,
     .create = make<QodemPhoneBookWriter>},
    textExport("OFFLINE", "offline", true),
    textExport("EXPORT", "export", false),
    {.mode = OutputMode::telixDirectory,
     .optionWord = {},
     .formatWord = "telix",
     .offlineReport = false,
     .fileName = "TELIX.FON",
     .bannerLabel = {},
     .progressTarget = "Telix's telefoonlijst",
     .writtenTag = {},
     .readerLimit = telixEntryLimit,
     .limitTag = " [Let op: Telix leest max. 1000 BBS-en!]",
     .notesExclusion = true,
     .create = make<TelixDirectoryWriter>},
};

}  // namespace

// Two rows have the mode textExport, and this gives the offline one, which stands first;
// outputKindOfRun tells them apart.
const OutputKind& outputKind(OutputMode mode) {
  for (const OutputKind& kind : outputKinds)
    if (kind.mode == mode) return kind;
  throw std::logic_error("no output kind for this mode");
}

const OutputKind* outputKindOfOption(std::string_view option) {
  // A row without an option word is passed over, since an empty word would be found in any option;
  // Telix is therefore never the answer here. OFFLINEEXPORT holds two words and gives the offline
  // report, whose row comes first.
  for (const OutputKind& kind : outputKinds)
    if (!kind.optionWord.empty() && containsText(option, kind.optionWord)) return &kind;
  return nullptr;
}

// Compares the whole word, unlike the option lookup: "CSV" finds the csv row, "csvoffline" finds
// none. Every row has a format word, so Telix can be asked for here.
const OutputKind* outputKindOfFormat(std::string_view word) {
  for (const OutputKind& kind : outputKinds)
    if (sameNameCaseBlind(std::string(kind.formatWord), std::string(word))) return &kind;
  return nullptr;
}

// Both values must match one row. For textExport the flag picks between the two reports; every
// other mode has only a row with false, so csvExport with offlineReport true throws.
const OutputKind& outputKindOfRun(OutputMode mode, bool offlineReport) {
  for (const OutputKind& kind : outputKinds)
    if (kind.mode == mode && kind.offlineReport == offlineReport) return kind;
  throw std::logic_error("no output kind for these settings");
}

std::string formatWordChoices() {
  std::string words;
  // The separator goes before each word but the first, when `words` is still empty: "csv, json,
  // syncterm" and so on to "telix".
  for (const OutputKind& kind : outputKinds) words += (words.empty() ? "" : ", ") + std::string(kind.formatWord);
  return words;
}

}  // namespace kwartel
