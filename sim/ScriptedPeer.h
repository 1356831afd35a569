// A small scriptable peer on the master end of a pseudo-terminal (or any descriptor): it waits for requests
// and answers them at once, late, in pieces, or not at all.
//
// The script is a list of steps taken in order; a step waits for a request (exact bytes, or any n bytes) and
// then schedules its reply. After the script (or instead of one) a handler may answer whatever arrives.
// Time: a reply piece is due a delay after the previous piece (the first one after the request). The peer
// acts only in Step(now): either a background thread calls it on the machine's clock (Start), or the test's
// virtual clock does at every reading (PeerClock), which keeps the whole exchange on one thread and exact.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "toolbox/core/TimeSource.h"

namespace sim {

struct Piece {
  std::string Bytes;
  int64_t DelayNs = 0;  // after the previous piece (the first: after the request)
};

// What the peer sends back for one request.
struct Reply {
  std::vector<Piece> Pieces;

  static Reply Answer(std::string bytes) { return Reply{{{std::move(bytes), 0}}}; }
  static Reply Silent() { return Reply{}; }
  static Reply Late(std::string bytes, int64_t delayNs) { return Reply{{{std::move(bytes), delayNs}}}; }
  // The bytes cut into pieces of the given sizes (the rest as a last piece), gapNs between the pieces.
  static Reply InPieces(const std::string& bytes, const std::vector<size_t>& sizes, int64_t gapNs,
                        int64_t firstDelayNs = 0);
};

class ScriptedPeer {
 public:
  // fd: the peer's end (not owned; non-blocking reads and writes).
  explicit ScriptedPeer(int fd);
  ~ScriptedPeer();  // stops the thread
  ScriptedPeer(const ScriptedPeer&) = delete;
  ScriptedPeer& operator=(const ScriptedPeer&) = delete;

  // Script steps.
  void Expect(std::string request, Reply reply);
  void ExpectCount(size_t count, Reply reply);
  // Consulted when no script step is left: pending holds the bytes received and not yet consumed; the handler
  // returns how many of them it consumed (0: wait for more) and fills reply.
  using Handler = std::function<size_t(std::string_view pending, Reply& reply)>;
  void SetHandler(Handler handler);
  // Sends bytes on the peer's own initiative, delayNs after the next Step.
  void Send(std::string bytes, int64_t delayNs = 0);

  // Driving.
  void Start();  // background thread on the machine's monotonic clock
  void Stop();
  void Step(int64_t nowNs);
  // The time of the next due piece (max when none).
  int64_t NextDue() const;

  // Observation.
  std::string Received() const;    // everything received, in order
  size_t RequestsAnswered() const;  // script steps and handler calls done
  size_t Mismatches() const;        // requests that differed from the script (they are consumed, not answered)
  bool ScriptDone() const;
  // Waits on the machine's clock until at least n bytes were received (thread mode).
  bool WaitReceived(size_t n, int timeoutMs = 2000) const;

  static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

 private:
  struct ScriptStep {
    bool Exact;
    std::string Request;
    size_t Count;
    Reply Answer;
  };
  struct Due {
    int64_t AtNs;
    std::string Bytes;
  };
  void StepLocked(int64_t nowNs);
  void Schedule(const Reply& r, int64_t fromNs);
  void Run();

  int fd_;
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::vector<ScriptStep> script_;
  size_t next_ = 0;
  Handler handler_;
  std::string pending_;
  std::string received_;
  std::vector<Due> due_;  // sorted by time, then by order of scheduling
  std::vector<Piece> unsolicited_;
  size_t answered_ = 0;
  size_t mismatches_ = 0;
  std::thread thread_;
  bool stop_ = false;
  int wake_[2] = {-1, -1};
};

// A virtual clock that lets attached peers act at every reading, and ends a sleep early at a peer's next due
// piece (as a real wait on the descriptor would wake when bytes arrive).
class PeerClock : public Toolbox37::TimeSource {
 public:
  explicit PeerClock(int64_t startNs = 0, int64_t stepNs = 1000);
  void Attach(ScriptedPeer* peer) { peers_.push_back(peer); }
  Toolbox37::VirtualTimeSource& Inner() { return inner_; }

  uint32_t MsCount() override;
  bool PerfCounter(int64_t& count) override;
  bool PerfFrequency(int64_t& frequency) override;
  int64_t NowNs() override;
  void SleepNs(int64_t ns) override;
  int64_t ThreadRunNs() override;

 private:
  void StepPeers(int64_t now);
  Toolbox37::VirtualTimeSource inner_;
  std::vector<ScriptedPeer*> peers_;
};

}  // namespace sim
