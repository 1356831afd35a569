/*
 * Runs a scripted conversation over a descriptor, driven by calls that each carry the current
 * time. A step turns unsolicited sends into due pieces, reads what has arrived, matches it against
 * the script and then the handler, and writes the pieces whose time has come. One mutex guards the
 * script, the buffers and the due list, whether the steps come from the background thread or from
 * PeerClock. PeerClock steps its peers after a clock reading and cuts sleeps short at their next
 * due time.
 */
#include "sim/ScriptedPeer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "sim/FdIo.h"

namespace sim {

// Example: "ABCDEFG" with sizes 2 and 3 gives "AB" after firstDelayNs, then "CDE" and the rest
// "FG", each after gapNs. Sizes left over once the bytes run out are ignored.
Reply Reply::InPieces(const std::string& bytes, const std::vector<size_t>& sizes, int64_t gapNs,
                      int64_t firstDelayNs) {
  Reply r;
  size_t pos = 0;
  for (size_t s : sizes) {
    if (pos >= bytes.size()) break;
    r.Pieces.push_back({bytes.substr(pos, s), r.Pieces.empty() ? firstDelayNs : gapNs});
    pos += s;
  }
  if (pos < bytes.size()) r.Pieces.push_back({bytes.substr(pos), r.Pieces.empty() ? firstDelayNs : gapNs});
  return r;
}

ScriptedPeer::ScriptedPeer(int fd) : fd_(fd) {}

ScriptedPeer::~ScriptedPeer() { Stop(); }

void ScriptedPeer::Expect(std::string request, Reply reply) {
  std::lock_guard<std::mutex> l(mu_);
  // The size is taken before the string is moved away.
  const size_t n = request.size();
  script_.push_back({true, std::move(request), n, std::move(reply)});
}

void ScriptedPeer::ExpectCount(size_t count, Reply reply) {
  std::lock_guard<std::mutex> l(mu_);
  script_.push_back({false, "", count, std::move(reply)});
}

void ScriptedPeer::SetHandler(Handler handler) {
  std::lock_guard<std::mutex> l(mu_);
  handler_ = std::move(handler);
}

void ScriptedPeer::Send(std::string bytes, int64_t delayNs) {
  std::lock_guard<std::mutex> l(mu_);
  unsolicited_.push_back({std::move(bytes), delayNs});
  // Wakes the thread from its poll so that the bytes are scheduled now; without a thread they wait
  // for the next Step.
  if (wake_[1] >= 0) {
    char c = 1;
    (void)!::write(wake_[1], &c, 1);
  }
}

void ScriptedPeer::Schedule(const Reply& r, int64_t fromNs) {
  // Delays add up: pieces with delays 5 and 10 from time 100 are due at 105 and 115.
  int64_t t = fromNs;
  for (const auto& p : r.Pieces) {
    t += p.DelayNs;
    // Keep order: after every piece due at the same time or earlier.
    auto it = std::upper_bound(due_.begin(), due_.end(), t, [](int64_t v, const Due& d) { return v < d.AtNs; });
    due_.insert(it, Due{t, p.Bytes});
  }
}

void ScriptedPeer::Step(int64_t nowNs) {
  std::lock_guard<std::mutex> l(mu_);
  StepLocked(nowNs);
}

// The caller holds mu_. Matching comes before sending, so a reply without delay leaves in the same
// step as its request arrived.
void ScriptedPeer::StepLocked(int64_t nowNs) {
  for (auto& u : unsolicited_) Schedule(Reply{{u}}, nowNs);
  unsolicited_.clear();

  const std::string in = ReadNow(fd_);
  if (!in.empty()) {
    received_ += in;
    pending_ += in;
    cv_.notify_all();
  }
  for (;;) {
    if (next_ < script_.size()) {
      const ScriptStep& s = script_[next_];
      // A step waits for its full count, even if the first bytes already differ. With "AB"
      // expected and "AXC" pending, "AX" is consumed as a mismatch and "C" is left for the next
      // step.
      if (pending_.size() < s.Count) break;
      const bool match = !s.Exact || pending_.compare(0, s.Count, s.Request) == 0;
      pending_.erase(0, s.Count);
      ++next_;
      if (match) {
        Schedule(s.Answer, nowNs);
        ++answered_;
      } else {
        ++mismatches_;
      }
      continue;
    }
    if (!handler_ || pending_.empty()) break;
    Reply r;
    // The handler runs with mu_ held, so it must not call this peer's locking methods. The count
    // is capped at what is pending; with 0 the reply is dropped and the handler is asked again at
    // a later step.
    const size_t used = std::min(handler_(pending_, r), pending_.size());
    if (used == 0) break;
    pending_.erase(0, used);
    Schedule(r, nowNs);
    ++answered_;
  }
  size_t sent = 0;
  while (sent < due_.size() && due_[sent].AtNs <= nowNs) {
    WriteFully(fd_, due_[sent].Bytes);
    ++sent;
  }
  due_.erase(due_.begin(), due_.begin() + static_cast<std::ptrdiff_t>(sent));
}

// Bytes given to Send count only after a Step has scheduled them.
int64_t ScriptedPeer::NextDue() const {
  std::lock_guard<std::mutex> l(mu_);
  return due_.empty() ? kNever : due_.front().AtNs;
}

std::string ScriptedPeer::Received() const {
  std::lock_guard<std::mutex> l(mu_);
  return received_;
}

size_t ScriptedPeer::RequestsAnswered() const {
  std::lock_guard<std::mutex> l(mu_);
  return answered_;
}

size_t ScriptedPeer::Mismatches() const {
  std::lock_guard<std::mutex> l(mu_);
  return mismatches_;
}

bool ScriptedPeer::ScriptDone() const {
  std::lock_guard<std::mutex> l(mu_);
  return next_ >= script_.size();
}

// Counts everything received so far, including bytes already consumed by the script. The wait
// releases mu_, so the thread can go on stepping.
bool ScriptedPeer::WaitReceived(size_t n, int timeoutMs) const {
  std::unique_lock<std::mutex> l(mu_);
  return cv_.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return received_.size() >= n; });
}

