/*
 * Reads the number digit by digit and stores it only once the whole text has passed, so a failed
 * call leaves `value` unchanged.
 */
#include "platform/dos_text.h"

namespace kwartel {

bool parseDosInteger(std::string_view text, long long& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return false;
  long long result = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return false;
    // Tested before multiplying, so `result` never exceeds 9e18 and cannot overflow.
    if (result > (9'000'000'000'000'000'000LL - (c - '0')) / 10) return false;
    result = result * 10 + (c - '0');
  }
  value = negative ? -result : result;
  return true;
}

}  // namespace kwartel
