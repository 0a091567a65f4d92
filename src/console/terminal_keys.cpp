#include "console/terminal_keys.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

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

}  // namespace

std::vector<int> readsOf(PcKey key) {
  if (key.special) return {key::special, key.code};
  return {key.code};
}

std::optional<PcKey> fromCursesKey(int keyCode) {
  if (keyCode >= KEY_F(1) && keyCode <= KEY_F(10)) return special(key::f1 + (keyCode - KEY_F(1)));
  switch (keyCode) {
    case KEY_UP: return special(key::up);
    case KEY_DOWN: return special(key::down);
    case KEY_LEFT: return special(key::left);
    case KEY_RIGHT: return special(key::right);
    case KEY_HOME:
    case KEY_A1:
    case KEY_FIND: return special(key::home);
    case KEY_END:
    case KEY_C1:
    case KEY_SELECT: return special(key::end);
    case KEY_PPAGE:
    case KEY_A3: return special(key::pageUp);
    case KEY_NPAGE:
    case KEY_C3: return special(key::pageDown);
    case KEY_IC: return special(key::insert);
    case KEY_DC: return special(key::del);
    case KEY_BTAB: return special(backTabScan);
    case KEY_ENTER: return character(key::enter);
    case KEY_BACKSPACE: return character(key::backspace);
    default: return std::nullopt;
  }
}

std::vector<PcKey> fromCharacters(std::u32string_view input) {
  std::vector<PcKey> keys;
  std::size_t i = 0;
  while (i < input.size()) {
    char32_t c = input[i];
    if (c != escapeCharacter) {
      if (auto pc = fromPlainCharacter(c)) keys.push_back(*pc);
      ++i;
      continue;
    }
    std::size_t rest = input.size() - i;
    if (rest >= 4 && input[i + 1] == '[' && input[i + 2] == '[' && input[i + 3] >= 'A' && input[i + 3] <= 'E') {
      // The Linux console's F1 to F5.
      keys.push_back(special(key::f1 + static_cast<int>(input[i + 3] - 'A')));
      i += 4;
      continue;
    }
    if (rest >= 2 && input[i + 1] == '[') {
      std::size_t j = i + 2;
      while (j < input.size() && isParameter(input[j])) ++j;
      std::u32string_view parameters = input.substr(i + 2, j - (i + 2));
      while (j < input.size() && isIntermediate(input[j])) ++j;
      if (j < input.size() && isFinal(input[j])) {
        std::optional<PcKey> pc =
            input[j] == '~' ? fromTildeNumber(firstParameter(parameters)) : fromFinalLetter(input[j]);
        if (pc) keys.push_back(*pc);  // a complete sequence the PC has no key for is dropped whole
        i = j + 1;
        continue;
      }
    } else if (rest >= 3 && input[i + 1] == 'O' && isFinal(input[i + 2])) {
      if (auto pc = fromKeypad(input[i + 2])) keys.push_back(*pc);
      i += 3;
      continue;
    }
    // No sequence: the Esc key itself, and what follows is typed text (Alt
    // with a letter arrives this way too).
    keys.push_back(character(key::escape));
    ++i;
  }
  return keys;
}

}  // namespace kwartel::terminal_keys
