/*
 * Show passes the stored prompt to Browse and turns the answer into the stored path, nullopt
 * meaning cancelled. Browse asks the responder first and needs a window system only without one.
 * The responder is one static shared by every dialog object.
 */
#include "toolbox/ui/cls_frmUtil_FolderDialog.h"

#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>

#include <utility>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Conversions.h"
#include "toolbox/ui/DialogSupport.h"
#include "toolbox/ui/WindowRegistry.h"

namespace Toolbox37 {

namespace {

cls_frmUtil_FolderDialog::Responder& TheResponder() {
  static cls_frmUtil_FolderDialog::Responder r;
  return r;
}

std::optional<std::string> Browse(const std::string& prompt) {
  if (TheResponder()) return TheResponder()(prompt);
  if (!ui::HaveApplication()) Raise(LibError, "Show", "No window system: the folder browser cannot be shown.");
  QString start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  for (;;) {
    const QString chosen = QFileDialog::getExistingDirectory(ui::ActiveWindow(), cp1252::ToQString(prompt), start,
                                                             QFileDialog::ShowDirsOnly);
    // Qt returns an empty string on Cancel, so this test must precede the conversion.
    if (chosen.isEmpty()) return std::nullopt;
    if (std::optional<std::string> path = detail::FromQtName(chosen)) return path;
    // A folder whose path Windows-1252 cannot hold would be another folder once the program writes it down.
    hooks::MsgBox("The folder " + cp1252::ForMessage(chosen) +
                      " cannot be used: its name holds characters that Windows-1252 cannot hold.\n\n"
                      "Please choose another folder.",
                  hooks::mbOKOnly | hooks::mbExclamation, "Select Folder");
    // The browser reopens at the refused folder instead of the desktop.
    start = chosen;
  }
}

}  // namespace

void cls_frmUtil_FolderDialog::Show() {
  std::optional<std::string> chosen = Browse(prompt_);
  if (!chosen) {
    path_.clear();
    return;
  }
  path_ = detail::TrimSpaces(*chosen);
  // The empty test guards back(), which is undefined on an empty string. "/home/a" becomes
  // "/home/a/", while "/" stays unchanged.
  if (path_.empty() || path_.back() != '/') path_ += '/';
}

cls_frmUtil_FolderDialog::Responder cls_frmUtil_FolderDialog::SetResponder(Responder responder) {
  // Handing back the previous responder lets a test restore it; an empty one brings the browser
  // back.
  return std::exchange(TheResponder(), std::move(responder));
}

}  // namespace Toolbox37
