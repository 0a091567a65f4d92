#include "platform/self_check.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

namespace kwartel {

namespace seal {

namespace {

constexpr std::size_t sealSize = marker.size() + digitCount;

constexpr std::array<char, sealSize + 1> unsealed() {
  std::array<char, sealSize + 1> bytes{};
  for (std::size_t i = 0; i < marker.size(); ++i) bytes[i] = marker[i];
  for (std::size_t i = marker.size(); i < sealSize; ++i) bytes[i] = '0';
  return bytes;
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

constexpr unsigned char nativeByteOrder = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;

template <typename T>
bool readAt(std::string_view image, std::uint64_t offset, T& value) {
  if (offset > image.size() || image.size() - offset < sizeof(T)) return false;
  std::memcpy(&value, image.data() + offset, sizeof(T));
  return true;
}

// The header fields that say where the section table lies and how big it
// is: strip rewrites them. The ones from e_shentsize on stand together.
struct SectionTableFields {
  FileSpan offsetField;
  FileSpan sizeFields;
};

template <typename Header>
constexpr SectionTableFields sectionTableFields() {
  return {{offsetof(Header, e_shoff), sizeof(Header{}.e_shoff)},
          {offsetof(Header, e_shentsize),
           offsetof(Header, e_shstrndx) + sizeof(Header{}.e_shstrndx) - offsetof(Header, e_shentsize)}};
}

template <typename Header, typename ProgramHeader>
std::optional<std::vector<FileSpan>> segmentsOf(std::string_view image) {
  Header header{};
  if (!readAt(image, 0, header)) return std::nullopt;
  if (header.e_phentsize < sizeof(ProgramHeader) || header.e_phnum == 0 || header.e_phnum == PN_XNUM)
    return std::nullopt;
  std::vector<FileSpan> segments;
  for (std::uint64_t i = 0; i < header.e_phnum; ++i) {
    ProgramHeader entry{};
    if (!readAt(image, header.e_phoff + i * header.e_phentsize, entry)) return std::nullopt;
    if (entry.p_type != PT_LOAD || entry.p_filesz == 0) continue;
    if (entry.p_offset > image.size() || image.size() - entry.p_offset < entry.p_filesz) return std::nullopt;
    segments.push_back({static_cast<std::size_t>(entry.p_offset), static_cast<std::size_t>(entry.p_filesz)});
  }
  if (segments.empty()) return std::nullopt;
  return segments;
}

bool within(std::size_t at, const FileSpan& span) { return at >= span.offset && at - span.offset < span.size; }

}  // namespace

std::optional<std::vector<FileSpan>> loadedSegments(std::string_view image) {
  if (image.size() < EI_NIDENT || std::memcmp(image.data(), ELFMAG, SELFMAG) != 0) return std::nullopt;
  if (static_cast<unsigned char>(image[EI_DATA]) != nativeByteOrder) return std::nullopt;
  switch (image[EI_CLASS]) {
    case ELFCLASS64: return segmentsOf<Elf64_Ehdr, Elf64_Phdr>(image);
    case ELFCLASS32: return segmentsOf<Elf32_Ehdr, Elf32_Phdr>(image);
    default: return std::nullopt;
  }
}

// The seal's place in the executable, found in the file by its marker; the
// seal tool writes the digest over the zeros after linking. Writable and
// used, so the compiler neither drops it nor merges it with the marker's
// own text, which findSeal tells apart by the digits that follow.
[[gnu::used]] std::array<char, sealSize + 1> storage = unsealed();

bool sealLoaded(const std::vector<FileSpan>& segments, std::size_t sealDigits) {
  for (const FileSpan& segment : segments)
    if (within(sealDigits, segment) && within(sealDigits + digitCount - 1, segment)) return true;
  return false;
}

std::size_t findSeal(std::string_view image) {
  std::size_t from = 0;
  for (;;) {
    std::size_t at = image.find(marker, from);
    if (at == std::string_view::npos) return at;
    std::size_t digits = at + marker.size();
    if (image.size() - digits >= digitCount) {
      bool allHex = true;
      for (std::size_t i = 0; i < digitCount && allHex; ++i) allHex = isHexDigit(image[digits + i]);
      if (allHex) return digits;
    }
    from = at + 1;
  }
}

// FNV-1a's constants, taken a word at a time: simple and enough to notice a
// changed file; the seal is not meant to stand up to someone who rewrites
// it on purpose.
constexpr std::uint64_t fnvOffsetBasis = 14695981039346656037ULL;
constexpr std::uint64_t fnvPrime = 1099511628211ULL;

namespace {

// One step of a lane. For a given word it maps the lane's value one to one,
// so a changed word always changes the lane; the fold carries the high bits
// of the product, which the multiplication never moves down, into the low
// ones.
std::uint64_t mix(std::uint64_t lane, std::uint64_t word) {
  lane = (lane ^ word) * fnvPrime;
  return lane ^ (lane >> 32);
}

std::uint64_t littleEndianWord(const char* bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

}  // namespace

Digest::Digest() {
  for (std::size_t i = 0; i < lanes_.size(); ++i) lanes_[i] = fnvOffsetBasis + i;
}

void Digest::addBlocks(const char* bytes, std::size_t blocks) {
  // Four lanes apart, so that four multiplications are under way at once
  // rather than each waiting for the one before.
  std::uint64_t l0 = lanes_[0], l1 = lanes_[1], l2 = lanes_[2], l3 = lanes_[3];
  for (std::size_t b = 0; b < blocks; ++b, bytes += blockSize) {
    l0 = mix(l0, littleEndianWord(bytes));
    l1 = mix(l1, littleEndianWord(bytes + 8));
    l2 = mix(l2, littleEndianWord(bytes + 16));
    l3 = mix(l3, littleEndianWord(bytes + 24));
  }
  lanes_ = {l0, l1, l2, l3};
}

void Digest::add(std::string_view bytes) {
  count_ += bytes.size();
  if (pendingSize_ != 0) {
    std::size_t taken = std::min(bytes.size(), blockSize - pendingSize_);
    std::memcpy(pending_.data() + pendingSize_, bytes.data(), taken);
    pendingSize_ += taken;
    bytes.remove_prefix(taken);
    if (pendingSize_ < blockSize) return;
    addBlocks(pending_.data(), 1);
    pendingSize_ = 0;
  }
  std::size_t blocks = bytes.size() / blockSize;
  addBlocks(bytes.data(), blocks);
  bytes.remove_prefix(blocks * blockSize);
  std::memcpy(pending_.data(), bytes.data(), bytes.size());
  pendingSize_ = bytes.size();
}

std::uint64_t Digest::value() const {
  std::array<std::uint64_t, 4> lanes = lanes_;
  // The words of an unfinished block, the last filled up with zero bytes.
  std::array<char, blockSize> last{};
  std::memcpy(last.data(), pending_.data(), pendingSize_);
  for (std::size_t i = 0; i * 8 < pendingSize_; ++i) lanes[i] = mix(lanes[i], littleEndianWord(last.data() + i * 8));
  std::uint64_t value = lanes[0];
  for (std::size_t i = 1; i < lanes.size(); ++i) value = mix(value, lanes[i]);
  // The count tells bytes of zeros at the end from the filling.
  return mix(value, count_);
}

std::uint64_t digestOfBytes(std::string_view bytes) {
  Digest digest;
  digest.add(bytes);
  return digest.value();
}

std::optional<std::uint64_t> digestOf(std::string_view image, std::size_t sealDigits) {
  std::optional<std::vector<FileSpan>> segments = loadedSegments(image);
  if (!segments) return std::nullopt;
  const SectionTableFields fields =
      image[EI_CLASS] == ELFCLASS64 ? sectionTableFields<Elf64_Ehdr>() : sectionTableFields<Elf32_Ehdr>();
  const FileSpan seal{sealDigits, sealDigits == std::string_view::npos ? 0 : digitCount};
  // The bytes the digest reads otherwise than as they stand; between them
  // the bytes go to the digest as they stand, in one piece.
  const FileSpan special[] = {seal, fields.offsetField, fields.sizeFields};
  auto isSpecial = [&special](std::size_t at) {
    return within(at, special[0]) || within(at, special[1]) || within(at, special[2]);
  };
  Digest digest;
  for (const FileSpan& segment : *segments) {
    const std::size_t end = segment.offset + segment.size;
    for (std::size_t i = segment.offset; i < end;) {
      if (isSpecial(i)) {
        digest.add(within(i, seal) ? "0" : std::string_view("\0", 1));
        ++i;
        continue;
      }
      // Up to the next special byte no byte is one.
      std::size_t stop = end;
      for (const FileSpan& span : special)
        if (span.size != 0 && span.offset > i && span.offset < stop) stop = span.offset;
      digest.add(image.substr(i, stop - i));
      i = stop;
    }
  }
  return digest.value();
}

std::string hexDigits(std::uint64_t digest) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text(digitCount, '0');
  for (std::size_t i = digitCount; i-- > 0;) {
    text[i] = digits[digest & 15];
    digest >>= 4;
  }
  return text;
}

bool imageIntact(std::string_view image) {
  std::size_t at = findSeal(image);
  if (at == std::string_view::npos) return false;
  std::optional<std::vector<FileSpan>> segments = loadedSegments(image);
  if (!segments) return false;
  // Digits that no segment holds would vouch for nothing the program runs.
  if (!sealLoaded(*segments, at)) return false;
  std::optional<std::uint64_t> digest = digestOf(image, at);
  return digest && image.substr(at, digitCount) == hexDigits(*digest);
}

}  // namespace seal

bool ExecutableSelfCheck::executableIntact() {
  int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  // A program file that cannot be read cannot be vouched for.
  if (fd < 0) return false;
  // Mapped, not read: no buffer on the stack (every run starts here, under
  // a small stack limit too), no copy, and the symbols and debug
  // information that no segment holds are not read. The loader mapped
  // this same file, so it can be mapped.
  struct stat info {};
  void* mapped = MAP_FAILED;
  if (::fstat(fd, &info) == 0 && info.st_size > 0)
    mapped = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (mapped == MAP_FAILED) return false;
  const std::size_t size = static_cast<std::size_t>(info.st_size);
  bool intact = seal::imageIntact(std::string_view(static_cast<const char*>(mapped), size));
  ::munmap(mapped, size);
  return intact;
}

}  // namespace kwartel
