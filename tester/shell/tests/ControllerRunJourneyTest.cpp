// An operator's whole controller run, in the real program: SubMain with the program's own parts on the `make run`
// configuration, the simulated controller with its test kit at slave address 0 (in-process transport, virtual
// clock), the real main window, report form, report viewer and print preview on the event loop. The operator
// clicks "Test Controller", saves the report through the report form, views it and prints it to a PDF file; the
// test reads what the operator sees and the files written.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tester/common/Prompts.h"
#include "tester/shell/MainLoop.h"
#include "tester/shell/cls__Main.h"
#include "tester/shell/frm__Main.h"
#include "tester/shell/mod__Main.h"
#include "tester/shell/tests/ProgramOnSimulator.h"
#include "tester/shell/tests/ShellTestSupport.h"
#include "tester/testsupport/FakePrinters.h"
#include "tester/testsupport/ScriptedOperator.h"
#include "toolbox/core/tests/FileTestSupport.h"
#include "toolbox/ui/CommonDialog.h"
#include "toolbox/ui/ControlModel.h"
#include "toolbox/ui/ControlWidgets.h"

namespace RZ5KTest {
namespace {

namespace fs = std::filesystem;

// The program's visible top-level windows but the main window (what the operator still has on screen).
std::vector<std::string> OtherWindowsShown(const QWidget& main) {
  std::vector<std::string> names;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != &main && w->isVisible() && !w->inherits("QMenu")) names.push_back(w->objectName().toStdString());
  return names;
}

// Runs `act` on the modal window named `name` as soon as it is up (the operator's hands while it is shown).
void WhenShown(const char* name, std::function<void(QDialog&)> act, bool& done) {
  auto poll = std::make_shared<std::function<void(int)>>();
  // The pending timer holds the poll; the poll itself only a weak reference, so it goes when it stops.
  *poll = [name, act, &done, weak = std::weak_ptr<std::function<void(int)>>(poll)](int left) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QDialog*>(w);
      if (dialog && dialog->objectName() == name && dialog->isVisible()) {
        done = true;
        act(*dialog);
        return;
      }
    }
    if (left > 0)
      if (auto self = weak.lock()) QTimer::singleShot(10, [self, left] { (*self)(left - 1); });
  };
  QTimer::singleShot(0, [poll] { (*poll)(3000); });
}

