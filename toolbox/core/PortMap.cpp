#include "toolbox/core/PortMap.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "toolbox/core/Conversions.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/FileOps.h"

namespace Toolbox37::portmap {

namespace {

// A map file line's blanks include tabs and line-end characters.
std::string trim(const std::string& s) { return detail::TrimSpaces(s, " \t\r\n"); }

// The map file's text, or why it cannot be used. Only a regular file of at most MaxMapFileSize bytes is read, and
// nothing waits: a FIFO, a device or a folder named as the map is refused at once. A user's file that does not
// exist is no error (the defaults apply); the file the variable names must exist.
struct MapText {
  std::string Text;
  std::string Error;
};

MapText readMap() {
  const char* env = std::getenv(EnvVar);
  const bool named = env && *env;
  const std::string file = MapFile();
  MapText map;
  auto fail = [&](const std::string& reason) {
    map.Text.clear();
    map.Error = "port map " + detail::NativeNameForMessage(file) + (named ? std::string(" (") + EnvVar + ")" : std::string()) + ": " + reason;
    return map;
  };
  // O_NONBLOCK: opening a FIFO that has no writer would wait for one.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    if (e == ENOENT && !named) return map;
    return fail(std::strerror(e));
  }
  struct stat st {};
  std::string reason;
  if (::fstat(fd, &st) != 0) {
    reason = std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    reason = std::strerror(EISDIR);
  } else if (!S_ISREG(st.st_mode)) {
    reason = "not a regular file";
  } else {
    // The size is checked while reading as well: the file may grow meanwhile.
    char buf[4096];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        reason = std::strerror(errno);
        break;
      }
      if (n == 0) break;
      map.Text.append(buf, static_cast<size_t>(n));
      if (map.Text.size() > MaxMapFileSize) {
        reason = "larger than " + std::to_string(MaxMapFileSize) + " bytes";
        break;
      }
    }
  }
  ::close(fd);
  if (!reason.empty()) return fail(reason);
  return map;
}

// The value of key in section [Ports] of the map file; nullopt when the file or the key is missing (or the file
// cannot be used: MapError says why).
std::optional<std::string> lookup(const std::string& key) {
  const MapText map = readMap();
  if (!map.Error.empty()) return std::nullopt;
  bool inPorts = false;
  std::optional<std::string> found;
  size_t start = 0;
  while (start < map.Text.size()) {
    size_t end = map.Text.find('\n', start);
    if (end == std::string::npos) end = map.Text.size();
    const std::string line = trim(map.Text.substr(start, end - start));
    start = end + 1;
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
  // The folder's bytes as the system gives them: the map is only handed back to the system.
  return detail::NativeConfigHome() + "/Toolbox37/" + FileName;
}

std::string MapError() { return readMap().Error; }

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
