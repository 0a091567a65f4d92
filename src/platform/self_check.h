#pragma once
// The program checks at start-up that its own file is unaltered: a digest of
// the executable is written into it after linking (tools/seal.cpp, installed
// as kwartel-seal, which also seals a program again after a packager's
// patch) and compared with the file the process runs from.
//
// The digest covers what the loader maps: the contents of the loadable
// segments named by the ELF program headers. Every packager strips the
// binary, and strip and objcopy --strip-debug only drop sections outside
// those segments and rewrite the section table, whose place the ELF header
// records: those header fields are read as zero. A changed byte of code or
// data still fails the check; bytes that no segment holds do not count.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// The seal is a marker followed by 16 hex digits, in the program's data; the
// digest covers the loaded segments with those 16 digits read as '0'.
inline constexpr std::string_view marker = "KWARTEL-SEAL-7f3a9c:";
inline constexpr std::size_t digitCount = 16;

// Bytes of the file: from `offset`, `size` of them.
struct FileSpan {
  std::size_t offset = 0;
  std::size_t size = 0;
};

// The file contents of the loadable segments (PT_LOAD), in the program
// headers' order; nothing when the image is no ELF file in this machine's
// byte order, has no loadable segment, or names bytes beyond its end.
std::optional<std::vector<FileSpan>> loadedSegments(std::string_view image);

// Whether the seal's digits at `sealDigits` lie inside one of the segments.
bool sealLoaded(const std::vector<FileSpan>& segments, std::size_t sealDigits);

// Offset of the seal's digits in an image, or npos.
std::size_t findSeal(std::string_view image);
// The digest of a run of bytes, given in parts of any size: the bytes as
// little-endian 64-bit words, the last one filled up with zero bytes, dealt
// in turn to four lanes. A lane takes a word as FNV-1a takes a byte (xor,
// then times FNV's 64-bit prime) and folds the product's high half into
// its low half; at the end the four lanes and the number of bytes go in
// turn through that same step, from the first lane's value. A word at a
// time, since every run of the program digests its own file.
class Digest {
 public:
  Digest();
  void add(std::string_view bytes);
  // Of the bytes added so far.
  std::uint64_t value() const;

 private:
  static constexpr std::size_t blockSize = 32;  // a word for each lane
  void addBlocks(const char* bytes, std::size_t blocks);
  std::array<std::uint64_t, 4> lanes_{};
  std::array<char, blockSize> pending_{};
  std::size_t pendingSize_ = 0;
  std::uint64_t count_ = 0;
};
std::uint64_t digestOfBytes(std::string_view bytes);
// The digest of the loaded segments, the seal's digits (at `sealDigits`,
// npos for none) read as '0' and the ELF header's section-table fields as
// zero bytes; nothing when the image has no loaded segments.
std::optional<std::uint64_t> digestOf(std::string_view image, std::size_t sealDigits);
std::string hexDigits(std::uint64_t digest);
// True when the image carries a seal inside a loaded segment whose digits
// match its digest.
bool imageIntact(std::string_view image);
}  // namespace seal

}  // namespace kwartel
