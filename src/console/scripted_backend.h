#pragma once
// Scripted mode, when standard input is not a terminal: the keys are the
// bytes of the input (byte 10 is Enter too; 13 followed by 10 counts once).
// When the program ends by itself, the final screen goes to the output as 25
// lines of UTF-8 with trailing blanks removed (a signal ends it with nothing
// written). Input that runs out while a key is awaited ends the program with
// exit code 1. Tests, benchmarks and batch users drive the program this way.

#include <cstdio>
#include <string>

#include "console/backend.h"

namespace kwartel {

class ScriptedBackend : public ConsoleBackend {
 public:
  // Keys from a string; the final screen is not written anywhere.
  explicit ScriptedBackend(std::string keys);
  // Keys read from a file descriptor; the final screen written to `output`.
  ScriptedBackend(int inputFd, std::FILE* output);

  int readKey(const ScreenBuffer& screen) override;
  void busy(const ScreenBuffer&) override {}
  bool showsBusy() const override { return false; }
  void finish(const ScreenBuffer& screen) override;

  // Keys not yet read (string input only): how a test sees whether a
  // question was asked at all.
  std::size_t keysLeft() const { return keys_.size() - position_; }

 private:
  int nextByte();  // -1 at the end of the input
  std::string keys_;
  std::size_t position_ = 0;
  int inputFd_ = -1;
  std::FILE* output_ = nullptr;
  bool afterCarriageReturn_ = false;
};

// The screen as 25 lines of UTF-8, trailing blanks removed, code 0 a blank.
std::string screenAsText(const ScreenBuffer& screen);

// Writes the final screen as text (screenAsText) to `output`: scripted
// mode's, and the terminal's when standard output is redirected. A failed
// or short write is a run-time error 101 naming standard output: a script
// that keeps the last screen must not be told all went well without it.
void writeFinalScreen(const ScreenBuffer& screen, std::FILE* output);

}  // namespace kwartel
