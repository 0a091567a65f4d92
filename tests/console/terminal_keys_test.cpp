#include "console/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/named_case.h"

namespace kwartel {
namespace {

using terminal_keys::PcKey;

// A whole byte string through a decoder, the held-back bytes expired at the
// end: what the terminal back end gives for bytes that arrive at once.
std::vector<PcKey> decodeAtOnce(std::string_view bytes, const std::vector<terminal_keys::KeySequence>& sequences = {}) {
  terminal_keys::KeyDecoder decoder(sequences);
  std::vector<PcKey> keys;
  for (char c : bytes) decoder.feed(static_cast<std::uint8_t>(c), keys);
  decoder.expire(keys);
  return keys;
}

// The key reads the PC program sees, one after the other.
std::vector<int> reads(const std::vector<PcKey>& keys) {
  std::vector<int> codes;
  for (PcKey key : keys)
    for (int code : terminal_keys::readsOf(key)) codes.push_back(code);
  return codes;
}

struct BytesCase {
  const char* name;
  std::string input;
  std::vector<int> reads;
};

const BytesCase bytesCases[] = {
    {"Letter", "a", {'a'}},
    {"CarriageReturnIsEnter", "\r", {13}},
    {"LineFeedIsEnter", "\n", {13}},
    {"DeleteIsBackspace", "\x7f", {8}},
    {"CtrlHIsBackspace", "\b", {8}},
    {"EscAlone", "\x1b", {27}},
    {"TwoEscs", "\x1b\x1b", {27, 27}},
    {"AltLetterIsEscThenTheLetter", "\x1bx", {27, 'x'}},
    {"EscBracketWithoutAnEndIsTyped", "\x1b[", {27, '['}},
    {"CtrlC", "\x03", {3}},
    {"Tab", "\t", {9}},
    {"EAcuteIs130", "é", {130}},
    {"UmlautAndSharpS", "üß", {129, 225}},
    {"BoxLineTypedOrPasted", "═", {205}},
    {"CharacterWithoutCodeIsDropped", "a€b", {'a', 'b'}},
    {"CtrlAtIsZeroThenScanCode3", std::string(1, '\0'), {0, 3}},
    {"UpCsi", "\x1b[A", {0, 72}},
    {"DownCsi", "\x1b[B", {0, 80}},
    {"RightCsi", "\x1b[C", {0, 77}},
    {"LeftCsi", "\x1b[D", {0, 75}},
    {"UpSs3", "\x1bOA", {0, 72}},
    {"CtrlUpCountsAsUp", "\x1b[1;5A", {0, 72}},
    {"HomeCsiH", "\x1b[H", {0, 71}},
    {"EndCsiF", "\x1b[F", {0, 79}},
    {"HomeTilde", "\x1b[1~", {0, 71}},
    {"InsTilde", "\x1b[2~", {0, 82}},
    {"DelTilde", "\x1b[3~", {0, 83}},
    {"EndTilde", "\x1b[4~", {0, 79}},
    {"PgUpTilde", "\x1b[5~", {0, 73}},
    {"PgDnTilde", "\x1b[6~", {0, 81}},
    {"F1Ss3", "\x1bOP", {0, 59}},
    {"F4Ss3", "\x1bOS", {0, 62}},
    {"F1Tilde", "\x1b[11~", {0, 59}},
    {"F5Tilde", "\x1b[15~", {0, 63}},
    {"F6Tilde", "\x1b[17~", {0, 64}},
    {"F10Tilde", "\x1b[21~", {0, 68}},
    {"F1LinuxConsole", "\x1b[[A", {0, 59}},
    {"F5LinuxConsole", "\x1b[[E", {0, 63}},
    {"F12HasNoPcCodeAndIsDroppedWhole", "\x1b[24~a", {'a'}},
    {"BracketedPasteMarksAreDropped", "\x1b[200~hi\x1b[201~", {'h', 'i'}},
    {"KeypadEnter", "\x1bOM", {13}},
    {"KeypadDigit", "\x1bOr", {'2'}},
    {"SequencesInARow", "\x1b[A\x1b[B\x1b", {0, 72, 0, 80, 27}},
    // Bytes that are not valid UTF-8: each is one key, the code page 437
    // character of that byte, and what follows is read afresh.
    {"ByteFFIsItsCodePageCharacter", "\xff", {255}},
    {"Latin1EAcuteAloneIsTheByte", "\xe9", {233}},
    {"Latin1EAcuteThenEnter", "\xe9\r", {233, 13}},
    {"LeadFollowedByAscii", "\xc3\x28", {195, 40}},
    {"OverlongSlash", "\xc0\xaf", {192, 175}},
    {"Surrogate", "\xed\xa0\x80", {237, 160, 128}},
    {"StrayContinuation",
     "\x80"
     "a",
     {128, 'a'}},
    {"AboveTheLastCodePoint", "\xf4\x90\x80\x80", {244, 144, 128, 128}},
    {"CutShortByCtrlC", "\xe2\x95\x03", {226, 149, 3}},
    {"CutShortByEsc", "\xe2\x95\x1b", {226, 149, 27}},
    {"FourByteCharacterWithoutCodeIsDropped",
     "a\xf0\x9f\x98\x80"
     "b",
     {'a', 'b'}},
    // Esc with what follows that is no sequence.
    {"AltEAcuteIsEscThenTheCharacter", "\x1b\xc3\xa9", {27, 130}},
    {"EscBracketThenACharacter", "\x1b[\xc3\xa9", {27, '[', 130}},
    {"EscBracketThenEnter", "\x1b[\r", {27, '[', 13}},
    {"EscBracketDigitsThenCtrlC", "\x1b[12\x03", {27, '[', '1', '2', 3}},
    {"EscBracketThenEsc", "\x1b[\x1b", {27, '[', 27}},
    {"EscOThenEnter", "\x1bO\r", {27, 'O', 13}},
    {"OverlongSequenceIsTyped", "\x1b[" + std::string(40, '1') + "A",
     [] {
       std::vector<int> r{27, '['};
       for (int i = 0; i < 40; ++i) r.push_back('1');
       r.push_back('A');
       return r;
     }()},
    {"LinuxConsoleWithoutALetterIsDropped", "\x1b[[Za", {'a'}},
    {"CtrlZIsAKey", "\x1a", {26}},
};

class ConsoleTerminalKeysTable : public ::testing::TestWithParam<BytesCase> {};

TEST_P(ConsoleTerminalKeysTable, BytesBecomePcKeyReads) {
  EXPECT_EQ(reads(decodeAtOnce(GetParam().input)), GetParam().reads);
}

INSTANTIATE_TEST_SUITE_P(ConsoleTerminalKeys, ConsoleTerminalKeysTable, ::testing::ValuesIn(bytesCases),
                         [](const auto& test) { return std::string(test.param.name); });

using Wait = terminal_keys::KeyDecoder::Wait;

TEST(ConsoleTerminalKeyDecoder, HoldsBackWhatMayGoOnAndGivesItWhenTheTimeIsUp) {
  terminal_keys::KeyDecoder decoder;
  std::vector<PcKey> keys;
  // A character cut across two reads is joined.
  decoder.feed(0xC3, keys);
  EXPECT_EQ(decoder.waiting(), Wait::character);
  EXPECT_TRUE(keys.empty());
  decoder.feed(0xA9, keys);
  EXPECT_EQ(decoder.waiting(), Wait::nothing);
  EXPECT_EQ(reads(keys), std::vector<int>{130});
  // Esc waits for a sequence; when none comes in time it is the Esc key.
  keys.clear();
  decoder.feed(0x1B, keys);
  EXPECT_EQ(decoder.waiting(), Wait::sequence);
  decoder.feed('[', keys);
  EXPECT_EQ(decoder.waiting(), Wait::sequence);
  EXPECT_TRUE(keys.empty());
  decoder.expire(keys);
  EXPECT_EQ(reads(keys), (std::vector<int>{27, '['}));
  EXPECT_EQ(decoder.waiting(), Wait::nothing);
  // Esc [ and the first byte of a character: the Esc and the bracket at
  // once, the character when its second byte comes in the next read.
  keys.clear();
  for (int b : {0x1B, 0x5B, 0xC3}) decoder.feed(static_cast<std::uint8_t>(b), keys);
  EXPECT_EQ(reads(keys), (std::vector<int>{27, '['}));
  EXPECT_EQ(decoder.waiting(), Wait::character);
  decoder.feed(0xA9, keys);
  EXPECT_EQ(reads(keys), (std::vector<int>{27, '[', 130}));
  // A lone first byte whose rest never comes.
  keys.clear();
  decoder.feed(0xE9, keys);
  decoder.expire(keys);
  EXPECT_EQ(reads(keys), std::vector<int>{233});
}

TEST(ConsoleTerminalKeyDecoder, EnterEscAndCtrlCComeOutAfterAnyHeldBackBytes) {
  const std::string prefixes[] = {"",       "\x1b", "\x1b[",    "\x1b[1;",     "\x1bO",
                                  "\x1b[[", "\xc3", "\xe2\x95", "\xf0\x9f\x98"};
  for (const std::string& prefix : prefixes) {
    for (int last : {0x0D, 0x03}) {
      terminal_keys::KeyDecoder decoder;
      std::vector<PcKey> keys;
      for (char c : prefix) decoder.feed(static_cast<std::uint8_t>(c), keys);
      decoder.feed(static_cast<std::uint8_t>(last), keys);  // at once, without waiting for a time-out
      ASSERT_FALSE(keys.empty()) << testing::PrintToString(prefix);
      EXPECT_EQ(keys.back(), terminal_keys::character(last == 0x0D ? 13 : 3)) << testing::PrintToString(prefix);
      EXPECT_EQ(decoder.waiting(), Wait::nothing);
    }
    terminal_keys::KeyDecoder decoder;
    std::vector<PcKey> keys;
    for (char c : prefix + "\x1b") decoder.feed(static_cast<std::uint8_t>(c), keys);
    decoder.expire(keys);
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back(), terminal_keys::character(27)) << testing::PrintToString(prefix);
  }
}

TEST(ConsoleTerminalKeyDecoder, TheTerminalsOwnSequencesComeFirst) {
  // A VT52-like description: Esc A is Up, and Esc ? p the keypad's 0 key
  // (here made F10 to tell it apart).
  const std::vector<terminal_keys::KeySequence> own = {
      {"\x1b"
       "A",
       terminal_keys::special(72)},
      {"\x1b?p", terminal_keys::special(68)},
      {"\x7f", terminal_keys::special(83)},    // not from Esc: ignored
      {"\x1b\r", terminal_keys::special(71)},  // would swallow Enter: ignored
  };
  EXPECT_EQ(reads(decodeAtOnce("\x1b"
                               "A",
                               own)),
            (std::vector<int>{0, 72}));
  EXPECT_EQ(reads(decodeAtOnce("\x1b?p", own)), (std::vector<int>{0, 68}));
  EXPECT_EQ(reads(decodeAtOnce("\x1b?z", own)), (std::vector<int>{27, '?', 'z'}));
  EXPECT_EQ(reads(decodeAtOnce("\x7f", own)), std::vector<int>{8});
  EXPECT_EQ(reads(decodeAtOnce("\x1b\r", own)), (std::vector<int>{27, 13}));
  // The ECMA-48 forms still work beside them.
  EXPECT_EQ(reads(decodeAtOnce("\x1b[B", own)), (std::vector<int>{0, 80}));
}

TEST(ConsoleTerminalKeyDecoder, EveryPcKeyHasItsTerminfoCapability) {
  std::vector<std::pair<std::string, std::vector<int>>> expected = {
      {"kcuu1", {0, 72}}, {"kcud1", {0, 80}}, {"kcub1", {0, 75}}, {"kcuf1", {0, 77}}, {"khome", {0, 71}},
      {"kend", {0, 79}},  {"kpp", {0, 73}},   {"knp", {0, 81}},   {"kich1", {0, 82}}, {"kdch1", {0, 83}},
      {"kf1", {0, 59}},   {"kf2", {0, 60}},   {"kf10", {0, 68}},  {"ka1", {0, 71}},   {"kc3", {0, 81}},
      {"kcbt", {0, 15}},  {"kent", {13}},
  };
  for (const auto& [name, reads] : expected) {
    bool found = false;
    for (const auto& capability : terminal_keys::keyCapabilities())
      if (capability.name == name) {
        found = true;
        EXPECT_EQ(terminal_keys::readsOf(capability.key), reads) << name;
      }
    EXPECT_TRUE(found) << name;
  }
}

TEST(ConsoleTerminalKeyDecoder, OnlyCtrlCAsACharacterIsTheInterruptAndOnlyCtrlZTheSuspend) {
  EXPECT_TRUE(terminal_keys::isInterrupt(terminal_keys::character(3)));
  EXPECT_FALSE(terminal_keys::isInterrupt(terminal_keys::special(3)));  // Ctrl-@: 0 then 3
  EXPECT_FALSE(terminal_keys::isInterrupt(terminal_keys::character(27)));
  EXPECT_TRUE(terminal_keys::isSuspend(terminal_keys::character(26)));
  EXPECT_FALSE(terminal_keys::isSuspend(terminal_keys::special(26)));
}

}  // namespace
}  // namespace kwartel
