// A test tool of the build (kelbus-sim, rqbus-sim) started as its own process, as an operator runs it: the program
// beside the running test program, its standard output on a pipe. Killed when the object goes without a Wait.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class ToolProcess {
 public:
  // Throws std::runtime_error when the program cannot be started.
  ToolProcess(const std::string& program, const std::vector<std::string>& options);
  ~ToolProcess();
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;

  // The first line of the output ("" when none came within 60 s or the program ended first: a program that starts
  // on a loaded machine may take seconds to print, one that refuses its options ends at once).
  std::string FirstLine();
  // The next line of the output, without its end (nullopt when none came within waitMs or the output ended).
  std::optional<std::string> NextLine(int64_t waitMs);
  // Waits for the program to end (after a signal when one is given); its exit status, -1 when a signal ended it.
  // A program still running after limitMs (one that missed or ignores the signal) is killed and std::runtime_error
  // thrown, which fails the test that waits; so is it when the exit status cannot be had (waitpid fails: another
  // waiter reaped the program, or SIGCHLD is ignored). A second Wait signals nothing and throws std::logic_error.
  static constexpr int64_t kWaitLimitMs = 60000;
  int Wait(int signal = 0, int64_t limitMs = kWaitLimitMs);
  // After Wait: the output after the lines read so far, up to its end.
  std::string RestOfOutput();

 private:
  std::string program_;
  pid_t pid_ = -1;
  int out_ = -1;
  std::string rest_;  // read beyond the lines handed out
};

}  // namespace sim
