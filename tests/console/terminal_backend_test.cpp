#include "console/terminal_backend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

namespace kwartel {
namespace {

// Sets TERM for one test and puts the old value back.
class TermVariable {
 public:
  explicit TermVariable(const char* value) {
    if (const char* old = std::getenv("TERM")) old_ = old;
    if (value == nullptr)
      ::unsetenv("TERM");
    else
      ::setenv("TERM", value, 1);
  }
  ~TermVariable() {
    if (old_)
      ::setenv("TERM", old_->c_str(), 1);
    else
      ::unsetenv("TERM");
  }

 private:
  std::optional<std::string> old_;
};

std::string setUpError() {
  try {
    TerminalBackend backend;
  } catch (const std::runtime_error& error) { return error.what(); }
  return "";
}

TEST(ConsoleTerminalBackend, WithoutTermItRefusesWithAClearMessage) {
  TermVariable term(nullptr);
  EXPECT_NE(setUpError().find("TERM"), std::string::npos);
  TermVariable empty("");
  EXPECT_NE(setUpError().find("TERM"), std::string::npos);
}

TEST(ConsoleTerminalBackend, AnUnknownTerminalTypeIsNamedInTheMessage) {
  TermVariable term("kwartel-no-such-terminal");
  EXPECT_NE(setUpError().find("'kwartel-no-such-terminal'"), std::string::npos);
}

TEST(ConsoleTerminalBackend, ATerminalTypeThatCannotPlaceTheCursorIsRefusedByName) {
  TermVariable term("dumb");
  EXPECT_EQ(setUpError(),
            "cannot set up the terminal: terminal type 'dumb' cannot place the cursor; set TERM to the type of your "
            "terminal");
}

}  // namespace
}  // namespace kwartel
