// Fuzz harness of the mount table reader behind the drive type of a path: the input is the text of a mount table
// (/proc/self/mountinfo), asked for the drive type of a few fixed paths and of every mount point it names (as
// written, escapes and all). A text the reader refuses is answered with the library's error; every answer is one
// of the drive types.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "toolbox/core/Error.h"
#include "toolbox/core/clsUtil__File.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string table(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> paths{"/", "/home/user/file", "/mnt/share/a", "/media/usb stick/f"};
  std::istringstream lines(table);
  for (std::string line; std::getline(lines, line) && paths.size() < 64;) {
    std::istringstream fields(line);
    std::string field;
    for (int i = 0; i < 5 && fields >> field; ++i) {
    }
    paths.push_back(field + "/x");
  }
  const auto removable = [](unsigned major, unsigned minor) { return (major + minor) % 2 == 1; };
  for (const std::string& path : paths) {
    try {
      const Toolbox37::cfib_FsoDriveTypes type = Toolbox37::clsUtil__File::DriveTypeOfPath(table, path, removable);
      if (type < Toolbox37::cfib_DriveUnknown_ || type > Toolbox37::cfib_DriveRAMDisk_) std::abort();
    } catch (const Toolbox37::Error& e) {
      if (e.Number() != Toolbox37::LibError) std::abort();
      return 0;  // the same text is refused for every path
    }
  }
  return 0;
}
