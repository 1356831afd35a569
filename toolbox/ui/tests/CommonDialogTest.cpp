/*
 * Drives the real Qt save dialog from inside its own modal call. A step queued with a zero timer
 * runs once ShowSave() has entered its event loop, finds the dialog as the active modal window,
 * reads or fills it and closes it. Such a step has to be queued before ShowSave(), which blocks
 * until the dialog ends.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/tests/BoxRecorder.h"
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
  // Shows that the queued step found the dialog, since an ASSERT in the lambda ends just the
  // lambda.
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
  // Descriptions and patterns alternate between the bars. A description that already shows its
  // pattern is kept as it is, while "Logs" gets "(*.log *.old)" added, with semicolons turned into
  // spaces.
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

TEST(CommonDialog, AFileNameWindows1252CannotHoldIsRefusedAndTheDialogShownAgain) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  testsupport::BoxRecorder boxes;
  CommonDialog dialog;
  dialog.DialogTitle = "Save Report As";
  dialog.InitDir = cp1252::FromQString(dir.path());
  int shown = 0;
  std::function<void()> choose = [&] {
    auto* window = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr);
    // U+0142 has no Windows-1252 code, whereas U+00E4 is the byte E4.
    const QString name = ++shown == 1 ? QString::fromUtf8("rep_\u0142.txt") : QString::fromUtf8("rep_\u00E4.txt");
    // Queued before accept, because the second dialog appears within the same ShowSave() call.
    if (shown == 1) QTimer::singleShot(0, choose);  // the dialog that comes again
    auto* typed = window->findChild<QLineEdit*>("fileNameEdit");  // the operator types the name
    ASSERT_NE(typed, nullptr);
    typed->setText(name);
    QMetaObject::invokeMethod(window, "accept");
  };
  QTimer::singleShot(0, choose);
  EXPECT_TRUE(dialog.ShowSave());
  EXPECT_EQ(shown, 2);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Title, "Save Report As");
  EXPECT_NE(boxes.boxes[0].Text.find("rep_<U+0142>.txt cannot be used"), std::string::npos) << boxes.boxes[0].Text;
  EXPECT_EQ(dialog.FileName, cp1252::FromQString(dir.path()) + "/rep_\xE4.txt");
}

}  // namespace
}  // namespace Toolbox37::ui
