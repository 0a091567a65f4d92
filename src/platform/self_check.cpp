#include "platform/self_check.h"

namespace kwartel {

bool ExecutableSelfCheck::executableIntact() { return true; }
namespace seal {
std::size_t findSeal(std::string_view) { return std::string_view::npos; }
std::uint64_t digestOf(std::string_view, std::size_t) { return 0; }
std::string hexDigits(std::uint64_t) { return {}; }
bool imageIntact(std::string_view) { return true; }
}  // namespace seal

}  // namespace kwartel
