/*
 * Exercises the print preview with fake printers that write each job to a PDF in a temporary
 * folder, so a printed page can be counted and read back. Some cases let a static responder answer
 * a showing without a window. Others clear the responders, queue a zero timer before the modal
 * Show_ and work the real widgets by object name. Boxes and notices take their answers from a
 * scripted operator, whose queue must be filled before the call that asks. Beeps, transcripts and
 * event logs add up over a test, so later expectations include what earlier steps produced.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/RecordingSink.h"
#include "tester/common/PrintFlow.h"
#include "tester/common/Prompts.h"
#include "tester/shell/detail/OuterSize.h"
#include "tester/shell/frmSharePrintControl_V120.h"
#include "tester/shell/tests/ShellTestSupport.h"
#include "tester/testsupport/FakePrinters.h"
#include "tester/common/TesterUtl.h"
#include "tester/testsupport/ScriptedOperator.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/ToneSink.h"
#include "toolbox/core/tests/TestSupport.h"
#include "toolbox/ui/CommonDialog.h"
#include "toolbox/ui/Twips.h"

namespace RZ5KTest {
namespace {

using Toolbox37::Variant;
using Toolbox37::testsupport::Raises;
using testsupport::FakePrinters;
using testsupport::ScriptedOperator;
using Preview = frmSharePrintControl_V120;

// Members are built in declaration order before the constructor's body runs, and that order
// matters: the Utl object must exist before the virtual clock replaces the real one. The printers
// are added after the backend was installed, which works because the backend and the fixture share
// one object. Destruction runs backwards, so the scoped sink, clock and backend are undone before
// the folder with the PDFs is deleted.
class PrintControl : public ::testing::Test {
 protected:
  PrintControl() {
    // Font sizes are written with the default locale's decimal sign, so the tests fix it to C; on
    // a German desktop "8.25" would otherwise come out as "8,25".
    QLocale::setDefault(QLocale::c());
    printers->Add("Alpha", Pdf("alpha"));
    printers->Add("Beta", Pdf("beta"));
    printers->DefaultName = "Alpha";
  }
  ~PrintControl() override {
    QLocale::setDefault(QLocale::system());
    // The responder is static and would outlive the test. Those set by AnswerShowings may hold
    // references to a finished test's locals, so it must be cleared here.
    Preview::SetResponder(nullptr);
  }

  // A printer's output file is named after the printer in lower case, and Printed takes that same
  // short name. The file's existence is the evidence that a job reached the printer.
  std::string Pdf(const std::string& name) const { return folder.filePath(QString::fromStdString(name + ".pdf")).toStdString(); }
  bool Printed(const std::string& name) const { return QFileInfo::exists(QString::fromStdString(Pdf(name))); }
  // Every showing answered with `answer` after `before` acted on the object as the operator would.
  static void AnswerShowings(int32_t answer, std::function<void(Preview&)> before = {}) {
    // Both values are captured by copy because the responder stays installed after this function
    // has returned. It serves each later showing until it is replaced or cleared, so one call can
    // cover several Show_ calls.
    Preview::SetResponder([answer, before](Preview& preview) {
      if (before) before(preview);
      return answer;
    });
  }
  // Counts from the start of the test, not from the last showing: two refusals with three beeps
  // each read as 3 and then 6.
  size_t Beeps() const { return sink->Tones().size(); }

  QTemporaryDir folder;
  std::shared_ptr<FakePrinters> printers = std::make_shared<FakePrinters>();
  ScopedPrintBackend backend{printers};
  // The tester's Utl object is made once per process, on the real clock (it measures the clock when it starts).
  bool utlMade_ = (Utl(), true);
  Toolbox37::ScopedClock clock{std::make_shared<Toolbox37::VirtualTimeSource>(0, 1000)};
  std::shared_ptr<sim::RecordingSink> sink = std::make_shared<sim::RecordingSink>();
  Toolbox37::sound::ScopedSink sounds{sink};
};

// Records PropertyChanged as "name=value" lines.
struct EventLog {
  // The handler keeps this object's address, so a log must not be copied or moved while the
  // preview can still raise the event.
  explicit EventLog(Preview& preview) {
    preview.PropertyChanged.Connect([this](std::string& name, Variant& value) {
      lines.push_back(name + "=" + value.ToString());
    });
  }
  std::vector<std::string> lines;
};

TEST_F(PrintControl, StartsWithTheDefaultPrinterTheDefaultFontAndInchMargins) {
  Preview preview;
  EXPECT_EQ(preview.PrinterName_(), "Alpha");
  const std::string family = Toolbox37::cp1252::FromQString(DefaultPrintFontFamily());
  EXPECT_EQ(preview.Font_(Preview::kFontName).ToString(), family);
  EXPECT_EQ(preview.FontDescription(), family + ", 10");
  EXPECT_EQ(preview.Margin_(0), 1000);
  EXPECT_EQ(preview.Margin_(1), 1000);
}

TEST_F(PrintControl, FontDescriptionsFollowTheLocalesNumberFormat) {
  Preview preview;
  struct Case {
    double size;
    bool bold, italic;
    QLocale locale;
    const char* text;
  };
  // The locale changes the decimal sign but not the ", " between the parts, which is why the
  // German text has commas of both kinds. 12.12346 is rounded to 12.1235, while 8.25 and 11 get no
  // padding zeros.
  const Case cases[] = {{8.25, false, false, QLocale::c(), "Font, 8.25"},
                        {8.25, true, false, QLocale(QLocale::German), "Font, 8,25, Bold"},
                        {12.12346, false, true, QLocale::c(), "Font, 12.1235, Italic"},
                        {11, true, true, QLocale::c(), "Font, 11, Bold, Italic"}};
  // One preview serves all the cases, so each case sets all four properties, the false ones too.
  // Without that, the bold of the second case would still be there in the third, which expects
  // italic alone.
  for (const Case& c : cases) {
    QLocale::setDefault(c.locale);
    int32_t id = Preview::kFontName;
    Variant name = "Font";
    preview.Font_(id, name);
    id = Preview::kFontSize;
    Variant size = c.size;
    preview.Font_(id, size);
    id = Preview::kFontBold;
    Variant bold = c.bold;
    preview.Font_(id, bold);
    id = Preview::kFontItalic;
    Variant italic = c.italic;
    preview.Font_(id, italic);
    EXPECT_EQ(preview.FontDescription(), c.text);
  }
}

// Six assignments give three events. The name the preview already has, the size 10 and bold off
// are its starting values and stay silent. "beta" counts as a change although no printer has that
// exact name, since the setter accepts names that are not installed.
TEST_F(PrintControl, PropertyChangedOnlyOnARealChange) {
  Preview preview;
  EventLog log(preview);
  std::string same = "Alpha";
  preview.PrinterName_(same);
  std::string other = "Beta";
  preview.PrinterName_(other);
  std::string caseOnly = "beta";  // exact comparison: another name
  preview.PrinterName_(caseOnly);

  int32_t id = Preview::kFontSize;
  Variant ten = 10.0;
  preview.Font_(id, ten);  // the size it has
  Variant bigger = 12.5;
  preview.Font_(id, bigger);
  id = Preview::kFontBold;
  Variant off = false;
  preview.Font_(id, off);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"PrinterName=Beta", "PrinterName=beta", "FontSize=12.5"}));
}

// Reading and writing each have a text of their own for a bad index, so the message alone tells
// which of the four accessors was misused. Margins know just 0 (left) and 1 (top).
TEST_F(PrintControl, BadIdentifiersRaiseTheirInternalErrors) {
  Preview preview;
  EXPECT_TRUE(Raises([&] {
    int32_t id = 4;
    Variant v = 1;
    preview.Font_(id, v);
  }, 10000, "Font_", "SW-Err 105427"));
  EXPECT_TRUE(Raises([&] { preview.Font_(-1); }, 10000, "Font_", "SW-Err 105436"));
  EXPECT_TRUE(Raises([&] {
    int32_t id = 2;
    int32_t v = 5;
    preview.Margin_(id, v);
  }, 10000, "Margin_", "SW-Err 105446"));
  EXPECT_TRUE(Raises([&] { preview.Margin_(2); }, 10000, "Margin_", "SW-Err 105505"));
}

TEST_F(PrintControl, PrintWritesTheTextOnTheChosenPrinterAfterTheNotice) {
  Preview preview;
  std::string beta = "Beta";
  preview.PrinterName_(beta);
  std::string text;
  for (int i = 1; i <= 150; ++i) text += "Report line " + std::to_string(i) + "\r\n";
  preview.Text_(text);
  ScriptedOperator operator_;
  // Queued before Show_, because the notice comes up inside that call and needs its answer there.
  operator_.Answer("Print", 0);  // the notice
  AnswerShowings(Preview::kPrint);
  preview.Show_();
  EXPECT_EQ(operator_.Transcript(), std::vector<std::string>{"dialog Print: Printing on Beta... -> 0"});
  EXPECT_FALSE(Printed("alpha"));
  ASSERT_TRUE(Printed("beta"));
  EXPECT_EQ(testsupport::PdfPageCount(Pdf("beta")), 3);
  const std::string read = testsupport::PdfText(Pdf("beta"));
  EXPECT_NE(read.find("Report line 150"), std::string::npos);
  EXPECT_EQ(preview.Text(), "");  // the text goes with the window
  EXPECT_EQ(Beeps(), 0u);
}

TEST_F(PrintControl, WithoutADefaultQueueThePdfFilePrinterIsChosenAndAsksInTheDocumentsFolder) {
  printers->Remove("Alpha");
  printers->Remove("Beta");
  printers->DefaultName.clear();
  Preview preview;
  EXPECT_EQ(preview.PrinterName_(), "PDF file");
  EXPECT_EQ(Preview::Printers(), std::vector<std::string>{"PDF file"});

  // Print asks for the file at once, in the folder the caller gave; no file name: nothing printed, nothing said.
  ScriptedOperator operator_;
  AnswerShowings(Preview::kPrint);
  std::vector<std::string> offered;
  auto old = Toolbox37::ui::CommonDialog::SetResponder([&](Toolbox37::ui::CommonDialog& dialog, auto action) {
    // Folder and file name are kept as one string, "folder|name", so that a single entry shows
    // what one dialog was opened with. Returning false below plays the operator cancelling.
    if (action == Toolbox37::ui::CommonDialog::ShowSaveAction) offered.push_back(dialog.InitDir + "|" + dialog.FileName);
    return false;
  });
  const std::string reports = folder.path().toStdString();
  preview.Text_("text");
  // The dialog offers this name with its extension exchanged, .txt becoming .pdf. The second
  // showing sets no name and is offered "Report.pdf", so the name lasts for one showing just as
  // the folder does.
  preview.DocumentName_("InUnit_Cont_0601-1234_P.txt");
  preview.DocumentFolder_(reports);
  preview.Show_();
  // The folder goes with that showing, as the text does.
  preview.Text_("text");
  preview.Show_();
  Toolbox37::ui::CommonDialog::SetResponder(old);
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[0], reports + "|InUnit_Cont_0601-1234_P.pdf");
  EXPECT_NE(offered[1].rfind(reports + "|", 0), 0u) << offered[1];
  // The part before the bar depends on the account that runs the test, so the comparison starts at
  // the bar.
  EXPECT_EQ(offered[1].substr(offered[1].find('|')), "|Report.pdf");
  // An empty transcript shows that the file is asked for before the "Printing on" notice, which a
  // cancelled dialog therefore never reaches. front() is evaluated only when the check fails, and
  // then there is an entry to show.
  EXPECT_TRUE(operator_.Transcript().empty()) << operator_.Transcript().front();
  EXPECT_EQ(Beeps(), 0u);
  EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

// Without a folder of the caller's, the PDF dialog starts in the user's documents folder when the program can name it
// exactly; one whose name has no Windows-1252 form is not named by a look-alike with "?" (the dialog's own start).
TEST_F(PrintControl, ThePdfDialogStartsInTheDocumentsFolderOnlyWhenItsNameConvertsExactly) {
  printers->Remove("Alpha");
  printers->Remove("Beta");
  printers->DefaultName.clear();
  const std::string base = folder.path().toStdString();
  struct Case {
    std::string home, start;
  };
  // The home folder is given in UTF-8 and the expected start in Windows-1252: the two bytes C3 BC
  // of the u-umlaut become the single byte FC. The capital omega has no such byte, so the dialog
  // must get an empty folder. Each hex escape ends at the next letter because r and m are not hex
  // digits.
  for (const Case& c : {Case{"j\xC3\xBCrgen", base + "/j\xFCrgen/Documents"}, Case{"\xCE\xA9mega", ""}}) {
    SCOPED_TRACE(c.home);
    testsupport::ScopedEnv home("HOME", base + "/" + c.home);
    // Otherwise a user-dirs.dirs in the real configuration folder could name another documents
    // folder, and the expected "Documents" under the test's home would not hold.
    testsupport::ScopedEnv config("XDG_CONFIG_HOME", base + "/" + c.home + "/.config");  // no user-dirs.dirs
    Preview preview;
    AnswerShowings(Preview::kPrint);
    std::vector<std::string> starts;
    auto old = Toolbox37::ui::CommonDialog::SetResponder([&](Toolbox37::ui::CommonDialog& dialog, auto action) {
      if (action == Toolbox37::ui::CommonDialog::ShowSaveAction) starts.push_back(dialog.InitDir);
      return false;
    });
    preview.Text_("text");
    preview.Show_();
    Toolbox37::ui::CommonDialog::SetResponder(old);
    // Comparing the whole list also checks that the dialog was opened exactly once.
    EXPECT_EQ(starts, std::vector<std::string>{c.start});
  }
}

TEST_F(PrintControl, ThePdfFilePrinterWritesThePagesAPrinterGetsIntoTheFileTheOperatorNames) {
  std::string text;
  for (int i = 1; i <= 150; ++i) text += "Report line " + std::to_string(i) + "\r\n";
  ScriptedOperator operator_;
  // The same report on an installed printer...
  Preview preview;
  std::string beta = "Beta";
  preview.PrinterName_(beta);
  preview.Text_(text);
  operator_.Answer("Print", 0);
  AnswerShowings(Preview::kPrint);
  preview.Show_();
  ASSERT_TRUE(Printed("beta"));

  // ... and on the PDF file printer, listed after the installed ones and chosen in the window.
  Preview::SetResponder(nullptr);
  // The scripted operator would otherwise answer for the window as well. Both responders have to
  // be cleared for the preview to really show, while the operator goes on answering the notice.
  SetWindowResponder(nullptr);
  std::string offeredName, offeredTitle, offeredFilter;
  const std::string chosen = Pdf("Unit 7 report");
  auto old = Toolbox37::ui::CommonDialog::SetResponder([&](Toolbox37::ui::CommonDialog& dialog, auto action) {
    if (action != Toolbox37::ui::CommonDialog::ShowSaveAction) return false;
    offeredName = dialog.FileName;
    offeredTitle = dialog.DialogTitle;
    offeredFilter = dialog.Filter;
    EXPECT_EQ(dialog.DefaultExt, "pdf");
    EXPECT_EQ(dialog.Flags & Toolbox37::ui::CommonDialog::cdlOFNOverwritePrompt,
              Toolbox37::ui::CommonDialog::cdlOFNOverwritePrompt);
    // The chosen path goes back through the dialog object, and returning true stands for the
    // operator accepting it.
    dialog.FileName = chosen;
    return true;
  });
  operator_.Answer("Print", 0);
  preview.Text_(text);
  preview.DocumentName_("InUnit_Cont_0601-1234_P.txt");
  bool ran = false;
  // Queued before Show_, since that call blocks in its own event loop; the timer fires there, once
  // the window exists. The flag is checked afterwards so that the expectations in here cannot be
  // skipped unnoticed.
  QTimer::singleShot(0, [&] {
    ran = true;
    QDialog* window = preview.Window();
    ASSERT_NE(window, nullptr);
    auto* list = window->findChild<QComboBox*>("cboPrinter");
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(0), "Alpha");
    EXPECT_EQ(list->itemText(1), "Beta");
    EXPECT_EQ(list->itemText(2), "PDF file");
    list->setCurrentIndex(2);
    // Qt sends activated for a choice by the user, not for setCurrentIndex, so the signal is
    // raised by hand to make the window take over the new printer.
    emit list->activated(2);
    window->findChild<QPushButton*>("cmdPrint")->click();
  });
  preview.Show_();
  Toolbox37::ui::CommonDialog::SetResponder(old);
  ASSERT_TRUE(ran);
  EXPECT_EQ(preview.PrinterName_(), "PDF file");
  EXPECT_EQ(offeredName, "InUnit_Cont_0601-1234_P.pdf");
  EXPECT_EQ(offeredTitle, "Print to PDF File");
  EXPECT_EQ(offeredFilter, "PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*");
  EXPECT_EQ(operator_.Transcript().back(), "dialog Print: Printing on PDF file... -> 0");
  EXPECT_EQ(Beeps(), 0u);
  ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(chosen)));
  // The same pages, the same lines at the same places.
  EXPECT_EQ(testsupport::PdfPageCount(chosen), testsupport::PdfPageCount(Pdf("beta")));
  EXPECT_EQ(testsupport::PdfPageCount(chosen), 3);
  EXPECT_EQ(testsupport::PdfText(chosen), testsupport::PdfText(Pdf("beta")));
  const auto words = testsupport::PdfWords(chosen);
  const auto printed = testsupport::PdfWords(Pdf("beta"));
  // Has to stop the test on a mismatch, because the loop below indexes both lists with the same i.
  ASSERT_EQ(words.size(), printed.size());
  // A report line has three words and 37 is 12 times 3 plus 1, so successive samples move on by
  // one word within the line. Indices 0, 37 and 74 fall on a first, a second and a third word, and
  // the samples go on through the pages.
  for (size_t i = 0; i < words.size(); i += 37) {
    EXPECT_EQ(words[i].Page, printed[i].Page);
    EXPECT_NEAR(words[i].Left, printed[i].Left, 0.5);
    EXPECT_NEAR(words[i].Top, printed[i].Top, 0.5);
  }
  EXPECT_EQ(operator_.Pending(), 0u);
}

TEST_F(PrintControl, AStalePrinterIsNotAvailableForPrintNorForTheFont) {
  Preview preview;
  std::string gone = "Gone";
  // The setter takes the name without checking it; the missing printer is noticed when printing or
  // changing the font.
  preview.PrinterName_(gone);
  ScriptedOperator operator_;
  operator_.Answer("Print Error", 1);
  AnswerShowings(Preview::kPrint);
  preview.Show_();
  ASSERT_EQ(operator_.Transcript().size(), 1u);
  EXPECT_EQ(operator_.Transcript()[0],
            "box Print Error: The printer 'Gone' is not available!\n\nPlease select another printer. -> 1");
  EXPECT_EQ(Beeps(), 3u);
  EXPECT_FALSE(Printed("alpha") || Printed("beta"));

  // Change font on the window: the same report, and the list is filled again without a selection.
  Preview::SetResponder(nullptr);
  SetWindowResponder(nullptr);  // the operator answers the boxes; the window shows
  operator_.Answer("Printer Error", 1);
  bool ran = false;
  QTimer::singleShot(0, [&] {
    ran = true;
    QDialog* window = preview.Window();
    ASSERT_NE(window, nullptr);
    auto* list = window->findChild<QComboBox*>("cboPrinter");
    // Emptied first so that the refill can be seen. The three entries must then come from the
    // click, and nothing is selected because 'Gone' is not among them.
    list->clear();
    window->findChild<QPushButton*>("cmdChangeFontSettings")->click();
    EXPECT_EQ(list->count(), 3);  // the two printers and the PDF file printer
    EXPECT_EQ(list->currentIndex(), -1);
    window->findChild<QPushButton*>("cmdCancel")->click();
  });
  preview.Show_();
  EXPECT_TRUE(ran);
  ASSERT_EQ(operator_.Transcript().size(), 2u);
  EXPECT_EQ(operator_.Transcript()[1],
            "box Printer Error: The printer 'Gone' is not available!\n\n"
            "Please select another printer in order to change font settings. -> 1");
  EXPECT_EQ(Beeps(), 6u);
}

// With no showing in progress the same conditions come out as errors for the caller instead of
// boxes for the operator, so code that calls Print_ directly has to handle them.
TEST_F(PrintControl, OutsideAShowingAMissingPrinterOrFontIsRaised) {
  Preview preview;
  std::string gone = "Gone";
  preview.PrinterName_(gone);
  EXPECT_TRUE(Raises([&] { preview.Print_(); }, 10000, "Print_", "The printer 'Gone' is not available!"));
  std::string alpha = "Alpha";
  preview.PrinterName_(alpha);
  int32_t id = Preview::kFontName;
  Variant name = "No Such Font";
  preview.Font_(id, name);
  EXPECT_TRUE(Raises([&] { preview.Print_(); }, 10000, "Print_",
              "The font 'No Such Font' is not available for the selected printer!"));
  EXPECT_FALSE(Printed("alpha"));
}

TEST_F(PrintControl, AMissingFontAsksYesStopsNoPrintsInThePrintersFont) {
  Preview preview;
  int32_t id = Preview::kFontName;
  Variant name = "No Such Font";
  preview.Font_(id, name);
  const std::string question =
      "box Print Error: The font 'No Such Font' is not available for the selected printer!\n\n"
      "Do you want to select another font?\n\nNote: If you press 'No' the printer default font will be used.";
  ScriptedOperator operator_;
  operator_.Answer("Print Error", Toolbox37::hooks::mrYes);
  AnswerShowings(Preview::kPrint);
  preview.Text_("report");
  preview.Show_();
  // The question is the entire transcript: after Yes no "Printing on" notice follows, so the job
  // was dropped before it started.
  EXPECT_EQ(operator_.Transcript(), std::vector<std::string>{question + " -> 6"});
  EXPECT_FALSE(Printed("alpha"));

  // No leads on to the print, so two answers are needed in this order, the question's and then the
  // notice's. The text is set again because it does not outlast a showing.
  operator_.Answer("Print Error", Toolbox37::hooks::mrNo).Answer("Print", 0);
  preview.Text_("report");
  preview.Show_();
  EXPECT_TRUE(Printed("alpha"));
  EXPECT_NE(testsupport::PdfText(Pdf("alpha")).find("report"), std::string::npos);
}

TEST_F(PrintControl, APrinterThatCannotBeMadeActiveIsReported) {
  Preview preview;
  // The printer stays listed, so the availability check passes and the failure comes later, when
  // it is opened. The print goes on to a second box that reports the missing active printer, hence
  // two queued answers and four beeps in total.
  printers->RefuseActivation = true;
  ScriptedOperator operator_;
  operator_.Answer("Printer Error", 1).Answer("Printer Error", 1);
  AnswerShowings(Preview::kPrint);
  preview.Text_("report");
  preview.Show_();
  EXPECT_EQ(operator_.Transcript(),
            (std::vector<std::string>{"box Printer Error: Unable to set active printer! -> 1",
                                      "box Printer Error: Could not print on Alpha!\n\n\"No active printer\" -> 1"}));
  EXPECT_EQ(Beeps(), 4u);
  EXPECT_FALSE(Printed("alpha"));
}

TEST_F(PrintControl, TheFontDialogSetsTheFontPropertiesInOrder) {
  Preview preview;
  EventLog log(preview);
  std::vector<std::string> presets;
  auto old = Toolbox37::ui::CommonDialog::SetResponder([&](Toolbox37::ui::CommonDialog& d, auto action) {
    EXPECT_EQ(action, Toolbox37::ui::CommonDialog::ShowFontAction);
    // Records what the dialog was opened with, before the lines below change it. The second entry
    // thus shows that the first choice was stored and offered again; std::to_string writes 9 as
    // "9.000000".
    presets.push_back(d.FontName + " " + std::to_string(d.FontSize));
    if (presets.size() == 2) return false;  // cancelled: nothing changes
    d.FontName = "Liberation Mono";
    d.FontSize = 9;
    d.FontItalic = true;
    return true;
  });
  preview.cmdChangeFontSettings_Click();
  preview.cmdChangeFontSettings_Click();
  Toolbox37::ui::CommonDialog::SetResponder(old);
  const std::string family = Toolbox37::cp1252::FromQString(DefaultPrintFontFamily());
  EXPECT_EQ(presets, (std::vector<std::string>{family + " 10.000000", "Liberation Mono 9.000000"}));
  std::vector<std::string> expected{"FontSize=9", "FontItalic=True"};
  // The default family depends on the fonts installed. Where it already is Liberation Mono,
  // choosing it changes nothing and raises no event. Bold is missing from the list for the same
  // reason.
  if (family != "Liberation Mono") expected.insert(expected.begin(), "FontName=Liberation Mono");
  EXPECT_EQ(log.lines, expected);
  EXPECT_EQ(printers->Opened, (std::vector<std::string>{"Alpha", "Alpha"}));  // made active each time
}

TEST_F(PrintControl, TheWindowShowsTheSettingsAndTypedMarginsServeOnePrintOnly) {
  Preview preview;
  EventLog log(preview);
  preview.Text_("line one\r\nline two");
  ScriptedOperator operator_;
  SetWindowResponder(nullptr);  // the operator answers the notice; the window shows
  operator_.Answer("Print", 0);
  bool ran = false;
  QTimer::singleShot(0, [&] {
    ran = true;
    QDialog* window = preview.Window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->objectName(), "frmSharePrintControl_V120");
    EXPECT_EQ(window->windowTitle(), "Print Preview");
    auto* list = window->findChild<QComboBox*>("cboPrinter");
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentText(), "Alpha");
    EXPECT_EQ(window->findChild<QLineEdit*>("txtFontSettings")->text().toStdString(), preview.FontDescription());
    EXPECT_EQ(window->findChild<QLabel*>("lblDisplayFont")->text().toStdString(), preview.FontDescription());
    EXPECT_EQ(window->findChild<QPlainTextEdit*>("rtxText")->toPlainText(), "line one\nline two");
    auto* left = window->findChild<QLineEdit*>("txtMargin(0)");
    auto* top = window->findChild<QLineEdit*>("txtMargin(1)");
    EXPECT_EQ(left->text(), "1000");
    left->setText("1440");
    // Text that is not a number reads as a margin of 0, not as an error. While the window is up,
    // Margin_ answers from the boxes, so 1440 and 0 are seen without being stored.
    top->setText("abc");
    EXPECT_EQ(preview.Margin_(0), 1440);
    EXPECT_EQ(preview.Margin_(1), 0);

    // The same size again: no event, but the read-outs are written anew.
    window->findChild<QLineEdit*>("txtFontSettings")->setText("stale");
    int32_t id = Preview::kFontSize;
    Variant ten = 10.0;
    preview.Font_(id, ten);
    EXPECT_EQ(window->findChild<QLineEdit*>("txtFontSettings")->text().toStdString(), preview.FontDescription());

    list->setCurrentIndex(1);
    emit list->activated(1);  // the operator picks Beta
    window->findChild<QPushButton*>("cmdPrint")->click();
  });
  preview.Show_();
  ASSERT_TRUE(ran);
  EXPECT_EQ(preview.Window(), nullptr);  // unloaded after Print
  // Neither the typed margins nor the repeated font size appear here; the choice of Beta is the
  // one event of this showing.
  EXPECT_EQ(log.lines, std::vector<std::string>{"PrinterName=Beta"});
  ASSERT_TRUE(Printed("beta"));
  const std::vector<testsupport::PdfWord> words = testsupport::PdfWords(Pdf("beta"));
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(words.front().Text, "line");

  // The next showing shows the stored margins again.
  QTimer::singleShot(0, [&] {
    QDialog* window = preview.Window();
    ASSERT_NE(window, nullptr);
    // The 1440 typed before is gone and the stored 1000 is back, whereas the choice of Beta, which
    // did change the object, has stayed.
    EXPECT_EQ(window->findChild<QLineEdit*>("txtMargin(0)")->text(), "1000");
    EXPECT_EQ(window->findChild<QLineEdit*>("txtMargin(1)")->text(), "1000");
    EXPECT_EQ(window->findChild<QComboBox*>("cboPrinter")->currentText(), "Beta");
    window->reject();  // the close box: no print
  });
  preview.Show_();
  EXPECT_EQ(operator_.Pending(), 0u);
}

TEST_F(PrintControl, ShrinkingSpringsBackToTheMinimumAndTheSizeIsKept) {
  Preview preview;
  const double tpp = Toolbox37::ui::TwipsPerPixelX();
  QTimer::singleShot(0, [&] {
    QDialog* window = preview.Window();
    // Asks for less than the minimum of 8300 by 5000 twips. The window has whole pixels, so the
    // result may exceed the minimum by less than one pixel: at 15 twips to a pixel 8300 needs
    // 553.3 pixels, which gives 554, or 8310 twips.
    detail::ResizeOuter(window, detail::OuterFromTwips(3000, 3000));
    EXPECT_GE(preview.RememberedWidth(), 8300);
    EXPECT_LT(preview.RememberedWidth(), 8300 + tpp);
    EXPECT_GE(preview.RememberedHeight(), 5000);
    EXPECT_LT(preview.RememberedHeight(), 5000 + tpp);
    detail::ResizeOuter(window, detail::OuterFromTwips(10000, 6500));
    window->findChild<QPushButton*>("cmdCancel")->click();
  });
  preview.Show_();
  // Read after the window was cancelled, so the size is held by the preview and not by the window.
  // One pixel of tolerance covers the rounding: at 15 twips to a pixel, 10000 becomes 667 pixels,
  // or 10005 twips.
  EXPECT_NEAR(preview.RememberedWidth(), 10000, tpp);
  EXPECT_NEAR(preview.RememberedHeight(), 6500, tpp);
}

}  // namespace
}  // namespace RZ5KTest
