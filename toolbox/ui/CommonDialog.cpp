/*
 * Turns a CommonDialog object's properties into one of four Qt dialogs and copies the user's
 * choice back into them. Run does all the work: it hands the request to the installed responder if
 * there is one, gives up with false when no application exists, and otherwise builds the dialog
 * for the action. The properties are written only after the dialog was accepted.
 */
#include "toolbox/ui/CommonDialog.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/ui/DialogSupport.h"
#include "toolbox/ui/WindowRegistry.h"

namespace Toolbox37::ui {

namespace {

CommonDialog::Responder& TheResponder() {
  static CommonDialog::Responder responder;
  return responder;
}

// "Text files|*.txt|All|*.*" as Qt name filters ("Text files (*.txt)", ...).
QStringList NameFilters(const std::string& filter) {
  QStringList parts = cp1252::ToQString(filter).split('|');
  QStringList out;
  // Parts are taken in pairs, so a last description without a pattern is dropped: "A|*.a|B" gives
  // one filter.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = "(" + QString(parts[i + 1]).replace(';', ' ') + ")";
    // A description that shows its patterns already ("Text Files (*.txt)") is taken as it is.
    out << (parts[i].endsWith(patterns) ? parts[i] : parts[i] + " " + patterns);
  }
  return out;
}

}  // namespace

// Passing an empty function brings the real dialogs back, since Run tests the responder for being
// set.
CommonDialog::Responder CommonDialog::SetResponder(Responder responder) {
  return std::exchange(TheResponder(), std::move(responder));
}

bool CommonDialog::Run(Action action) {
  if (TheResponder()) return TheResponder()(*this, action);
  if (!HaveApplication()) return false;
  QWidget* owner = ActiveWindow();
  QString title = cp1252::ToQString(DialogTitle);
  switch (action) {
    case ShowOpenAction:
    case ShowSaveAction: {
      QFileDialog dialog(owner, title, cp1252::ToQString(InitDir));
      dialog.setOption(QFileDialog::DontUseNativeDialog);
      dialog.setAcceptMode(action == ShowOpenAction ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
      dialog.setFileMode(QFileDialog::AnyFile);
      if (!DefaultExt.empty()) dialog.setDefaultSuffix(cp1252::ToQString(DefaultExt));
      if (!(Flags & cdlOFNOverwritePrompt)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
      QStringList filters = NameFilters(Filter);
      if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // FilterIndex counts from 1: 2 picks filters[1], while 0 and 1 both pick the first.
        dialog.selectNameFilter(filters.value(std::max(0, FilterIndex - 1)));
      }
      if (!FileName.empty()) dialog.selectFile(cp1252::ToQString(FileName));
      const std::optional<std::string> chosen = ChooseFileName(dialog, DialogTitle);
      if (!chosen) return false;
      FileName = *chosen;
      // Back to counting from 1. With no filters indexOf gives -1, which is raised to 0 and stored
      // as 1.
      FilterIndex = static_cast<int16_t>(std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter())) + 1);
      return true;
    }
    case ShowFontAction: {
      QFont initial(cp1252::ToQString(FontName));
      initial.setPointSizeF(FontSize);
      initial.setBold(FontBold);
      initial.setItalic(FontItalic);
      bool ok = false;
      QFont font = QFontDialog::getFont(&ok, initial, owner, title, QFontDialog::DontUseNativeDialog);
      if (!ok) return false;
      FontName = cp1252::FromQString(font.family());
      FontSize = static_cast<float>(font.pointSizeF());
      FontBold = font.bold();
      FontItalic = font.italic();
      return true;
    }
    case ShowColorAction: {
      QColor c = QColorDialog::getColor(ToQColor(Color), owner, title, QColorDialog::DontUseNativeDialog);
      if (!c.isValid()) return false;
      // Red goes in the lowest byte, so pure blue gives 255 << 16 = 16711680.
      Color = c.red() | (c.green() << 8) | (c.blue() << 16);
      return true;
    }
  }
  return false;
}

}  // namespace Toolbox37::ui
