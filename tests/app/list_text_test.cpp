/*
 * These tests tell a UTF-8 list from one in code page 437, turn UTF-8 text into bytes of that code
 * page, and pick the kind of a list from its first bytes. Two in-memory files feed them: one can
 * seek and hands out its bytes in small pieces, the other can be read once only. readAll drains
 * the file that a routine returns, so that its whole output can be compared. The result must not
 * depend on the size of the pieces.
 */
#include "app/list_text.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

#include <algorithm>
#include <cstring>

namespace kwartel {
namespace {

// Bytes in memory, handed out at most `most` at a time: a character may be
// cut by the end of any read.
class BytesInPieces : public File {
 public:
  BytesInPieces(std::string bytes, std::size_t most) : bytes_(std::move(bytes)), most_(most) {}
  // At the end of the bytes got is 0 and the status is still ok; readAll takes that as the end of
  // the file.
  IoStatus read(void* buffer, std::size_t n, std::size_t& got) override {
    got = std::min({n, most_, bytes_.size() - at_});
    std::memcpy(buffer, bytes_.data() + at_, got);
    at_ += got;
    return {};
  }
  IoStatus write(const void*, std::size_t) override { return IoStatus{5, "read only"}; }
  IoStatus seek(std::uint64_t position) override {
    // A position past the end is held at the end: read subtracts at_ from the size, and both are
    // unsigned, so a larger at_ would wrap round to a huge count.
    at_ = std::min<std::size_t>(position, bytes_.size());
    return {};
  }
  IoStatus size(std::uint64_t& bytes) override {
    bytes = bytes_.size();
    return {};
  }
  IoStatus sync() override { return {}; }
  IoStatus close() override { return {}; }

