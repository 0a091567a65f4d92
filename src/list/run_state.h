#pragma once
// All state of one program run, in one object: settings, the entry, the
// current line, the counters, the base-area table and the open files, with
// the console and the file layer it works on. No global state: a test builds
// a run on a scripted console in a temporary folder.

#include <memory>
#include <string>
#include <vector>

#include "basearea/base_area_table.h"
#include "console/console.h"
#include "list/bbs_entry.h"
#include "list/conversion_settings.h"
#include "list/run_counters.h"
#include "platform/bounded_text.h"
#include "platform/dos_path.h"
#include "platform/dos_text_reader.h"
#include "platform/file_system.h"

namespace kwartel {

struct RunState {
  RunState(Console& c, FileSystem& f, EnvironmentLookup env = {}) : console(c), files(f), environment(std::move(env)) {}

  Console& console;
  FileSystem& files;
  EnvironmentLookup environment;  // drive letters of typed paths

  ConversionSettings settings;
  BbsEntry entry;
  BoundedText<255> currentLine;
  bool blockStart = false;
  RunCounters counters;
  // Calls of processEntry made before the list is read (two in a Telix run):
  // the manual selection screen is never shown for them.
  std::uint64_t primingCalls = 0;
  BaseAreaTable baseAreas;

  std::string listFile;                 // as found in the working folder
  std::unique_ptr<DosTextReader> list;  // open while the run reads it
  // Lines for standard error once the last screen is shown (a committed
  // output whose folder could not be synced).
  std::vector<std::string> warnings;
};

}  // namespace kwartel
