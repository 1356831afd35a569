/*
 * Starts a program found beside the running executable and reads its standard output through a
 * pipe. NextLine cuts lines out of rest_, which holds whatever a read took beyond a line;
 * RestOfOutput hands out rest_ and then drains the pipe. pid_ is positive only while the child
 * still has to be reaped, and both Wait and the destructor go by that before they signal anything.
 */
#include "sim/ToolProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "sim/FdIo.h"

extern char** environ;

namespace sim {

ToolProcess::ToolProcess(const std::string& program, const std::vector<std::string>& options) : program_(program) {
  int out[2];
  // Both ends close on exec, so the child keeps only the copy made as its standard output. The
  // parent closes its own write end after the spawn; otherwise reads would never see the end of
  // the output.
  if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
  std::vector<std::string> args{(std::filesystem::read_symlink("/proc/self/exe").parent_path() / program).string()};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args must not change between here and the
  // spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  out_ = out[0];
  if (rc != 0) {
    pid_ = -1;
    ::close(out_);
    throw std::runtime_error("cannot start " + args[0]);
  }
}

ToolProcess::~ToolProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  ::close(out_);
}

std::string ToolProcess::FirstLine() { return NextLine(kWaitLimitMs).value_or(""); }

std::optional<std::string> ToolProcess::NextLine(int64_t waitMs) {
  // One deadline covers all rounds: output that trickles in without a newline does not extend the
  // wait. A line already in rest_ is returned even when waitMs is 0.
  const int64_t end = MonotonicMs() + waitMs;
  for (;;) {
    const size_t at = rest_.find('\n');
    if (at != std::string::npos) {
      std::string line = rest_.substr(0, at);
      rest_.erase(0, at + 1);
      return line;
    }
    const int64_t left = end - MonotonicMs();
    pollfd p{out_, POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) return std::nullopt;
    char buf[256];
    const ssize_t n = ::read(out_, buf, sizeof buf);
    // An unfinished line stays in rest_, here as on a timeout, so a later NextLine can complete it
    // or RestOfOutput can return it.
    if (n <= 0) return std::nullopt;
    rest_.append(buf, static_cast<size_t>(n));
  }
}

// Blocks until every write end of the pipe is closed, hence the call after Wait: a program still
// running would hold it here without a limit.
std::string ToolProcess::RestOfOutput() {
  std::string out = std::move(rest_);
  rest_.clear();
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(out_, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return out;
    }
  }
}

int ToolProcess::Wait(int signal, int64_t limitMs) {
  // Once waited for, the number may name another process by now (and -1 would name them all): nothing is signalled.
  if (pid_ <= 0) throw std::logic_error(program_ + ": waited for twice");
  if (signal != 0) ::kill(pid_, signal);
  const int64_t end = MonotonicMs() + limitMs;
  int status = 0;
  for (;;) {
    // Polled about every 10 ms instead of blocking, so that the limit can be kept. The deadline is
    // checked after this call, so a program that has already ended is reaped even with a limit of
    // 0.
    const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
    if (ended == pid_) break;
    if (ended < 0 && errno != EINTR) {
      // The program's end cannot be had (another waiter reaped it, or children are not kept to be waited for): its
      // status is unknown, which is no success. The number may name another process by now: nothing is signalled.
      const int error = errno;
      const pid_t pid = pid_;
      pid_ = -1;
      throw std::runtime_error(program_ + " (pid " + std::to_string(pid) + "): its exit status cannot be had (" +
                               std::strerror(error) + ")");
    }
    if (MonotonicMs() >= end) {
      const pid_t pid = pid_;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      pid_ = -1;
      throw std::runtime_error(program_ + " (pid " + std::to_string(pid) + ") still ran " + std::to_string(limitMs) +
                               " ms after " + (signal != 0 ? "signal " + std::to_string(signal) : "the wait began") +
                               ": killed");
    }
    ::poll(nullptr, 0, 10);
  }
  // The child is reaped, so the destructor must no longer signal this number.
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace sim
