// The program rqbus-sim as an operator runs it: its own process, its pseudo-terminal mapped as a port of the frame
// driver, a request answered with its own data, stopped with SIGTERM. Real time: long waits, nothing timed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "rqbus/frame/Main.h"
#include "sim/FdIo.h"
#include "sim/TestPortMap.h"

extern char** environ;

namespace {

TEST(RqbusSimProgram, AnswersARequestAndStopsOnSigterm) {
  int out[2];
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  std::string program = (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "rqbus-sim").string();
  std::string address = "--address", seven = "7";
  char* argv[] = {program.data(), address.data(), seven.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ASSERT_EQ(rc, 0);

  std::string line;
  const int64_t end = sim::MonotonicMs() + 20000;
  while (line.find('\n') == std::string::npos && sim::MonotonicMs() < end) {
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, 1000) <= 0) continue;
    char buf[256];
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, static_cast<size_t>(n));
  }
  const std::string path = line.substr(0, line.find('\n'));
  ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << line;

  {
    sim::TestPortMap map;
    map.Serial(3, path);
    RQBDrv25::Main driver;
    driver.Comm()->Port(3);
    driver.Comm()->Open_(true);
    auto& s = *driver.Send();
    s.FromAddress(240);
    s.ToAddress(7);
    s.FrameType(4);
    s.Count(2);
    s.Data(0, 2), s.Data(1, 33);
    s.Execute();
    s.FrameType(1);
    s.Execute();
    auto& r = *driver.Receive();
    while (r.Status() != RQBDrv25::creb_DataAvailable_ && sim::MonotonicMs() < end + 20000) driver.WaitInput(200);
    ASSERT_EQ(r.Status(), RQBDrv25::creb_DataAvailable_);
    EXPECT_EQ(r.FromAddress(), 7);
    EXPECT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Data(1), 33);
  }
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::close(out[0]);
}

}  // namespace
