/*
 * Feeds keys from a fixed string or from a descriptor read in blocks, with keys_ and position_ as
 * the buffer for both, and turns the last screen into text. A negative descriptor selects the
 * string.
 */
#include "console/scripted_backend.h"

#include <unistd.h>

#include <cerrno>

#include "console/cp437.h"
#include "platform/program_end.h"
#include "platform/standard_output.h"

namespace kwartel {

ScriptedBackend::ScriptedBackend(std::string keys) : keys_(std::move(keys)) {}

ScriptedBackend::ScriptedBackend(int inputFd, std::FILE* output) : inputFd_(inputFd), output_(output) {}

int ScriptedBackend::nextByte() {
  if (inputFd_ < 0) {
    if (position_ >= keys_.size()) return -1;
    return static_cast<unsigned char>(keys_[position_++]);
  }
  if (position_ >= keys_.size()) {
    keys_.resize(4096);
    ssize_t got;
    do { got = ::read(inputFd_, keys_.data(), keys_.size()); } while (got < 0 && errno == EINTR);
    // End of input and a failed read both leave the buffer empty and give -1.
    keys_.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    position_ = 0;
    if (got <= 0) return -1;
  }
  return static_cast<unsigned char>(keys_[position_++]);
}

int ScriptedBackend::readKey(const ScreenBuffer&) {
  int byte = nextByte();
  // The flag outlives the call, so a pair split over two reads still counts once: 13 10 65 gives
  // 13, then 65.
  if (byte == '\n' && afterCarriageReturn_) byte = nextByte();  // 13 10 is one Enter
  afterCarriageReturn_ = byte == '\r';
  if (byte < 0) throw ProgramEnd{exitInputExhausted, "kwartel: scripted input ran out while a key was awaited"};
  return byte == '\n' ? '\r' : byte;
}

void ScriptedBackend::finish(const ScreenBuffer& screen) {
  if (output_ == nullptr) return;
  writeFinalScreen(screen, output_);
}

void writeFinalScreen(const ScreenBuffer& screen, std::FILE* output) {
  writeStandardOutput(output, screenAsText(screen), "writing the last screen");
}

std::string screenAsText(const ScreenBuffer& screen) {
  std::string text;
  for (int row = 1; row <= ScreenBuffer::rows; ++row) {
    std::string codes = screen.rowCodes(row);
    // Done before trimming, so that trailing zero codes are removed too.
    for (char& c : codes)
      if (c == 0) c = ' ';
    // On a blank row the search gives npos, and npos + 1 is 0, so the whole row goes.
    codes.erase(codes.find_last_not_of(' ') + 1);
    text += cp437::toUtf8(codes);
    text += '\n';
  }
  return text;
}

}  // namespace kwartel
