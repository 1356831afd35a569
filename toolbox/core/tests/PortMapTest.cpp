// The port map: defaults, the user's file, the test map named by the environment variable.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "sim/TestPortMap.h"
#include "toolbox/core/CommControl.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/PortMap.h"
#include "toolbox/core/tests/TestSupport.h"
#include "toolbox/core/tests/Unprivileged.h"

using namespace Toolbox37;

namespace {

TEST(PortMap, Defaults) {
  const std::vector<std::pair<int, std::string>> serial = {
      {1, "/dev/ttyS0"},   {4, "/dev/ttyS3"},    {5, "/dev/ttyUSB0"}, {12, "/dev/ttyUSB7"},
      {13, "/dev/ttyACM0"}, {16, "/dev/ttyACM3"}, {0, ""},             {17, ""}};
  for (const auto& [port, path] : serial) EXPECT_EQ(portmap::DefaultSerialDevice(port), path) << port;
  EXPECT_EQ(portmap::DefaultParallelDevice(1), "/dev/parport0");
  EXPECT_EQ(portmap::DefaultParallelDevice(3), "/dev/parport2");
  EXPECT_EQ(portmap::DefaultParallelDevice(4), "");
}

// Runs the test with HOME and XDG_CONFIG_HOME in a temporary folder and no map variable.
class UserMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/portmap-home-XXXXXX";
    dir = mkdtemp(tmpl);
    Keep("HOME");
    Keep("XDG_CONFIG_HOME");
    Keep(portmap::EnvVar);
    setenv("HOME", dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    unsetenv(portmap::EnvVar);
  }
  void TearDown() override {
    for (const auto& [name, value] : kept) {
      if (value.second) {
        setenv(name.c_str(), value.first.c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    std::filesystem::remove_all(dir);
  }
  void Keep(const std::string& name) {
    const char* v = getenv(name.c_str());
    kept[name] = {v ? v : "", v != nullptr};
  }
  std::string dir;
  std::map<std::string, std::pair<std::string, bool>> kept;
};

TEST_F(UserMapTest, TheUserFileOverridesSomePorts) {
  const std::string file = dir + "/config/Toolbox37/serial-ports.ini";
  EXPECT_EQ(portmap::MapFile(), file);
  EXPECT_EQ(portmap::SerialDevice(2), "/dev/ttyS1");  // no file yet: defaults
  std::filesystem::create_directories(dir + "/config/Toolbox37");
  std::ofstream(file) << "; bench PC\r\n[Other]\r\nCOM1=/dev/wrong\r\n[ports]\r\n com1 = /dev/serial/by-id/usb-x \r\n"
                      << "COM2=\r\n# comment\r\nLPT1=/dev/parport7\r\nCOM1=/dev/second\r\n";
  EXPECT_EQ(portmap::SerialDevice(1), "/dev/serial/by-id/usb-x");  // trimmed, key case ignored, first entry
  EXPECT_EQ(portmap::SerialDevice(2), "");                          // removed
  EXPECT_EQ(portmap::SerialDevice(3), "/dev/ttyS2");                // default kept
  EXPECT_EQ(portmap::ParallelDevice(1), "/dev/parport7");
  EXPECT_EQ(portmap::SerialDevice(17), "");
}

TEST_F(UserMapTest, TheVariablesFileReplacesTheUserFile) {
  std::filesystem::create_directories(dir + "/config/Toolbox37");
  std::ofstream(dir + "/config/Toolbox37/serial-ports.ini") << "[Ports]\nCOM1=/dev/user\n";
  {
    sim::TestPortMap map;
    EXPECT_EQ(portmap::MapFile(), map.File());
    EXPECT_EQ(portmap::SerialDevice(1), "");  // a test map starts without ports
    EXPECT_EQ(portmap::SerialDevice(16), "");
    map.Serial(1, "/dev/pts/77");
    EXPECT_EQ(portmap::SerialDevice(1), "/dev/pts/77");
  }
  EXPECT_EQ(portmap::SerialDevice(1), "/dev/user");
}

// The map's path stays in the system's bytes from the environment to the open, whatever letters the home, the
// configuration folder or the variable's file carry (UTF-8 here, as the system has them): the user's map is found
// and its ports used.
TEST_F(UserMapTest, TheMapIsFoundInFoldersOfAnyName) {
  struct Case {
    const char* where;  // HOME, XDG_CONFIG_HOME or the map variable
    const char* name;   // a folder (or file) name, UTF-8
  };
  const Case cases[] = {
      {"HOME", "j\u00fcrgen"},       {"HOME", "r\u00e9glages"},       {"HOME", "\u03a9mega"},
      {"XDG_CONFIG_HOME", "\u00fc"}, {"XDG_CONFIG_HOME", "r\u00e9glages"}, {"XDG_CONFIG_HOME", "\u03a9"},
      {portmap::EnvVar, "ports-\u00fc.ini"}, {portmap::EnvVar, "ports-\u00e9.ini"}, {portmap::EnvVar, "ports-\u03a9.ini"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.where) + " " + c.name);
    const std::string place = dir + "/" + std::to_string(++n) + "-" + c.name;
    std::string file;
    unsetenv(portmap::EnvVar);
    setenv("HOME", dir.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    if (std::string(c.where) == "HOME") {
      setenv("HOME", place.c_str(), 1);
      file = place + "/.config/Toolbox37/serial-ports.ini";
    } else if (std::string(c.where) == "XDG_CONFIG_HOME") {
      setenv("XDG_CONFIG_HOME", place.c_str(), 1);
      file = place + "/Toolbox37/serial-ports.ini";
    } else {
      setenv(portmap::EnvVar, place.c_str(), 1);
      file = place;
    }
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file) << "[Ports]\nCOM1=/dev/pts/" << 100 + n << "\n";
    EXPECT_EQ(portmap::MapFile(), file);
    EXPECT_EQ(portmap::MapError(), "");
    EXPECT_EQ(portmap::SerialDevice(1), "/dev/pts/" + std::to_string(100 + n));
  }
}

// A message names a path in the system's form by its exact Windows-1252 form; a name without one is never shown as
// another's look-alike: a character Windows-1252 cannot hold is written by its code, a byte that is no UTF-8 by its
// value. The opening's own messages name the device the same way.
TEST_F(UserMapTest, MessagesNameSystemPathsExactlyOrByTheirCodes) {
  struct Case {
    std::string name;   // the file's name in the system's form
    std::string shown;  // as the messages (Windows-1252) show it
  };
  const Case cases[] = {
      {"fehlt-\xC3\xBC.ini", "fehlt-\xFC.ini"},            // u umlaut: exactly
      {"fehlt-\xC3\xA9\xC3\x9F.ini", "fehlt-\xE9\xDF.ini"},  // e acute, sharp s
      {"fehlt-\xCE\xA9.ini", "fehlt-<U+03A9>.ini"},         // Omega: no Windows-1252 form
      {"fehlt-?.ini", "fehlt-?.ini"},                      // a real question mark stays one
      {"fehlt-\xFC.ini", "fehlt-<0xFC>.ini"},              // a Windows-1252 name on a share: no UTF-8
      {"fehlt-\xCE\xA9\xFC\xC3\xBC.ini", "fehlt-<U+03A9><0xFC>\xFC.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    const std::string file = dir + "/" + c.name;
    setenv(portmap::EnvVar, file.c_str(), 1);
    EXPECT_EQ(portmap::MapFile(), file);
    EXPECT_EQ(portmap::MapError(), "port map " + dir + "/" + c.shown + " (TOOLBOX37_SERIAL_PORTS): No such file or directory");
    // The device the map names, missing: the opening's message names it the same way.
    std::ofstream(file) << "[Ports]\nCOM1=" << file << ".dev\n";
    CommControl comm;
    comm.CommPort(1);
    const Error e = testsupport::ErrorOf([&] { comm.PortOpen(true); });
    EXPECT_EQ(e.Number(), comPortInvalid);
    EXPECT_EQ(e.Description(), PlatformErrorText(comPortInvalid) + " (COM1 " + dir + "/" + c.shown +
                                   ".dev: No such file or directory)");
    std::filesystem::remove(file);
  }
}

TEST_F(UserMapTest, AMapTheVariableNamesMustExistAndBeReadable) {
  // The user's file is optional: its absence is no error.
  EXPECT_EQ(portmap::MapError(), "");
  sim::TestPortMap map;
  EXPECT_EQ(portmap::MapError(), "");
  struct Case {
    std::string file;
    std::string cause;
  } cases[] = {
      {dir + "/missing.ini", "No such file or directory"},
      {dir, "Is a directory"},
  };
  for (const auto& c : cases) {
    setenv(portmap::EnvVar, c.file.c_str(), 1);
    EXPECT_EQ(portmap::MapError(), "port map " + c.file + " (TOOLBOX37_SERIAL_PORTS): " + c.cause);
    // Every opening fails and says why, even for a port the defaults would have.
    for (int16_t port : {int16_t{1}, int16_t{5}}) {
      CommControl comm;
      comm.CommPort(port);
      const Error e = testsupport::ErrorOf([&] { comm.PortOpen(true); });
      EXPECT_EQ(e.Number(), LibError) << c.file;
      EXPECT_EQ(e.Description(), "Unable to open COM-port! (" + portmap::MapError() + ")");
      EXPECT_FALSE(comm.PortOpen());
    }
  }
}

// A map file is read only as a regular file of bounded size, and nothing waits on it: a FIFO (which would wait for a
// writer), a device such as /dev/zero (which never ends), a folder and an oversized file each make every opening
// fail with 10000 saying why, the map the variable names and the user's own map alike. Each case runs in a child
// bounded in time and memory, so a map that hangs or grows fails the case instead of the test run.
TEST_F(UserMapTest, OnlyABoundedRegularFileIsReadAndNothingWaits) {
  const std::string userFile = dir + "/config/Toolbox37/serial-ports.ini";
  std::filesystem::create_directories(dir + "/config/Toolbox37");
  const std::string fifo = dir + "/fifo.ini";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string big = dir + "/big.ini";
  const std::string limit = dir + "/limit.ini";
  {
    const std::string entry = "[Ports]\nCOM1=/dev/pts/91\n";
    std::ofstream(limit, std::ios::binary) << entry << std::string(portmap::MaxMapFileSize - entry.size(), ';');
    std::ofstream(big, std::ios::binary) << entry << std::string(portmap::MaxMapFileSize - entry.size() + 1, ';');
  }
  const std::string tooLarge = "larger than " + std::to_string(portmap::MaxMapFileSize) + " bytes";
  struct Case {
    std::string named;     // the file the variable names; empty: the user's file
    std::string userLink;  // the user's file is a link to this
    std::string error;     // what MapError says; empty: the map is used
    std::string com1;      // COM1 as the map gives it (a map that cannot be used gives the defaults)
  };
  const std::string env = std::string(" (") + portmap::EnvVar + "): ";
  const std::vector<Case> cases = {
      {fifo, "", "port map " + fifo + env + "not a regular file", "/dev/ttyS0"},
      {"/dev/zero", "", "port map /dev/zero" + env + "not a regular file", "/dev/ttyS0"},
      {"/dev/null", "", "port map /dev/null" + env + "not a regular file", "/dev/ttyS0"},
      {big, "", "port map " + big + env + tooLarge, "/dev/ttyS0"},
      {limit, "", "", "/dev/pts/91"},
      {"", fifo, "port map " + userFile + ": not a regular file", "/dev/ttyS0"},
      {"", "/dev/zero", "port map " + userFile + ": not a regular file", "/dev/ttyS0"},
      {"", big, "port map " + userFile + ": " + tooLarge, "/dev/ttyS0"},
      {"", limit, "", "/dev/pts/91"},
      {"", dir + "/nothing-there.ini", "", "/dev/ttyS0"},  // a user's map that does not exist: the defaults
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named.empty() ? "user's map linked to " + c.userLink : "named map " + c.named);
    std::filesystem::remove(userFile);
    if (c.named.empty()) {
      unsetenv(portmap::EnvVar);
      std::filesystem::create_symlink(c.userLink, userFile);
    } else {
      setenv(portmap::EnvVar, c.named.c_str(), 1);
    }
    const std::string answer = testutil::RunInChild(
        [] {
          std::string opening;
          try {
            CommControl comm;
            comm.CommPort(1);
            comm.PortOpen(true);
            opening = "opened";
          } catch (const Error& e) {
            opening = std::to_string(e.Number()) + " " + e.Description();
          }
          return portmap::MapError() + "|" + portmap::SerialDevice(1) + "|" + opening;
        },
        testutil::ChildLimits{false, 20, size_t{512} << 20});
    const std::string opening = c.error.empty() ? "" : "10000 Unable to open COM-port! (" + c.error + ")";
    if (c.error.empty()) {
      EXPECT_EQ(answer.rfind("|" + c.com1 + "|", 0), 0u) << answer;
    } else {
      EXPECT_EQ(answer, c.error + "|" + c.com1 + "|" + opening);
    }
  }
}

}  // namespace
