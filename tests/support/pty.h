#pragma once
// A pseudo-terminal for tests that look at what a program leaves a terminal
// as: its modes (what `stty -g` prints: the termios flags, control
// characters and speeds) and, from the bytes it wrote, whether the cursor is
// shown and the attributes are off at the end.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace kwartel::test {

class Pty {
 public:
  Pty() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    const char* name = ::ptsname(master_);
    if (name == nullptr) return;
    slaveName_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~Pty() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  bool ok() const { return master_ >= 0 && slave_ >= 0; }
  int master() const { return master_; }
  int slave() const { return slave_; }
  const std::string& slaveName() const { return slaveName_; }

  // The window size; a change sends SIGWINCH to the foreground job.
  void resize(int columns, int rows) const {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(master_, TIOCSWINSZ, &size);
  }
  // What the program wrote, waiting up to `timeoutMs` for the first byte.
  std::string read(int timeoutMs) const {
    std::string bytes;
    pollfd wait{master_, POLLIN, 0};
    char buffer[16384];
    while (::poll(&wait, 1, bytes.empty() ? timeoutMs : 0) > 0 && (wait.revents & POLLIN)) {
      ssize_t got = ::read(master_, buffer, sizeof buffer);
      if (got <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
  }
  void type(std::string_view keys) const {
    while (!keys.empty()) {
      ssize_t done = ::write(master_, keys.data(), keys.size());
      if (done <= 0) return;
      keys.remove_prefix(static_cast<std::size_t>(done));
    }
  }

  // In a child: the terminal as its controlling terminal and its standard
  // input, output and error.
  void becomeTheChildsTerminal() const {
    ::setsid();
    int fd = ::open(slaveName_.c_str(), O_RDWR);
    ::ioctl(fd, TIOCSCTTY, 0);
    for (int standard = 0; standard <= 2; ++standard) ::dup2(fd, standard);
    if (fd > 2) ::close(fd);
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slaveName_;
};

inline bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

// The state an ECMA-48 terminal is in after `bytes`, as far as a program
// must give it back: the cursor shown (DECTCEM), no attributes or colours
// (SGR), the cursor's own shape (DECSCUSR 0, or the terminal's Se).
struct TerminalPen {
  bool cursorVisible = true;
  bool attributes = false;  // bold, reverse, a colour: anything but plain
  int cursorShape = 0;      // 0: the terminal's own

  void follow(std::string_view bytes, int ownShape) {
    for (std::size_t at = 0; (at = bytes.find("\x1b[", at)) != std::string_view::npos;) {
      std::size_t end = at + 2;
      while (end < bytes.size() &&
             ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';' || bytes[end] == '?' || bytes[end] == ' '))
        ++end;
      if (end >= bytes.size()) break;
      std::string_view parameters = bytes.substr(at + 2, end - at - 2);
      char final = bytes[end];
      if (final == 'h' || final == 'l') {
        if (parameters == "?25") cursorVisible = final == 'h';
      } else if (final == 'q' && !parameters.empty() && parameters.back() == ' ') {
        int shape = std::atoi(std::string(parameters.substr(0, parameters.size() - 1)).c_str());
        cursorShape = shape == ownShape ? 0 : shape;
      } else if (final == 'm') {
        sgr(parameters);
      }
      at = end;
    }
  }

 private:
  // Plain again only by 0 (or nothing), or by taking back what was set:
  // colours by 39 and 49, bold by 22, reverse by 27.
  void sgr(std::string_view parameters) {
    std::vector<int> values;
    std::size_t from = 0;
    for (;;) {
      std::size_t semicolon = parameters.find(';', from);
      values.push_back(std::atoi(std::string(parameters.substr(from, semicolon - from)).c_str()));
      if (semicolon == std::string_view::npos) break;
      from = semicolon + 1;
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
      int v = values[i];
      if (v == 0) {
        set_.clear();
      } else if (v == 38 || v == 48) {
        set_.push_back(v == 38 ? 30 : 40);
        i += (i + 1 < values.size() && values[i + 1] == 5) ? 2 : 4;
      } else if (v == 39 || v == 49) {
        forget(v == 39 ? 30 : 40);
      } else if (v == 22 || v == 27) {
        forget(v == 22 ? 1 : 7);
      } else {
        set_.push_back((v >= 30 && v <= 37) || (v >= 90 && v <= 97)     ? 30
                       : (v >= 40 && v <= 47) || (v >= 100 && v <= 107) ? 40
                                                                        : v);
      }
    }
    attributes = !set_.empty();
  }
  void forget(int kind) {
    std::vector<int> kept;
    for (int v : set_)
      if (v != kind) kept.push_back(v);
    set_ = kept;
  }
  std::vector<int> set_;
};

}  // namespace kwartel::test
