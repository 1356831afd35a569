// cls_frmUtil_QuasiModal (GUI.QuasiModalForm): a sample window showing the quasi-modal convention in its
// plainest form: it disables the active window, floats above it, and its caller polls Visible.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "toolbox/core/Export.h"

namespace Toolbox37 {

class frmUtil_QuasiModal;

class TOOLBOX37_API cls_frmUtil_QuasiModal {
 public:
  cls_frmUtil_QuasiModal();
  ~cls_frmUtil_QuasiModal();
  cls_frmUtil_QuasiModal(const cls_frmUtil_QuasiModal&) = delete;
  cls_frmUtil_QuasiModal& operator=(const cls_frmUtil_QuasiModal&) = delete;

  // Remembers and disables the active window and shows the sample modeless.
  void Show();
  // Pumps messages once, then tells whether the sample is visible (False once it has been closed).
  bool Visible();
  void Text(const std::string& value);

  // Tests: a responder takes every showing (given the label's text) instead of a window; the sample then
  // counts as closed at once.
  using Responder = std::function<void(const std::string& text)>;
  static Responder SetResponder(Responder responder);

 private:
  frmUtil_QuasiModal& Form();
  std::unique_ptr<frmUtil_QuasiModal> form_;
};

}  // namespace Toolbox37
