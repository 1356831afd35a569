#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "toolbox/core/AppObject.h"
#include "toolbox/core/Helper.h"

namespace Toolbox37 {

enum conWinVersions : int32_t {
  ucVersUnknown_ = 0,
  ucVersWin95_ = 1,
  ucVersWin98_ = 2,
  ucVersWinMe_ = 3,
  ucVersWinNT351_ = 4,
  ucVersWinNT400_ = 5,
  ucVersWin2000_ = 6,
  ucVersWinXP_ = 7,
};

enum conWinPlatforms : int32_t { ucPlatformUnknown_ = 0, ucPlatformWin9X_ = 1, ucPlatformWinNT_ = 2 };

// What the operating system reports of itself (the version query), separated from the mapping.
struct OsVersionInfo {
  int32_t Platform = 0;
  int32_t Major = 0;
  int32_t Minor = 0;
  int32_t Build = 0;
  std::string ServicePack;
};

class TOOLBOX37_API clsUtil__System {
 public:
  explicit clsUtil__System(HelperKey) {}

  bool PerformanceCounterAvailable();
  bool DesignMode(AppObject* AppObject_I);
  conWinVersions WindowsVersion(int32_t* Platform_O = nullptr, int32_t* Major_O = nullptr, int32_t* Minor_O = nullptr,
                                int32_t* BuildLo_O = nullptr, int32_t* BuildHi_O = nullptr,
                                std::string* OSInfo_O = nullptr);
  std::string GetWinDir();
  std::string GetWinSysDir();

  // The mapping of a reported version to conWinVersions, and the outputs derived from it.
  static conWinVersions MapWindowsVersion(const OsVersionInfo& info);
  // The version this system reports: the NT family at the newest version the enumeration names (5.1),
  // the kernel release as build number, the distribution's name as service-pack text.
  static OsVersionInfo QueryOsVersion();
  // Tests: replaces the version report that WindowsVersion reads (nullptr restores QueryOsVersion);
  // returns the previous replacement.
  static std::function<OsVersionInfo()> SetOsVersionQuery(std::function<OsVersionInfo()> query);
  // The executable name DesignMode compares with (environment variable TOOLBOX37_DESIGN_EXE; empty = none).
  static std::string DevelopmentEnvironmentExe();
};

}  // namespace Toolbox37
