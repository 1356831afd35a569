// The test tools' process helper: a program that does not end on its signal holds no test for long.
#include "sim/ToolProcess.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

TEST(ToolProcess, AProgramStillRunningAfterTheWaitLimitIsKilledAndTheWaitFails) {
  // The shell ignores the signal, gives its process number and becomes a long sleep that ignores it too.
  sim::ToolProcess program("/bin/sh", {"-c", "trap '' TERM; echo $$; exec sleep 600"});
  const std::optional<std::string> line = program.NextLine(60000);
  ASSERT_TRUE(line.has_value());
  const pid_t pid = static_cast<pid_t>(std::stol(*line));
  EXPECT_THAT([&] { program.Wait(SIGTERM, 50); },
              ThrowsMessage<std::runtime_error>(HasSubstr("(pid " + *line + ") still ran 50 ms after signal 15: killed")));
  // Killed and reaped: the process number names no process, and the output has ended.
  errno = 0;
  EXPECT_EQ(::kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  EXPECT_EQ(program.RestOfOutput(), "");
}

TEST(ToolProcess, ASecondWaitSignalsNothingAndFails) {
  sim::ToolProcess program("/bin/sh", {"-c", "exit 3"});
  EXPECT_EQ(program.Wait(), 3);
  EXPECT_THAT([&] { program.Wait(SIGTERM); }, ThrowsMessage<std::logic_error>(HasSubstr("waited for twice")));
}

TEST(ToolProcess, AnExitStatusThatCannotBeHadFailsTheWait) {
  // With SIGCHLD ignored the system reaps an ended child itself: waitpid fails (ECHILD) and the status is unknown.
  struct sigaction ignore {}, former {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGCHLD, &ignore, &former), 0);
  std::string failure;
  {
    sim::ToolProcess program("/bin/sh", {"-c", "exit 3"});
    try {
      program.Wait();
    } catch (const std::runtime_error& e) {
      failure = e.what();
    }
  }
  ::sigaction(SIGCHLD, &former, nullptr);
  EXPECT_THAT(failure, HasSubstr("its exit status cannot be had (No child processes)"));
}

}  // namespace
