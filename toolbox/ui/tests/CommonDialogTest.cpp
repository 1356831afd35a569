#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include "toolbox/ui/CommonDialog.h"

namespace Toolbox37::ui {
namespace {

// The save dialog as it comes up: its filters, default suffix and whether Qt asks about overwriting.
struct SaveDialogFace {
  QStringList filters;
  QString suffix;
  bool asksOverwrite = false;
};

SaveDialogFace ShowSaveAndLook(CommonDialog& dialog) {
  SaveDialogFace face;
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* window = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    seen = true;
    face.filters = window->nameFilters();
    face.suffix = window->defaultSuffix();
    face.asksOverwrite = !window->testOption(QFileDialog::DontConfirmOverwrite);
    window->reject();
  });
  EXPECT_FALSE(dialog.ShowSave());  // cancelled
  EXPECT_TRUE(seen);
  return face;
}

TEST(CommonDialog, SaveDialogTakesFiltersDefaultExtensionAndTheOverwriteFlag) {
  CommonDialog dialog;
  dialog.Filter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|Logs|*.log;*.old";
  dialog.DefaultExt = "txt";
  SaveDialogFace plain = ShowSaveAndLook(dialog);
  EXPECT_EQ(plain.filters, (QStringList{"Text Files (*.txt)", "All Files (*.*)", "Logs (*.log *.old)"}));
  EXPECT_EQ(plain.suffix, "txt");
  EXPECT_FALSE(plain.asksOverwrite);  // the caller asks its own question

  dialog.Flags = CommonDialog::cdlOFNOverwritePrompt;
  EXPECT_TRUE(ShowSaveAndLook(dialog).asksOverwrite);
  EXPECT_EQ(dialog.FileName, "");  // a cancel keeps the properties
}

}  // namespace
}  // namespace Toolbox37::ui
