/*
 * Keeps a port map file in step with entries_ and points the process environment at it. The
 * constructor and each later change go through Save, which writes the whole map afresh, so the
 * file is complete whenever a call returns. The environment is shared by the whole process, so
 * objects that overlap must be destroyed in reverse order of creation.
 */
#include "sim/TestPortMap.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "toolbox/core/PortMap.h"

namespace sim {

using Toolbox37::portmap::EnvVar;
using Toolbox37::portmap::MaxParallelPort;
using Toolbox37::portmap::MaxSerialPort;

TestPortMap::TestPortMap() {
  char name[] = "/tmp/test-serial-ports-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) throw std::runtime_error("cannot create a test port map");
  ::close(fd);
  file_ = name;
  for (int i = 1; i <= MaxSerialPort; ++i) entries_["COM" + std::to_string(i)] = "";
  for (int i = 1; i <= MaxParallelPort; ++i) entries_["LPT" + std::to_string(i)] = "";
  Save();
  // The value is copied before setenv, which may invalidate the pointer from getenv. hadOld_ tells
  // a variable that was set but empty from one that was not set.
  if (const char* old = std::getenv(EnvVar)) {
    hadOld_ = true;
    old_ = old;
  }
  setenv(EnvVar, file_.c_str(), 1);
}

TestPortMap::~TestPortMap() {
  if (hadOld_) {
    setenv(EnvVar, old_.c_str(), 1);
  } else {
    unsetenv(EnvVar);
  }
  ::unlink(file_.c_str());
}

void TestPortMap::Serial(int port, const std::string& path) {
  entries_["COM" + std::to_string(port)] = path;
  Save();
}

void TestPortMap::Parallel(int port, const std::string& path) {
  entries_["LPT" + std::to_string(port)] = path;
  Save();
}

void TestPortMap::Save() {
  std::ofstream out(file_, std::ios::binary | std::ios::trunc);
  out << "; port map of a test\n[Ports]\n";
  for (const auto& [key, path] : entries_) out << key << '=' << path << '\n';
}

}  // namespace sim
