// Tools > "&Production Master Reset (Only RZ-5000a Controller)": brings a connected RZ-5000a controller back to its
// factory state (NVRAM fill on hardware revision 0, flash sector erase on revision 1), writes the reset marker and
// reads it back. The command checks the service gate (the default operator name, upper-cased, untrimmed) and the
// service password against the access file, the controller's online state and the operator's confirmation before
// anything is sent; a missing gate or password verifier makes the command unavailable. The erasing routines are
// reachable only through the checked command.
#pragma once

#include <array>
#include <cstdint>

class QWidget;

namespace RZ5KTest {

class AccessVerifier;

namespace testsupport {
struct ProductionMasterResetAccess;
}

class ProductionMasterResetCommand {
 public:
  // `window` gets the busy pointer during the reset (may be null).
  explicit ProductionMasterResetCommand(const AccessVerifier& access, QWidget* window = nullptr);

  // The click of mnuTools_ControllerProductionMasterReset.
  void mnuTools_ControllerProductionMasterReset_Click();

 private:
  void ProductionMasterReset();
  void zInitializeNVRam(bool& Result);
  void zInitializeFlash(bool& Result);
  // Result: 0 erased, 1 not erased (check word not FFFFh), 2 communication error.
  void zEraseFlashSector(int32_t Sector, int32_t DelaySeconds, int32_t& Result);

  friend struct testsupport::ProductionMasterResetAccess;

  const AccessVerifier& access_;
  QWidget* window_;
};

namespace detail {
// The page and address of the word that reads FFFFh once the flash sector is erased; 20000 "sw-err" for a sector
// outside 0 to 18.
std::array<int32_t, 2> FlashSectorCheckWord(int32_t sector);
}  // namespace detail

}  // namespace RZ5KTest
