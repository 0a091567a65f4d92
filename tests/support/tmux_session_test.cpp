// The real terminal the journeys run in cleans up after itself: its server
// and the socket file of that server.

#include "support/tmux_session.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kwartel {
namespace {

TEST(TmuxSession, RemovesItsServerAndItsSocketWhenItGoes) {
  if (!test::haveTmux()) GTEST_SKIP() << "tmux is not installed";
  std::string socket;
  {
    test::TmuxSession session(80, 25, "tmux-256color");
    ASSERT_TRUE(session.started());
    socket = session.socketPath();
    ASSERT_FALSE(socket.empty());
    EXPECT_TRUE(std::filesystem::exists(socket)) << socket;
  }
  EXPECT_FALSE(std::filesystem::exists(socket)) << socket;
  int status = 0;
  test::run("tmux -S " + test::shellQuoted(socket) + " has-session >/dev/null 2>&1", &status);
  EXPECT_NE(status, 0) << "the server still answers";
}

}  // namespace
}  // namespace kwartel
