// The ABN list and the nodelist read in pieces on several threads against
// the reading on one thread: the same files and counts for generated lists
// of every block the readers know, cut at every block start there is.
// Built also with ThreadSanitizer (scripts/test.sh).

#include <random>

#include "app/conversion_run.h"
#include "console/scripted_backend.h"
#include "platform/program_end.h"
#include "support/memory_file_system.h"
#include "support/test_support.h"

namespace kwartel {
namespace {

// What one run leaves behind, and all that the test compares: the output file's bytes and the
// run's counters.
struct Result {
  std::string output;
  RunCounters counters;
};

// Each call has its own file system, console and state, so no run can see another's output. With
// `pieces` empty the one-argument runConversion makes the reference.
Result convert(const std::string& name, const std::string& list, OutputMode mode, std::optional<PieceReading> pieces) {
  test::MemoryFileSystem files;
  files.write(name, list);
  ScriptedBackend backend("");
  Console console(backend);
  RunState state(console, files);
  state.listFile = name;
  // The defaults go in first, so that the mode and area code set below stand whatever the defaults
  // hold.
  test::takeDialogueDefaults(state.settings);
  state.settings.outputMode = mode;
  state.settings.typedAreaCode = "020";
  // A ProgramEnd is dropped with its exit code: a run that ends so is judged only by the file and
  // counters it left.
  try {
    if (pieces)
      runConversion(state, *pieces);
    else
      runConversion(state);
  } catch (const ProgramEnd&) {}
  const char* file = mode == OutputMode::telixDirectory ? "TELIX.FON" : "KWARTEL.CSV";
  return {files.read(file).value_or("<none>"), state.counters};
}

std::string abnList(unsigned seed, int entries) {
  std::mt19937 random(seed);
  std::string list =
      "\xC9\xCD\xBB\r\n===\r\nBBS-NAAM                   S TELEFOONNUMMER  BAUDRATES    ON-LINE\r\n===\r\n";
  for (int i = 0; i < entries; ++i) {
    std::string name = "BBS " + std::to_string(i);
    // Padded to 28 columns, so the letter after it stands in one column for every entry, where the
    // text of the continuation lines below starts too.
    name.resize(28, ' ');
    std::string speeds;
    // A flag not drawn becomes a dot, so the field stays 12 wide.
    for (char c : std::string("294T8+HZRI36")) speeds += random() % 3 == 0 ? c : '.';
    list += name + "AWEX"[random() % 4] + ' ' + " +*-!"[random() % 5] + "020  -" + std::to_string(1000000 + i) + "   " +
            speeds + (random() % 4 == 0 ? " 08-17 ZMDWDV." : "") + "\r\n";
    if (random() % 5 == 0) list += " Mail: 2:280/" + std::to_string(i) + "\r\n";
    // Drawn once, before the loop: zero to four lines.
    for (auto k = random() % 5; k > 0; --k)
      list += std::string(28, ' ') + (random() % 7 == 0 ? "telnet://bbs.example.nl:23" : "tekst") + "\r\n";
    // One empty line or more between blocks, none after the last.
    if (i + 1 < entries) list += random() % 6 == 0 ? "\r\n\r\n\r\n" : "\r\n";
  }
  return list;
}

// A system's zone, region and net stand only on earlier lines, so a piece that starts further on
// depends on what came before it.
std::string nodelist(unsigned seed, int systems) {
  std::mt19937 random(seed);
  std::string list =
      ";A Nodelist\r\nZone,1,America,x,ZC,1-5-1,9600,CM\r\n,1,Weg,x,S,1-5-2,9600,CM\r\n"
      "Zone,2,Europe,x,ZC,32-2-1,9600,CM\r\nRegion,28,Nederland,x,RC,31-20-1,9600,CM\r\n";
  static const char* const keywords[] = {"", "", "", "Hub", "Pvt", "Hold", "Down"};
  for (int i = 0, net = 280; i < systems; ++i) {
    // About one system in eight gets new header lines before it. After case 3 the systems belong
    // to zone 3 until case 4 brings zone 2 back; a region line from case 1 or 2 does not end the
    // zone.
    switch (random() % 40) {
      case 0: list += "Host," + std::to_string(++net) + ",Net,x,NC,31-20-2,9600,CM\r\n"; break;
      case 1: list += "Region,29,Elders,x,RC,33-1-1,9600,CM\r\n,1,Frans,x,S,33-1-2,9600,CM\r\n"; break;
      case 2: list += "Region,28,Weer,x,RC,31-20-1,9600,CM\r\n"; break;
      case 3: list += "Zone,3,Elders,x,ZC,61-2-1,9600,CM\r\n,1,Ver,x,S,61-2-2,9600,CM\r\n"; break;
      case 4: list += "Zone,2,Europe,x,ZC,32-2-1,9600,CM\r\nRegion,28,Nederland,x,RC,31-20-1,9600,CM\r\n"; break;
      default: break;
    }
    list += std::string(keywords[random() % 7]) + "," + std::to_string(i) + ",Node_" + std::to_string(i) +
            ",Plaats,Sysop," + (random() % 9 == 0 ? "-Unpublished-" : "31-75-" + std::to_string(6000000 + i)) + "," +
            (random() % 2 ? "9600" : "2400") + (random() % 3 ? ",CM" : ",TAX") +
            (random() % 5 == 0 ? ",ITN,INA:bbs.example.nl" : "") + ",V32B\r\n";
  }
  return list;
}

TEST(ListKindsInPieces, AsOnOneThread) {
  struct Case {
    const char* name;
    std::string list;
  };
  const Case cases[] = {{"ABN0101.LST", abnList(1, 600)},
                        {"ABN0101.LST", abnList(2, 300)},
                        {"NODELIST.005", nodelist(3, 1500)},
                        {"NODELIST.005", nodelist(4, 700)}};
  for (const Case& c : cases) {
    for (OutputMode mode : {OutputMode::telixDirectory, OutputMode::csvExport}) {
      SCOPED_TRACE(std::string(c.name) + (mode == OutputMode::csvExport ? " CSV" : " Telix"));
      const Result one = convert(c.name, c.list, mode, std::nullopt);
      // Keeps two runs that both read nothing from passing as equal.
      ASSERT_GT(one.counters.totalCount, 100u);
      // Six ways of cutting for each list and mode, all held against the one reference above.
      for (std::size_t threads : {2, 8})
        for (std::size_t size : {1, 200, 5000}) {
          SCOPED_TRACE(std::to_string(threads) + " threads, pieces of " + std::to_string(size));
          const Result pieces = convert(c.name, c.list, mode, PieceReading{threads, size});
          // A plain comparison, so a failure does not print two whole files.
          EXPECT_TRUE(pieces.output == one.output);
          EXPECT_TRUE(pieces.counters == one.counters);
        }
    }
  }
}

}  // namespace
}  // namespace kwartel
