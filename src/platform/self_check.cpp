#include "platform/self_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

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

}  // namespace

// The seal's place in the executable, found in the file by its marker; the
// seal tool writes the digest over the zeros after linking. Writable and
// used, so the compiler neither drops it nor merges it with the marker's
// own text, which findSeal tells apart by the digits that follow.
[[gnu::used]] std::array<char, sealSize + 1> storage = unsealed();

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

// 64-bit FNV-1a: simple and enough to notice a changed file; the seal is
// not meant to stand up to someone who rewrites it on purpose.
std::uint64_t digestOf(std::string_view image, std::size_t sealDigits) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (std::size_t i = 0; i < image.size(); ++i) {
    bool inSeal = sealDigits != std::string_view::npos && i >= sealDigits && i - sealDigits < digitCount;
    hash ^= static_cast<unsigned char>(inSeal ? '0' : image[i]);
    hash *= 1099511628211ULL;
  }
  return hash;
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
  return image.substr(at, digitCount) == hexDigits(digestOf(image, at));
}

}  // namespace seal

bool ExecutableSelfCheck::executableIntact() {
  int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
  // A program file that cannot be read cannot be vouched for.
  if (fd < 0) return false;
  std::string image;
  char chunk[64 * 1024];
  for (;;) {
    ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    image.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return seal::imageIntact(image);
}

}  // namespace kwartel
