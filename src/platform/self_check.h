#pragma once
// The program checks at start-up that its own file is unaltered: a digest of
// the executable is written into it after linking (tools/seal.cpp) and
// compared with the file the process runs from.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kwartel {

class SelfCheck {
 public:
  virtual ~SelfCheck() = default;
  virtual bool executableIntact() = 0;
};

// The real check of the running executable (/proc/self/exe).
class ExecutableSelfCheck : public SelfCheck {
 public:
  bool executableIntact() override;
};

namespace seal {
// The seal is a marker followed by 16 hex digits; the digest covers the
// whole file with those 16 digits read as '0'.
inline constexpr std::string_view marker = "KWARTEL-SEAL-7f3a9c:";
inline constexpr std::size_t digitCount = 16;

// Offset of the seal's digits in an image, or npos.
std::size_t findSeal(std::string_view image);
std::uint64_t digestOf(std::string_view image, std::size_t sealDigits);
std::string hexDigits(std::uint64_t digest);
// True when the image carries a seal whose digits match its digest.
bool imageIntact(std::string_view image);
}  // namespace seal

}  // namespace kwartel
