/*
 * Plays the operator on the validator window: finds its widgets by object name, edits them, runs
 * the handlers, then checks widgets, files, recorded boxes and tones. Where a responder is
 * installed on frm__Main, Show_ hands it the prepared window and returns when it is done. The two
 * tests at the end install none, so Show_ blocks in a modal loop and a queued timer does the
 * operating from inside it. File choices come from a second responder, except in the one test that
 * works the real dialog. These responders are static state, so the fixture saves and restores them
 * around each test.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "filecheck/JWV_0001.h"
#include "filecheck/Version.h"
#include "filecheck/frm__Main.h"
#include "filecheck/tests/ValidatorTestSupport.h"
#include "toolbox/core/AppObject.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/ui/cls_frmUtil_About.h"
#include "toolbox/ui/Twips.h"

namespace Chk15_01 {
namespace {

// Looks a child up by type and object name. A missing one is recorded as a failure and null is
// returned, without ending the test, so a caller that dereferences the result directly depends on
// the widget being there. The default QWidget is enough for enabled and hidden checks; reading a
// text needs the concrete type.
template <class T = QWidget>
T* control(QDialog* window, const char* name) {
  T* control = window ? window->findChild<T*>(name) : nullptr;
  EXPECT_NE(control, nullptr) << name;
  return control;
}

// Object names, matched at run time through findChild: renaming a widget breaks no compilation
// here, only the tests.
const char* const kBoxes[] = {"txtDescription", "txtApprovedBy", "txtComments", "txtCompatibleAppName",
                              "txtCompatibleAppVersions"};
const char* const kMarks[] = {"lblDescriptionChng", "lblApprovedByChng", "lblCommentsChng", "lblCompAppNameChng",
                              "lblCompAppVerChng"};

// Fixture for the window tests. It adds the window's own hooks to what the base class provides and
// removes them again, so that no test sees the responder of the one before.
class ValidatorWindowTest : public testsupport::ValidatorTest {
 protected:
  void SetUp() override {
    ValidatorTest::SetUp();
    // Each setter hands back the earlier value, which TearDown puts back. Starting from null
    // matters to the modal tests: with a responder left over, Show_ would not wait for their
    // timers.
    oldResponder_ = frm__Main::SetResponder(nullptr);
    oldOpen_ = frm__Main::SetOpenFileResponder(nullptr);
    // The folder is only named here, not created. Tests that expect a template to be written
    // create it first, and the test for an unwritable folder relies on it being absent.
    oldFolder_ = detail::SetTemplateFolderOverride(path("install"));
  }
  void TearDown() override {
    frm__Main::SetResponder(oldResponder_);
    frm__Main::SetOpenFileResponder(oldOpen_);
    detail::SetTemplateFolderOverride(oldFolder_);
    ValidatorTest::TearDown();
  }

  // Shows the window of a fresh frm__Main; `operate` acts on it as the operator would, then the showing ends.
  void showAndOperate(const std::string& file, std::function<void(frm__Main&, QDialog*)> operate,
                      const std::string& exe = "", const std::string& path = "", const std::string& version = "") {
    // Set by the responder, so that a Show_ which never reaches it fails the test instead of
    // silently skipping every check inside operate. The responder refers to this variable and to
    // operate on the stack, so it serves the Show_ call below and no later one.
    bool ran = false;
    frm__Main::SetResponder([&](frm__Main& form) {
      ran = true;
      operate(form, form.Window());
    });
    frm__Main form;
    form.Show_(file, exe, path, version);
    EXPECT_TRUE(ran);
    EXPECT_EQ(form.Window(), nullptr);  // destroyed on close
  }

  // A data file whose stored checksum does not fit its content.
  std::string unstampedFile() {
    // The name is the same at each call, so a second call in one test overwrites the first file.
    // Several tests compare against these exact values, such as the comment "first" and the
    // versions "1.05, 2.10".
    return writeLines("data.lim",
                      {"[AboutFile]", "Format= JWV_0001", "Checksum= 0000", "Description= Limits",
                       "ReleaseDate= 2024-03-01 12:00:00", "ApprovedBy= QA", "Comments= first",
                       "CompatibleAppName= Tester.exe", "CompatibleAppVersions= 1.05, 2.10", "[Limits]", "Umin= 10"});
  }

  // Finds the row by the text in its first column and returns the second. A missing row counts as
  // a failure of its own, because the empty text returned for it would otherwise satisfy a check
  // for an emptied value.
  static QString data(QDialog* window, const char* rowText) {
    auto* list = control<QTreeWidget>(window, "lsvDataFileInfo");
    for (int i = 0; list && i < list->topLevelItemCount(); ++i)
      if (list->topLevelItem(i)->text(0) == rowText) return list->topLevelItem(i)->text(1);
    ADD_FAILURE() << "no row " << rowText;
    return QString();
  }

  // Uses isHidden, the widget's own state, because isVisible is also false for each child of a
  // window that is not on the screen, as may be the case while a responder runs.
  static bool shown(QDialog* window, const char* name) { return !control(window, name)->isHidden(); }

  // The cleared state: nothing to edit or stamp, no values, no marks.
  static void expectCleared(QDialog* window) {
    EXPECT_FALSE(control(window, "cmdValidateDataFile")->isEnabled());
    for (const char* box : kBoxes) {
      EXPECT_FALSE(control(window, box)->isEnabled()) << box;
      EXPECT_TRUE(control<QLineEdit>(window, box)->text().isEmpty()) << box;
    }
    for (const char* mark : kMarks) EXPECT_FALSE(shown(window, mark)) << mark;
    EXPECT_TRUE(control<QLineEdit>(window, "txtDataFileName")->text().isEmpty());
    // Clearing empties the values but keeps the rows: data() fails for a row that is gone, so this
    // loop checks both.
    for (const char* row : {"Format", "Checksum", "Description", "Release Date", "Approved By", "Comments",
                            "Compatible App. Name", "Compatible App. Versions"})
      EXPECT_TRUE(data(window, row).isEmpty()) << row;
    EXPECT_FALSE(shown(window, "lblChecksumInvalid"));
  }

 private:
  frm__Main::Responder oldResponder_;
  frm__Main::OpenFileResponder oldOpen_;
  std::string oldFolder_;
};

TEST_F(ValidatorWindowTest, ShowWithoutFileGivesTheClearedWindowWithItsControls) {
  showAndOperate("", [](frm__Main& form, QDialog* window) {
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), "frm__Main");
    // The minor number is padded to two digits: major 1 with minor 5 gives "V1.05", with minor 12
    // "V1.12". Two blanks separate the title from the "V".
    EXPECT_EQ(window->windowTitle().toStdString(), std::string(build::Title) + "  V" + std::to_string(build::Major) +
                                                       "." + (build::Minor < 10 ? "0" : "") +
                                                       std::to_string(build::Minor));
    EXPECT_NE(control<QGroupBox>(window, "fraContainer"), nullptr);
    EXPECT_EQ(control<QPushButton>(window, "cmdValidateDataFile")->text(), "&Validate Data File");
    EXPECT_EQ(control<QLabel>(window, "lblChecksumInvalid")->text(), "Checksum invalid!");
    for (const char* mark : kMarks) EXPECT_EQ(control<QLabel>(window, mark)->text(), "*") << mark;
    auto* list = control<QTreeWidget>(window, "lsvDataFileInfo");
    EXPECT_EQ(list->headerItem()->text(0), "Name");
    EXPECT_EQ(list->headerItem()->text(1), "Data");
    EXPECT_EQ(list->topLevelItemCount(), 8);
    EXPECT_EQ(list->topLevelItem(7)->text(0), "Compatible App. Versions");
    struct Item {
      const char* name;
      const char* text;
    };
    for (const Item& item : {Item{"mnuOpen", "&Open..."}, Item{"mnuCreateTemplateFile", "&Create Template File..."},
                             Item{"mnuExit", "E&xit"}, Item{"mnuAbout", "&About..."}})
      EXPECT_EQ(control<QAction>(window, item.name)->text(), item.text) << item.name;
    EXPECT_EQ(control<QMenu>(window, "mnuFile")->title(), "&File");
    EXPECT_EQ(control<QMenu>(window, "mnuHelp")->title(), "&Help");
    expectCleared(window);
    EXPECT_TRUE(form.AboutVersionInfo().empty());
  });
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// With a list 400 pixels wide and a first column of 150, the data column gets 250 pixels less the
// 90 twips. At 96 dots per inch a pixel is 15 twips, so that is 6 pixels less, or 244.
TEST_F(ValidatorWindowTest, DataColumnTakesTheListWidthLessTheFirstColumnAnd90Twips) {
  showAndOperate("", [](frm__Main&, QDialog* window) {
    // The window is really shown and its events are processed, because the layout gives the list
    // its final width only then; measured earlier, the widths would say nothing about what the
    // operator sees.
    window->show();
    QCoreApplication::processEvents();
    auto* list = control<QTreeWidget>(window, "lsvDataFileInfo");
    EXPECT_EQ(list->columnWidth(1), list->width() - list->columnWidth(0) - Toolbox37::ui::ToPixelsX(90));
    window->hide();
  });
}

TEST_F(ValidatorWindowTest, ChecksumMarkFollowsValidityAndHidesAfterStamping) {
  const std::string file = unstampedFile();
  showAndOperate(file, [&](frm__Main& form, QDialog* window) {
    // overrideCursor() is null while no override is active, so this line needs the window to hold
    // one during the showing. The check after the showing expects it to be taken back.
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    EXPECT_EQ(control<QLineEdit>(window, "txtDataFileName")->text().toStdString(), file);
    EXPECT_EQ(data(window, "Description"), "Limits");
    EXPECT_EQ(data(window, "Release Date"), "2024-03-01 12:00:00");
    EXPECT_EQ(control<QLineEdit>(window, "txtComments")->text(), "first");
    EXPECT_TRUE(control(window, "cmdValidateDataFile")->isEnabled());
    EXPECT_TRUE(shown(window, "lblChecksumInvalid"));

    // Setting the text in code sends the same change signal as typing, so the mark must appear
    // without any further call.
    control<QLineEdit>(window, "txtApprovedBy")->setText("  J. Doe  ");
    EXPECT_TRUE(shown(window, "lblApprovedByChng"));
    form.cmdValidateDataFile_Click();
    EXPECT_FALSE(shown(window, "lblChecksumInvalid"));
    EXPECT_FALSE(shown(window, "lblApprovedByChng"));
    EXPECT_EQ(control<QLineEdit>(window, "txtApprovedBy")->text(), "J. Doe");  // stored trimmed
    // The date is compared as a fixed text, which works only because the test runs on a clock that
    // stands still at a known time.
    EXPECT_EQ(data(window, "Release Date"), "2026-12-17 09:05:03");
    // Only the length of the new checksum is checked here; whether it fits the content is left to
    // the IsValidCur_ call at the end, which goes by the file on disk.
    EXPECT_EQ(data(window, "Checksum").size(), 4);
  });
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);  // the pointer as it was
  const std::string saved = readBytes(file);
  EXPECT_NE(saved.find("ApprovedBy= J. Doe\r\n"), std::string::npos);
  EXPECT_NE(saved.find("ReleaseDate= 2026-12-17 09:05:03\r\n"), std::string::npos);
  EXPECT_EQ(sink->Tones().back(), (std::pair<int32_t, int32_t>{1500, 40}));  // the OK tone pattern ends so
  // A host of version 2.10, the second entry in the file's "1.05, 2.10", so the compatibility data
  // must have survived the stamping along with the checksum.
  Toolbox37::SimpleAppObject app("/opt/tester", "Tester", "Tester", 2, 10, 0);
  EXPECT_TRUE(JWV_0001().IsValidCur_(&app, file));
}

// A mark tells whether the text differs from the loaded value, not whether the box was ever
// touched: "first!" shows it, going back to "first" hides it, and "First" shows it again because
// case counts.
TEST_F(ValidatorWindowTest, ChangeMarksAreExactTextComparisons) {
  showAndOperate(unstampedFile(), [&](frm__Main&, QDialog* window) {
    auto* comments = control<QLineEdit>(window, "txtComments");
    EXPECT_FALSE(shown(window, "lblCommentsChng"));
    comments->setText("first!");
    EXPECT_TRUE(shown(window, "lblCommentsChng"));
    comments->setText("first");
    EXPECT_FALSE(shown(window, "lblCommentsChng"));
    comments->setText("First");
    EXPECT_TRUE(shown(window, "lblCommentsChng"));
    for (const char* mark : {"lblDescriptionChng", "lblApprovedByChng", "lblCompAppNameChng", "lblCompAppVerChng"})
      EXPECT_FALSE(shown(window, mark)) << mark;
  });
}

// A stamp refused for a file kept read-only, or for a file the stamp would make too large to load (LF line ends
// that the save turns into CR LF): the window, the edits and the file stay as they were, no OK tones.
TEST_F(ValidatorWindowTest, RefusedStampLeavesWindowAndEdits) {
  struct Case {
    const char* what;
    bool readOnly;
    // 100000 lines of ten bytes make 1000000 bytes. Saving turns each LF into CR LF, one byte more
    // a line, so the same content grows by 100000 bytes and passes the limit it was still under
    // when loaded.
    size_t padLines;  // lines of ten bytes with LF ends after the data
    const char* title;
  } cases[] = {{"read-only", true, 0, "Read-Only file"}, {"too large once stamped", false, 100000, "Invalid Data File"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The extra LF keeps the first padding line apart from the last line of the data.
    std::string text = readBytes(unstampedFile()) + "\n";
    for (size_t i = 0; i < c.padLines; ++i) text += "p=0000000\n";
    // The second case means something only if the file can still be loaded before the stamp, so a
    // lowered limit stops the test here rather than letting it pass for the wrong reason.
    ASSERT_LE(text.size(), size_t{JWV_0001::kMaxDataFileBytes});
    const std::string file = writeBytes("data.lim", text);
    // The file must be written before it is locked. The chmod at the end of the loop unlocks it
    // again, since the next case writes to the same name.
    if (c.readOnly) makeReadOnly(file);
    boxAnswers = {Toolbox37::hooks::mrNo, Toolbox37::hooks::mrNo};  // at loading, at stamping
    boxes.clear();
    // Loading may sound tones of its own, so only those recorded from this count on are searched
    // for the end of the OK pattern.
    const size_t tones = sink->Tones().size();
    showAndOperate(file, [&](frm__Main& form, QDialog* window) {
      control<QLineEdit>(window, "txtComments")->setText("second");
      form.cmdValidateDataFile_Click();
      EXPECT_TRUE(shown(window, "lblCommentsChng"));
      EXPECT_TRUE(shown(window, "lblChecksumInvalid"));
      EXPECT_EQ(data(window, "Comments"), "first");
    });
    const std::string after = readBytes(file);
    // Compared inside EXPECT_TRUE so that a failure reports the two sizes instead of printing
    // about a megabyte of text.
    EXPECT_TRUE(after == text) << "the file changed: " << text.size() << " bytes, now " << after.size();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().Title, c.title);
    for (size_t i = tones; i < sink->Tones().size(); ++i)
      EXPECT_NE(sink->Tones()[i], (std::pair<int32_t, int32_t>{1500, 40}));  // the end of the OK tone pattern
    ::chmod(file.c_str(), 0600);
  }
}

TEST_F(ValidatorWindowTest, OpenDialogIsPreparedAndCancelChangesNothing) {
  const std::string file = unstampedFile();
  showAndOperate(file, [&](frm__Main& form, QDialog* window) {
    bool asked = false;
    // The responder gets the dialog after the handler has set it up, and its return value stands
    // for the chosen path. An empty string means Cancel, which must leave the loaded file, its
    // values and the button alone.
    frm__Main::SetOpenFileResponder([&](QFileDialog& dialog) {
      asked = true;
      EXPECT_EQ(dialog.windowTitle(), "Select Lim file");
      EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
      EXPECT_EQ(dialog.defaultSuffix(), "LIM");
      EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
      EXPECT_EQ(dialog.nameFilters(), (QStringList{"Lim Files (*.lim)", "All Files (*)"}));
      return std::string();
    });
    form.mnuOpen_Click();
    EXPECT_TRUE(asked);
    EXPECT_EQ(control<QLineEdit>(window, "txtDataFileName")->text().toStdString(), file);
    EXPECT_EQ(data(window, "Comments"), "first");
    EXPECT_TRUE(control(window, "cmdValidateDataFile")->isEnabled());
  });
}

// The filter is written "*.lim", yet on a file system that tells case apart "UPPER.LIM" must be
// offered too, while "other.txt" must not.
TEST_F(ValidatorWindowTest, LimFilterListsUpperCaseExtensions) {
  std::filesystem::create_directory(path("listing"));
  writeBytes("listing/UPPER.LIM", "x");
  writeBytes("listing/lower.lim", "x");
  writeBytes("listing/other.txt", "x");
  QStringList listed;
  showAndOperate("", [&](frm__Main& form, QDialog*) {
    frm__Main::SetOpenFileResponder([&](QFileDialog& dialog) {
      dialog.setDirectory(QString::fromStdString(path("listing")));
      // Both names belong to Qt's own widget dialog, not to this program. They can be found
      // because the handler asks for the non-native dialog; a native one would have no such
      // children.
      auto* model = dialog.findChild<QAbstractItemModel*>("qt_filesystem_model");
      auto* proxyView = dialog.findChild<QAbstractItemView*>("listView");
      EXPECT_NE(model, nullptr);
      EXPECT_NE(proxyView, nullptr);
      if (!model || !proxyView) return std::string();
      // The listing is gathered on a worker thread: wait for it (generously), then take what is shown.
      QElapsedTimer waited;
      waited.start();
      while (proxyView->model()->rowCount(proxyView->rootIndex()) < 2 && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      // One more round of events after the second row has arrived, so that a file the filter
      // should have held back has the chance to appear and fail the comparison.
      QCoreApplication::processEvents();
      for (int r = 0; r < proxyView->model()->rowCount(proxyView->rootIndex()); ++r)
        listed << proxyView->model()->index(r, 0, proxyView->rootIndex()).data().toString();
      return std::string();
    });
    form.mnuOpen_Click();
  });
  // Sorting makes the result independent of the view's order. The comparison is case-sensitive, so
  // capital "U" comes before small "l" in the expected list.
  listed.sort();
  EXPECT_EQ(listed, (QStringList{"UPPER.LIM", "lower.lim"}));
}

TEST_F(ValidatorWindowTest, OpeningLoadsAFileAndAFailedOpenClears) {
  const std::string good = unstampedFile();
  const std::string bad = writeLines("bad.lim", {"[Limits]", "Umin= 10"});
  showAndOperate("", [&](frm__Main& form, QDialog* window) {
    std::string answer = good;
    // Reads answer by reference, so assigning bad to it below changes what the next open returns
    // without installing a new responder. That second open must also wipe what the first one
    // loaded.
    frm__Main::SetOpenFileResponder([&](QFileDialog&) { return answer; });
    form.mnuOpen_Click();
    EXPECT_EQ(control<QLineEdit>(window, "txtDataFileName")->text().toStdString(), good);
    EXPECT_EQ(data(window, "Format"), "JWV_0001");
    EXPECT_EQ(control<QLineEdit>(window, "txtCompatibleAppVersions")->text(), "1.05, 2.10");
    EXPECT_TRUE(control(window, "txtComments")->isEnabled());
    EXPECT_TRUE(shown(window, "lblChecksumInvalid"));

    answer = bad;
    form.mnuOpen_Click();
    expectCleared(window);
  });
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().Title, "Invalid Data File");
}

// File > Open through the real dialog: a name Windows-1252 cannot hold is refused by the dialog as the common
// dialog refuses one (its box naming it, then the dialog again); the window shows nothing of its own and nothing is
// loaded or written, neither the file chosen nor its look-alike with "?" in place of the letters.
TEST_F(ValidatorWindowTest, OpenRefusesANameWindows1252CannotHoldAndWritesNothing) {
  // The two bytes are the UTF-8 form of U+03A9. Such an escape takes in every hex digit that
  // follows, so the letter after it must not be one from a to f.
  std::filesystem::create_directory(path("\xCE\xA9x"));
  std::filesystem::create_directory(path("?x"));
  const std::string chosen = writeLines("\xCE\xA9x/\xCE\xA9.lim", {"[AboutFile]", "Format= JWV_0001", "Checksum= 0000"});
  const std::string lookAlike = writeLines("?x/?.lim", {"[AboutFile]", "Format= JWV_0001", "Checksum= 0000"});
  // Both files have the same content, so this one copy serves for both comparisons at the end.
  const std::string before = Toolbox37::detail::ReadNativeFileBytes(chosen, "test");
  showAndOperate("", [&](frm__Main& form, QDialog* window) {
    // Answers each showing of the dialog: the first with the file, the next with Cancel.
    // (a refusal shows the dialog again at once, a box between the showings)
    int showings = 0;
    // Holds the number of boxes at the last answer, to tell a new showing from another timer tick
    // on the same one. SIZE_MAX matches no count, so the first showing is answered at 0 boxes;
    // later ticks still see 0 and return; the refusal's box makes it 1, and the second showing is
    // answered.
    size_t answeredAfterBoxes = SIZE_MAX;
    // The open handler blocks in the dialog's own event loop, which still fires timers, so this
    // one can act while mnuOpen_Click has not returned.
    QTimer operatorHand;
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog || dialog->objectName() != "cdlOpenFile" || !dialog->isVisible()) return;
      if (answeredAfterBoxes == boxes.size()) return;  // (this showing is answered already)
      answeredAfterBoxes = boxes.size();
      if (++showings == 1) {
        dialog->selectFile(QString::fromUtf8(chosen.c_str()));
        // accept is protected in QFileDialog but public in QDialog. The call is virtual, so
        // QFileDialog's own version, with its checks of the name, still runs.
        static_cast<QDialog*>(dialog)->accept();  // as the Open button does
      } else {
        dialog->reject();
      }
    });
    operatorHand.start(10);
    // No open-file responder is set in this test, so the handler shows the real dialog.
    form.mnuOpen_Click();
    operatorHand.stop();
    EXPECT_EQ(showings, 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Title, "Select Lim file");
    EXPECT_EQ(boxes[0].Text, "The file name " + path("<U+03A9>x/<U+03A9>.lim") +
                                 " cannot be used: it holds characters that Windows-1252 cannot hold.\n\n"
                                 "Please choose another name.");
    expectCleared(window);
  });
  EXPECT_EQ(Toolbox37::detail::ReadNativeFileBytes(chosen, "test"), before);
  EXPECT_EQ(Toolbox37::detail::ReadNativeFileBytes(lookAlike, "test"), before);
}

TEST_F(ValidatorWindowTest, ShowWithAFileThatDoesNotLoadGivesTheClearedWindow) {
  showAndOperate(unstampedFile(), [](frm__Main&, QDialog*) {});  // the shared validator holds a file now
  // Each showing has its own frm__Main, so values of the earlier file could only come from state
  // outside the form. None may show when the new file cannot be loaded.
  showAndOperate(path("nowhere.lim"), [&](frm__Main&, QDialog* window) { expectCleared(window); });
  EXPECT_EQ(boxes.back().Title, "File error");
}

TEST_F(ValidatorWindowTest, CreatingTheTemplateAsksThenClearsAndDoesNotLoadIt) {
  std::filesystem::create_directory(path("install"));
  const std::string target = path("install") + "/Template.dat";
  showAndOperate(unstampedFile(), [&](frm__Main& form, QDialog* window) {
    boxAnswers = {Toolbox37::hooks::mrNo};
    form.mnuCreateTemplateFile_Click();
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_EQ(data(window, "Comments"), "first");

    // Drops the boxes recorded so far, from the loading and the question answered No, so that
    // index 0 is the question and index 1 the report.
    boxes.clear();
    boxAnswers = {Toolbox37::hooks::mrYes};
    form.mnuCreateTemplateFile_Click();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].Text, "Are you sure you want to create a Data File Template??");
    EXPECT_EQ(boxes[0].Title, "Create Template");
    EXPECT_EQ(boxes[0].Style, Toolbox37::hooks::mbYesNo | Toolbox37::hooks::mbQuestion);
    EXPECT_EQ(boxes[1].Text, "Data File Template created in:\n" + target);
    EXPECT_EQ(boxes[1].Title, "Template created");
    EXPECT_TRUE(std::filesystem::exists(target));
    expectCleared(window);
  });
}

TEST_F(ValidatorWindowTest, TemplateInAFolderThatCannotBeWrittenIsReportedNotRaised) {
  showAndOperate("", [&](frm__Main& form, QDialog*) {
    boxAnswers = {Toolbox37::hooks::mrYes};
    EXPECT_NO_THROW(form.mnuCreateTemplateFile_Click());  // the folder "install" does not exist
  });
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].Title, "Create Template");
  // rfind with position 0 tests for a beginning: the message must start with this text, and
  // whatever reason follows it is left open.
  EXPECT_EQ(boxes[1].Text.rfind("Data File Template NOT created in:\n" + path("install") + "/Template.dat", 0), 0u);
  EXPECT_EQ(boxes[1].Style, Toolbox37::hooks::mbCritical);
}

TEST_F(ValidatorWindowTest, CallerTextsReachTheWindowAndTheAboutText) {
  showAndOperate(
      "",
      [](frm__Main& form, QDialog*) {
        EXPECT_EQ(form.CallerAppExeName_(), "Tester");
        EXPECT_EQ(form.CallerAppPath_(), "/opt/tester");
        EXPECT_EQ(form.CallerAppVersion_(), "2.10.7");
        EXPECT_EQ(form.AboutVersionInfo(),
                  "Host Application:\r\nInternal Program Version: 2.10.7\r\nProgram Name: Tester\r\n"
                  "Program Path: /opt/tester");
      },
      "Tester", "/opt/tester", "2.10.7");
  // A version alone is enough to produce the host lines, with nothing after the "Program Name: "
  // label. Only with all three texts empty is the whole information text empty, as the first test
  // expects.
  showAndOperate(
      "",
      [](frm__Main& form, QDialog*) {
        EXPECT_NE(form.AboutVersionInfo().find("Program Name: \r\n"), std::string::npos);
      },
      "", "", "1.0");
}

TEST_F(ValidatorWindowTest, AboutShowsTheLibraryTitleTheHostLinesAndTheYear) {
  std::vector<Toolbox37::AboutShowing> shown;
  auto previous = Toolbox37::cls_frmUtil_About::SetResponder(
      [&](const Toolbox37::AboutShowing& s) { shown.push_back(s); });
  showAndOperate(
      "", [](frm__Main& form, QDialog*) { form.mnuAbout_Click(); }, "Tester", "/opt/tester", "2.10.7");
  showAndOperate("", [](frm__Main& form, QDialog*) { form.mnuAbout_Click(); }, "", "", "");
  // The fixture does not look after this hook, and the responder writes to a local vector, so it
  // is put back here, ahead of the ASSERT that could leave the test early.
  Toolbox37::cls_frmUtil_About::SetResponder(previous);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].Title, "Chk15_01");
  EXPECT_NE(shown[0].Info.find("Program Name: Tester\r\nProgram Path: /opt/tester"), std::string::npos);
  EXPECT_NE(shown[0].Copyright.find("2026"), std::string::npos);
  EXPECT_EQ(shown[1].Info.find("Host Application:"), std::string::npos);
}

TEST_F(ValidatorWindowTest, ValidatorShowsItsWindowWithTheCallerTexts) {
  bool ran = false;
  // Installed directly because showAndOperate makes its own form, while here the validator must
  // bring up the window and pass the caller's texts on.
  frm__Main::SetResponder([&](frm__Main& form) {
    ran = true;
    EXPECT_EQ(form.CallerAppExeName_(), "Tester");
    EXPECT_EQ(form.CallerAppPath_(), "/opt/tester");
    EXPECT_EQ(form.CallerAppVersion_(), "2.10");
    EXPECT_EQ(control<QLineEdit>(form.Window(), "txtDataFileName")->text().toStdString(), path("data.lim"));
  });
  JWV_0001 validator;
  validator.CurShow_(unstampedFile(), "Tester", "/opt/tester", "2.10");
  EXPECT_TRUE(ran);
}

TEST_F(ValidatorWindowTest, AnErrorOutOfTheLoadingLeavesTheWindowFreeForTheNextShowing) {
  const std::string file =
      writeLines("nosum.lim", {"[AboutFile]", "Format= JWV_0001", "Description= ", "ReleaseDate= ", "ApprovedBy= ",
                               "Comments= ", "CompatibleAppName= ", "CompatibleAppVersions= "});
  dialogAnswer = 2;  // "No" to the file object's "Continue?" about the missing checksum key
  // The same object is used for both showings: after the error it must hold no window and no
  // cursor override, or the second Show_ would not start afresh. An error while Show_ is loading
  // goes to the caller, unlike one raised in a handler.
  frm__Main form;
  frm__Main::SetResponder([](frm__Main&) { ADD_FAILURE() << "shown after the error"; });
  EXPECT_THROW(form.Show_(file, "", "", ""), Toolbox37::Error);
  EXPECT_EQ(form.Window(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  bool shown = false;
  frm__Main::SetResponder([&](frm__Main&) { shown = true; });
  form.Show_("", "", "", "");
  EXPECT_TRUE(shown);
}

// An error raised inside a handler while the window is shown modally (here the file object's "Abnormal
// termination!" after "No" to its question) is shown in a box and goes no further than the handler: the window stays
// up and takes the next action. An open that ended so leaves the window cleared; a stamp that ended so leaves it as
// it was.
TEST_F(ValidatorWindowTest, AnErrorInAHandlerIsShownAndTheWindowStays) {
  const std::string noChecksum =
      writeLines("nosum.lim", {"[AboutFile]", "Format= JWV_0001", "Description= ", "ReleaseDate= ", "ApprovedBy= ",
                               "Comments= ", "CompatibleAppName= ", "CompatibleAppVersions= "});
  std::filesystem::create_directories(path("gone"));
  const std::string inGoneFolder = path("gone") + "/data.lim";
  std::filesystem::copy_file(unstampedFile(), inGoneFolder);
  struct Case {
    const char* name;
    std::string shownFile;
    std::function<void(QDialog*)> act;  // inside the modal showing, through the window's controls
    const char* question;               // the file object's question, answered "No"
    const char* procedure;              // the handler the box names
    // True if the window must end up emptied, false if it must keep its values and its enabled
    // button.
    bool cleared;
  };
  const Case cases[] = {
      {"open a file without a checksum", "",
       [&](QDialog* window) {
         frm__Main::SetOpenFileResponder([&](QFileDialog&) { return noChecksum; });
         window->findChild<QAction*>("mnuOpen")->trigger();
       },
       "Unable to get value!", "frm__Main.mnuOpen_Click", true},
      {"stamp into a folder that has gone", inGoneFolder,
       [&](QDialog* window) {
         // The folder is removed only now, with the file already loaded from it, so that the
         // loading succeeds and the save is what fails.
         std::filesystem::remove_all(path("gone"));
         control<QPushButton>(window, "cmdValidateDataFile")->click();
       },
       "Unable to save data to LIM-file!", "frm__Main.cmdValidateDataFile_Click", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The records start empty in each round, since the checks below count exactly one box and look
    // at the latest dialog.
    boxes.clear();
    dialogs.clear();
    dialogAnswer = 2;
    bool acted = false;
    frm__Main form;
    // Queued before Show_ is called, but run only once its modal loop processes events; by then
    // the window exists and is visible.
    QTimer::singleShot(0, [&] {
      QDialog* window = form.Window();
      ASSERT_NE(window, nullptr);
      c.act(window);
      acted = true;
      EXPECT_EQ(form.Window(), window);
      EXPECT_TRUE(window->isVisible());
      ASSERT_FALSE(dialogs.empty());
      EXPECT_EQ(dialogs.back().Message.rfind(c.question, 0), 0u) << dialogs.back().Message;
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].Title, "Error - Chk15_01");
      EXPECT_NE(boxes[0].Text.find("Error 10000: Abnormal termination!"), std::string::npos) << boxes[0].Text;
      EXPECT_NE(boxes[0].Text.find(c.procedure), std::string::npos) << boxes[0].Text;
      // Only the style bits under 0xF0 are compared, so the box's other style bits may be
      // anything.
      EXPECT_EQ(boxes[0].Style & 0xF0, Toolbox37::hooks::mbCritical);
      if (c.cleared) {
        expectCleared(window);
      } else {
        EXPECT_TRUE(control(window, "cmdValidateDataFile")->isEnabled());
        EXPECT_EQ(data(window, "Comments"), "first");
      }
      // Show_ returns only when the window closes, so the round has to end with Exit. That the
      // action still works also shows the error left the window usable.
      window->findChild<QAction*>("mnuExit")->trigger();
    });
    form.Show_(c.shownFile, "", "", "");
    EXPECT_TRUE(acted);
    EXPECT_EQ(form.Window(), nullptr);
  }
  dialogAnswer = 0;
}

TEST_F(ValidatorWindowTest, ExitAndCloseBoxEndTheModalShowing) {
  // The first round ends the showing through the menu, the second through reject(), which is also
  // what QDialog calls when its close box is used. Either way Show_ must return and leave no
  // window behind.
  for (bool closeBox : {false, true}) {
    frm__Main form;
    QTimer::singleShot(0, [&] {
      ASSERT_NE(form.Window(), nullptr);
      EXPECT_TRUE(form.Window()->isVisible());
      if (closeBox)
        form.Window()->reject();
      else
        form.Window()->findChild<QAction*>("mnuExit")->trigger();
    });
    form.Show_("", "", "", "");
    EXPECT_EQ(form.Window(), nullptr);
  }
}

}  // namespace
}  // namespace Chk15_01
