/*
 * Runs the factory reset of a controller from the menu click to the final message. The click
 * handler goes through its checks in order and returns at the first that fails; only a confirmed
 * warning reaches ProductionMasterReset, which picks the NVRAM or the flash routine by controller
 * model. Both routines erase, write the marker and read it back, and leave at the first bad step
 * by throwing StepFailed. They catch it themselves, show its text and leave Result false, on which
 * ProductionMasterReset adds its general failure message.
 */
#include "tester/shell/ProductionMasterReset.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>
#include <string>
#include <vector>

#include "tester/commandset/clsShareTlgRZ5KCtrl_V550.h"
#include "tester/common/AppContext.h"
#include "tester/common/ShellInterfaces.h"
#include "tester/common/TesterError.h"
#include "tester/common/TesterTime.h"
#include "tester/common/TesterUtl.h"
#include "tester/shell/AccessFile.h"
#include "tester/shell/ShellPrompts.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Hex.h"
#include "toolbox/core/clsUtil__Sound.h"
#include "toolbox/ui/cls_frmUtil_LoginDialog.h"

namespace RZ5KTest {

namespace {

using Toolbox37::hooks::MsgBox;
namespace mb = Toolbox37::hooks;

constexpr const char* kTitle = "Controller Production Master Reset";
constexpr int32_t kExclamationIcon = 48;
// The NVRAM routine passes and loops over a literal 5, so a change of length must be made there
// too; the flash read-back takes its count from the vector.
const std::vector<int32_t> kResetMarker = {0x3E, 0x52, 0x53, 0x54, 0x3C};
const std::vector<int32_t> kFlashCheckPattern = {0x5A, 0x5A, 0x5A, 0x5A};
constexpr int32_t kNVRamMarkerAddress = 0xB4C6;
constexpr int32_t kFlashPage = 0xF0;
constexpr int32_t kFlashMarkerAddress = 0xBCC6;
constexpr int32_t kFlashCheckAddress = 0xBFFC;

std::string Hex(int32_t value, int16_t digits) {
  return Utl().Hex()->FormatHex(Utl().Hex()->HEX32DEC_Dec2Hex(value, digits), digits);
}

// The busy pointer for the reset's duration.
class BusyPointer {
 public:
  // Notes whether the window had a cursor of its own. If it had none, the destructor unsets the
  // cursor so that the parent's applies again; setting old_ would fix a copy on the window.
  explicit BusyPointer(QWidget* window) : window_(window) {
    if (!window_) return;
    had_ = window_->testAttribute(Qt::WA_SetCursor);
    old_ = window_->cursor();
    window_->setCursor(Qt::WaitCursor);
  }
  ~BusyPointer() {
    if (!window_) return;
    if (had_)
      window_->setCursor(old_);
    else
      window_->unsetCursor();
  }
  // A copy would put the cursor back a second time, and too early.
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;

