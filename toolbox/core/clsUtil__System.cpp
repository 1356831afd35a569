#include "toolbox/core/clsUtil__System.h"

#include <sys/utsname.h>

#include <QStandardPaths>
#include <cstdlib>
#include <fstream>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/TimeSource.h"

namespace Toolbox37 {

bool clsUtil__System::PerformanceCounterAvailable() {
  int64_t count = 0, freq = 0;
  bool okCount = Clock().PerfCounter(count);
  bool okFreq = Clock().PerfFrequency(freq);
  return okCount && okFreq && count != 0;
}

std::string clsUtil__System::DevelopmentEnvironmentExe() {
  const char* e = std::getenv("TOOLBOX37_DESIGN_EXE");
  return e ? std::string(e) : std::string();
}

bool clsUtil__System::DesignMode(AppObject* AppObject_I) {
  if (!AppObject_I) RaisePlatform(errObjectNotSet, "DesignMode");
  std::string name = AppObject_I->ModuleFileName();
  if (name.size() > 255) name.resize(255);
  std::string exe = DevelopmentEnvironmentExe();
  if (exe.empty() || exe.size() > name.size()) return false;
  return cp1252::EqualsIgnoreCase(std::string_view(name).substr(name.size() - exe.size()), exe);
}

conWinVersions clsUtil__System::MapWindowsVersion(const OsVersionInfo& v) {
  if (v.Platform == 1 && v.Major == 4) {
    if (v.Minor == 0) return ucVersWin95_;
    if (v.Minor == 10) return ucVersWin98_;
    if (v.Minor == 90) return ucVersWinMe_;
  }
  if (v.Platform == 2) {
    if (v.Major == 3) return ucVersWinNT351_;
    if (v.Major == 4) return ucVersWinNT400_;
    if (v.Major == 5 && v.Minor == 0) return ucVersWin2000_;
    if (v.Major == 5 && v.Minor == 1) return ucVersWinXP_;
  }
  return ucVersUnknown_;
}

OsVersionInfo clsUtil__System::QueryOsVersion() {
  OsVersionInfo v;
  v.Platform = ucPlatformWinNT_;
  v.Major = 5;
  v.Minor = 1;
  utsname u{};
  std::string release;
  if (uname(&u) == 0) {
    release = u.release;
    int kmaj = 0, kmin = 0;
    std::sscanf(u.release, "%d.%d", &kmaj, &kmin);
    v.Build = static_cast<int32_t>((static_cast<uint32_t>(kmaj & 0xFFFF) << 16) | static_cast<uint32_t>(kmin & 0xFFFF));
  }
  std::string pretty = "Linux";
  std::ifstream os("/etc/os-release");
  std::string line;
  while (std::getline(os, line)) {
    if (line.rfind("PRETTY_NAME=", 0) == 0) {
      pretty = line.substr(12);
      if (pretty.size() >= 2 && pretty.front() == '"' && pretty.back() == '"') pretty = pretty.substr(1, pretty.size() - 2);
      break;
    }
  }
  v.ServicePack = cp1252::FromUtf8(pretty + (release.empty() ? "" : " (kernel " + release + ")"));
  return v;
}

namespace {
std::function<OsVersionInfo()>& OsVersionQuery() {
  static std::function<OsVersionInfo()> q;
  return q;
}
}  // namespace

std::function<OsVersionInfo()> clsUtil__System::SetOsVersionQuery(std::function<OsVersionInfo()> query) {
  auto old = std::move(OsVersionQuery());
  OsVersionQuery() = std::move(query);
  return old;
}

conWinVersions clsUtil__System::WindowsVersion(int32_t* Platform_O, int32_t* Major_O, int32_t* Minor_O,
                                               int32_t* BuildLo_O, int32_t* BuildHi_O, std::string* OSInfo_O) {
  OsVersionInfo v = OsVersionQuery() ? OsVersionQuery()() : QueryOsVersion();
  if (Platform_O) *Platform_O = v.Platform;
  if (Major_O) *Major_O = v.Major;
  if (Minor_O) *Minor_O = v.Minor;
  if (BuildHi_O) *BuildHi_O = static_cast<int32_t>(static_cast<uint32_t>(v.Build) >> 16);
  if (BuildLo_O) *BuildLo_O = v.Build & 0xFFFF;
  if (OSInfo_O) *OSInfo_O = v.ServicePack;
  return MapWindowsVersion(v);
}

std::string clsUtil__System::GetWinDir() {
  std::string dir = cp1252::FromQString(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string clsUtil__System::GetWinSysDir() { return "/usr/lib"; }

}  // namespace Toolbox37
