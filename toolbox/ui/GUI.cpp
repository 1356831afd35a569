/*
 * Prepares the library for showing windows and creates its dialog and indicator objects on demand.
 * The constructor first makes sure the main window exists, passes it to the caption version check,
 * and then installs the Qt services. A getter stores what it builds in the GUI's own member, so
 * callers share one object until another value is assigned.
 */
#include "toolbox/ui/GUI.h"

#include "toolbox/core/LibState.h"
#include "toolbox/ui/cls_frmUtil_About.h"
#include "toolbox/ui/cls_frmUtil_FolderDialog.h"
#include "toolbox/ui/cls_frmUtil_LoginDialog.h"
#include "toolbox/ui/cls_frmUtil_MsgDlg.h"
#include "toolbox/ui/cls_frmUtil_NeedleBar.h"
#include "toolbox/ui/cls_frmUtil_OptionDialog.h"
#include "toolbox/ui/cls_frmUtil_PopupBox.h"
#include "toolbox/ui/cls_frmUtil_ProgressBar.h"
#include "toolbox/ui/cls_frmUtil_QuasiModal.h"
#include "toolbox/ui/cls_frmUtil_TextDialog.h"

namespace Toolbox37 {

GUI::GUI() {
  detail::CheckCaptionVersion(&detail::LibState::Get().EnsureFrmMain());
  ui::Install();
}

GUI::~GUI() = default;

// make_shared needs the complete class, so the getters are defined here, where the dialog headers
// are included.
#define TOOLBOX37_GUI_GETTER(Name, Class)             \
  std::shared_ptr<Class> GUI::Name() {                \
    if (!Name##_) Name##_ = std::make_shared<Class>(); \
    return Name##_;                                  \
  }
TOOLBOX37_GUI_GETTER(QuasiModalForm, cls_frmUtil_QuasiModal)
TOOLBOX37_GUI_GETTER(About, cls_frmUtil_About)
TOOLBOX37_GUI_GETTER(FolderDlg, cls_frmUtil_FolderDialog)
TOOLBOX37_GUI_GETTER(LoginDlg, cls_frmUtil_LoginDialog)
TOOLBOX37_GUI_GETTER(MessageDlg, cls_frmUtil_MsgDlg)
TOOLBOX37_GUI_GETTER(OptionDlg, cls_frmUtil_OptionDialog)
TOOLBOX37_GUI_GETTER(PopupBox, cls_frmUtil_PopupBox)
TOOLBOX37_GUI_GETTER(ProgressBar, cls_frmUtil_ProgressBar)
TOOLBOX37_GUI_GETTER(TextDlg, cls_frmUtil_TextDialog)
TOOLBOX37_GUI_GETTER(NeedleBar, cls_frmUtil_NeedleBar)
#undef TOOLBOX37_GUI_GETTER

}  // namespace Toolbox37
