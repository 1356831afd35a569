#include "toolbox/ui/cls_frmUtil_FolderDialog.h"

#include <QFileDialog>
#include <QStandardPaths>

#include <utility>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/FileOps.h"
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
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  const QString chosen = QFileDialog::getExistingDirectory(ui::ActiveWindow(), cp1252::ToQString(prompt), desktop,
                                                           QFileDialog::ShowDirsOnly);
  if (chosen.isEmpty()) return std::nullopt;
  return detail::FromNativeName(chosen.toUtf8().toStdString());
}

}  // namespace

void cls_frmUtil_FolderDialog::Show() {
  std::optional<std::string> chosen = Browse(prompt_);
  if (!chosen) {
    path_.clear();
    return;
  }
  path_ = detail::TrimSpaces(*chosen);
  if (path_.empty() || path_.back() != '/') path_ += '/';
}

cls_frmUtil_FolderDialog::Responder cls_frmUtil_FolderDialog::SetResponder(Responder responder) {
  return std::exchange(TheResponder(), std::move(responder));
}

}  // namespace Toolbox37
