// The built program in scripted mode, every question of the dialogue answered
// with something other than its default, and the phone directory that those
// answers ask for, byte for byte.

#include <filesystem>

#include "output/telix_directory.h"
#include "support/test_support.h"

namespace kwartel {
namespace {

using test::description;
using test::entryLine;
using test::outputLines;

// The own base area 20 holds the area codes 020 and 02990 (stored as 20 and
// 2990); a second base area around 010 is never the own one.
const std::string baseAreaTable = test::words16({20, 20, 2990, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) +
                                  test::words16({10, 10, 1800, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});

const std::string list = test::dosLines({
    "ZEB-lijst, proef voor het hele gesprek",
    "",
    entryLine("Amstel BBS", ' ', "020  -6231234", "129"),
    description("Telix-scripts en SALT-voorbeelden"),
    "",
    entryLine("Zaanstad Online", ' ', "075  -171717", "1294"),
    description("Spelletjes en DOORS"),
    "",
    entryLine("Purmer Nacht", ' ', "02990-23456", "1294", "23-07"),
    description("Telix alleen 's nachts"),
    "",
    entryLine("Traag Modem BBS", ' ', "010  -4123456", "12"),
    description("Telix voor de geduldige beller"),
    "",
    entryLine("Domstad BBS", '-', "OFFLINE", "129"),
    description("Tijdelijk uit de lucht, Telix later"),
    "",
    entryLine("Waterland BBS", '+', "02990-12345", "129"),
    description("Bestanden en berichten"),
    description("Nieuwe tElIx-scripts elke week"),
    "",
    entryLine("Grote Rivieren Databank", ' ', "020  -7654321", "129"),
    description("TELIX"),
    "",
    entryLine("Diemen Direct", ' ', "020  -6900000", "  9"),
    description("Berichten"),
    "",
});

// Every question, none with its default:
const std::string answers = std::string("020\r")           // a known area code
                            + "N"                          // not only the own base area ...
                            + "J"                          // ... but marked with [!]
                            + "     \r"                    // five steps from 14400: 9600
                            + "J"                          // only what 9600 reaches
                            + "N"                          // not only new ones
                            + "J"                          // only 24-hour BBSes
                            + "J"                          // none without a number
                            + "N"                          // not only with the keyword ...
                            + "J"                          // ... but marked with [S]
                            + "telix\r"                    // the keyword, in small letters
                            + "    \r"                     // four steps from Zmodem: Kermit
                            + "   \r"                      // three steps from ANSI: VT102
                            + "J" + "Geheim12345678xyz\r"  // a global password of 17 characters, 14 kept
                            + "J" + "inloggen-bbs.slt\r"   // a global script
                            + "C:\\TELIX\\FON\r"           // a DOS folder on drive C
                            + "N";                         // no confirming by hand

// The 86 bytes Telix reads for one BBS with the answers above: baud code 4
// (9600), 8 data bits, 1 stop bit, the script's first 12 characters, VT102
// (2), Kermit (K), the password cut to 14.
std::string expectedRecord(const std::string& name, const std::string& number) {
  auto field = [](std::string text, std::size_t width) {
    text.resize(width, '\0');
    return text;
  };
  std::string record = field(name, 25) + field(number, 17);
  record += std::string("\x04\x00\x08\x01", 4);
  record += "inloggen-bbs";
  record += std::string(8, '\0');
  record += std::string("\x02K   \x01", 6);
  record += "Geheim12345678";
  return record;
}

TEST(E2EDialogue, EveryAnswerReachesThePhoneDirectory) {
  test::TempFolder folder;
  folder.write("ZEB0202.LST", list);
  folder.write("PTTBASIS.DAT", baseAreaTable);
  const std::string driveC = folder.file("schijf-c");
  std::filesystem::create_directories(driveC + "/TELIX/FON");

  test::BinaryResult result =
      test::runBinary(KWARTEL_BINARY, {}, folder.path(), answers, {"KWARTEL_DRIVE_C=" + driveC});
  ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
  EXPECT_EQ(result.err, "");
  std::vector<std::string> screen = outputLines(result.out);
  ASSERT_EQ(screen.size(), 25u) << result.out;
  EXPECT_EQ(screen[5], "ZEBlijst is gekonverteerd!");
  EXPECT_EQ(screen[7], "Totaal aantal BBS-en       : 8");
  EXPECT_EQ(screen[8], "Totaal gekonverteerd       : 5");

  // The folder typed with backslashes on drive C, nowhere else.
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"PTTBASIS.DAT", "ZEB0202.LST", "schijf-c"}));
  std::optional<std::string> written = folder.read("schijf-c/TELIX/FON/TELIX.FON");
  ASSERT_TRUE(written.has_value());
  const std::string& directory = *written;
  ASSERT_EQ(directory.size(), telixHeaderSize + 5 * telixRecordSize);
  EXPECT_EQ(directory.substr(0, telixHeaderSize), test::telixHeader(5));

  // Left out: Purmer Nacht (on-line hours), Traag Modem BBS (2400 at most),
  // Domstad BBS (off-line, no number). The own base area's BBSes carry
  // "[!]", those whose descriptions name the keyword in any case "[S]" in
  // front of that, all cut to 25; a call within 020 dials the local part.
  const std::pair<std::string, std::string> kept[] = {
      {"[S][!]Amstel BBS", "6231234"},        {"Zaanstad Online", "075-171717"},
      {"[S][!]Waterland BBS", "02990-12345"}, {"[S][!]Grote Rivieren Data", "7654321"},
      {"[!]Diemen Direct", "6900000"},
  };
  for (std::size_t k = 0; k < std::size(kept); ++k) {
    SCOPED_TRACE(kept[k].first);
    std::string record = directory.substr(telixHeaderSize + k * telixRecordSize, telixRecordSize);
    EXPECT_EQ(record, expectedRecord(kept[k].first, kept[k].second));
  }
}

}  // namespace
}  // namespace kwartel
