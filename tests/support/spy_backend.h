#pragma once
// A test double: keys from a string as in scripted mode, and a hook for
// each call the console makes, which sees the screen as it was handed over
// (before a key is read, when the program says it is busy, at the end).
// Whether it shows the screen while busy is the test's to say, as a
// terminal does (the default) or does not.

#include <cstddef>
#include <functional>
#include <string>

#include "console/backend.h"
#include "console/scripted_backend.h"

namespace kwartel::test {

class SpyBackend : public ConsoleBackend {
 public:
  using Hook = std::function<void(const ScreenBuffer&)>;

  explicit SpyBackend(std::string keys) : keys_(std::move(keys)) {}

  int readKey(const ScreenBuffer& screen) override {
    if (onReadKey) onReadKey(screen);
    return keys_.readKey(screen);
  }
  void busy(const ScreenBuffer& screen) override {
    if (onBusy) onBusy(screen);
  }
  bool showsBusy() const override { return showingBusy; }
  void finish(const ScreenBuffer& screen) override {
    if (onFinish) onFinish(screen);
    keys_.finish(screen);
  }
  std::size_t keysLeft() const { return keys_.keysLeft(); }

  Hook onReadKey;
  Hook onBusy;
  Hook onFinish;
  bool showingBusy = true;

 private:
  ScriptedBackend keys_;
};

}  // namespace kwartel::test
