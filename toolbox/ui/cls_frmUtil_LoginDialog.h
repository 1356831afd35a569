// cls_frmUtil_LoginDialog (GUI.LoginDlg): a small modal window asking for a user name and a password. With
// expected values it checks the entry (letter case ignored, as documented; compared in constant time) and keeps
// asking until the entry passes or the user cancels; without an expected password the caller judges the entry.
// A caller that should not hold a password in the clear gives a verifier instead (for example a check against a
// stored salted hash); such a showing has no required user name, and when it ends the password box is emptied and no
// copy of the typed password is left in the dialog's memory. The caller may also tell the dialog to wait: while the
// wait runs, OK is disabled (Enter does nothing) and the remaining seconds are shown; the window and the program's
// event loop go on. The entry is never logged; the password box shows "*" for every character.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "toolbox/core/Export.h"

namespace Toolbox37 {

// What a showing of the login dialog asks (handed to a test's responder).
struct LoginShowing {
  std::string Caption;
  std::string DefaultUserName;
  int WaitSeconds = 0;  // the seconds shown while OK is disabled (an OK answer is then refused and asked again)
};
// One answer of the operator: the texts in the two boxes, then OK (Ok true) or Cancel.
struct LoginEntry {
  bool Ok = false;
  std::string UserName;
  std::string Password;
};

class frmUtil_LoginDialog;

class TOOLBOX37_API cls_frmUtil_LoginDialog {
 public:
  cls_frmUtil_LoginDialog();
  ~cls_frmUtil_LoginDialog();
  cls_frmUtil_LoginDialog(const cls_frmUtil_LoginDialog&) = delete;
  cls_frmUtil_LoginDialog& operator=(const cls_frmUtil_LoginDialog&) = delete;

  // The user-name box.
  std::string UserName();
  // The result of the last check (False after Cancel, a close through the frame, or OK without a target password).
  bool Passed();
  // The password box ("" after Cancel and after a showing with a verifier).
  std::string Password();
  // Shows the dialog modally. Both targets: user name and password must match; only a target password: the
  // password must match; no target password: OK ends the showing unchecked.
  void Show(const std::string& Caption_I = "", const std::string& DefaultUserName_I = "",
            const std::string& TargetUserName_I = "", const std::string& TargetPassword_I = "");
  // The same showing, the entry checked by the verifier (it is asked at every OK; a failed check says
  // "Invalid password!"). `wait`, when given, is asked when the showing starts and after every failed check: the
  // nanoseconds on the kit's clock for which OK stays disabled (0 or less: none).
  using Verifier = std::function<bool(const std::string& userName, const std::string& password)>;
  using Wait = std::function<int64_t()>;
  void Show(const std::string& Caption_I, const std::string& DefaultUserName_I, Verifier verifier, Wait wait = nullptr);

  // Tests: a responder answers showings instead of a window, once per attempt (a failed check asks again; after
  // 1000 attempts the showing counts as cancelled).
  using Responder = std::function<LoginEntry(const LoginShowing&)>;
  static Responder SetResponder(Responder responder);

 private:
  std::unique_ptr<frmUtil_LoginDialog> form_;
};

namespace detail {
// Equal texts, letter case ignored (Windows-1252), in a time that depends only on the lengths.
TOOLBOX37_API bool EqualIgnoringCaseConstantTime(const std::string& a, const std::string& b);
}  // namespace detail

}  // namespace Toolbox37
