// Library-wide state of Toolbox37: one per process, shared by every top object, main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "toolbox/core/AppObject.h"
#include "toolbox/core/Export.h"
#include "toolbox/core/Hooks.h"

namespace Toolbox37 {
class CommControl;
}

namespace Toolbox37::detail {

// The library's hidden main window: it is never shown, so it is kept as plain data. Its caption is part
// of the library's design (not generated from the version) so that the build-version check keeps its meaning.
struct HiddenMain {
  std::string Caption = "Toolbox37 V3.70";
  // The font of the text-measuring surface (name, size and bold are what the measuring members set).
  hooks::FontSpec Font;
  // The serial control comMain, created on first use (clsUtil__Comm).
  std::shared_ptr<CommControl> comMain;
};

struct TOOLBOX37_API LibState {
  static LibState& Get();

  // The hidden main window, nullptr until a top object (or a member that needs it) creates it.
  HiddenMain* FrmMain() { return frmMain_.get(); }
  HiddenMain& EnsureFrmMain();

  bool Win9x = false;
  bool PerfCounter = false;
  bool OsCheckRequested = false;
  std::shared_ptr<ClientGlobal> ClientGlobalObject;

  // The application object of the stored client global object, or nullptr.
  AppObject* ClientApp();

  // Tests: forget everything (hidden window, flags, client object).
  void ResetForTests();

 private:
  std::unique_ptr<HiddenMain> frmMain_;
};

// The caption version of the build-version check (0 when none).
TOOLBOX37_API float CaptionVersion(std::string_view caption);
// The library's own file name without "lib" prefix and extension ("Toolbox37").
TOOLBOX37_API std::string OwnFileStem();
// The build-version check: informs with message boxes, never fails. fileStem empty = the library's own.
TOOLBOX37_API void CheckCaptionVersion(const HiddenMain* window, std::string fileStem = "");
// The version expected by the check (3.7 for version 3.70).
TOOLBOX37_API float ExpectedVersion();

}  // namespace Toolbox37::detail
