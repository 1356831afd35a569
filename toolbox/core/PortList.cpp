/*
 * Builds the list of the machine's serial and parallel ports from the port map, /sys/class/tty and
 * the device files. Device paths are resolved through their symbolic links first, so that a COM
 * number and a kernel device can be matched even when the map names a link. Serial ports with a
 * COM number come first, then the other serial devices, then the parallel ports. An installed
 * enumerator replaces this whole search.
 */
#include "toolbox/core/PortList.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "toolbox/core/PortMap.h"

namespace Toolbox37::portlist {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMonitor = "Local Port";
constexpr int32_t kReadWrite = 3;

// An empty result means the path does not exist or cannot be resolved; the callers use that as "no
// such device".
std::string Canonical(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::canonical(path, ec);
  return ec ? "" : p.string();
}

bool isCharDevice(const std::string& path) {
  struct stat st{};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

std::string firstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

// The USB product above the device, else the driver's name.
std::string describeDevice(const fs::path& deviceLink) {
  std::error_code ec;
  fs::path dir = fs::canonical(deviceLink, ec);
  if (!ec) {
    // Looks at the device's own directory and up to three above it, because the product text
    // belongs to the USB device and not to its interface or port. For a typical ttyUSB0 the steps
    // are the port, the interface, then the USB device that has the file.
    for (int up = 0; up < 4 && !dir.empty() && dir != dir.root_path(); ++up, dir = dir.parent_path()) {
      if (fs::exists(dir / "product", ec)) {
        std::string p = firstLine(dir / "product");
        if (!p.empty()) return p;
      }
    }
  }
  // The driver entry is a symbolic link whose last path component is the driver's name, so the
  // link is read and not followed.
  fs::path driver = fs::read_symlink(deviceLink / "driver", ec);
  if (!ec && !driver.filename().empty()) return driver.filename().string();
  return "Serial port";
}

Enumerator& Current() {
  static Enumerator e;
  return e;
}

}  // namespace

bool EnumerateMachine(std::vector<PortRecord>& out) {
  out.clear();
  std::map<std::string, int> comOf;
  for (int n = 1; n <= portmap::MaxSerialPort; ++n) {
    const std::string c = Canonical(portmap::SerialDevice(n));
    // When two COM numbers lead to the same device, the lower one keeps it, so the device is
    // listed once.
    if (!c.empty() && !comOf.count(c)) comOf[c] = n;
  }
  std::vector<std::pair<int, PortRecord>> coms;
  std::vector<PortRecord> others;
  std::set<std::string> listed;
  std::error_code ec;
  // The error code keeps a missing or unreadable directory from throwing; the loop then has no
  // entries and the mapped devices are still found below.
  for (const auto& entry : fs::directory_iterator("/sys/class/tty", ec)) {
    const std::string name = entry.path().filename().string();
    std::error_code e2;
    if (!fs::exists(entry.path() / "device", e2)) continue;  // consoles, pseudo-terminals
    if (name.rfind("ttyS", 0) == 0 && firstLine(entry.path() / "type") == "0") continue;  // no UART there
    const std::string dev = "/dev/" + name;
    std::string canon = Canonical(dev);
    // Without a usable node under /dev the plain path serves as the key, so the port is still
    // listed, under its kernel name.
    if (canon.empty()) canon = dev;
    const std::string desc = describeDevice(entry.path() / "device");
    auto it = comOf.find(canon);
    if (it != comOf.end()) {
      coms.push_back({it->second, {"COM" + std::to_string(it->second) + ":", kMonitor, desc, kReadWrite}});
    } else {
      others.push_back({name, kMonitor, desc, kReadWrite});
    }
    listed.insert(canon);
  }
  // Adds mapped devices that the first pass did not list, such as a COM number linked to a
  // pseudo-terminal. The character-device test keeps out mapped paths that are ordinary files or
  // directories.
  for (const auto& [canon, n] : comOf) {
    if (listed.count(canon) || !isCharDevice(canon)) continue;
    coms.push_back({n, {"COM" + std::to_string(n) + ":", kMonitor, "Serial port", kReadWrite}});
  }
  // Sorted by number and not by text, so COM10 comes after COM2.
  std::sort(coms.begin(), coms.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::sort(others.begin(), others.end(), [](const auto& a, const auto& b) { return a.Name < b.Name; });
  for (auto& c : coms) out.push_back(std::move(c.second));
  for (auto& o : others) out.push_back(std::move(o));
  for (int n = 1; n <= portmap::MaxParallelPort; ++n) {
    // A missing device resolves to an empty path, which isCharDevice rejects, so gaps in the LPT
    // numbers are simply skipped.
    if (isCharDevice(Canonical(portmap::ParallelDevice(n))))
      out.push_back({"LPT" + std::to_string(n) + ":", kMonitor, "Parallel port", kReadWrite});
  }
  return true;
}

bool Enumerate(std::vector<PortRecord>& out) {
  if (Current()) return Current()(out);
  return EnumerateMachine(out);
}

// Returns the previous enumerator so that it can be put back. An empty function brings back the
// search of the real machine.
Enumerator SetEnumerator(Enumerator e) {
  Enumerator old = std::move(Current());
  Current() = std::move(e);
  return old;
}

}  // namespace Toolbox37::portlist
