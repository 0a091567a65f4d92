#include "platform/standard_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/bytes_file.h"
#include "platform/posix_file_system.h"
#include "platform/program_end.h"

namespace kwartel {

namespace {

IoStatus failed(int error, bool writing) { return IoStatus{dosErrorFromErrno(error, writing), std::strerror(error)}; }

// A stream cannot seek: a pipe cannot, and a file given as standard input
// is read as the stream it was given as.
IoStatus noPosition() { return IoStatus{dos::accessDenied, "a stream has no position to go to"}; }

class StandardStream final : public File {
 public:
  explicit StandardStream(int fd) : fd_(fd) {}

  IoStatus read(void* buffer, std::size_t n, std::size_t& got) override {
    got = 0;
    char* bytes = static_cast<char*>(buffer);
    while (got < n) {
      ssize_t r = ::read(fd_, bytes + got, n - got);
      if (r < 0) {
        if (errno == EINTR) continue;
        return failed(errno, false);
      }
      if (r == 0) break;
      got += static_cast<std::size_t>(r);
    }
    return {};
  }
  IoStatus write(const void* buffer, std::size_t n) override {
    const char* bytes = static_cast<const char*>(buffer);
    for (std::size_t done = 0; done < n;) {
      ssize_t w = ::write(fd_, bytes + done, n - done);
      if (w < 0) {
        if (errno == EINTR) continue;
        return failed(errno, true);
      }
      if (w == 0) return IoStatus{dos::diskWriteError, "short write"};
      done += static_cast<std::size_t>(w);
    }
    return {};
  }
  IoStatus seek(std::uint64_t) override { return noPosition(); }
  IoStatus size(std::uint64_t& bytes) override {
    bytes = 0;
    return noPosition();
  }
  // What is written has gone to the reader of the stream: nothing to wait for.
  IoStatus sync() override { return {}; }
  IoStatus close() override { return {}; }

 private:
  int fd_;
};

// Bytes read once and held: a file that can go back to any place.
class HeldBytes final : public BytesFile {
 public:
  explicit HeldBytes(std::string bytes) : HeldBytes(std::make_unique<std::string>(std::move(bytes))) {}

 private:
  explicit HeldBytes(std::unique_ptr<std::string> bytes) : BytesFile(*bytes), bytes_(std::move(bytes)) {}
  std::unique_ptr<std::string> bytes_;
};

}  // namespace

std::unique_ptr<File> openStandardInput(IoStatus& status) {
  StandardStream input(STDIN_FILENO);
  std::string bytes;
  constexpr std::size_t step = 1 << 20;
  for (;;) {
    const std::size_t had = bytes.size();
    bytes.resize(had + step);
    std::size_t got = 0;
    status = input.read(bytes.data() + had, step, got);
    bytes.resize(had + got);
    if (!status.ok()) return nullptr;
    if (got < step) break;
  }
  return std::make_unique<HeldBytes>(std::move(bytes));
}
std::unique_ptr<File> openStandardOutput() { return std::make_unique<StandardStream>(STDOUT_FILENO); }

}  // namespace kwartel
