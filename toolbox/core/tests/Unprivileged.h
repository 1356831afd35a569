// Runs a piece of a test in a child process: as an unprivileged user (user and group "nobody" when the tests run
// as root), or bounded in time and memory (a piece that may hang or grow without end fails instead of stopping
// the test run). The child's answer comes back as text.
#pragma once

#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>

// A sanitizer that reserves a large address space when the program starts (shadow memory, its own allocator's
// regions) cannot live under an address-space limit: AddressSanitizer, ThreadSanitizer, MemorySanitizer,
// HWAddressSanitizer and LeakSanitizer on its own. GCC names the first two by macros (and has no MemorySanitizer),
// clang by __has_feature; GCC names no stand-alone LeakSanitizer, so its run-time is looked for instead.
// UndefinedBehaviorSanitizer on its own reserves nothing and keeps the limit.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_HWADDRESS__)
#define TESTUTIL_SANITIZER_RESERVES_ADDRESS_SPACE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer) || \
    __has_feature(hwaddress_sanitizer) || __has_feature(leak_sanitizer)
#define TESTUTIL_SANITIZER_RESERVES_ADDRESS_SPACE 1
#endif
#endif

extern "C" __attribute__((weak)) int __lsan_do_recoverable_leak_check();

namespace testutil {

// True in a build with a sanitizer whose reservations an address-space limit would break.
inline bool SanitizerReservesAddressSpace() {
#if defined(TESTUTIL_SANITIZER_RESERVES_ADDRESS_SPACE)
  return true;
#else
  return &__lsan_do_recoverable_leak_check != nullptr;  // a LeakSanitizer run-time is linked in
#endif
}

struct ChildLimits {
  bool unprivileged = false;
  int seconds = 0;                // 0: no time limit; else the child is killed after that much real time
  size_t addressSpaceBytes = 0;   // 0: no limit (ignored under a sanitizer that reserves address space)
};

// The text f returns in the child; "child failed: ..." when the child could not give up root, ran out of its
// time ("child failed: timed out") or ended otherwise than by returning (a signal such as SIGSEGV included).
inline std::string RunInChild(const std::function<std::string()>& f, const ChildLimits& limits) {
  int fds[2];
  if (::pipe(fds) != 0) return "child failed: no pipe";
  const pid_t pid = ::fork();
  if (pid < 0) return "child failed: no fork";
  if (pid == 0) {
    ::close(fds[0]);
    if (limits.unprivileged && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(2);
    if (limits.addressSpaceBytes > 0 && !SanitizerReservesAddressSpace()) {
      const rlimit limit{limits.addressSpaceBytes, limits.addressSpaceBytes};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    const std::string answer = f();
    (void)!::write(fds[1], answer.data(), answer.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string answer;
  bool timedOut = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limits.seconds);
  char buf[512];
  for (;;) {
    if (limits.seconds > 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{fds[0], POLLIN, 0};
      const int ready = left.count() <= 0 ? 0 : ::poll(&p, 1, static_cast<int>(left.count()));
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) {
        timedOut = true;
        ::kill(pid, SIGKILL);
        break;
      }
    }
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    answer.append(buf, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (timedOut) return "child failed: timed out";
  if (WIFSIGNALED(status)) return "child failed: signal " + std::to_string(WTERMSIG(status));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed: exit " + std::to_string(WEXITSTATUS(status));
  return answer;
}

inline std::string RunUnprivileged(const std::function<std::string()>& f) {
  return RunInChild(f, ChildLimits{true, 0, 0});
}

}  // namespace testutil