void ScriptedPeer::Start() {
  if (thread_.joinable()) return;
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
}

// The flag is set before the wake byte, so the woken thread sees it. The pipe is closed only after
// the join, because Run polls it until then.
void ScriptedPeer::Stop() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> l(mu_);
    stop_ = true;
  }
  char c = 1;
  (void)!::write(wake_[1], &c, 1);
  thread_.join();
  ::close(wake_[0]);
  ::close(wake_[1]);
  wake_[0] = wake_[1] = -1;
}

void ScriptedPeer::Run() {
  for (;;) {
    // With nothing due, poll waits without limit for input or a wake byte.
    int timeoutMs = -1;
    {
      std::lock_guard<std::mutex> l(mu_);
      if (stop_) return;
      StepLocked(MonotonicNs());
      if (!due_.empty()) {
        const int64_t wait = due_.front().AtNs - MonotonicNs();
        // Rounded up to whole milliseconds: 1200000 ns becomes 2 ms. Rounding down would wake the
        // thread too early and make it spin until the piece is due.
        timeoutMs = wait <= 0 ? 0 : static_cast<int>(std::min<int64_t>((wait + 999'999) / 1'000'000, INT_MAX));
      }
    }
    pollfd p[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    const int r = ::poll(p, 2, timeoutMs);
    if (r > 0 && (p[1].revents & POLLIN)) {
      char buf[16];
      // Empties the pipe, since a byte left in it would make the next poll return at once.
      while (::read(wake_[0], buf, sizeof buf) > 0) {
      }
    }
    if (r > 0 && (p[0].revents & (POLLHUP | POLLERR)) && !(p[0].revents & POLLIN)) {
      // The other end is gone for now: do not spin on the hang-up.
      ::poll(nullptr, 0, 5);
    }
  }
}

PeerClock::PeerClock(int64_t startNs, int64_t stepNs) : inner_(startNs, stepNs) {}

void PeerClock::StepPeers(int64_t now) {
  for (auto* p : peers_) p->Step(now);
}

uint32_t PeerClock::MsCount() {
  // The peers are given the time seen before the reading and act after it, so the value returned
  // does not depend on them.
  const int64_t t = inner_.Peek();
  const uint32_t v = inner_.MsCount();
  StepPeers(t);
  return v;
}

bool PeerClock::PerfCounter(int64_t& count) {
  const int64_t t = inner_.Peek();
  const bool ok = inner_.PerfCounter(count);
  StepPeers(t);
  return ok;
}

bool PeerClock::PerfFrequency(int64_t& frequency) { return inner_.PerfFrequency(frequency); }

int64_t PeerClock::NowNs() {
  const int64_t v = inner_.NowNs();
  StepPeers(v);
  return v;
}

int64_t PeerClock::ThreadRunNs() {
  const int64_t v = inner_.ThreadRunNs();
  StepPeers(inner_.Peek());
  return v;
}

void PeerClock::SleepNs(int64_t ns) {
  if (ns <= 0) return;
  int64_t target = inner_.Peek() + ns;
  // Example: a 10 ms sleep from 0 with a piece due at 3 ms sets the clock to 3 ms, sends the piece
  // and returns, so callers must check the time themselves. The inner max keeps an overdue piece
  // from turning the clock back.
  for (auto* p : peers_) target = std::min(target, std::max(p->NextDue(), inner_.Peek()));
  inner_.SetNow(target);
  StepPeers(target);
}

}  // namespace sim
