#pragma once
// Tests as two users on one disk: a victim and another user who plants
// links in a folder they share. Root makes the files of both; the step
// under test runs in a forked child that has become the victim. No
// accounts are needed: the numbers are users nobody has.

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/test_support.h"

namespace kwartel::test {

inline constexpr uid_t victimUser = 4242;
inline constexpr uid_t otherUser = 4243;

// Why two users cannot be had here; "" when they can.
inline std::string whyNoTwoUsers() {
  if (::geteuid() != 0) return "only root can make files of two other users";
  return {};
}

// What the child said and how it ended.
struct AsUser {
  int exitCode = -1;  // 200: the child could not become the user
  std::string said;
};

// `step` run in a child as `user` (its group the same number, no other
// groups): the exit code is what it returns, and what it writes to `said`
// comes back.
inline AsUser runAs(uid_t user, const std::function<int(std::string& said)>& step) {
  int pipe[2];
  AsUser result;
  if (::pipe(pipe) != 0) return result;
  pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    if (::setgroups(0, nullptr) != 0 || ::setresgid(user, user, user) != 0 || ::setresuid(user, user, user) != 0)
      ::_exit(200);
    std::string said;
    int code = step(said);
    if (::write(pipe[1], said.data(), said.size()) < 0) ::_exit(201);
    ::_exit(code);
  }
  ::close(pipe[1]);
  char buffer[512];
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) result.said.append(buffer, n);
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// The shared folders of a test folder T (mode 0755, root's):
//   T/S     sticky and everyone's (01777, root's), as /tmp
//   T/open  everyone's but not sticky (0777, root's)
//   T/M     the other user's own (0755)
//   T/home  the victim's (0755), holding T/home/file, the victim's (0600)
struct SharedFolders {
  TempFolder folder;
  std::string victimsBytes = "the victim's own file\n";

  SharedFolders() {
    ::chmod(folder.path().c_str(), 0755);
    make("S", 01777, 0);
    make("open", 0777, 0);
    make("M", 0755, otherUser);
    make("home", 0755, victimUser);
    folder.write("home/file", victimsBytes);
    own("home/file", victimUser, 0600);
  }
  void make(const std::string& name, mode_t mode, uid_t owner) const {
    std::filesystem::create_directory(folder.file(name));
    own(name, owner, mode);
  }
  void own(const std::string& name, uid_t owner, mode_t mode) const {
    ::chown(folder.file(name).c_str(), owner, owner);
    ::chmod(folder.file(name).c_str(), mode);
  }
  // A link at `at` to `target` ("@" at its start stands for T), of `owner`.
  void link(const std::string& at, const std::string& target, uid_t owner) const {
    std::string real = !target.empty() && target[0] == '@' ? folder.path() + target.substr(1) : target;
    std::filesystem::create_symlink(real, folder.file(at));
    ::lchown(folder.file(at).c_str(), owner, owner);
  }
};

}  // namespace kwartel::test
