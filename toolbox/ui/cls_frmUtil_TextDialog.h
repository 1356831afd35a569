// cls_frmUtil_TextDialog (GUI.TextDlg): a resizable viewer for a longer text with one Close button,
// sized in percent of the screen; shown modeless, modal or quasi-modal (see cls_frmUtil_MsgDlg.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "toolbox/core/Export.h"
#include "toolbox/core/Variant.h"
#include "toolbox/ui/cls_frmUtil_MsgDlg.h"

namespace Toolbox37 {

// What a showing of the text dialog puts on the screen (handed to a test's responder).
struct TextDialogShowing {
  int32_t Style = ucModeless_;
  std::string Caption;
  std::string Text;  // lines end with CR LF
};

class frmUtil_TextDialog;

class TOOLBOX37_API cls_frmUtil_TextDialog {
 public:
  cls_frmUtil_TextDialog();
  ~cls_frmUtil_TextDialog();
  cls_frmUtil_TextDialog(const cls_frmUtil_TextDialog&) = delete;
  cls_frmUtil_TextDialog& operator=(const cls_frmUtil_TextDialog&) = delete;

  // Appends the text and CR LF.
  void AddLine(const std::string& Text_I);
  // 0 modeless (also when omitted), 1 modal, 2 quasi-modal; another style: error 10000 "Illegal show-style!"
  // (source "Show_") after the window got its size.
  void Show(int32_t ShowStyle_I = ucModeless_, const Variant& Caption_I = Variant::Missing(),
            const Variant& Text_I = Variant::Missing());
  // A colour value (0x00BBGGRR or a system colour 0x800000nn).
  void TextBackColor(int32_t value);
  void Text(const std::string& value);
  // Window height / width in percent of the screen, limited to 20..95, applied at once.
  void HeightPercent(int32_t value);
  // Ends a showing with the result 0.
  void Quit();
  void WidthPercent(int32_t value);
  void Caption(const std::string& value);
  void Clear();
  // 0 while open, 1 after the Close button, Esc or a close through the window frame, 0 after Quit. Pumps
  // messages once while the window is enabled and the last showing was modeless or quasi-modal.
  int16_t ButtonPressed();

  // Tests: a responder answers every showing of every text dialog instead of a window.
  using Responder = std::function<int16_t(const TextDialogShowing&)>;
  static Responder SetResponder(Responder responder);

 private:
  frmUtil_TextDialog& Form();
  std::unique_ptr<frmUtil_TextDialog> form_;
};

}  // namespace Toolbox37
