/*
 * Opens the real report viewer and checks its text, font, size limits and ways of closing, then
 * the responder and the scripted operator that take the window's place, and the factories that
 * make the viewer and the print preview. ShowAndOperate carries the window tests: it queues a
 * callback and calls Show_, and the callback works on the open window and closes it. What the
 * viewer remembers is checked after Show_ has returned. Sizes are in twips and are compared to
 * within one pixel.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include "tester/shell/tests/KeyPresses.h"
#include <QTimer>
#include <cmath>
#include <functional>

#include "tester/shell/ReportWindowFactories.h"
#include "tester/shell/detail/OuterSize.h"
#include "tester/shell/frmSharePrintControl_V120.h"
#include "tester/shell/frm_ViewReport.h"
#include "tester/testsupport/ScriptedOperator.h"
#include "toolbox/ui/Twips.h"

namespace RZ5KTest {
namespace {

// Shows the real window; `operate` runs once it is up and must close it.
void ShowAndOperate(frm_ViewReport& viewer, const std::string& text, std::function<void(QDialog*)> operate) {
  bool ran = false;
  // Queued before Show_, which returns only once the window is closed; the event loop inside it
  // fires the timer. An ASSERT in the callback leaves only the callback, so ran tells whether it
  // got as far as operate.
  QTimer::singleShot(0, [&] {
    QDialog* window = viewer.Window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    ran = true;
    operate(window);
  });
  viewer.Show_(text);
  EXPECT_TRUE(ran);
  EXPECT_FALSE(viewer.Window()->isVisible());
}

QPlainTextEdit* TextBox(QDialog* window) { return window->findChild<QPlainTextEdit*>("rtxText"); }

// Gives the window that outer size (frame included), as the operator's dragging would.
void ResizeTwips(QDialog* window, double width, double height) {
  detail::ResizeOuter(window, detail::OuterFromTwips(width, height));
}

double ScreenHeightTwips() { return Toolbox37::ui::ToTwipsY(Toolbox37::ui::PrimaryScreen()->geometry().height()); }

TEST(ViewReport, ShowsTheTextReadOnlyInAFixedPitchFontAndClosesWithTheButton) {
  frm_ViewReport viewer;
  ShowAndOperate(viewer, "Report line 1\r\nZeile \xE4\xF6\xFC", [](QDialog* window) {
    EXPECT_EQ(window->objectName(), "frm_ViewReport");
    EXPECT_EQ(window->windowTitle(), "View Report");
    EXPECT_TRUE(window->isModal());
    QPlainTextEdit* text = TextBox(window);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), QString::fromUtf8("Report line 1\nZeile äöü"));
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(text->font().pointSizeF(), 8.25);
    // QFontInfo describes the font really in use, while QFont only repeats what was asked for.
    EXPECT_TRUE(QFontInfo(text->font()).fixedPitch());
    auto* close = window->findChild<QPushButton*>("cmdClose");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), "Clos&e");
    close->click();
  });
}

TEST(ViewReport, TheSizeRuleHoldsAndTheSizeIsKeptWithTheNewTextOnly) {
  frm_ViewReport viewer;
  const double tpp = Toolbox37::ui::TwipsPerPixelY();
  ShowAndOperate(viewer, "first report", [&](QDialog* window) {
    ResizeTwips(window, 3000, 3000);  // springs back to 5000 x 5000
    // The lower limit is rounded up to a whole pixel: at 15 twips a pixel, 5000 becomes 334 pixels
    // or 5010 twips, which lies between 5000 and 5015.
    EXPECT_GE(viewer.RememberedWidth(), 5000);
    EXPECT_LT(viewer.RememberedWidth(), 5000 + tpp);
    EXPECT_GE(viewer.RememberedHeight(), 5000);
    EXPECT_LT(viewer.RememberedHeight(), 5000 + tpp);

    ResizeTwips(window, 7000, ScreenHeightTwips() + 2000);  // cut back to the screen height less 1000
    // Here the rounding goes down: a screen of 16200 twips allows 15200, which gives 1013 pixels
    // or 15195 twips.
    EXPECT_LE(viewer.RememberedHeight(), ScreenHeightTwips() - 1000);
    EXPECT_GT(viewer.RememberedHeight(), ScreenHeightTwips() - 1000 - tpp);

    ResizeTwips(window, 9000, 6000);
    window->reject();
  });
  EXPECT_NEAR(viewer.RememberedWidth(), 9000, tpp);
  EXPECT_NEAR(viewer.RememberedHeight(), 6000, tpp);
  // The closed window still exists, only hidden, so its text box can be read.
  EXPECT_TRUE(TextBox(viewer.Window())->toPlainText().isEmpty());  // not kept after the close

  ShowAndOperate(viewer, "second report", [&](QDialog* window) {
    EXPECT_NEAR(detail::WidthTwips(detail::OuterPixels(window)), 9000, tpp);
    EXPECT_NEAR(detail::HeightTwips(detail::OuterPixels(window)), 6000, tpp);
    EXPECT_EQ(TextBox(window)->toPlainText(), "second report");
    window->reject();
  });
}

TEST(ViewReport, EscClosesAsTheCloseButtonDoes) {
  frm_ViewReport viewer;
  ShowAndOperate(viewer, "", [](QDialog* window) {
    EXPECT_TRUE(TextBox(window)->toPlainText().isEmpty());
    // Sent to the text box, so the read-only editor must let Esc through to the dialog; the second
    // showing sends it to the dialog itself.
    testsupport::PressKey(TextBox(window), Qt::Key_Escape);
  });
  ShowAndOperate(viewer, "again", [](QDialog* window) { testsupport::PressKey(window, Qt::Key_Escape); });
}

TEST(ViewReport, ResponderAndTheOperatorAnswerWithoutAWindow) {
  frm_ViewReport viewer;
  std::vector<std::string> seen;
  auto old = frm_ViewReport::SetResponder([&](const std::string& text) { seen.push_back(text); });
  viewer.Show_("text for the responder");
  frm_ViewReport::SetResponder(old);
  EXPECT_EQ(seen, std::vector<std::string>{"text for the responder"});
  EXPECT_EQ(viewer.Window(), nullptr);

  testsupport::ScriptedOperator operator_;
  operator_.Answer("frm_ViewReport", 0);
  viewer.Show_("text");
  EXPECT_EQ(operator_.Transcript(), std::vector<std::string>{"window frm_ViewReport -> 0"});
}

TEST(ReportWindowFactories, TheEngineGetsTheShellsViewerAndPrintPreview) {
  ObjectFactories factories;
  InstallReportWindowFactories(factories);
  auto viewer = factories.CreateReportViewer();
  auto preview = factories.CreatePrintPreview();
  EXPECT_NE(dynamic_cast<frm_ViewReport*>(viewer.get()), nullptr);
  EXPECT_NE(dynamic_cast<frmSharePrintControl_V120*>(preview.get()), nullptr);
  // The first viewer is still held, so a different pointer means a second object.
  EXPECT_NE(factories.CreateReportViewer(), viewer);  // a new window object each time
}

}  // namespace
}  // namespace RZ5KTest
