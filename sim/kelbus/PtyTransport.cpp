/*
 * Serves the slaves in real time from one thread, which both feeds the simulator and writes its
 * blocks. Run sleeps in ppoll until the master sends, a block falls due or the destructor writes
 * to the wake pipe. Bytes read go into Feed, whose emitted blocks are put in a schedule and
 * written by a later pass of the loop.
 */
#include "sim/kelbus/PtyTransport.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <stdexcept>
#include <vector>

#include "kelbus/driver/DriverState.h"
#include "sim/FdIo.h"

namespace KelbusSim {

PtyTransport::PtyTransport(BusSim& sim, sim::PtyPair::Naming naming) : sim_(sim), pty_(naming) {
  if (::pipe(wake_) != 0) throw std::runtime_error("simulated slaves: no pipe");
  thread_ = std::thread([this] { Run(); });
}

PtyTransport::~PtyTransport() {
  stop_ = true;
  const char c = 0;
  (void)!::write(wake_[1], &c, 1);
  // The flag is set before the pipe is written, so the woken thread sees it and leaves the loop.
  // Joining comes before the pipe is closed, as the thread still polls it.
  thread_.join();
  sim_.SetEmitter(nullptr);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

void PtyTransport::Run() {
  struct Scheduled {
    int64_t atNs;
    std::string bytes;
  };
  std::vector<Scheduled> schedule;
  int64_t feedNs = 0;
  sim_.SetEmitter([&](const std::vector<uint8_t>& bytes, int64_t delayNs) {
    schedule.push_back({feedNs + delayNs, std::string(bytes.begin(), bytes.end())});
    // The stable sort keeps blocks due at the same time in emission order.
    std::stable_sort(schedule.begin(), schedule.end(),
                     [](const Scheduled& a, const Scheduled& b) { return a.atNs < b.atNs; });
  });

  const int master = pty_.MasterFd();
  while (!stop_) {
    // Write every block that is due, each with one write.
    const int64_t now = sim::MonotonicNs();
    while (!schedule.empty() && schedule.front().atNs <= now) {
      sim::WriteFully(master, schedule.front().bytes);
      schedule.erase(schedule.begin());
    }
    timespec timeout{1, 0};
    if (!schedule.empty()) {
      const int64_t wait = std::max<int64_t>(schedule.front().atNs - sim::MonotonicNs(), 0);
      // A wait of 1,500,000,000 ns becomes 1 s and 500,000,000 ns; an overdue block gives zero, so
      // ppoll returns at once.
      timeout = {static_cast<time_t>(wait / 1'000'000'000), static_cast<long>(wait % 1'000'000'000)};
    }
    pollfd fds[2] = {{master, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    const int r = ::ppoll(fds, 2, &timeout, nullptr);
    if (r < 0 && errno != EINTR) break;
    if (fds[0].revents & POLLIN) {
      const std::string bytes = sim::ReadNow(master);
      feedNs = sim::MonotonicNs();
      // The simulator's windows leave out the time this thread waited for a processor, as the driver's do.
      const int64_t waited = Kelbus55::detail::SystemThreadRunDelayNs();
      for (char b : bytes) sim_.Feed(static_cast<uint8_t>(b), feedNs, -1, waited);
    }
  }
}

}  // namespace KelbusSim