 private:
  QWidget* window_;
  bool had_ = false;
  QCursor old_;
};

// The read-back failure text; `page` is named for the flash form only.
std::string ReadBackFailure(int32_t address, int32_t expected, int32_t read, const std::string& page = "") {
  // If the second NVRAM marker byte reads FFh, the text is "Initialize Controller. Adr:B4C7h
  // Expected:52h  Read:FFh"; the flash form adds " Pg:F0h" after the address.
  std::string text = "Initialize Controller. Adr:" + Hex(address, 4) + "h";
  if (!page.empty()) text += " Pg:" + page + "h";
  return text + "  Expected:" + Hex(expected, 2) + "h" + "  Read:" + Hex(read, 2) + "h";
}

// Shows a failure of an initialisation in the utility message dialog.
void ReportFailure(const std::string& caption, const std::string& text) {
  Utl().Snd()->Play(Toolbox37::cmia_Error_);
  Toolbox37::hooks::MsgDlgRequest request;
  request.Caption = caption;
  request.Message = text;
  request.Icon = kExclamationIcon;
  ShowMessageDlg(request);
}

// The reset's steps stop at the first failure, which carries its text.
struct StepFailed {
  // Not a Toolbox37::Error: the catch blocks below take only this type, so a raised program or
  // port error passes through them to the caller of the click.
  std::string text;
};

void Check(int32_t result, const char* failure) {
  if (result != 0) throw StepFailed{failure};
}

}  // namespace

namespace detail {

// Sector 5 gives page 20 at C000h, sector 10 page 64 at B800h, and sector 17 page F4h at B800h.
// The range tests also keep the index into kTopPages between 0 and 3.
std::array<int32_t, 2> FlashSectorCheckWord(int32_t sector) {
  if (sector >= 0 && sector <= 7) return {4 * sector, 0xC000};
  if (sector >= 8 && sector <= 14) return {32 * (sector - 8), 0xB800};
  static constexpr int32_t kTopPages[] = {0xE0, 0xF0, 0xF4, 0xF8};  // sectors 15 to 18
  if (sector >= 15 && sector <= 18) return {kTopPages[sector - 15], 0xB800};
  Toolbox37::Raise(kTesterError, "", "sw-err");
}

}  // namespace detail

// The verifier is held by reference and must outlive the command.
ProductionMasterResetCommand::ProductionMasterResetCommand(const AccessVerifier& access, QWidget* window)
    : access_(access), window_(window) {}

void ProductionMasterResetCommand::mnuTools_ControllerProductionMasterReset_Click() {
  // Without both verifiers the command is unavailable (fail closed).
  if (!access_.HasKey(AccessKey::ServiceGate) || !access_.HasKey(AccessKey::ServicePassword) ||
      !access_.ServiceGateForCommand(MainApp().Settings().Val_DefaultOperatorName_())) {
    MsgBox("Function not available at this time!      ", mb::mbOKOnly | mb::mbExclamation, kTitle);
    return;
  }
  if (MainApp().CommStatus_() != 0) {
    MsgBox("Controller must be online!      ", mb::mbOKOnly | mb::mbExclamation, kTitle);
    return;
  }
  // The dialog only collects the entry: the first OK ends the showing, the entry is judged here, and the dialog
  // empties its password box when a showing with a verifier ends. Cancel leaves `passed` false. The wait after a
  // wrong password applies to the next showing: OK stays disabled until it has run out.
  bool passed = false;
  {
    // The inner block destroys the dialog before the warning appears.
    Toolbox37::cls_frmUtil_LoginDialog login;
    login.Show(
        "Enter password", "<not required>",
        [this, &passed](const std::string&, const std::string& entry) {
          // An empty entry is refused without asking the verifier.
          passed = !entry.empty() && access_.ServicePassword(entry);
          return true;
        },
        [this] { return access_.WaitNs(AccessKey::ServicePassword); });
  }
  // Cancel and a wrong password end alike, with a beep and no message.
  if (!passed) {
    Utl().Snd()->Bip(1);
    return;
  }
  const int32_t answer = MsgBox(
      "WARNING:\nThis will initialize the controller to factory defaults, i.e. erase all memory including logs, "
      "settings and container ID!    \n\nContinue?",
      mb::mbYesNo | mb::mbCritical | mb::mbDefaultButton2, kTitle);
  // The default button is the second, No, so pressing Enter by habit does not start the reset.
  if (answer == mb::mrYes) ProductionMasterReset();
}

void ProductionMasterResetCommand::ProductionMasterReset() {
  BusyPointer busy(window_);
  Utl().Snd()->Play(Toolbox37::cmia_Notify_);
  bool ok = false;
  // The model is not queried here but taken as last stored in the telegram object. Any other model
  // leaves before the result sounds, with nothing erased.
  switch (MainApp().Tlg()->Config_ControllerModel_()) {
    case 3:
      zInitializeNVRam(ok);
      break;
    case 4:
      zInitializeFlash(ok);
      break;
    default:
      MsgBox("Function not available for this controller type!      ", mb::mbOKOnly | mb::mbExclamation, kTitle);
      return;
  }
  if (ok) {
    Utl().Snd()->Play(Toolbox37::cmia_OK_);
  } else {
    Utl().Snd()->Play(Toolbox37::cmia_Error_);
    MsgBox("Controller production master reset failed!      ", mb::mbOKOnly | mb::mbExclamation, "Error");
  }
}

void ProductionMasterResetCommand::zInitializeNVRam(bool& Result) {
  auto& tlg = *MainApp().Tlg();
  // Set to true only after the last comparison, so every early exit counts as a failure.
  Result = false;
  try {
    // Fills pages 0 to 3 in turn; the first failure stops the loop and leaves the remaining pages
    // as they were.
    for (int32_t page = 0; page <= 3; ++page) Check(tlg.Tlg_MemoPattFill_Command_(page, 0xB000, 16, 0xFF), "NVRam fill failed!");
    Check(tlg.Tlg_MemoWrMultiBytes_Command_(0, kNVRamMarkerAddress, 5, kResetMarker), "Communication error!");
    Check(tlg.Tlg_MemoRdMultiBytes_Query_(0, kNVRamMarkerAddress, 5), "Communication error!");
    for (int32_t i = 0; i < 5; ++i) {
      // Reads from the answer to the query just above, so no other memory query may come between
      // them.
      const int32_t read = tlg.Tlg_MemoRdMultiBytes_Value_(i);
      if (read != kResetMarker[i]) throw StepFailed{ReadBackFailure(kNVRamMarkerAddress + i, kResetMarker[i], read)};
    }
  } catch (const StepFailed& failure) {
    ReportFailure("Initialize NVRam", failure.text);
    return;
  }
  Result = true;
}

void ProductionMasterResetCommand::zInitializeFlash(bool& Result) {
  auto& tlg = *MainApp().Tlg();
  Result = false;
  const auto readBack = [&tlg](int32_t address, const std::vector<int32_t>& expected) {
    const auto count = static_cast<int32_t>(expected.size());
    Check(tlg.Tlg_MemoRdMultiBytes_Query_(kFlashPage, address, count), "Communication error!");
    for (int32_t i = 0; i < count; ++i) {
      const int32_t read = tlg.Tlg_MemoRdMultiBytes_Value_(i);
      if (read != expected[i]) throw StepFailed{ReadBackFailure(address + i, expected[i], read, Hex(kFlashPage, 2))};
    }
  };
  try {
    // Both sectors are erased before anything is written: the marker lies on page F0h, the page of
    // sector 16's check word, and a later erase could take it away again.
    for (int32_t sector : {16, 17}) {
      // Starts outside the results 0 to 2, so an erase routine that set no result would end in the
      // sw-err below.
      int32_t erased = -1;
      zEraseFlashSector(sector, 3, erased);
      if (erased == 1) throw StepFailed{"Flash erase failed!! Sector: " + std::to_string(sector)};
      if (erased == 2) throw StepFailed{"Communication error!"};
      if (erased != 0) Toolbox37::Raise(kTesterError, "", "sw-err 50520.114400");
    }
    Check(tlg.Tlg_MemoWrMultiBytes_Command_(kFlashPage, kFlashMarkerAddress, 5, kResetMarker), "Communication error!");
    Check(tlg.Tlg_MemoWrMultiBytes_Command_(kFlashPage, kFlashCheckAddress, 4, kFlashCheckPattern),
          "Communication error!");
    readBack(kFlashMarkerAddress, kResetMarker);
    readBack(kFlashCheckAddress, kFlashCheckPattern);
  } catch (const StepFailed& failure) {
    ReportFailure("Initialize Flash", failure.text);
    return;
  }
  Result = true;
}

void ProductionMasterResetCommand::zEraseFlashSector(int32_t Sector, int32_t DelaySeconds, int32_t& Result) {
  // Looked up before the erase is sent, so a sector outside 0 to 18 raises an error with the flash
  // untouched.
  const auto [page, address] = detail::FlashSectorCheckWord(Sector);
  auto& tlg = *MainApp().Tlg();
  if (tlg.Tlg_FlashErase_Command_(0, Sector) != 0) {
    Result = 2;
    return;
  }
  // The check word is read only after this wait, as a sector still being erased could be reported
  // as not erased. Two sectors at 3 seconds each add about six seconds to the reset.
  Delay(DelaySeconds);
  if (tlg.Tlg_MemoReadWord_Query_(page, address) != 0) {
    Result = 2;
    return;
  }
  // Erased flash reads as all ones. This one word stands for the whole sector; the rest of it is
  // not read.
  Result = tlg.Tlg_MemoReadWord_Value_() == 0xFFFF ? 0 : 1;
}

}  // namespace RZ5KTest
