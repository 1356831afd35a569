/*
 * Drives a report explorer with real Qt windows on temporary folders and checks what it leaves on
 * disk, in the trash, in the recorded viewer and print preview, in the scripted message boxes and
 * in the tone sink. A test writes files with fixed times, opens the window with Show_, selects
 * rows by their position and presses a toolbar button; the times decide which file stands in which
 * row. Show_ has to come before the helpers that read the list or the toolbar, because they look
 * the controls up in the explorer's current window. The explorer object outlives its windows and
 * carries the sort order from one to the next. Answers for message boxes are queued before the
 * button is pressed, since the boxes come up inside that call.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <QTemporaryDir>
#include "sim/RecordingSink.h"
#include "tester/shell/tests/KeyPresses.h"
#include <QToolBar>
#include <QTreeWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tester/common/AppContext.h"
#include "tester/engine/cls_Test_Main.h"
#include "tester/shell/frm_ReportExplorer.h"
#include "tester/testsupport/Fakes.h"
#include "tester/common/TesterUtl.h"
#include "tester/testsupport/ScriptedOperator.h"
#include "toolbox/core/tests/TestSupport.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/ToneSink.h"
#include "toolbox/ui/cls_frmUtil_FolderDialog.h"
#include "toolbox/ui/cls_frmUtil_PopupBox.h"

namespace RZ5KTest {
namespace {

using Toolbox37::testsupport::Raises;

using testsupport::ScriptedOperator;
using Toolbox37::hooks::mrCancel;
using Toolbox37::hooks::mrNo;
using Toolbox37::hooks::mrOK;
using Toolbox37::hooks::mrYes;

// Every test has its own root: "reports" and "other" are folders to list, "dest" takes copies and
// saved files, and "data" holds the trash. The recording viewer and preview are given to the
// explorer, so View and Print leave their text there to be compared.
class ReportExplorer : public ::testing::Test {
 protected:
  // The old XDG_DATA_HOME is read in the initialiser, before the body overwrites it. Qt finds the
  // trash folder through this variable, so it must be set before a test deletes anything.
  ReportExplorer() : oldDataHome_(qgetenv("XDG_DATA_HOME")) {
    // The trash of this test lives in its own folder, never the user's.
    qputenv("XDG_DATA_HOME", root.filePath("data").toUtf8());
    QDir(root.path()).mkpath("data");
    QDir(root.path()).mkpath("reports");
    QDir(root.path()).mkpath("other");
    QDir(root.path()).mkpath("dest");
    context->settings.DefaultSaveReportAsFolder = Folder("dest");
    explorer.ReportWindows(viewer, preview);
  }
  // Runs while the members still exist, so the explorer can be asked for its window. After the
  // deferred deletions, the windows found among Qt's top-level widgets must match that answer: one
  // if it is open, none otherwise.
  ~ReportExplorer() override {
    // A closed window is gone once Qt has run its deferred deletions; only the open one (which the explorer takes
    // down with itself) may remain.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ExplorerWindows(), explorer.Window() ? 1 : 0) << "an explorer window outlived its closing";
    // A null array means the variable was not set before, so it is removed again; setting it to an
    // empty text would be a different state.
    if (oldDataHome_.isNull()) qunsetenv("XDG_DATA_HOME");
    else qputenv("XDG_DATA_HOME", oldDataHome_);
    // The responders are static and hold lambdas over a test's local variables, so they must not
    // outlive the test.
    Toolbox37::cls_frmUtil_FolderDialog::SetResponder(nullptr);
    Toolbox37::ui::CommonDialog::SetResponder(nullptr);
  }

  // The explorer windows that exist (shown or not).
  static int ExplorerWindows() {
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->objectName() == "frm_ReportExplorer") ++count;
    return count;
  }
  std::string Folder(const char* name) const { return root.filePath(name).toStdString(); }
  // Writes a file with its modification time.
  void Write(const char* folder, const char* name, const std::string& content,
             QDateTime modified = QDateTime(QDate(2024, 3, 1), QTime(12, 0))) {
    // A failed ASSERT returns from this helper only. The calling test goes on, with the failure
    // recorded.
    QFile file(root.filePath(QString(folder) + "/" + name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content.data(), static_cast<qint64>(content.size()));
    file.flush();  // nothing left to write after the time is set
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
  }
  std::string Read(const char* folder, const char* name) const {
    QFile file(root.filePath(QString(folder) + "/" + name));
    // The marker keeps a missing file apart from an empty one, which would read as "".
    if (!file.open(QIODevice::ReadOnly)) return "<none>";
    return file.readAll().toStdString();
  }
  bool Exists(const char* folder, const char* name) const {
    return QFile::exists(root.filePath(QString(folder) + "/" + name));
  }
  // Trashed files land in Trash/files below the data folder. Before the first deletion that folder
  // does not exist, and the count is then 0.
  int InTrash() const { return static_cast<int>(QDir(root.filePath("data/Trash/files")).entryList(QDir::Files).size()); }

  // Looked up anew on each call, because each showing after a close makes a new window. It needs
  // an open window: after a close Window() is null.
  QTreeWidget* List() const { return explorer.Window()->findChild<QTreeWidget*>("lsvReportFiles"); }
  QToolBar* Toolbar() const { return explorer.Window()->findChild<QToolBar*>("tlbMain"); }
  QAction* Button(const char* key) const { return Toolbar()->findChild<QAction*>(key); }
  // The rows as "NAME|date".
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int i = 0; i < List()->topLevelItemCount(); ++i) {
      QTreeWidgetItem* row = List()->topLevelItem(i);
      rows.push_back((row->text(0) + "|" + row->text(1)).toStdString());
    }
    return rows;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (int i = 0; i < List()->topLevelItemCount(); ++i) names.push_back(List()->topLevelItem(i)->text(0).toStdString());
    return names;
  }
  std::vector<std::string> Headers() const {
    QTreeWidgetItem* header = List()->headerItem();
    return {header->text(0).toStdString(), header->text(1).toStdString()};
  }
  // Clears first, so exactly the given rows are selected. The numbers are positions in the current
  // sort order and must exist in the list.
  void Select(std::vector<int> rows) {
    List()->clearSelection();
    for (int row : rows) List()->topLevelItem(row)->setSelected(true);
  }
  // Emits the header's signal directly, so the explorer's own handling of the click is tested
  // without a mouse position.
  void ClickHeader(int section) { emit List()->header()->sectionClicked(section); }
  // Calls the toolbar's handler itself. Tests that also want the connection from the action to the
  // handler use Button(key)->trigger() instead.
  void Press(const char* key) { explorer.tlbMain_ButtonClick(Button(key)); }

  QTemporaryDir root;
  std::shared_ptr<testsupport::FakeAppContext> context = std::make_shared<testsupport::FakeAppContext>();
  ScopedAppContext scopedContext{context};
  std::shared_ptr<testsupport::RecordingReportViewer> viewer = std::make_shared<testsupport::RecordingReportViewer>();
  std::shared_ptr<testsupport::RecordingPrintPreview> preview = std::make_shared<testsupport::RecordingPrintPreview>();
  // The tester's Utl object is made once per process, on the real clock (it measures the clock when it starts).
  bool utlMade_ = (Utl(), true);
  // Members are built in the order they are declared, so the virtual clock takes over only after
  // the line above has made the Utl object.
  Toolbox37::ScopedClock clock{std::make_shared<Toolbox37::VirtualTimeSource>(0, 1000)};
  std::shared_ptr<sim::RecordingSink> sink = std::make_shared<sim::RecordingSink>();
  Toolbox37::sound::ScopedSink sounds{sink};
  // Declared after the context, the clock and the sink, so it is destroyed before them and takes
  // an open window down while they are still there.
  frm_ReportExplorer explorer;

 private:
  QByteArray oldDataHome_;
};

// An existing empty folder and one that does not exist must behave alike: the window opens with no
// rows. The commands for one file and those for several have different texts for "nothing
// selected".
TEST_F(ReportExplorer, AnEmptyOrMissingFolderGivesTheSelectionMessages) {
  for (const char* folder : {"reports", "missing"}) {
    explorer.Show_(Folder(folder), Folder("dest"));
    ASSERT_NE(explorer.Window(), nullptr);
    EXPECT_EQ(explorer.Window()->objectName(), "frm_ReportExplorer");
    EXPECT_EQ(explorer.Window()->windowTitle(), "Report Explorer");
    EXPECT_EQ(List()->topLevelItemCount(), 0);
    ScriptedOperator operator_;
    struct Case {
      const char* key;
      const char* title;
      const char* text;
    };
    const Case cases[] = {{"View", " View    ", "No file is selected!"},
                          {"Print", "Print    ", "No file is selected!"},
                          {"SaveAs", "Save As ", "No file is selected!"},
                          {"Copy", "Copy    ", "At least one file must be selected!"},
                          {"Delete", "Delete  ", "At least one file must be selected!"}};
    for (const Case& c : cases) operator_.Answer(c.title, mrOK);
    // The sink collects over both rounds, so only the difference counts: five boxes, five tones.
    const size_t beeps = sink->Tones().size();
    for (const Case& c : cases) Press(c.key);
    std::vector<std::string> expected;
    // The number after the arrow is the answer given, here 1 for mrOK.
    for (const Case& c : cases) expected.push_back(std::string("box ") + c.title + ": " + c.text + " -> 1");
    EXPECT_EQ(operator_.Transcript(), expected) << folder;
    EXPECT_EQ(sink->Tones().size() - beeps, 5u);  // one beep each
    explorer.Window()->close();
  }
  EXPECT_TRUE(viewer->Shown.empty());
}

// Two files whose names differ only in case become the same row text, so the text cannot tell
// which file a row means. Viewing both rows shows that each keeps its real name.
TEST_F(ReportExplorer, ListsEveryFileUpperCasedWithItsDateAndKeepsItsRealName) {
  Write("reports", "report.txt", "lower", QDateTime(QDate(2024, 3, 1), QTime(9, 5)));
  Write("reports", "REPORT.TXT", "upper", QDateTime(QDate(2024, 3, 2), QTime(14, 0)));
  Write("reports", ".hidden", "hidden", QDateTime(QDate(2023, 12, 31), QTime(23, 59)));
  QDir(root.path()).mkpath("reports/sub");  // folders are not listed
  explorer.Show_(Folder("reports"), Folder("dest"));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"REPORT.TXT|2024-03-02 14:00", "REPORT.TXT|2024-03-01 09:05",
                                              ".HIDDEN|2023-12-31 23:59"}));
  // Each row views its own file.
  for (int row : {0, 1}) {
    Select({row});
    Press("View");
  }
  // Row 0 is the newer REPORT.TXT with "upper" and row 1 the older report.txt with "lower".
  EXPECT_EQ(viewer->Shown, (std::vector<std::string>{"upper", "lower"}));
  // Two selected rows get another message than none, and nothing is shown.
  Select({0, 2});
  ScriptedOperator operator_;
  operator_.Answer(" View    ", mrOK);
  Press("View");
  EXPECT_EQ(operator_.Transcript(), std::vector<std::string>{"box  View    : Only one file must be selected! -> 1"});
}

TEST_F(ReportExplorer, SortingFollowsTheHeaderClicksAndOutlivesTheWindow) {
  // b and a share a day and differ in time, while c is a day older but later in the day. Newest
  // first is therefore B, A, C; sorting by the time of day alone would put C first.
  Write("reports", "b.txt", "", QDateTime(QDate(2024, 5, 1), QTime(14, 0)));
  Write("reports", "a.txt", "", QDateTime(QDate(2024, 5, 1), QTime(9, 5)));
  Write("reports", "c.txt", "", QDateTime(QDate(2024, 4, 30), QTime(23, 0)));
  explorer.Show_(Folder("reports"), Folder("dest"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"B.TXT", "A.TXT", "C.TXT"}));  // newest first
  EXPECT_EQ(Headers(), (std::vector<std::string>{"File Name", "File Date  (9..0)"}));

  ClickHeader(0);  // another column keeps the direction
  EXPECT_EQ(Names(), (std::vector<std::string>{"C.TXT", "B.TXT", "A.TXT"}));
  EXPECT_EQ(Headers(), (std::vector<std::string>{"File Name  (Z...A)", "File Date"}));
  ClickHeader(0);  // the same column reverses it
  EXPECT_EQ(Names(), (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT"}));
  EXPECT_EQ(Headers(), (std::vector<std::string>{"File Name  (A...Z)", "File Date"}));

  // The window goes, but the explorer object keeps column and direction, so the new window starts
  // by name, ascending.
  explorer.Window()->close();
  explorer.Show_(Folder("reports"), Folder("dest"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT"}));
  EXPECT_EQ(Headers(), (std::vector<std::string>{"File Name  (A...Z)", "File Date"}));

  ClickHeader(1);  // by date, still ascending: 09:05 before 14:00 of the same day
  EXPECT_EQ(Names(), (std::vector<std::string>{"C.TXT", "A.TXT", "B.TXT"}));
  EXPECT_EQ(Headers(), (std::vector<std::string>{"File Name", "File Date  (0..9)"}));
}

// No at the overwrite question skips that one file, while Cancel ends the whole copy. With r1, r2
// and r3 selected and r2 already in the destination, No still copies r3 and Cancel does not; r1
// was copied before the question in both cases.
TEST_F(ReportExplorer, CopyAsksForEachExistingFileAndGoesOnAfterErrorsWhenAsked) {
  struct Case {
    int overwriteAnswer;
    std::vector<bool> copied;  // r1, r3 (r2 exists in the destination)
  };
  std::vector<std::string> prompts;
  // Given with a trailing slash, which comes back unchanged in the error text further down. An
  // empty optional means that the folder dialog was cancelled.
  std::optional<std::string> destination = Folder("dest") + "/";
  Toolbox37::cls_frmUtil_FolderDialog::SetResponder([&](const std::string& prompt) {
    prompts.push_back(prompt);
    return destination;
  });
  for (const Case& c : {Case{mrNo, {true, true}}, Case{mrCancel, {true, false}}}) {
    prompts.clear();
    // Falling dates put r1, r2 and r3 in rows 0, 1 and 2, so the question about r2 comes between
    // the other two.
    Write("reports", "r1.txt", "one", QDateTime(QDate(2024, 1, 3), QTime(0, 0)));
    Write("reports", "r2.txt", "two", QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
    Write("reports", "r3.txt", "three", QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    QFile::remove(root.filePath("dest/r1.txt"));
    QFile::remove(root.filePath("dest/r3.txt"));
    // Other content than the source's "two", so an overwrite would be noticed.
    Write("dest", "r2.txt", "kept");
    explorer.Show_(Folder("reports"), Folder("dest"));
    Select({0, 1, 2});
    ScriptedOperator operator_;
    operator_.Answer("Copy Files", c.overwriteAnswer);
    Press("Copy");
    EXPECT_EQ(prompts, std::vector<std::string>{"Copy 3 files to..."});
    EXPECT_EQ(operator_.Transcript(), std::vector<std::string>{"box Copy Files: File already exists!\n\nOverwrite? -> " +
                                                               std::to_string(c.overwriteAnswer)});
    EXPECT_EQ(Read("dest", "r1.txt"), "one");
    EXPECT_EQ(Read("dest", "r2.txt"), "kept");
    EXPECT_EQ(Exists("dest", "r3.txt"), c.copied[1]);
    explorer.Window()->close();
  }

  // A copy that fails: OK goes on with the next file.
  explorer.Show_(Folder("reports"), Folder("dest"));
  // Removed after the listing, so row 0 still names r1 although the file is gone and its copy must
  // fail. r3 is removed from the destination so that finding it there later proves that the
  // copying went on.
  QFile::remove(root.filePath("reports/r1.txt"));
  QFile::remove(root.filePath("dest/r1.txt"));
  QFile::remove(root.filePath("dest/r3.txt"));
  Select({0, 2});
  ScriptedOperator operator_;
  operator_.Answer("Error - Copy Files", mrOK);
  Press("Copy");
  ASSERT_EQ(operator_.Transcript().size(), 1u);
  const std::string source = Folder("reports") + "/r1.txt";
  EXPECT_EQ(operator_.Transcript()[0], "box Error - Copy Files: File not found!\n\nSource: " + source +
                                           "\nDestination: " + Folder("dest") + "/ -> 1");
  EXPECT_EQ(Read("dest", "r3.txt"), "three");

  // One file: its name in the prompt; the cancelled folder dialog copies nothing.
  prompts.clear();
  // From here the dialog answers Cancel. r2 leaves the destination first, so a copy made in spite
  // of the Cancel would show.
  destination.reset();
  QFile::remove(root.filePath("dest/r2.txt"));
  Select({1});
  Press("Copy");
  EXPECT_EQ(prompts, std::vector<std::string>{"Copy \"R2.TXT\" to..."});
  EXPECT_FALSE(Exists("dest", "r2.txt"));
}

// r1 vanishes after the listing, so the first of three deletions fails. OK goes on: r2 and r3
// reach the trash and no rows remain. Cancel stops there: nothing is trashed and two rows remain,
// because the list is read again in that case too and r1 is no longer on disk.
TEST_F(ReportExplorer, DeleteMovesToTheTrashGoesOnAfterAFailureWhenAskedAndReReads) {
  struct Case {
    int errorAnswer;
    int trashed;
    int rowsAfter;
  };
  for (const Case& c : {Case{mrOK, 2, 0}, Case{mrCancel, 0, 2}}) {
    Write("reports", "r1.txt", "1", QDateTime(QDate(2024, 1, 3), QTime(0, 0)));
    Write("reports", "r2.txt", "2", QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
    Write("reports", "r3.txt", "3", QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    // Emptied for each round; otherwise the two files trashed in the first would be counted in the
    // second.
    QDir(root.filePath("data/Trash")).removeRecursively();
    explorer.Show_(Folder("reports"), Folder("dest"));
    ASSERT_EQ(Names(), (std::vector<std::string>{"R1.TXT", "R2.TXT", "R3.TXT"}));
    QFile::remove(root.filePath("reports/r1.txt"));  // the first cannot be deleted any more
    Select({0, 1, 2});
    ScriptedOperator operator_;
    // The question about all three files comes once, then the error box for the file that failed.
    operator_.Answer("Delete", mrYes).Answer("Error - Delete File", c.errorAnswer);
    Press("Delete");
    // One box for the failed file: the explorer's (the utility library's own report is not shown as well).
    ASSERT_EQ(operator_.Transcript().size(), 2u);
    EXPECT_EQ(operator_.Transcript()[0], "box Delete: Delete 3 files? -> 6");
    EXPECT_EQ(operator_.Transcript()[1], "box Error - Delete File: Could not delete the file: R1.TXT. -> " +
                                             std::to_string(c.errorAnswer));
    EXPECT_EQ(InTrash(), c.trashed);
    EXPECT_EQ(List()->topLevelItemCount(), c.rowsAfter);  // re-read
    explorer.Window()->close();
  }

  // One file, answered No: nothing moves.
  explorer.Show_(Folder("reports"), Folder("dest"));
  // The cancelled round left r2 and r3 in the folder, so row 0 is now r2.
  Select({0});
  ScriptedOperator operator_;
  operator_.Answer("Delete", mrNo);
  Press("Delete");
  EXPECT_EQ(operator_.Transcript(), std::vector<std::string>{"box Delete: Delete \"R2.TXT\"? -> 7"});
  EXPECT_TRUE(Exists("reports", "r2.txt"));
}

TEST_F(ReportExplorer, SaveAsUsesTheSaveDialogAndAsksBeforeOverwriting) {
  Write("reports", "Report.txt", "content");
  explorer.Show_(Folder("reports"), Folder("dest"));
  Select({0});
  std::vector<std::string> requests;
  std::string answer;  // "" cancels
  // Stands in for the dialog: it notes what the explorer proposed, puts the answer in FileName and
  // returns whether the user accepted.
  Toolbox37::ui::CommonDialog::SetResponder([&](Toolbox37::ui::CommonDialog& d, auto action) {
    EXPECT_EQ(action, Toolbox37::ui::CommonDialog::ShowSaveAction);
    requests.push_back(d.InitDir + "|" + d.FileName + "|" + d.DialogTitle + "|" + d.DefaultExt + "|" + d.Filter);
    d.FileName = answer;
    return !answer.empty();
  });
  Press("SaveAs");  // cancelled: nothing, no message
  ASSERT_EQ(requests.size(), 1u);
  // The proposal carries the file's real name, Report.txt, and not the upper-case text of its row;
  // the folder is the one given to Show_ for saving.
  EXPECT_EQ(requests[0], Folder("dest") + "|" + Folder("reports") + "/Report.txt|Save Report As|txt|"
                                                                     "Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
  EXPECT_FALSE(Exists("dest", "copy.txt"));

  answer = Folder("dest") + "/copy.txt";
  Press("SaveAs");
  EXPECT_EQ(Read("dest", "copy.txt"), "content");

  Write("dest", "copy.txt", "old");
  ScriptedOperator operator_;
  // One answer for each of the two presses below: No leaves "old" in place, then Yes replaces it
  // with the report.
  operator_.Answer("Save Report As", mrNo).Answer("Save Report As", mrYes);
  Press("SaveAs");
  EXPECT_EQ(Read("dest", "copy.txt"), "old");
  Press("SaveAs");
  EXPECT_EQ(Read("dest", "copy.txt"), "content");
  EXPECT_EQ(operator_.Transcript().front(), "box Save Report As: File already exists!             \n\nOverwrite? -> 7");
}

// A listed name without a Windows-1252 form is not offered: the save dialog opens in the report folder with an empty
// name field (never the folder's own name as the file's), and Save pressed at once writes nothing.
TEST_F(ReportExplorer, SaveAsOfANameWithoutAWindows1252FormOffersNoName) {
  Write("reports", "Pr\u00fcfung \u03a9.txt", "content");
  explorer.Show_(Folder("reports"), Folder("dest"));
  Select({0});
  std::vector<std::string> requests;
  Toolbox37::ui::CommonDialog::SetResponder([&](Toolbox37::ui::CommonDialog& d, auto) {
    requests.push_back(d.InitDir + "|" + d.FileName);
    return false;
  });
  // Goes through the action itself, so its connection to the handler is covered too.
  Button("SaveAs")->trigger();
  // The folder offered is the report folder, not "dest" as for other names, and nothing follows
  // the bar because the file name is empty.
  EXPECT_EQ(requests, std::vector<std::string>{Folder("reports") + "|"});

  // The real dialog.
  Toolbox37::ui::CommonDialog::SetResponder(nullptr);
  QString folder, name = "<no dialog>";
  // The trigger below blocks in the modal dialog, so this must be queued first; it then runs in
  // the dialog's own event loop. If no file dialog is up, `name` keeps its marker and the check
  // after it fails.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    folder = dialog->directory().absolutePath();
    name = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
    dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save)->click();
    // Save with an empty name may leave the dialog open, and trigger() would then not return. A
    // second timer rejects whatever is still there.
    QTimer::singleShot(0, [] {
      if (auto* still = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) still->reject();
    });
  });
  Button("SaveAs")->trigger();
  EXPECT_EQ(folder.toStdString(), Folder("reports"));
  EXPECT_EQ(name, "");
  // The folder must hold just the one report, so neither a new file nor a new folder came from
  // pressing Save.
  EXPECT_EQ(QDir(root.filePath("reports")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{"Pr\u00fcfung \u03a9.txt"});
  EXPECT_TRUE(QDir(root.filePath("dest")).isEmpty());
}

// Keys are sent to the list, which has the focus in normal use, so the window must catch them
// before the list takes them for itself.
TEST_F(ReportExplorer, AltLettersRunTheirButtonsAndEscCloses) {
  Write("reports", "one.txt", "the report");
  explorer.Show_(Folder("reports"), Folder("dest"));
  Select({0});
  testsupport::PressKey(List(), Qt::Key_V, Qt::AltModifier | Qt::ShiftModifier);  // not Alt alone
  testsupport::PressKey(List(), Qt::Key_Alt, Qt::AltModifier);
  EXPECT_TRUE(viewer->Shown.empty());
  testsupport::PressKey(List(), Qt::Key_V, Qt::AltModifier);
  EXPECT_EQ(viewer->Shown, std::vector<std::string>{"the report"});
  testsupport::PressKey(List(), Qt::Key_P, Qt::AltModifier);
  EXPECT_EQ(preview->Shown, std::vector<std::string>{"the report"});

  struct Case {
    int16_t key, shift;
    const char* button;  // nullptr: none
  };
  // Only the shift value 4 finds a button. 5 contains the same bit and still finds none, so the
  // value is compared as a whole and not tested as a mask.
  const Case cases[] = {{'D', 4, "Delete"}, {'S', 4, "SaveAs"}, {'C', 4, "Copy"}, {'P', 4, "Print"},
                        {'V', 4, "View"},   {'R', 4, "Refresh"}, {'V', 5, nullptr}, {'V', 0, nullptr},
                        {18, 4, nullptr},   {'X', 4, nullptr}};
  for (const Case& c : cases) {
    QAction* found = explorer.zToolbar_FindActiveShortcutButton(Toolbar(), c.key, c.shift);
    EXPECT_EQ(found, c.button ? Button(c.button) : nullptr) << c.key << " " << c.shift;
  }

  // Window() is null at once, even though Qt deletes the widget later.
  testsupport::PressKey(List(), Qt::Key_Escape);
  EXPECT_EQ(explorer.Window(), nullptr);
}

// Covers the double click on an empty list and on a current row, then files that vanish between
// the listing and the reading.
TEST_F(ReportExplorer, DoubleClickViewsTheCurrentRowAndReadErrorsAreReported) {
  explorer.Show_(Folder("reports"), Folder("dest"));
  explorer.lsvReportFiles_DblClick();  // an empty list: nothing
  EXPECT_TRUE(viewer->Shown.empty());
  explorer.Window()->close();

  // The length is given so that all six bytes are taken. 0xE9 before a line break is not valid
  // UTF-8, so converting the text on the way to the viewer would change it.
  Write("reports", "one.txt", std::string("caf\xE9\r\n", 6));
  explorer.Show_(Folder("reports"), Folder("dest"));
  // The double click acts on the current item, so the row is made current; a selection is what the
  // buttons use.
  List()->setCurrentItem(List()->topLevelItem(0));
  explorer.lsvReportFiles_DblClick();
  EXPECT_EQ(viewer->Shown, std::vector<std::string>{std::string("caf\xE9\r\n", 6)});  // the bytes as they are

  QFile::remove(root.filePath("reports/one.txt"));
  Select({0});
  ScriptedOperator operator_;
  operator_.Answer("Error - View Report", mrOK).Answer("Error - Print Report", mrOK);
  Press("View");
  Press("Print");
  EXPECT_EQ(operator_.Transcript(),
            (std::vector<std::string>{"box Error - View Report: Unable to open/read report file!\n\n\"File not found\" -> 1",
                                      "box Error - Print Report: Unable to open/read report file!\n\n\"File not found\" -> 1"}));
  EXPECT_EQ(sink->Tones().size(), 6u);
  // Still the one text from before the file was removed: a failed read passes nothing on, not even
  // an empty report.
  EXPECT_EQ(viewer->Shown.size(), 1u);
  EXPECT_TRUE(preview->Shown.empty());
}

// Both folders hold a same.txt with different content, so the text shown tells which folder a row
// was read from.
TEST_F(ReportExplorer, RowsListedBeforeAnotherFolderWasGivenActOnTheirOwnFolder) {
  Write("reports", "same.txt", "from reports");
  Write("other", "same.txt", "from other");
  Write("other", "new.txt", "new");
  explorer.Show_(Folder("reports"), Folder("dest"));
  // The new folder is taken over, but the rows stay as they were until Refresh. View must
  // therefore use the folder the row was listed from, not the one given last.
  explorer.Show_(Folder("other"), Folder("dest"));  // open already: only brought to the front
  EXPECT_EQ(Names(), std::vector<std::string>{"SAME.TXT"});
  Select({0});
  Press("View");
  EXPECT_EQ(viewer->Shown, std::vector<std::string>{"from reports"});
  Press("Refresh");  // lists the new folder
  // "other" has two files, same.txt and new.txt.
  EXPECT_EQ(Names().size(), 2u);
}

// The explorer looks for its windows in order: those given to it, then those of the run control in
// the context, then the factories. Taking the first away, and later the second, makes each next
// source visible.
TEST_F(ReportExplorer, WithoutGivenWindowsTheEnginesInstancesShowAndPrint) {
  Write("reports", "a.txt", "stored report");
  // Takes back the recorders that the fixture gave.
  explorer.ReportWindows(nullptr, nullptr);
  cls_Test_Main ctm;
  auto engineViewer = std::make_shared<testsupport::RecordingReportViewer>();
  auto enginePreview = std::make_shared<testsupport::RecordingPrintPreview>();
  ctm.ReportView(engineViewer);
  ctm.PrintReport(enginePreview);
  context->ctm = &ctm;
  explorer.Show_(Folder("reports"), Folder("dest"));
  Select({0});
  Press("View");
  Press("Print");
  EXPECT_EQ(engineViewer->Shown, std::vector<std::string>{"stored report"});
  EXPECT_EQ(enginePreview->Shown, std::vector<std::string>{"stored report"});

  // Without a run control: windows made through the factories, kept for the next file.
  context->ctm = nullptr;
  int made = 0;
  context->factories.ReportViewer = [&] {
    ++made;
    return viewer;
  };
  Press("View");
  Press("View");
  // Two views but one window made: the explorer keeps it after the first.
  EXPECT_EQ(made, 1);
  EXPECT_EQ(viewer->Shown.size(), 2u);
  EXPECT_EQ(engineViewer->Shown.size(), 1u);
}

// Moving the mouse over the panel brings up the pop-up. The responder takes its place and notes
// which control caused it and its text, here the folder being shown.
TEST_F(ReportExplorer, TheFolderPanelShowsTheFolderInItsPopUp) {
  std::vector<std::string> shown;
  auto old = Toolbox37::cls_frmUtil_PopupBox::SetResponder([&](const Toolbox37::PopupBoxShowing& showing) {
    shown.push_back(showing.TriggerControl->objectName().toStdString() + " " + showing.Text);
  });
  explorer.Show_(Folder("reports"), Folder("dest"));
  EXPECT_EQ(explorer.PopupBox_Folder, nullptr);  // made on first use
  QWidget* panel = explorer.Window()->findChild<QWidget*>("pnlFolderPopUp");
  ASSERT_NE(panel, nullptr);
  QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), panel->mapToGlobal(QPointF(3, 3)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  // Sent directly to the panel and handled before the call returns, so the real mouse pointer has
  // no part in it.
  QCoreApplication::sendEvent(panel, &move);
  Toolbox37::cls_frmUtil_PopupBox::SetResponder(old);
  EXPECT_NE(explorer.PopupBox_Folder, nullptr);
  EXPECT_EQ(shown, std::vector<std::string>{"pnlFolderPopUp " + Folder("reports")});
}

// Close, Esc and the window's close box each end the window: it is hidden, deleted and forgotten (a row selected
// before makes no difference), the sort stays remembered, and the next showing makes one new window.
TEST_F(ReportExplorer, ClosesByItsButtonEscAndTheCloseBoxAndIsGone) {
  Write("reports", "b.txt", "", QDateTime(QDate(2024, 5, 1), QTime(14, 0)));
  Write("reports", "a.txt", "", QDateTime(QDate(2024, 5, 1), QTime(9, 5)));
  struct Way {
    const char* name;
    std::function<void(QWidget*)> close;
  };
  // The first three ways go through the window's widgets. The last closes the native window behind
  // it, which exists because the window has been shown.
  const Way ways[] = {
      {"Close button", [](QWidget* w) { w->findChild<QPushButton*>("cmdClose")->click(); }},
      {"Esc on the list", [](QWidget* w) { testsupport::PressKey(w->findChild<QTreeWidget*>(), Qt::Key_Escape); }},
      {"Esc on the window", [](QWidget* w) { testsupport::PressKey(w, Qt::Key_Escape); }},
      {"close box", [](QWidget* w) { w->windowHandle()->close(); }},
  };
  bool byName = false;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    explorer.Show_(Folder("reports"), Folder("dest"));
    explorer.Show_(Folder("reports"), Folder("dest"));  // open already: no second window
    ASSERT_EQ(ExplorerWindows(), 1);
    QPointer<QWidget> window = explorer.Window();
    // The first window opens newest first: B at 14:00, then A at 09:05. The two header clicks
    // below turn that into name ascending, and the later windows must open with A, B.
    EXPECT_EQ(Names(), byName ? (std::vector<std::string>{"A.TXT", "B.TXT"}) : (std::vector<std::string>{"B.TXT", "A.TXT"}));
    if (!byName) {
      ClickHeader(0);  // by name (descending), then ascending: kept for the next window
      ClickHeader(0);
      byName = true;
    }
    Select({0});
    way.close(window);
    EXPECT_EQ(explorer.Window(), nullptr);
    // The explorer has forgotten the window, but the object must still exist here: it is only
    // marked for deletion, because the closing runs inside one of its own event handlers.
    ASSERT_FALSE(window.isNull());
    EXPECT_FALSE(window->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(ExplorerWindows(), 0);
  }
  // The buttons of a closed explorer act on nothing: no orphan window answers "No file is selected!".
  explorer.Show_(Folder("reports"), Folder("dest"));
  EXPECT_EQ(ExplorerWindows(), 1);
  EXPECT_EQ(Headers(), (std::vector<std::string>{"File Name  (A...Z)", "File Date"}));
}

// Only regular files are listed; a file that is no report (a pipe, a device, one larger than any report) is refused
// in the error box when viewed or printed, at once and without reading it.
TEST_F(ReportExplorer, ListsAndReadsRegularFilesOfReportSizeOnly) {
  Write("reports", "a.txt", "report a", QDateTime(QDate(2024, 1, 3), QTime(0, 0)));
  const std::string reports = Folder("reports");
  // Four entries beside the plain file: a pipe, a link to a device, a link to nothing and a link
  // to a.txt. Links are followed, so the last counts as a regular file and is listed while the
  // others are left out.
  ASSERT_EQ(::mkfifo((reports + "/pipe").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", (reports + "/zero").c_str()), 0);
  ASSERT_EQ(::symlink("missing", (reports + "/broken").c_str()), 0);
  ASSERT_EQ(::symlink("a.txt", (reports + "/link.txt").c_str()), 0);
  explorer.Show_(reports, Folder("dest"));
  std::vector<std::string> names = Names();
  // Sorted here because the link and its target share a modification time, and their order in the
  // list is not what is tested.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A.TXT", "LINK.TXT"}));

  // After the listing the files change under the window: a pipe, then a file one byte longer than any report, then
  // one exactly that long.
  Select({0});
  // Either of the two rows may come first, so the real name is taken from the row's data; the text
  // of the row is upper-cased and would not name the file.
  const std::string listed = reports + "/" + List()->selectedItems()[0]->data(0, Qt::UserRole).toString().toStdString();
  ASSERT_EQ(::unlink(listed.c_str()), 0);
  ASSERT_EQ(::mkfifo(listed.c_str(), 0600), 0);
  ScriptedOperator operator_;
  operator_.Answer("Error - View Report", mrOK).Answer("Error - Print Report", mrOK);
  Press("View");  // returns: opening a pipe does not wait for a writer
  ASSERT_EQ(::unlink(listed.c_str()), 0);
  {
    std::ofstream(listed, std::ios::binary) << "x";
  }
  // The limit itself is allowed: 1048577 bytes are refused and 1048576 are read. Resizing makes
  // the length without writing the content.
  std::filesystem::resize_file(listed, frm_ReportExplorer::kMaxReportBytes + 1);
  Press("Print");
  EXPECT_EQ(operator_.Transcript(),
            (std::vector<std::string>{
                "box Error - View Report: Unable to open/read report file!\n\n\"Not a report file (not a regular file)\" -> 1",
                "box Error - Print Report: Unable to open/read report file!\n\n\"Not a report file (larger than 1048576 "
                "bytes)\" -> 1"}));
  std::filesystem::resize_file(listed, frm_ReportExplorer::kMaxReportBytes);
  Press("View");
  ASSERT_EQ(viewer->Shown.size(), 1u);
  // The whole file arrives, with nothing cut off at the limit.
  EXPECT_EQ(viewer->Shown[0].size(), static_cast<size_t>(frm_ReportExplorer::kMaxReportBytes));
  EXPECT_TRUE(preview->Shown.empty());
}

// The handler chooses by the key in the action's data, so an action outside the toolbar can carry
// one it does not know. That raises error 20000 with its own text; it is not passed over in
// silence.
TEST_F(ReportExplorer, AnUnknownButtonKeyIsAnInternalFault) {
  explorer.Show_(Folder("reports"), Folder("dest"));
  QAction stray("&Stray", nullptr);
  stray.setData(QString("Stray"));
  EXPECT_TRUE(Raises([&] { explorer.tlbMain_ButtonClick(&stray); }, 20000, std::nullopt, "SW-Err 105715"));
}

}  // namespace
}  // namespace RZ5KTest
