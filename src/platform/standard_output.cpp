#include "platform/standard_output.h"

#include <cerrno>
#include <cstring>

#include "platform/file_error.h"

namespace kwartel {

void writeStandardOutput(std::FILE* output, std::string_view text, const char* what) {
  errno = 0;
  bool whole = std::fwrite(text.data(), 1, text.size(), output) == text.size();
  bool flushed = std::fflush(output) == 0;
  if (whole && flushed) return;
  int error = errno;
  std::clearerr(output);
  // Whatever the system said, a lost result is a write error (101): the
  // reason tells the rest.
  throw fileError(FileAccess::writing, what, "standard output",
                  IoStatus{0, error != 0 ? std::strerror(error) : "short write"});
}

}  // namespace kwartel