 private:
  std::string bytes_;
  std::size_t most_;
  std::size_t at_ = 0;
};

std::string readAll(File& file) {
  std::string all;
  char buffer[7];
  for (;;) {
    std::size_t got = 0;
    // A failed read is reported but does not end the loop; only a read of 0 bytes does.
    EXPECT_TRUE(file.read(buffer, sizeof buffer, got).ok());
    if (got == 0) return all;
    all.append(buffer, got);
  }
}

TEST(ListText, WhichListsAreReadAsUtf8) {
  struct Case {
    std::string title, bytes;
    bool utf8;
  };
  const std::string longAscii(100000, 'a');
  const std::vector<Case> cases = {
      {"code page 437 box lines", "\xC9\xCD\xCD\xBB\r\n", false},
      {"an accented letter of code page 437", "caf\x82\r\n", false},
      {"pure ASCII", "ZEB-lijst\r\n\r\nEen BBS\r\n", false},
      {"nothing", "", false},
      {"box lines through iconv", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\r\n", true},
      {"an accented letter through iconv", "caf\xC3\xA9\r\n", true},
      {"UTF-8 far into the list", longAscii + "\xC3\xA9" + longAscii, true},
      {"UTF-8, then one byte that is not", "caf\xC3\xA9 " + longAscii + "\x82", false},
      {"a character cut off at the end", "caf\xC3\xA9\xC3", false},
      {"an overlong form", "\xC0\xAF", false},
      // The text ends at a byte 26: what comes after is no part of it.
      {"UTF-8 up to a byte 26", "caf\xC3\xA9\x1A\x82\x82", true},
      {"ASCII up to a byte 26", "cafe\x1A\xC3\xA9", false},
  };
  for (const Case& c : cases) {
    // Reads of one byte split each character of two or three bytes. The last size is more than the
    // longest case, 100000 + 2 + 100000 bytes, so there only the caller's own buffer limits a
    // read.
    for (std::size_t most : {std::size_t(1), std::size_t(3), std::size_t(1) << 20}) {
      SCOPED_TRACE(c.title + ", reads of " + std::to_string(most));
      BytesInPieces file(c.bytes, most);
      IoStatus status;
      EXPECT_EQ(readsAsUtf8(file, status), c.utf8);
      // A read error must not pass for the answer false.
      EXPECT_TRUE(status.ok());
    }
  }
}

TEST(ListText, EachCharacterBecomesItsByteOfTheGlyphTable) {
  struct Case {
    std::string utf8, cp437;
  };
  const std::vector<Case> cases = {
      {"abc\r\n", "abc\r\n"},
      {"\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97", "\xC9\xCD\xBB"},
      {"caf\xC3\xA9 \xC3\xBC \xC3\x87", "caf\x82 \x81 \x80"},
      {"\xC3\x9F\xCE\xB1\xC2\xB0\xC2\xA0", "\xE1\xE0\xF8\xFF"},
      // The glyphs of the control codes and of code 127.
      {"\xE2\x98\xBA\xE2\x8C\x82", "\x01\x7F"},
      {"\x7F\t", "\x7F\t"},
      // Characters the table does not have.
      {"\xE2\x82\xAC \xF0\x9F\x98\x80 \xC5\x93", "? ? ?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    std::string out;
    // The count returned is of UTF-8 bytes taken, not of bytes written: the box lines take 9 and
    // give 3.
    EXPECT_EQ(appendCp437OfUtf8(c.utf8, out, true), c.utf8.size());
    EXPECT_EQ(out, c.cp437);
    // Pieces of 5 cut the box lines after E2 95, two of the second character's three bytes; its
    // last byte comes with the next read.
    for (std::size_t most : {std::size_t(1), std::size_t(2), std::size_t(5)}) {
      SCOPED_TRACE(most);
      auto file = utf8ListFile(std::make_unique<BytesInPieces>(c.utf8, most));
      EXPECT_EQ(readAll(*file), c.cp437);
    }
  }
}

TEST(ListText, AnUnfinishedCharacterWaitsForTheNextRead) {
  std::string out;
  // With more text to come only ab is taken, and the caller has to offer the other two bytes
  // again. At the end of the text each of them becomes a question mark, so all 4 are taken.
  EXPECT_EQ(appendCp437OfUtf8("ab\xE2\x95", out, false), 2u);
  EXPECT_EQ(out, "ab");
  out.clear();
  EXPECT_EQ(appendCp437OfUtf8("ab\xE2\x95", out, true), 4u);
  EXPECT_EQ(out, "ab??");
}

// A list that can be read once only, as a pipe is.
class ReadOnce : public File {
 public:
  explicit ReadOnce(std::string bytes) : bytes_(std::move(bytes)) {}
  IoStatus read(void* buffer, std::size_t n, std::size_t& got) override {
    got = std::min({n, std::size_t(5000), bytes_.size() - at_});
    std::memcpy(buffer, bytes_.data() + at_, got);
    at_ += got;
    return {};
  }
  IoStatus write(const void*, std::size_t) override { return IoStatus{5, "read only"}; }
  // Seek and size both fail, so the list cannot be rewound once its kind is told: the bytes looked
  // at have to come out of the returned file again.
  IoStatus seek(std::uint64_t) override { return IoStatus{29, "Illegal seek"}; }
  IoStatus size(std::uint64_t&) override { return IoStatus{29, "Illegal seek"}; }
  IoStatus sync() override { return {}; }
  IoStatus close() override { return {}; }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

TEST(ListText, AListReadOnceIsToldByItsFirstBytesAndReadWhole) {
  const std::string column = "BBS-NAAM                   S TELEFOONNUMMER  BAUDRATES    ON-LINE\r\n";
  struct Case {
    std::string title, bytes, read;
    ListKind kind;
    bool utf8;
  };
  const std::string longTail(200000, 'x');
  // The last case splits a character at 65536 bytes: 2 + 65533 bytes come first, so C3 is byte
  // 65536 and A9 the one after it.
  const std::vector<Case> cases = {
      {"an ABN list", column + "Een BBS\r\n" + longTail, column + "Een BBS\r\n" + longTail, ListKind::abn, false},
      {"an ABN list in UTF-8", "\xE2\x95\x94\r\n" + column + longTail, "\xC9\r\n" + column + longTail, ListKind::abn,
       true},
      {"a nodelist", "Zone,2,Europe\r\n" + longTail, "Zone,2,Europe\r\n" + longTail, ListKind::nodelist, false},
      // A character cut by the end of the first bytes is not held against
      // them.
      {"UTF-8 across the first bytes' end", "\xC3\xA9" + std::string(65533, 'a') + "\xC3\xA9" + longTail,
       "\x82" + std::string(65533, 'a') + "\x82" + longTail, ListKind::zeb, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    test::ScriptedRun run;
    run.state.listFile = "-";
    auto file = readListAsItsContentSays(run.state, std::make_unique<ReadOnce>(c.bytes));
    EXPECT_EQ(run.state.listKind, c.kind);
    // Compared as a bool, so that a failure does not print two strings of over 200000 bytes.
    EXPECT_EQ(readAll(*file) == c.read, true);
    // A list read as UTF-8 leaves one warning, the others none.
    EXPECT_EQ(run.state.warnings.size(), c.utf8 ? 1u : 0u);
  }
}

}  // namespace
}  // namespace kwartel
