// cls_frmUtil_MsgDlg (GUI.MessageDlg): the library's message box. The public class forwards every member to
// its window object (created on first use), whose native window is built from the design when needed and
// destroyed on every close; the settings survive. Modal showing runs a nested event loop; quasi-modal
// showing disables the active window and returns at once, and each read of ButtonPressed pumps messages.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolbox/core/Export.h"
#include "toolbox/core/Variant.h"

namespace Toolbox37 {

enum conMsgDlgIcons : int32_t {
  ucIconNone_ = 0,
  ucIconCritical_ = 16,
  ucIconQuestion_ = 32,
  ucIconExclamation_ = 48,
  ucIconInformation_ = 64,
  ucIconStop_ = 256,
  ucIconTrash_ = 257,
  ucIconDisk_ = 258,
  ucIconSine_ = 259,
  ucIconTraffic_ = 260,
  ucIconPrinter_ = 261,
};

enum conMsgDlgStdButtons : int32_t {
  ucButtonOK_ = 0,
  ucButtonOKCancel_ = 1,
  ucButtonAbortRetryIgnore_ = 2,
  ucButtonYesNoCancel_ = 3,
  ucButtonYesNo_ = 4,
  ucButtonRetryCancel_ = 5,
  ucNoButtons_ = 15,
  ucButtonDefault1_ = 0,
  ucButtonDefault2_ = 256,
  ucButtonDefault3_ = 512,
  ucButtonDefault4_ = 768,
};

enum conModalShowStyles : int32_t { ucMsgDlg_Modal_ = 1, ucMsgDlg_QuasiModal_ = 2 };
enum conShowStyles : int32_t { ucModeless_ = 0, ucModal_ = 1, ucQuasiModal_ = 2 };

// What a showing of the message dialog puts on the screen (handed to a test's responder).
struct MsgDlgShowing {
  int32_t Style = ucMsgDlg_Modal_;
  std::string Caption;
  std::string Text;
  std::vector<std::string> Buttons;  // captions of the buttons shown
  int16_t DefaultButton = 1;
  int16_t CancelButton = 0;
  Variant Icon;
  int16_t TimeOut = 0;
  int16_t TimeoutButton = 0;
  std::string Details;
};

class frmUtil_MsgDlg;

class TOOLBOX37_API cls_frmUtil_MsgDlg {
 public:
  cls_frmUtil_MsgDlg();
  ~cls_frmUtil_MsgDlg();
  cls_frmUtil_MsgDlg(const cls_frmUtil_MsgDlg&) = delete;
  cls_frmUtil_MsgDlg& operator=(const cls_frmUtil_MsgDlg&) = delete;

  // 0 while a quasi-modal showing is open and after Quit; the button's number; the cancel button after Esc;
  // the time-out button (or -1) after the count-down; after a close through the window frame the cancel
  // button, or -1 without one. Pumps messages once while a quasi-modal showing is open and enabled.
  int16_t ButtonPressed();
  // A standard set (a number, Empty or Null: error 10000 "Illegal button parameter-value!" for sets 6..14 and
  // Null), an array of captions (Empty elements skipped; a seventh caption fails with error 340), or up to
  // six captions ("" leaves a button as it is). An omitted first argument counts as "".
  void Buttons(const Variant& Button1_I = Variant::Missing(), const std::string& Button2_I = "",
               const std::string& Button3_I = "", const std::string& Button4_I = "", const std::string& Button5_I = "",
               const std::string& Button6_I = "");
  // The button Esc reports (0: Esc does nothing).
  void CancelButton(int16_t value);
  // The button the count-down reports when it runs out (0 reports -1).
  void TimeoutButton(int16_t value);
  // Empty (no picture), an icon code (another number shows a black cross) or the path of a picture file.
  void Icon(const Variant& value);
  // Style_I 2 is quasi-modal, any other value modal. Icon_I and Buttons_I apply when not negative.
  void Show(int32_t Style_I, const Variant& Caption_I = Variant::Missing(), int32_t Icon_I = -1,
            const Variant& Text_I = Variant::Missing(), int32_t Buttons_I = -1,
            const std::optional<std::string>& Details_I = std::nullopt);
  // The details text (LF becomes CR LF); a non-empty one shows the Details button.
  void Details(const std::string& value);
  // Ends a showing with the result 0.
  void Quit();
  void Text(const std::string& value);
  void Caption(const std::string& value);
  // The button that gets the focus whenever the dialog is activated.
  void DefaultButton(int16_t value);
  // Seconds of count-down (negative: silent); 0 none.
  void TimeOut(int16_t value);

  // Tests: a responder answers every showing of every message dialog instead of a window (its result is
  // what ButtonPressed reports); nullptr shows windows again. Returns the previous responder.
  using Responder = std::function<int16_t(const MsgDlgShowing&)>;
  static Responder SetResponder(Responder responder);

 private:
  frmUtil_MsgDlg& Form();
  std::unique_ptr<frmUtil_MsgDlg> form_;
};

namespace ui {
// The library's own message dialog (never a client's), created on first use.
TOOLBOX37_API cls_frmUtil_MsgDlg& InternalMsgDlg();
}  // namespace ui

}  // namespace Toolbox37
