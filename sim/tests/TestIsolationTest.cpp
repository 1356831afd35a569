// What keeps tests that run in parallel apart: each test process has a home of its own, and a pseudo-terminal's
// name in a port map never reaches the terminal that another pair (of any process) gets after it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "sim/PtyPair.h"
#include "sim/TestPortMap.h"
#include "toolbox/core/CommControl.h"
#include "toolbox/core/tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

TEST(TestProcessHome, TheUserFoldersAreThisProcesssOwn) {
  const std::string home = Env("HOME");
  ASSERT_FALSE(home.empty());
  const passwd* user = ::getpwuid(::getuid());
  ASSERT_NE(user, nullptr);
  EXPECT_NE(fs::weakly_canonical(home), fs::weakly_canonical(user->pw_dir));
  // One private folder holds them all.
  const fs::path root = fs::path(home).parent_path();
  EXPECT_EQ(root.filename().string().rfind("rz5k-test-", 0), 0u) << root;
  for (const char* name :
       {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
    const std::string path = Env(name);
    EXPECT_EQ(path.rfind(root.string() + "/", 0), 0u) << name << " = " << path;
    EXPECT_TRUE(fs::is_directory(path)) << name;
  }
  struct stat info {};
  ASSERT_EQ(::stat(Env("XDG_RUNTIME_DIR").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(PtyPairNaming, APortMapEntryNamesNothingOnceItsPairIsGone) {
  sim::TestPortMap ports;
  std::string stale;
  std::string device;
  {
    sim::PtyPair first;
    stale = first.SlavePath();
    device = first.DevicePath();
    EXPECT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;
    EXPECT_NE(stale, device);
    EXPECT_EQ(fs::canonical(stale), fs::canonical(device));
  }
  // The kernel gives the freed number to the next pair that asks (here this one, in a parallel run any process's).
  sim::PtyPair next;
  ports.Serial(1, stale);
  Toolbox37::CommControl control;
  control.CommPort(1);
  // The port is gone, as an unplugged adapter: 8002, and nothing reaches the next pair's terminal.
  EXPECT_TRUE(Toolbox37::testsupport::Raises([&] { control.PortOpen(true); }, Toolbox37::comPortInvalid, std::string("CommControl")))
      << stale << " (was " << device << ", next is " << next.DevicePath() << ")";
  EXPECT_FALSE(control.PortOpen());
  EXPECT_EQ(::access(stale.c_str(), F_OK), -1);

  // The pair's own name opens its terminal, and a program that prints its terminal names the device itself.
  ports.Serial(1, next.SlavePath());
  control.PortOpen(true);
  EXPECT_TRUE(control.PortOpen());
  control.PortOpen(false);
  sim::PtyPair printed(sim::PtyPair::Device);
  EXPECT_EQ(printed.SlavePath(), printed.DevicePath());
}

}  // namespace