// The text with every run of blanks, tabs, line and page ends made one blank, without blanks at either end.
std::string Words(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
    if (blank) {
      if (!out.empty() && out.back() != ' ') out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

QAction* ReportButton(frm__Main& window, const char* key) {
  QAction* action = window.tlbTestReport(0)->findChild<QAction*>(key);
  EXPECT_NE(action, nullptr) << key;
  return action;
}

TEST(ControllerRunJourney, TestControllerThenSaveViewAndPrintTheReportToAPdfFile) {
  testsupport::ProgramOnSimulator program;
  testsupport::ShellTestGuard& guard = program.guard;
  // A machine without a print queue: the PDF file printer is what the print preview offers.
  ScopedPrintBackend noQueues(std::make_shared<testsupport::FakePrinters>());
  // Boxes and message dialogs are the operator's to answer (any unexpected one fails); windows show for real.
  testsupport::ScriptedOperator op;
  SetWindowResponder(nullptr);

  SubMain();
  ASSERT_EQ(guard.ends, 0);
  frm__Main& window = ProgramMainWindow();
  ASSERT_TRUE(window.isVisible());
  for (int i = 0; i < 3; ++i) window.tmrMain_Timer();  // presence, then the identification

  // "Test Controller": the run passes and offers its report.
  QTest::mouseClick(window.TestButton(0), Qt::LeftButton);
  EXPECT_EQ(Toolbox37::ui::GetProperty(window.pnlTestStatus(0), "Caption").ToString(), "Passed");
  ASSERT_TRUE(window.tlbTestReport(0)->isVisibleTo(&window));
  const std::string reports = guard.AppDir() + "/Reports";
  EXPECT_TRUE(fs::is_empty(reports));  // a passed run saves nothing by itself

  // Save Report As: the report data first (the box, then the report form, filled in and confirmed), which writes
  // the report into the report folder; the copy the Save As dialog offers is cancelled.
  op.Answer("Test Report", Toolbox37::hooks::mrOK);
  bool formShown = false;
  std::string formCaption;
  WhenShown("frm_TestFinish", [&](QDialog& form) {
    formCaption = form.windowTitle().toStdString();
    for (const auto& [name, text] : std::vector<std::pair<QString, QString>>{{"txtDeviceID(0)", "0601"},
                                                                            {"txtDeviceID(1)", "1234"},
                                                                            {"txtContainerID(0)", "CSQU"},
                                                                            {"txtContainerID(1)", "3054383"}}) {
      auto* box = form.findChild<QLineEdit*>(name);
      ASSERT_NE(box, nullptr) << name.toStdString();
      if (!box->isEnabled()) continue;  // taken from the controller
      box->clear();
      QTest::keyClicks(box, text);
    }
    QTest::mouseClick(form.findChild<QPushButton*>("cmdButton(0)"), Qt::LeftButton);
  }, formShown);
  int saveAsked = 0;
  auto oldDialog = Toolbox37::ui::CommonDialog::SetResponder([&](Toolbox37::ui::CommonDialog& dialog, auto action) {
    if (action != Toolbox37::ui::CommonDialog::ShowSaveAction || dialog.DialogTitle != "Save Report As") return false;
    ++saveAsked;
    return false;
  });
  ReportButton(window, "SaveAs")->trigger();
  EXPECT_TRUE(formShown);
  EXPECT_NE(formCaption.find("Passed"), std::string::npos) << formCaption;
  EXPECT_EQ(saveAsked, 1);
  std::vector<fs::path> saved;
  for (const auto& entry : fs::directory_iterator(reports)) saved.push_back(entry.path());
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].filename().string().rfind("InUnit_Cont_", 0), 0u) << saved[0];
  const std::string report = filetest::ReadBytes(saved[0].string());
  EXPECT_NE(report.find("TestResult:   PASSED"), std::string::npos) << report;
  EXPECT_NE(report.find("0601-1234"), std::string::npos) << report;
  EXPECT_NE(report.find("DealerName:    Demo Dealer"), std::string::npos) << report;

  // View Report: the viewer shows the report; Close ends it.
  bool viewerShown = false;
  std::string viewed;
  WhenShown("frm_ViewReport", [&](QDialog& viewer) {
    if (auto* text = viewer.findChild<QTextEdit*>("rtxText")) viewed = text->toPlainText().toStdString();
    if (auto* text = viewer.findChild<QPlainTextEdit*>("rtxText")) viewed = text->toPlainText().toStdString();
    QTest::mouseClick(viewer.findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
  }, viewerShown);
  ReportButton(window, "View")->trigger();
  EXPECT_TRUE(viewerShown);
  EXPECT_NE(viewed.find("TestResult:   PASSED"), std::string::npos) << viewed;
  EXPECT_NE(viewed.find("0601-1234"), std::string::npos);

  // Print Report: the print preview lists the PDF file printer; the operator picks it, prints, and names the file.
  const std::string pdf = guard.AppDir() + "/printed.pdf";
  std::string offered;
  Toolbox37::ui::CommonDialog::SetResponder([&](Toolbox37::ui::CommonDialog& dialog, auto action) {
    if (action != Toolbox37::ui::CommonDialog::ShowSaveAction) return false;
    offered = dialog.FileName;
    dialog.FileName = pdf;
    return true;
  });
  op.Answer("Print", 0);  // the "Printing on ..." notice
  bool previewShown = false;
  std::vector<std::string> listed;
  WhenShown("frmSharePrintControl_V120", [&](QDialog& preview) {
    auto* printers = preview.findChild<QComboBox*>("cboPrinter");
    ASSERT_NE(printers, nullptr);
    for (int i = 0; i < printers->count(); ++i) listed.push_back(printers->itemText(i).toStdString());
    const int pdfEntry = printers->findText("PDF file");
    printers->setCurrentIndex(pdfEntry);
    emit printers->activated(pdfEntry);
    QTest::mouseClick(preview.findChild<QPushButton*>("cmdPrint"), Qt::LeftButton);
  }, previewShown);
  ReportButton(window, "Print")->trigger();
  Toolbox37::ui::CommonDialog::SetResponder(oldDialog);
  EXPECT_TRUE(previewShown);
  EXPECT_EQ(listed, std::vector<std::string>{"PDF file"});
  EXPECT_EQ(offered, saved[0].stem().string() + ".pdf");
  ASSERT_TRUE(fs::exists(pdf));
  // Every line of the saved report is on the paper, in order (blanks compared as one: the PDF's text is read
  // back by position), but the encoded data block, whose filler differs at every rendering of a report.
  const std::string printed = Words(testsupport::PdfText(pdf));
  size_t at = 0;
  int lines = 0;
  for (const std::string& line : Lines(report)) {
    const std::string words = Words(line);
    const bool hexBlock = words.size() >= 2 && words.size() % 2 == 0 &&
                          words.find_first_not_of("0123456789ABCDEF") == std::string::npos;
    if (words.empty() || hexBlock) continue;
    ++lines;
    const size_t found = printed.find(words, at);
    ASSERT_NE(found, std::string::npos) << "not printed (in order): " << line << "\n" << printed;
    at = found + words.size();
  }
  EXPECT_GT(lines, 20);
  EXPECT_NE(printed.find("TestResult: PASSED"), std::string::npos);

  // Every window the run opened is gone; the boxes were the ones the operator expected.
  EXPECT_EQ(OtherWindowsShown(window), std::vector<std::string>{});
  EXPECT_EQ(op.Pending(), 0u);
  EXPECT_EQ(op.Transcript().size(), 2u);

  window.Active_(false);  // the program's window outlives this start: no poll may reach the next test
}

}  // namespace
}  // namespace RZ5KTest
