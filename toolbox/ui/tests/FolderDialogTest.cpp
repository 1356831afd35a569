/*
 * Checks how the folder dialog turns the user's choice into a path, by two routes. A static
 * responder can answer in place of the browser with a folder or with nothing for Cancel; without
 * one, Show opens a real QFileDialog and blocks until it closes. The callbacks that operate that
 * browser are therefore queued before Show is called. Both routes end in Path, which holds the
 * folder with a closing separator or is empty after Cancel.
 */
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <optional>

#include "UiTest.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/tests/BoxRecorder.h"
#include "toolbox/ui/cls_frmUtil_FolderDialog.h"

using namespace Toolbox37;
using uitest::Later;

namespace {

class FolderDialogTest : public uitest::UiTest {
 protected:
  // The responder belongs to the class, not to a dialog object, and captures locals of the test.
  // Left in place it would outlive them and keep the later tests from reaching the real browser.
  void TearDown() override {
    cls_frmUtil_FolderDialog::SetResponder(nullptr);
    UiTest::TearDown();
  }
};

}  // namespace

TEST_F(FolderDialogTest, ChosenFolderEndsInASeparatorCancelEmpties) {
  // A separator is added just where one is missing, so "/" and "/mnt/data/" stay as they are.
  // Outer blanks are trimmed, blanks inside the path are kept.
  struct Case {
    std::optional<std::string> chosen;
    std::string path;
  } cases[] = {
      {"/", "/"},
      {"/home/op/Reports", "/home/op/Reports/"},
      {"/mnt/data/", "/mnt/data/"},
      {"  /with blanks/x  ", "/with blanks/x/"},
      {std::nullopt, ""},
  };
  std::vector<std::string> prompts;
  cls_frmUtil_FolderDialog dlg;
  for (const auto& c : cases) {
    cls_frmUtil_FolderDialog::SetResponder([&](const std::string& prompt) {
      prompts.push_back(prompt);
      return c.chosen;
    });
    dlg.Show();  // each case after a successful one: Cancel empties the path
    EXPECT_EQ(dlg.Path(), c.path) << c.chosen.value_or("(cancel)");
  }
  EXPECT_EQ(prompts, std::vector<std::string>(5, ""));
  dlg.Text("Select the report folder");
  dlg.Show();
  EXPECT_EQ(prompts.back(), "Select the report folder");
}

TEST_F(FolderDialogTest, TheBrowserOverTheActiveWindow) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  auto owner = uitest::ActiveOwner("owner");
  cls_frmUtil_FolderDialog dlg;
  dlg.Text("Select the data folder");
  QString title;
  QWidget* parent = nullptr;
  Later([&] {
    auto* browser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(browser, nullptr);
    title = browser->windowTitle();
    parent = browser->parentWidget();
    EXPECT_EQ(browser->fileMode(), QFileDialog::Directory);
    browser->setDirectory(dir.path());
    browser->selectFile(dir.path());
    // accept is protected in QFileDialog, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(browser, "accept");
  });
  dlg.Show();
  EXPECT_EQ(title, "Select the data folder");
  EXPECT_EQ(parent, owner.get());
  EXPECT_EQ(dlg.Path(), dir.path().toStdString() + "/");

  Later([] { qobject_cast<QFileDialog*>(QApplication::activeModalWidget())->reject(); });
  dlg.Show();
  EXPECT_EQ(dlg.Path(), "");
}

TEST_F(FolderDialogTest, AFolderWhosePathWindows1252CannotHoldIsRefusedAndTheBrowserShownAgain) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Windows-1252 has no place for U+0141 and U+017A, while the U+00F3 between them fits, as does
  // the U+00F6 in the good folder.
  const QString odd = dir.filePath(QString::fromUtf8("Bericht \u0141\u00F3d\u017A"));
  const QString good = dir.filePath(QString::fromUtf8("Bericht K\u00F6ln"));
  ASSERT_TRUE(QDir().mkpath(odd));
  ASSERT_TRUE(QDir().mkpath(good));
  testsupport::BoxRecorder boxes;
  cls_frmUtil_FolderDialog dlg;
  int shown = 0;
  std::function<void()> choose = [&] {
    auto* browser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(browser, nullptr);
    const QString folder = ++shown == 1 ? odd : good;
    // The second browser opens inside the same Show call, so its callback must be queued before
    // this one is accepted.
    if (shown == 1) QTimer::singleShot(0, choose);  // the browser that comes again
    browser->setDirectory(folder);
    browser->selectFile(folder);
    QMetaObject::invokeMethod(browser, "accept");
  };
  QTimer::singleShot(0, choose);
  dlg.Show();
  EXPECT_EQ(shown, 2);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  // Characters that do not fit appear as their code point, the others as their single byte. The
  // literal is split before the d because the hex escape would otherwise take it in as a further
  // digit.
  EXPECT_NE(boxes.boxes[0].Text.find("Bericht <U+0141>\xF3" "d<U+017A> cannot be used"), std::string::npos)
      << boxes.boxes[0].Text;
  EXPECT_EQ(dlg.Path(), cp1252::FromQString(good) + "/");
}
