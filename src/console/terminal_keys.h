#pragma once
// What the terminal sends, turned into what the PC keyboard gave: character
// codes of code page 437, and for a function or cursor key the code 0 followed
// by its scan code. The decoder takes the terminal's bytes one at a time, as
// the terminal back end reads them; it is pure, so tests and the fuzzer feed
// it byte strings without a terminal.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"

namespace kwartel::terminal_keys {

// One key as the PC's keyboard read gave it: a character, or a special key
// (the two reads 0 and `code`, its scan code).
struct PcKey {
  bool special = false;
  int code = 0;
  bool operator==(const PcKey&) const = default;
};

inline PcKey character(int code) { return {false, code}; }
inline PcKey special(int scanCode) { return {true, scanCode}; }

// The successive key reads one key gives: {code} or {0, scan code}.
std::vector<int> readsOf(PcKey key);
// Ctrl-C, which in raw mode comes as a character and ends the program.
inline bool isInterrupt(PcKey key) { return !key.special && key.code == key::ctrlC; }
// Ctrl-Z, which in raw mode comes as a character and suspends the program.
inline bool isSuspend(PcKey key) { return !key.special && key.code == 26; }

// A key's sequence as the terminal's description (terminfo) gives it.
struct KeySequence {
  std::string bytes;
  PcKey key;
};

// The terminfo capabilities of the keys the PC keyboard has.
struct KeyCapability {
  const char* name;
  PcKey key;
};
const std::vector<KeyCapability>& keyCapabilities();

// Typed bytes into PC keys. UTF-8 is decoded and turned back into code page
// 437; a byte that does not start or continue a valid UTF-8 character is one
// key, the code page 437 character of that byte. Escape sequences become
// special keys: the terminal's own (from its description, those that start
// with Esc), and the ECMA-48 forms that terminals send for cursor and
// function keys; a complete sequence the PC has no key for is dropped whole.
// An Esc that starts no sequence is the Esc key itself, and what follows is
// typed text. Characters code page 437 has no code for are dropped: the PC
// could not type them. Enter, Esc and Ctrl-C end whatever came before them.
class KeyDecoder {
 public:
  explicit KeyDecoder(std::vector<KeySequence> terminalSequences = {});

  // What the bytes held back wait for: nothing is held back, the rest of an
  // escape sequence (wait the escape delay), or the rest of a character
  // (which may come in a later read).
  enum class Wait { nothing, sequence, character };
  Wait waiting() const;

  // One byte from the terminal; the keys it completes are appended to `keys`.
  void feed(std::uint8_t byte, std::vector<PcKey>& keys);
  // Nothing more came in time: the bytes held back become keys.
  void expire(std::vector<PcKey>& keys);

 private:
  void feedPlain(std::uint8_t byte, std::vector<PcKey>& keys);
  void feedSequence(std::uint8_t byte, std::vector<PcKey>& keys);
  void feedCharacter(std::uint8_t byte, std::vector<PcKey>& keys);
  void abandonSequence(std::vector<PcKey>& keys);
  void abandonCharacter(std::vector<PcKey>& keys);

  std::vector<KeySequence> terminalSequences_;
  std::string sequence_;   // an escape sequence so far, from its Esc
  std::string character_;  // a UTF-8 character so far, from its first byte
  int characterLength_ = 0;
};

}  // namespace kwartel::terminal_keys
