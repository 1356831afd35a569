#include "sim/PtyPair.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "sim/FdIo.h"

namespace sim {

namespace {
void makeRaw(int fd) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return;
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
}
}  // namespace

PtyPair::PtyPair(Naming naming) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    throw std::runtime_error(std::string("pseudo-terminal: ") + std::strerror(errno));
  }
  char name[128];
  if (ptsname_r(master_, name, sizeof name) != 0) throw std::runtime_error("pseudo-terminal: no slave name");
  devicePath_ = name;
  slavePath_ = name;
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (slave_ < 0) throw std::runtime_error(std::string("pseudo-terminal slave: ") + std::strerror(errno));
  makeRaw(slave_);
  makeRaw(master_);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  if (naming == PrivateLink) {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/pty-XXXXXX";
    if (!::mkdtemp(folder.data())) throw std::runtime_error(std::string("pseudo-terminal link: ") + std::strerror(errno));
    ::chmod(folder.c_str(), 0755);  // the link is as reachable as the device it names
    linkFolder_ = folder;
    slavePath_ = folder + "/tty";
    if (::symlink(devicePath_.c_str(), slavePath_.c_str()) != 0)
      throw std::runtime_error(std::string("pseudo-terminal link: ") + std::strerror(errno));
  }
}

PtyPair::~PtyPair() {
  // The link goes first: once the terminal is closed its number may belong to another pair.
  if (!linkFolder_.empty()) {
    ::unlink(slavePath_.c_str());
    ::rmdir(linkFolder_.c_str());
  }
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

void PtyPair::Hangup() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

void PtyPair::Write(std::string_view bytes) { WriteFully(master_, bytes); }

std::string PtyPair::ReadAvailable() { return ReadNow(master_); }

std::string PtyPair::ReadExactly(size_t n, int timeoutMs) {
  std::string out;
  const int64_t end = MonotonicMs() + timeoutMs;
  while (out.size() < n) {
    out += ReadNow(master_, n - out.size());
    if (out.size() >= n) break;
    const int64_t left = end - MonotonicMs();
    if (left <= 0) break;
    pollfd p{master_, POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(left));
  }
  return out;
}

}  // namespace sim
