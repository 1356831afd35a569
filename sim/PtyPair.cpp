/*
 * Opens both ends of a pseudo-terminal and plays the peer through the master end, with the
 * transfers left to WriteFully and ReadNow. The pair holds its own slave descriptor as well, which
 * keeps the terminal number taken until destruction. A private link, if asked for, is made last
 * and removed first.
 */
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
#include <vector>

#include "sim/FdIo.h"

namespace sim {

namespace {
// Raw mode turns off echo and newline translation, which would otherwise alter the bytes or send
// them back. A failure here is ignored.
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
  // ReadNow relies on this to return when nothing is left, and WriteFully to wait in poll instead
  // of in write.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  if (naming == PrivateLink) {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/pty-XXXXXX";
    // mkdtemp replaces the X letters in place, so folder holds the real name afterwards.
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

namespace {
// N of /dev/pts/N (-1 for another name).
long terminalNumber(const std::string& devicePath) {
  const std::string prefix = "/dev/pts/";
  // "/dev/pts/12" gives 12, while "/dev/pts/" and "/dev/pts/1x" give -1.
  if (devicePath.rfind(prefix, 0) != 0 || devicePath.size() == prefix.size()) return -1;
  char* end = nullptr;
  const long n = std::strtol(devicePath.c_str() + prefix.size(), &end, 10);
  return *end == '\0' ? n : -1;
}
}  // namespace

// Example: number 7 is held, 3 and 5 are free. The fillers take 3, 5 and then 8, which ends the
// loop; closing heldFd frees 7 and the new pair gets it. The fillers must live until that pair
// exists, or their lower numbers would be handed out first. A path that is no /dev/pts/N makes no
// fillers and ends in nullptr.
std::unique_ptr<PtyPair> PtyPair::TakingTheNumberOf(int heldFd, const std::string& devicePath, Naming naming) {
  const long wanted = terminalNumber(devicePath);
  std::vector<std::unique_ptr<PtyPair>> fillers;  // the free numbers below the wanted one, taken meanwhile
  while (wanted >= 0) {
    fillers.push_back(std::make_unique<PtyPair>(Device));
    if (terminalNumber(fillers.back()->DevicePath()) > wanted) break;
  }
  ::close(heldFd);
  auto pair = std::make_unique<PtyPair>(naming);
  if (pair->DevicePath() != devicePath) return nullptr;
  return pair;
}

// Afterwards master_ is -1: ReadAvailable returns nothing, writing bytes throws, and ReadExactly
// runs out its time, as poll skips negative descriptors.
void PtyPair::Hangup() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

void PtyPair::Write(std::string_view bytes) { WriteFully(master_, bytes); }

std::string PtyPair::ReadAvailable() { return ReadNow(master_); }

std::string PtyPair::ReadExactly(size_t n, int timeoutMs) {
  std::string out;
  // One deadline for the whole call, so bytes trickling in do not extend it.
  const int64_t end = MonotonicMs() + timeoutMs;
  while (out.size() < n) {
    // Asks only for the missing bytes; anything beyond n stays in the terminal for the next read.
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
