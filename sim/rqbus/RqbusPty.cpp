/*
 * Runs the simulated slave on a terminal in real time, with one thread that reads, feeds the slave
 * and writes. Replies go into schedule_ by time instead of straight to the terminal, which lets a
 * later frame from the master take them back. The thread sleeps until the next piece is due, input
 * arrives or the wake pipe is written. Locks are taken slave first, then mutex_, so Run must not
 * hold mutex_ while it feeds the slave.
 */
#include "sim/rqbus/RqbusPty.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <stdexcept>

#include "sim/FdIo.h"

namespace RqbusSim {

int64_t PtyTransport::NowNs() { return sim::MonotonicNs(); }

PtyTransport::PtyTransport(SlaveSim& slave, sim::PtyPair::Naming naming) : slave_(slave), pty_(naming) {
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("simulated RQ-Bus slave: no pipe");
  slave_.SetEmitter([this](const Bytes& bytes, int64_t atNs) {
    {
      std::lock_guard lock(mutex_);
      Scheduled s{atNs, std::string(bytes.begin(), bytes.end())};
      auto it = std::upper_bound(schedule_.begin(), schedule_.end(), atNs,
                                 [](int64_t t, const Scheduled& q) { return t < q.atNs; });
      schedule_.insert(it, std::move(s));
    }
    // SendAt may come from another thread while Run sleeps; without the wake, a piece due before
    // the sleep ends would go out late.
    Wake();
  });
  // Runs on the transport's thread, which alone writes: everything still scheduled is not on the line yet.
  slave_.SetWithdrawer([this]() -> std::optional<int64_t> {
    std::lock_guard lock(mutex_);
    if (schedule_.empty()) return std::nullopt;
    const int64_t earliest = schedule_.front().atNs;
    schedule_.clear();
    return earliest;
  });
  // Started last, so that Run finds the pipe and both callbacks in place.
  thread_ = std::thread([this] { Run(); });
}

void PtyTransport::Stop() {
  if (!thread_.joinable()) return;
  stop_ = true;
  Wake();
  thread_.join();
}

PtyTransport::~PtyTransport() {
  // The thread has to end before the callbacks are dropped and the pipe it polls is closed.
  Stop();
  slave_.SetEmitter(nullptr);
  slave_.SetWithdrawer(nullptr);
  ::close(wake_[0]);
  ::close(wake_[1]);
}

void PtyTransport::Wake() {
  const char c = 0;
  (void)!::write(wake_[1], &c, 1);
}

void PtyTransport::ReadInput(int master) {
  for (;;) {
    const std::string bytes = sim::ReadNow(master);
    if (bytes.empty()) return;
    const int64_t now = NowNs();
    for (char b : bytes) slave_.Feed(static_cast<uint8_t>(b), now);
  }
}

void PtyTransport::Run() {
  const int master = pty_.MasterFd();
  while (!stop_) {
    // The master's bytes first: a frame that has arrived takes back a reply that falls due at the same time.
    ReadInput(master);
    const int64_t now = NowNs();
    int64_t waitNs = 1'000'000'000;
    for (;;) {
      std::string due;
      {
        std::lock_guard lock(mutex_);
        if (schedule_.empty()) break;
        const int64_t rest = schedule_.front().atNs - now;
        if (rest > 0) {
          waitNs = std::min(waitNs, rest);
          break;
        }
        due = std::move(schedule_.front().bytes);
        schedule_.erase(schedule_.begin());
      }
      sim::WriteFully(master, due);  // each piece with one write
    }
    // Stored only after the writes, with the same time that decided what was due, so it does not
    // cover pieces still waiting.
    settledNs_.store(now);
    const timespec timeout{static_cast<time_t>(waitNs / 1'000'000'000), static_cast<long>(waitNs % 1'000'000'000)};
    pollfd fds[2] = {{master, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    const int r = ::ppoll(fds, 2, &timeout, nullptr);
    if (r < 0 && errno != EINTR) break;
    if (fds[1].revents & POLLIN) (void)sim::ReadNow(wake_[0]);
  }
}

}  // namespace RqbusSim
