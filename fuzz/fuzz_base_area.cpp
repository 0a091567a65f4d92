// PTTBASIS.DAT made of the input, loaded as a conversion and the editor load
// it. A refused or broken file ends the program (ProgramEnd, RuntimeError):
// expected. A file that loads completely must come back byte for byte when
// the editor writes it as PTTBASIS.NEW.

#include <cstdint>
#include <string>

#include "basearea/base_area_file.h"
#include "basearea/base_area_table.h"
#include "console/console.h"
#include "console/scripted_backend.h"
#include "fuzz_support.h"
#include "platform/program_end.h"
#include "support/memory_file_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kwartel;
  ScriptedBackend backend{std::string()};
  Console console(backend);
  test::MemoryFileSystem files;
  files.write(baseAreaFileName, std::string(reinterpret_cast<const char*>(data), size));
  BaseAreaTable table;
  clearBaseAreaTable(table);
  try {
    loadBaseAreaTable(table, console, files);
  } catch (const ProgramEnd&) { return 0; } catch (const RuntimeError&) {
    return 0;
  }
  if (table.rowCount < 0 || table.rowCount > BaseAreaTable::maxRows) __builtin_trap();
  // A complete load of a file the table can hold keeps every record.
  bool fits = size % baseAreaRecordSize == 0 && size / baseAreaRecordSize <= BaseAreaTable::maxRows;
  if (!fits) return 0;
  if (static_cast<std::size_t>(table.rowCount) != size / baseAreaRecordSize) __builtin_trap();
  writeBaseAreaFile(table, console, files);
  std::string written = files.read(baseAreaNewFileName).value_or("");
  if (written != std::string(reinterpret_cast<const char*>(data), size)) __builtin_trap();
  return 0;
}
