#include "toolbox/core/PortMap.h"

#include <QStandardPaths>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

#include "toolbox/core/Conversions.h"
#include "toolbox/core/Cp1252.h"

namespace Toolbox37::portmap {

namespace {

// A map file line's blanks include tabs and line-end characters.
std::string trim(const std::string& s) { return detail::TrimSpaces(s, " \t\r\n"); }

// The value of key in section [Ports] of the map file; nullopt when the file or the key is missing.
std::optional<std::string> lookup(const std::string& key) {
  std::ifstream in(MapFile(), std::ios::binary);
  if (!in) return std::nullopt;
  std::string line;
  bool inPorts = false;
  std::optional<std::string> found;
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      inPorts = close != std::string::npos && cp1252::EqualsIgnoreCase(trim(line.substr(1, close - 1)), "Ports");
      continue;
    }
    if (!inPorts) continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (!cp1252::EqualsIgnoreCase(trim(line.substr(0, eq)), key)) continue;
    if (!found) found = trim(line.substr(eq + 1));  // the first entry of a key counts
  }
  return found;
}

}  // namespace

std::string MapFile() {
  const char* env = std::getenv(EnvVar);
  if (env && *env) return env;
  std::string dir = cp1252::FromQString(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
  if (dir.empty()) {
    const char* home = std::getenv("HOME");
    dir = std::string(home ? home : "") + "/.config";
  }
  return dir + "/Toolbox37/" + FileName;
}

std::string MapError() {
  const char* env = std::getenv(EnvVar);
  if (!env || !*env) return "";
  int error = 0;
  const int fd = ::open(env, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
  } else {
    char byte;
    if (::read(fd, &byte, 1) < 0) error = errno;
    ::close(fd);
  }
  if (error == 0) return "";
  return std::string("port map ") + env + " (" + EnvVar + "): " + std::strerror(error);
}

std::string DefaultSerialDevice(int port) {
  if (port >= 1 && port <= 4) return "/dev/ttyS" + std::to_string(port - 1);
  if (port >= 5 && port <= 12) return "/dev/ttyUSB" + std::to_string(port - 5);
  if (port >= 13 && port <= 16) return "/dev/ttyACM" + std::to_string(port - 13);
  return "";
}

std::string DefaultParallelDevice(int port) {
  if (port >= 1 && port <= MaxParallelPort) return "/dev/parport" + std::to_string(port - 1);
  return "";
}

std::string SerialDevice(int port) {
  if (port < 1 || port > MaxSerialPort) return "";
  if (auto v = lookup("COM" + std::to_string(port))) return *v;
  return DefaultSerialDevice(port);
}

std::string ParallelDevice(int port) {
  if (port < 1 || port > MaxParallelPort) return "";
  if (auto v = lookup("LPT" + std::to_string(port))) return *v;
  return DefaultParallelDevice(port);
}

}  // namespace Toolbox37::portmap
