#include "app/existing_file.h"

#include "app/command_line.h"
#include "console/prompts.h"
#include "output/telix_directory.h"
#include "platform/dos_path.h"
#include "platform/dos_text.h"
#include "platform/program_end.h"
#include "platform/replacement_file.h"

namespace kwartel {

namespace {

// Whether a typed name has a file part: not only a drive, and something
// other than blanks after its last folder separator. "SUB\" alone would
// make the hidden file "SUB/.FON".
bool namesAFile(std::string_view typed) {
  if (startsWithDriveLetter(typed)) typed.remove_prefix(2);
  std::size_t separator = typed.find_last_of("/\\");
  if (separator != std::string_view::npos) typed.remove_prefix(separator + 1);
  return typed.find_first_not_of(' ') != std::string_view::npos;
}

// The answer A: the name typed, in capitals, with ".FON", in the folder of
// the old file. False, and nothing changed, for a name without a file part.
// What is kept of a long name counts, so a separator at the cut makes no
// file part either.
bool rename(ConversionSettings& settings, const std::string& typed) {
  decltype(settings.directoryFileName) kept(typed);
  if (!namesAFile(kept.view())) return false;
  settings.directoryFileName = kept;
  upperCaseInPlace(settings.directoryFileName);
  settings.directoryFileName.append(".FON");
  if (!settings.outputPath.empty())
    settings.outputPath = joinPath(folderOf(settings.outputPath), settings.directoryFileName.str());
  return true;
}

// The name the question shows: the file's, without its folder.
std::string shownName(const ConversionSettings& settings) {
  if (!settings.outputPath.empty()) return nameOf(settings.outputPath);
  return settings.directoryFileName.str();
}

// Whether the file at `path` exists: any that differs only in case in the
// Telix folder, as DOS found it; exactly that name for a path named on the
// command line, which is the host's.
bool exists(RunState& state, const std::string& path) {
  std::optional<std::string> found = state.files.matchName(folderOf(path), nameOf(path));
  if (!found) return false;
  return state.settings.outputPath.empty() || *found == nameOf(path);
}

}  // namespace

void confirmDirectoryFile(RunState& state) {
  Console& console = state.console;
  ConversionSettings& settings = state.settings;
  for (;;) {
    clearWorkArea(console);
    console.setForeground(colour::lightGrey);
    std::string path = directoryPath(state);
    // No question about a file that cannot be replaced: it is refused here.
    ReplacementFile::checkTarget(state.files, path);
    if (!exists(state, path)) return;
    // A link that leads to no file yet stands for no existing directory: the
    // run makes the file it names, with nothing to confirm.
    std::string file = state.files.resolveLinks(path);
    if (file != path && !exists(state, file)) return;

    switch (settings.existingFile) {
      case ExistingFileAnswer::ask: break;
      case ExistingFileAnswer::replace: return;
      case ExistingFileAnswer::stop: abortRun(console);
      case ExistingFileAnswer::rename:
        if (!rename(settings, settings.existingRename))
          endAborted(console, ProgramEnd{exitBadCommandLine,
                                         "kwartel: --existing: rename=" + settings.existingRename + " names no file"});
        // One answer for one question: should the new name be taken too,
        // the options have no second one.
        settings.existingFile = ExistingFileAnswer::refuse;
        continue;
      case ExistingFileAnswer::refuse:
        endAborted(console, unusableInput(file,
                                          "the phone directory exists; --existing replace, stop or "
                                          "rename=NAME says what to do with it"));
    }

    writePieces(console, {{colour::lightGrey, "Telefoonlijst \""},
                          {colour::yellow, shownName(settings)},
                          {colour::lightGrey, "\" bestaat reeds!  "}});
    console.lineEnd();
    writePieces(console, {{colour::lightGrey, "["},
                          {colour::yellow, "O"},
                          {colour::lightGrey, "]verschrijven, ["},
                          {colour::yellow, "A"},
                          {colour::lightGrey, "]ndere naam geven, ["},
                          {colour::yellow, "S"},
                          {colour::lightGrey, "]toppen?"}});
    console.lineEnd();

    int answer = console.readKeyUpper();
    if (answer == 'A') {
      console.lineEnd();
      writePieces(console, {{colour::lightGrey, "Voer een andere naam in zonder de extentie [Max 8 letters]: "}});
      console.setForeground(colour::yellow);
      // The cursor stays hidden here, as it always did for this question.
      std::string name = console.readLine();
      console.setForeground(colour::lightGrey);
      // No name at all would make the hidden file ".FON": the name stays,
      // and the question about it comes again.
      rename(settings, name);
      continue;
    }
    if (answer == key::escape || answer == 'S') abortRun(console);
    return;
  }
}

}  // namespace kwartel
