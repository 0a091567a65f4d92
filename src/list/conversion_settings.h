#pragma once
// The mode and the user's answers, for one run.

#include <string>

#include "platform/bounded_text.h"

namespace kwartel {

// The Telix phone directory (no option), the readable report (EXPORT and
// OFFLINE), the list as data (CSV, JSON), or the dialling list of a terminal
// program of today (SYNCTERM, QODEM). All but the directory share the
// dialogue's shorter form.
enum class OutputMode { telixDirectory, textExport, csvExport, jsonExport, syncTermList, qodemPhoneBook };

// The answer to "Telefoonlijst ... bestaat reeds!": asked on the screen, or
// given on the command line before the run (replace, stop, another name);
// refuse when the answers came as options but this one did not, so that a
// script never replaces a directory it was not told to.
enum class ExistingFileAnswer { ask, replace, stop, rename, refuse };

struct ConversionSettings {
  OutputMode outputMode = OutputMode::telixDirectory;
  bool offlineReport = false;
  BoundedText<255> typedAreaCode;
  int ownAreaRow = 0;  // 0: no row
  bool onlyBaseArea = false;
  bool markBaseArea = false;
  long maxSpeed = 0;  // bits per second
  int speedChoice = 0;
  bool onlyMaxSpeed = false;
  bool onlyNew = false;
  bool only24Hours = false;
  bool dropNoNumber = false;
  bool onlyKeyword = false;
  bool markKeyword = false;
  BoundedText<20> keyword;
  int protocolChoice = 0;
  int emulationChoice = 0;
  BoundedText<14> globalPassword;
  BoundedText<255> globalScript;
  BoundedText<255> telixDirectory;
  BoundedText<20> directoryFileName;
  bool manualSelection = false;

  // Where the output goes when the command line names it: "" for the kind's
  // own file, "-" for standard output.
  std::string outputPath;
  ExistingFileAnswer existingFile = ExistingFileAnswer::ask;
  std::string existingRename;  // the new name as typed, for rename

  // The dialogue's own flags.
  bool notRecognised = true;
  bool askBaseAreaQuestions = true;
};

}  // namespace kwartel
