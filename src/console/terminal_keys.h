#pragma once
// What the terminal sends, turned into what the PC keyboard gave: character
// codes of code page 437, and for a function or cursor key the code 0 followed
// by its scan code. Pure, so tests feed it without a terminal.

#include <optional>
#include <string_view>
#include <vector>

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
inline bool isInterrupt(PcKey key) { return !key.special && key.code == 3; }

// A key that ncurses recognised (get_wch gave KEY_CODE_YES); nothing for a
// key the PC keyboard has no code for (mouse, resize, F11 and above).
std::optional<PcKey> fromCursesKey(int keyCode);

// Characters as get_wch gave them: typed text (Unicode, turned back into code
// page 437), control keys, and escape sequences that ncurses did not know
// (arrows, Home, F1 and the like from terminals whose description lacks
// them). An Esc that starts no complete sequence is the Esc key itself.
// Characters code page 437 has no code for are dropped: the PC could not
// type them.
std::vector<PcKey> fromCharacters(std::u32string_view characters);

}  // namespace kwartel::terminal_keys
