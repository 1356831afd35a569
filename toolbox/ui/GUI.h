// GUI: the top object that hands out the ten ready-made dialog and indicator objects.
#pragma once

#include <memory>

#include "toolbox/core/Export.h"

namespace Toolbox37 {

class cls_frmUtil_QuasiModal;
class cls_frmUtil_About;
class cls_frmUtil_FolderDialog;
class cls_frmUtil_LoginDialog;
class cls_frmUtil_MsgDlg;
class cls_frmUtil_OptionDialog;
class cls_frmUtil_PopupBox;
class cls_frmUtil_ProgressBar;
class cls_frmUtil_TextDialog;
class cls_frmUtil_NeedleBar;

#define TOOLBOX37_GUI_PROPERTY(Name, Class)                                \
 public:                                                                   \
  /* Reading an empty property creates, stores and returns a new object. */ \
  std::shared_ptr<Class> Name();                                           \
  /* Assigning nullptr makes the next read create a fresh object. */       \
  void Name(std::shared_ptr<Class> value) { Name##_ = std::move(value); } \
                                                                           \
 private:                                                                  \
  std::shared_ptr<Class> Name##_;

class TOOLBOX37_API GUI {
 public:
  // Creates the hidden main window if needed, runs the build-version check and installs the
  // library's Qt user-interface services.
  GUI();
  ~GUI();
  GUI(const GUI&) = delete;
  GUI& operator=(const GUI&) = delete;

  TOOLBOX37_GUI_PROPERTY(QuasiModalForm, cls_frmUtil_QuasiModal)
  TOOLBOX37_GUI_PROPERTY(About, cls_frmUtil_About)
  TOOLBOX37_GUI_PROPERTY(FolderDlg, cls_frmUtil_FolderDialog)
  TOOLBOX37_GUI_PROPERTY(LoginDlg, cls_frmUtil_LoginDialog)
  TOOLBOX37_GUI_PROPERTY(MessageDlg, cls_frmUtil_MsgDlg)
  TOOLBOX37_GUI_PROPERTY(OptionDlg, cls_frmUtil_OptionDialog)
  TOOLBOX37_GUI_PROPERTY(PopupBox, cls_frmUtil_PopupBox)
  TOOLBOX37_GUI_PROPERTY(ProgressBar, cls_frmUtil_ProgressBar)
  TOOLBOX37_GUI_PROPERTY(TextDlg, cls_frmUtil_TextDialog)
  TOOLBOX37_GUI_PROPERTY(NeedleBar, cls_frmUtil_NeedleBar)
};

#undef TOOLBOX37_GUI_PROPERTY

namespace ui {
// Installs the Qt implementations of the core's user-interface services (message box, message dialog,
// message pump, text measuring, screen resolution) where the headless defaults are still in place, and the
// window tracking of the window registry; handlers that a host or a test installed stay. Hosts call it right after
// creating their QApplication; GUI's constructor calls it too. Does nothing without a QApplication.
TOOLBOX37_API void Install();
}  // namespace ui

}  // namespace Toolbox37
