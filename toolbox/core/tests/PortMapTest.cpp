// The port map: defaults, the user's file, the test map named by the environment variable.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "sim/TestPortMap.h"
#include "toolbox/core/CommControl.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/PortMap.h"
#include "toolbox/core/tests/TestSupport.h"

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

}  // namespace
