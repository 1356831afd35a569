// cls_frmUtil_OptionDialog (GUI.OptionDlg): a modal dialog asking the user to pick one entry of a list: an optional
// icon, a prompt, the list and a row of buttons with the caller's captions, laid out to fit. Returns the 1-based
// number of the chosen entry (first button with an entry selected, or a double-click on an entry), or 0 (any other
// button, Esc on the last button, a close through the frame). The first button without a selection beeps once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolbox/core/Export.h"
#include "toolbox/core/Variant.h"

namespace Toolbox37 {

enum odlg_ShowStyle : int32_t { odlg_ListBox = 0 };
enum odlg_Icon : int32_t {
  odlg_NoIcon_ = 0,
  odlg_Question_W3xx_ = 1,
  odlg_Information_W3xx_ = 2,
  odlg_Exclamation_W3xx_ = 3,
  odlg_Critical_W3xx_ = 4,
  odlg_Question_ = 5,
  odlg_Information_ = 6,
  odlg_Exclamation_ = 7,
  odlg_Critical_ = 8,
};

// What a showing of the option dialog puts on the screen (handed to a test's responder).
struct OptionDialogShowing {
  std::string Caption;
  int32_t Icon = odlg_NoIcon_;
  std::string Text;
  std::vector<std::string> Options;
  std::vector<std::string> Buttons;
};

class frmUtil_OptionDialog;

class TOOLBOX37_API cls_frmUtil_OptionDialog {
 public:
  cls_frmUtil_OptionDialog();
  ~cls_frmUtil_OptionDialog();
  cls_frmUtil_OptionDialog(const cls_frmUtil_OptionDialog&) = delete;
  cls_frmUtil_OptionDialog& operator=(const cls_frmUtil_OptionDialog&) = delete;

  // Style_I is not consulted. OptionList_I: an array or a Collection (each element shown as its text; anything
  // else: type mismatch, 13). ButtonList_I: an array of captions from index 0 (omitted: "&OK", "&Cancel"; another
  // lower bound or no element: subscript out of range, 9). Icon_I outside 0..8: error 35600 "Index out of bounds".
  // Returns a Long in a Variant.
  Variant Show(int32_t Style_I, const std::string& Caption_I, int32_t Icon_I, const std::string& Text_I,
               const Variant& OptionList_I, const Variant& ButtonList_I = Variant::Missing());

  // Tests: a responder answers every showing instead of a window (its result is what Show returns).
  using Responder = std::function<int32_t(const OptionDialogShowing&)>;
  static Responder SetResponder(Responder responder);

 private:
  frmUtil_OptionDialog& Form();
  std::unique_ptr<frmUtil_OptionDialog> form_;
};

}  // namespace Toolbox37
