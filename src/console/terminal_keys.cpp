#include "console/terminal_keys.h"

#include <optional>

#include "console/backend.h"
#include "console/cp437.h"

namespace kwartel::terminal_keys {

namespace {

constexpr char32_t escapeCharacter = key::escape;
// What most terminals send for the key that the PC calls Backspace.
constexpr char32_t deleteCharacter = 127;
// Shift-Tab: the PC keyboard gives 0 and scan code 15.
constexpr int backTabScan = 15;
// Ctrl-@ (Ctrl-Space on many terminals) reaches a program as the byte 0,
// which on the PC was 0 followed by scan code 3.
constexpr int ctrlAtScan = 3;

bool isParameter(char32_t c) { return c >= 0x30 && c <= 0x3F; }
bool isIntermediate(char32_t c) { return c >= 0x20 && c <= 0x2F; }
bool isFinal(char32_t c) { return c >= 0x40 && c <= 0x7E; }

// The first number of a CSI sequence's parameters ("3" of "3;5"), 0 when none.
int firstParameter(std::u32string_view parameters) {
  int value = 0;
  for (char32_t c : parameters) {
    if (c < '0' || c > '9') break;
    value = value * 10 + static_cast<int>(c - '0');
    if (value > 10000) break;
  }
  return value;
}

// The VT220 "ESC [ n ~" keys.
std::optional<PcKey> fromTildeNumber(int number) {
  switch (number) {
    case 1:
    case 7: return special(key::home);
    case 2: return special(key::insert);
    case 3: return special(key::del);
    case 4:
    case 8: return special(key::end);
    case 5: return special(key::pageUp);
    case 6: return special(key::pageDown);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return special(key::f1 + number - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return special(key::f1 + 5 + number - 17);
    default: return std::nullopt;  // F11 and above, bracketed paste marks, ...
  }
}

// A final letter shared by "ESC [ x" and "ESC O x" (modifier parameters such
// as the 5 of Ctrl-Up "ESC [ 1 ; 5 A" do not change the PC key).
std::optional<PcKey> fromFinalLetter(char32_t letter) {
  switch (letter) {
    case 'A': return special(key::up);
    case 'B': return special(key::down);
    case 'C': return special(key::right);
    case 'D': return special(key::left);
    case 'H': return special(key::home);
    case 'F': return special(key::end);
    case 'P': return special(key::f1);
    case 'Q': return special(key::f1 + 1);
    case 'R': return special(key::f1 + 2);
    case 'S': return special(key::f1 + 3);
    case 'Z': return special(backTabScan);
    default: return std::nullopt;
  }
}

// "ESC O x" in the keypad's application mode: its Enter and digits.
std::optional<PcKey> fromKeypad(char32_t letter) {
  if (letter == 'M') return character(key::enter);
  if (letter >= 'p' && letter <= 'y') return character(static_cast<int>('0' + (letter - 'p')));
  return fromFinalLetter(letter);
}

std::optional<PcKey> fromPlainCharacter(char32_t c) {
  if (c == 0) return special(ctrlAtScan);
  if (c == '\r' || c == '\n') return character(key::enter);
  if (c == deleteCharacter || c == key::backspace) return character(key::backspace);
  int code = cp437::fromUnicode(c);
  if (code < 0) return std::nullopt;
  return character(code);
}

// An escape sequence longer than this is no key: the Esc and what follows
// are typed text.
constexpr std::size_t longestSequence = 32;

struct ParsedSequence {
  enum Kind { incomplete, complete, invalid } kind;
  std::optional<PcKey> key;  // of a complete sequence; none when the PC has no such key
};

// The ECMA-48 forms of an escape sequence, `s` from its Esc on: CSI
// "ESC [ parameters intermediates final", SS3 "ESC O final", and the Linux
// console's "ESC [ [ letter".
ParsedSequence parseSequence(std::string_view s) {
  auto at = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
  if (s.size() == 1) return {ParsedSequence::incomplete, {}};
  if (s.size() > longestSequence) return {ParsedSequence::invalid, {}};
  if (at(1) == '[') {
    if (s.size() == 2) return {ParsedSequence::incomplete, {}};
    if (at(2) == '[') {
      if (s.size() == 3) return {ParsedSequence::incomplete, {}};
      if (s.size() == 4 && isFinal(at(3))) {
        std::optional<PcKey> key;
        if (at(3) >= 'A' && at(3) <= 'E') key = special(key::f1 + static_cast<int>(at(3) - 'A'));
        return {ParsedSequence::complete, key};
      }
      return {ParsedSequence::invalid, {}};
    }
    std::size_t j = 2;
    while (j < s.size() && isParameter(at(j))) ++j;
    std::u32string parameters;
    for (std::size_t k = 2; k < j; ++k) parameters.push_back(at(k));
    while (j < s.size() && isIntermediate(at(j))) ++j;
    if (j == s.size()) return {ParsedSequence::incomplete, {}};
    if (j + 1 == s.size() && isFinal(at(j)))
      return {ParsedSequence::complete,
              at(j) == '~' ? fromTildeNumber(firstParameter(parameters)) : fromFinalLetter(at(j))};
    return {ParsedSequence::invalid, {}};
  }
  if (at(1) == 'O') {
    if (s.size() == 2) return {ParsedSequence::incomplete, {}};
    if (s.size() == 3 && isFinal(at(2))) return {ParsedSequence::complete, fromKeypad(at(2))};
    return {ParsedSequence::invalid, {}};
  }
  return {ParsedSequence::invalid, {}};
}

// The length of the UTF-8 character a byte starts; 0 when it starts none
// (a continuation byte, C0, C1, F5 to FF).
int utf8Length(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether `byte` may follow the bytes of a character so far: the second
// byte's range excludes overlong forms, surrogates and points above U+10FFFF.
bool continues(std::string_view sofar, std::uint8_t byte) {
  if (sofar.size() == 1) {
    switch (static_cast<std::uint8_t>(sofar[0])) {
      case 0xE0: return byte >= 0xA0 && byte <= 0xBF;
      case 0xED: return byte >= 0x80 && byte <= 0x9F;
      case 0xF0: return byte >= 0x90 && byte <= 0xBF;
      case 0xF4: return byte >= 0x80 && byte <= 0x8F;
      default: break;
    }
  }
  return byte >= 0x80 && byte <= 0xBF;
}

char32_t utf8Point(std::string_view bytes) {
  auto lead = static_cast<std::uint8_t>(bytes[0]);
  char32_t point = bytes.size() == 2 ? (lead & 0x1F) : bytes.size() == 3 ? (lead & 0x0F) : (lead & 0x07);
  for (std::size_t i = 1; i < bytes.size(); ++i) point = (point << 6) | (static_cast<std::uint8_t>(bytes[i]) & 0x3F);
  return point;
}

void add(std::vector<PcKey>& keys, std::optional<PcKey> key) {
  if (key) keys.push_back(*key);
}

}  // namespace

const std::vector<KeyCapability>& keyCapabilities() {
  static const std::vector<KeyCapability> table = {
      {"kcuu1", special(key::up)},     {"kcud1", special(key::down)},   {"kcub1", special(key::left)},
      {"kcuf1", special(key::right)},  {"khome", special(key::home)},   {"ka1", special(key::home)},
      {"kfnd", special(key::home)},    {"kend", special(key::end)},     {"kc1", special(key::end)},
      {"kslt", special(key::end)},     {"kpp", special(key::pageUp)},   {"ka3", special(key::pageUp)},
      {"knp", special(key::pageDown)}, {"kc3", special(key::pageDown)}, {"kich1", special(key::insert)},
      {"kdch1", special(key::del)},    {"kcbt", special(backTabScan)},  {"kent", character(key::enter)},
      {"kf1", special(key::f1)},       {"kf2", special(key::f1 + 1)},   {"kf3", special(key::f1 + 2)},
      {"kf4", special(key::f1 + 3)},   {"kf5", special(key::f1 + 4)},   {"kf6", special(key::f1 + 5)},
      {"kf7", special(key::f1 + 6)},   {"kf8", special(key::f1 + 7)},   {"kf9", special(key::f1 + 8)},
      {"kf10", special(key::f10)},
  };
  return table;
}

std::vector<int> readsOf(PcKey key) {
  if (key.special) return {key::special, key.code};
  return {key.code};
}

KeyDecoder::KeyDecoder(std::vector<KeySequence> terminalSequences) {
  // Only sequences that start with Esc and go on in printable ASCII: a
  // description can then never turn Enter, Ctrl-C or a typed character
  // into part of a key.
  for (KeySequence& sequence : terminalSequences) {
    const std::string& b = sequence.bytes;
    if (b.size() < 2 || b.size() > longestSequence || b[0] != static_cast<char>(escapeCharacter)) continue;
    bool printable = true;
    for (std::size_t i = 1; i < b.size(); ++i) printable = printable && b[i] >= 0x20 && b[i] <= 0x7E;
    if (printable) terminalSequences_.push_back(std::move(sequence));
  }
}

KeyDecoder::Wait KeyDecoder::waiting() const {
  if (!sequence_.empty()) return Wait::sequence;
  if (!character_.empty()) return Wait::character;
  return Wait::nothing;
}

void KeyDecoder::feed(std::uint8_t byte, std::vector<PcKey>& keys) {
  if (!sequence_.empty())
    feedSequence(byte, keys);
  else if (!character_.empty())
    feedCharacter(byte, keys);
  else
    feedPlain(byte, keys);
}

void KeyDecoder::feedPlain(std::uint8_t byte, std::vector<PcKey>& keys) {
  if (byte == escapeCharacter) {
    sequence_.assign(1, static_cast<char>(byte));
    return;
  }
  if (byte < 0x80) {
    add(keys, fromPlainCharacter(byte));
    return;
  }
  if (int length = utf8Length(byte)) {
    character_.assign(1, static_cast<char>(byte));
    characterLength_ = length;
    return;
  }
  keys.push_back(character(byte));  // a stray byte: its code page 437 character
}

void KeyDecoder::feedSequence(std::uint8_t byte, std::vector<PcKey>& keys) {
  sequence_.push_back(static_cast<char>(byte));
  bool prefix = false;
  for (const KeySequence& known : terminalSequences_) {
    if (known.bytes == sequence_) {
      keys.push_back(known.key);
      sequence_.clear();
      return;
    }
    if (known.bytes.size() > sequence_.size() && known.bytes.compare(0, sequence_.size(), sequence_) == 0)
      prefix = true;
  }
  if (prefix) return;
  ParsedSequence parsed = parseSequence(sequence_);
  if (parsed.kind == ParsedSequence::incomplete) return;
  if (parsed.kind == ParsedSequence::complete) {
    add(keys, parsed.key);  // a complete sequence the PC has no key for is dropped whole
    sequence_.clear();
    return;
  }
  // This byte is no part of a sequence: what came before it was typed, and
  // the byte itself starts afresh.
  sequence_.pop_back();
  abandonSequence(keys);
  feedPlain(byte, keys);
}

void KeyDecoder::abandonSequence(std::vector<PcKey>& keys) {
  // The Esc key itself, and what follows is typed text (Alt with a letter
  // arrives this way too).
  std::string rest = sequence_.substr(1);
  sequence_.clear();
  keys.push_back(character(key::escape));
  for (char c : rest) feedPlain(static_cast<std::uint8_t>(c), keys);
}

void KeyDecoder::feedCharacter(std::uint8_t byte, std::vector<PcKey>& keys) {
  if (!continues(character_, byte)) {
    abandonCharacter(keys);
    feedPlain(byte, keys);
    return;
  }
  character_.push_back(static_cast<char>(byte));
  if (static_cast<int>(character_.size()) < characterLength_) return;
  add(keys, fromPlainCharacter(utf8Point(character_)));
  character_.clear();
}

void KeyDecoder::abandonCharacter(std::vector<PcKey>& keys) {
  // Not a valid character: each byte is the code page 437 character of that
  // byte, as a terminal set to another character set meant it.
  for (char c : character_) keys.push_back(character(static_cast<std::uint8_t>(c)));
  character_.clear();
}

void KeyDecoder::expire(std::vector<PcKey>& keys) {
  if (!sequence_.empty()) {
    ParsedSequence parsed = parseSequence(sequence_);
    if (parsed.kind == ParsedSequence::complete) {
      add(keys, parsed.key);
      sequence_.clear();
    } else {
      abandonSequence(keys);
    }
  }
  if (!character_.empty()) abandonCharacter(keys);
}

}  // namespace kwartel::terminal_keys
