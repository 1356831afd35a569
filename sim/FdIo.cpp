/*
 * Wraps raw read and write in loops that carry on after partial transfers and signals, and offers
 * the monotonic clock that the peers time their waits with.
 */
#include "sim/FdIo.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <stdexcept>

namespace sim {

void WriteFully(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w > 0) {
      done += static_cast<size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno != EAGAIN) throw std::runtime_error("peer write failed");
    // Reached when the descriptor is full. The 100 ms limit only bounds one wait; the loop then
    // tries again.
    pollfd p{fd, POLLOUT, 0};
    ::poll(&p, 1, 100);
  }
}

// The descriptor must be non-blocking, or the last read would wait. End of file and errors look
// the same as no more data.
std::string ReadNow(int fd, size_t max) {
  std::string out;
  char buf[4096];
  while (out.size() < max) {
    const ssize_t n = ::read(fd, buf, std::min(sizeof buf, max - out.size()));
    if (n > 0) {
      out.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
  return out;
}

int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

int64_t MonotonicMs() { return MonotonicNs() / 1'000'000; }

}  // namespace sim
