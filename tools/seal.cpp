// Writes the executable's digest into its seal after linking, so that the
// program can tell at start-up whether its file has been changed. Run on an
// already sealed file it writes the same digits again, and a stripped copy
// of a sealed file is sealed already: the digest covers only the loaded
// segments, which strip leaves as they are.

#include <cstdio>
#include <string>

#include "platform/posix_file_system.h"
#include "platform/self_check.h"

namespace {

int fail(const std::string& file, const std::string& why) {
  std::fprintf(stderr, "kwartel-seal: %s: %s\n", file.c_str(), why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kwartel;
  if (argc != 2) {
    std::fprintf(stderr, "usage: kwartel-seal EXECUTABLE\n");
    return 2;
  }
  const std::string path = argv[1];
  PosixFileSystem files;
  IoStatus status;

  // Written in place: the file keeps its permissions, owner and inode.
  auto file = files.open(path, OpenMode::readWrite, status);
  if (!file) return fail(path, "cannot open: " + status.reason);
  std::uint64_t size = 0;
  status = file->size(size);
  if (!status.ok()) return fail(path, "cannot read its size: " + status.reason);
  std::string image(size, '\0');
  std::size_t got = 0;
  status = file->read(image.data(), image.size(), got);
  if (!status.ok()) return fail(path, "cannot read: " + status.reason);
  if (got != image.size()) return fail(path, "the file shrank while it was read");

  std::optional<std::vector<seal::FileSpan>> segments = seal::loadedSegments(image);
  if (!segments) return fail(path, "not an ELF executable of this machine, or its program headers are damaged");
  std::size_t at = seal::findSeal(image);
  if (at == std::string::npos) return fail(path, "no seal found");
  if (seal::findSeal(std::string_view(image).substr(at + seal::digitCount)) != std::string::npos)
    return fail(path, "more than one seal found");
  if (!seal::sealLoaded(*segments, at)) return fail(path, "the seal lies outside the loaded segments");

  std::string digits = seal::hexDigits(*seal::digestOf(image, at));
  status = file->seek(at);
  if (status.ok()) status = file->write(digits.data(), digits.size());
  if (status.ok()) status = file->sync();
  if (status.ok()) status = file->close();
  if (!status.ok()) return fail(path, "cannot write the seal: " + status.reason);
  return 0;
}
