#pragma once
// The phone directory of the Telix terminal program: a 64-byte header, then
// one 86-byte record per BBS. It replaces the user's old file only when it is
// finished.

#include <array>
#include <cstdint>
#include <string>

#include "list/bbs_entry.h"
#include "output/buffered_replacement.h"
#include "output/output_writer.h"

namespace kwartel {

inline constexpr std::size_t telixHeaderSize = 64;
inline constexpr std::size_t telixRecordSize = 86;
// Telix reads at most this many entries of one directory.
inline constexpr std::uint64_t telixEntryLimit = 1000;
// The header's count is 16 bits: no more records than it can count.
inline constexpr std::uint64_t telixMaxRecords = 65535;

// The names the dialogue shows, and what the record stores for them.
struct ProtocolChoice {
  const char* name;
  char letter;
};
inline constexpr std::array<ProtocolChoice, 14> protocolTable = {{{"", 0},
                                                                  {"ASCII", 'A'},
                                                                  {"Cis Quick B", 'C'},
                                                                  {"Kermit", 'K'},
                                                                  {"Modem7", 'M'},
                                                                  {"SEAlink", 'S'},
                                                                  {"Telink", 'T'},
                                                                  {"X-Modem", 'X'},
                                                                  {"1k-XModem", '1'},
                                                                  {"G-1k-XModem", 'G'},
                                                                  {"Y-Modem (Batch)", 'Y'},
                                                                  {"Y-Modem G", 'E'},
                                                                  {"Zmodem", 'Z'},
                                                                  {"Quit", 'Q'}}};
struct EmulationChoice {
  const char* name;
  std::uint8_t code;
};
inline constexpr std::array<EmulationChoice, 7> emulationTable = {
    {{"", 0}, {"TTY", 0}, {"ANSI-BBS", 1}, {"VT102", 2}, {"VT52", 3}, {"AVATAR", 4}, {"ANSI", 5}}};
// Where the dialogue starts, and what a record takes for a choice that lies
// outside the tables.
inline constexpr int defaultProtocolChoice = 12;  // Zmodem
inline constexpr int defaultEmulationChoice = 6;  // ANSI

// The host path of the phone directory: telixDirectory and directoryFileName,
// or the output the command line names.
std::string directoryPath(const RunState& state);

// The phone directory as the run's output. Opening creates the replacement
// of the directory file with a provisional header (abortRun when it cannot
// be created); finishing writes the final header with the count of the
// records written and puts the file in the old one's place.
class TelixDirectoryWriter final : public OutputWriter {
 public:
  explicit TelixDirectoryWriter(RunState& state) : state_(state) {}

  void open() override;
  void encode(const BbsEntry& entry, std::string& record) const override;
  // Past 65535 records nothing, and false: the header counts in 16 bits.
  bool writeEncoded(std::string_view record) override;
  std::uint64_t recordsLeft() const override { return telixMaxRecords - records_; }
  void finish() override;

 private:
  RunState& state_;
  std::unique_ptr<BufferedReplacement> out_;
  std::array<std::uint8_t, telixRecordSize> settingsRecord_{};
  std::uint64_t records_ = 0;
};

// The 86 bytes of the record for `entry`.
std::array<std::uint8_t, telixRecordSize> composeDirectoryEntry(const ConversionSettings& settings,
                                                                const BbsEntry& entry);

}  // namespace kwartel
