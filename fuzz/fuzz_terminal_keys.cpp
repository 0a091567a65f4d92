// The terminal back end's key path fed random bytes: the decoder the back end
// feeds every byte it reads, with the waits for the rest of a sequence or a
// character running out at random places, as reads and slow links cut the
// bytes. The first byte says how many of the following bytes say where a wait
// runs out (one bit per key byte); the rest are what the terminal sent.
// Whatever came before, Enter and Ctrl-C must come out at once, Esc when its
// wait is up, and no byte may give more than one key.

#include <cstdint>
#include <string>
#include <vector>

#include "console/terminal_keys.h"
#include "fuzz_support.h"

namespace {

using namespace kwartel::terminal_keys;

bool validScanCode(int code) {
  // Ctrl-@, Shift-Tab, F1-F10, and the cursor block.
  return code == 3 || code == 15 || (code >= 59 && code <= 68) || (code >= 71 && code <= 83);
}

void check(const std::vector<PcKey>& keys) {
  for (PcKey key : keys)
    if (key.special ? !validScanCode(key.code) : (key.code < 0 || key.code > 0xFF)) __builtin_trap();
}

// What the back end's description may add: a few terminals' own sequences,
// one of them (VT52's) the prefix of nothing the ECMA-48 forms know.
const std::vector<KeySequence>& ownSequences() {
  static const std::vector<KeySequence> sequences = {
      {"\x1bOA", special(72)},
      {"\x1b[15~", special(63)},
      {"\x1b"
       "A",
       special(72)},
      {"\x1b?p", character('0')},
      {"\x1b[[A", special(59)},
  };
  return sequences;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kwartel::fuzz::ByteSource in(data, size);
  std::string cuts = in.take(in.next() % 32);
  std::string typed = in.take(in.restSize());

  KeyDecoder decoder(ownSequences());
  std::vector<PcKey> keys;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    decoder.feed(static_cast<std::uint8_t>(typed[i]), keys);
    std::size_t bit = i % (cuts.size() * 8 + 1);
    if (bit < cuts.size() * 8 && (static_cast<std::uint8_t>(cuts[bit / 8]) >> (bit % 8)) & 1) decoder.expire(keys);
  }
  check(keys);
  if (keys.size() > typed.size()) __builtin_trap();

  // Enter, Ctrl-C and Ctrl-Z after whatever is held back: out at once,
  // nothing held back after them.
  for (std::uint8_t last : {std::uint8_t{0x0D}, std::uint8_t{0x03}, std::uint8_t{0x1A}}) {
    KeyDecoder after = decoder;
    std::vector<PcKey> out;
    after.feed(last, out);
    int expected = last == 0x0D ? 13 : last;
    if (out.empty() || out.back() != character(expected) || after.waiting() != KeyDecoder::Wait::nothing)
      __builtin_trap();
    check(out);
  }
  // Esc: held back for a sequence, the Esc key when the wait is up.
  KeyDecoder after = decoder;
  std::vector<PcKey> out;
  after.feed(0x1B, out);
  if (after.waiting() != KeyDecoder::Wait::sequence) __builtin_trap();
  after.expire(out);
  if (out.empty() || out.back() != character(27) || after.waiting() != KeyDecoder::Wait::nothing) __builtin_trap();
  check(out);
  return 0;
}
