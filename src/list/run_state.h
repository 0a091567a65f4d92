#pragma once
// What lives through a whole program run, in one object: settings, the
// counters, the base-area table and the list's name, with the console and
// the file layer it works on. What belongs to one entry does not live here:
// a block of the list goes in, an entry and its verdict come out
// (judgeBlock), and the writer gets the entry. No global state: a test
// builds a run on a scripted console in a temporary folder.

#include <memory>
#include <string>
#include <vector>

#include "basearea/base_area_table.h"
#include "list/bbs_entry.h"
#include "list/conversion_settings.h"
#include "list/run_counters.h"
#include "platform/dos_path.h"
#include "platform/file_system.h"

namespace kwartel {

// The run carries the console for the layers above, which draw and ask;
// list/ itself draws nothing, so it knows the console by name only.
class Console;

struct RunState {
  RunState(Console& c, FileSystem& f, EnvironmentLookup env = {}) : console(c), files(f), environment(std::move(env)) {}

  Console& console;
  FileSystem& files;
  EnvironmentLookup environment;  // drive letters of typed paths

  ConversionSettings settings;
  RunCounters counters;
  BaseAreaTable baseAreas;

  std::string listFile;               // as found in the working folder, or as --list names it
  ListKind listKind = ListKind::zeb;  // as its content tells (list_format.h)
  // The summary the run ended with, for the one a script reads (--summary):
  // none yet, the summary of the counts, or the short one after Esc on the
  // manual form.
  enum class Summary { none, counts, shortOne };
  Summary summaryShown = Summary::none;
  // Lines for standard error once the last screen is shown (a committed
  // output whose folder could not be synced).
  std::vector<std::string> warnings;
};

}  // namespace kwartel
