/*
 * Opens the text dialog in its modeless, quasi-modal and modal styles and checks its size, layout,
 * text and the answer it leaves. After a modeless or quasi-modal Show the caller goes on and reads
 * ButtonPressed, which handles waiting events while the window is open. A modal Show returns only
 * after the close, so anything done to that window is queued with Later beforehand. For the text
 * tests a responder records what would be shown and answers in place of the window.
 */
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextEdit>

#include "UiTest.h"
#include "toolbox/core/tests/TestSupport.h"
#include "toolbox/ui/cls_frmUtil_TextDialog.h"

using namespace Toolbox37;
using uitest::Later;
using uitest::Shown;

namespace {

class TextDialogTest : public uitest::UiTest {
 protected:
  void TearDown() override {
    // The responder belongs to the class, not to one dialog, so it would otherwise stay on for the
    // next test.
    cls_frmUtil_TextDialog::SetResponder(nullptr);
    UiTest::TearDown();
  }
  QWidget* View() { return Shown("frmUtil_TextDialog"); }
  QPushButton* Close(QWidget* v) { return v->findChild<QPushButton*>("cmdButton"); }
  QTextEdit* Box(QWidget* v) { return v->findChild<QTextEdit*>("rtbText"); }
};

}  // namespace

TEST_F(TextDialogTest, PercentagesAreLimitedAndSizeTheWindow) {
  QSize screen = QGuiApplication::primaryScreen()->size();
  // The percentages refer to the whole screen, rounded to full pixels.
  auto percentOf = [&](int w, int h) {
    return QSize(static_cast<int>(std::lround(screen.width() * w / 100.0)),
                 static_cast<int>(std::lround(screen.height() * h / 100.0)));
  };
  // Values outside the limits are moved to the nearest one, not refused: widths of 10 and -5
  // become 20, and heights of 100 and 96 become 95. 50 and 25 stay as they are.
  struct Case {
    int32_t width, height;
    QSize outer;
  } cases[] = {{40, 40, percentOf(40, 40)}, {10, 100, percentOf(20, 95)}, {50, 25, percentOf(50, 25)},
               {-5, 96, percentOf(20, 95)}};
  for (const auto& c : cases) {
    cls_frmUtil_TextDialog dlg;
    dlg.WidthPercent(c.width);
    dlg.HeightPercent(c.height);
    dlg.Show();
    QWidget* v = View();
    ASSERT_NE(v, nullptr);
    // The frame counts towards the percentage, so the outer size is compared and not the client
    // area.
    EXPECT_EQ(v->frameGeometry().size(), c.outer) << c.width << "% x " << c.height << "%";
    dlg.Quit();
  }
}

TEST_F(TextDialogTest, ResizingSpringsBackToTheMinimumAndLaysOutTheControls) {
  cls_frmUtil_TextDialog dlg;
  dlg.Show(ucModeless_, "Viewer", "text");
  QWidget* v = View();
  ASSERT_NE(v, nullptr);
  // The size of the first showing is also the smallest one allowed. The check after the resize to
  // 50 x 50 handles no events in between, so the window must spring back within the call.
  QSize least = v->size();
  v->resize(50, 50);
  EXPECT_EQ(v->size(), least);
  v->resize(least.width() + 100, least.height() + 60);
  QSize client = v->size();
  EXPECT_EQ(client, QSize(least.width() + 100, least.height() + 60));
  // Text box: 120 twips (8 px) from the left and top; below it 3 x 120 twips and the 315-twip button.
  QRect box = Box(v)->geometry();
  EXPECT_EQ(box, QRect(8, 8, client.width() - 16, client.height() - 24 - 21));
  QRect button = Close(v)->geometry();
  // 8 pixels above the text box and 8 between it and the button.
  EXPECT_EQ(button.top(), box.height() + 16);
  // Left = the window's outer width / 2 - the button width / 2 (in the client area's coordinates).
  EXPECT_NEAR(button.x(), v->frameGeometry().width() / 2.0 - button.width() / 2.0, 1);
}

TEST_F(TextDialogTest, LinesTextAndColour) {
  std::vector<TextDialogShowing> shown;
  cls_frmUtil_TextDialog::SetResponder([&](const TextDialogShowing& s) {
    shown.push_back(s);
    return int16_t(1);
  });
  cls_frmUtil_TextDialog dlg;
  // Lines may be added before any window exists; they are kept for the next Show, each with a
  // break behind it.
  dlg.AddLine("a");
  dlg.AddLine("b");
  dlg.Show(ucModal_, "List");
  // Text replaces both earlier lines and ends without a break, so the next AddLine continues on
  // the same line.
  dlg.Text("replaced");
  dlg.AddLine("<b>x</b>");
  dlg.Show(ucModal_);
  dlg.AddLine("c");
  // Clear drops the "c" and all the text before it.
  dlg.Clear();
  dlg.Show(ucModal_);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].Text, "a\r\nb\r\n");
  EXPECT_EQ(shown[0].Caption, "List");
  EXPECT_EQ(shown[1].Text, "replaced<b>x</b>\r\n");
  EXPECT_EQ(shown[1].Caption, " ");  // a new window has no title
  EXPECT_EQ(shown[2].Text, "");
  EXPECT_EQ(dlg.ButtonPressed(), 1);

  // The real window shows the same text, as plain text, in the colour given.
  cls_frmUtil_TextDialog::SetResponder(nullptr);
  dlg.AddLine("<b>x</b>");
  dlg.AddLine("y");
  // Red is the lowest byte of the number, so 0x0000FF is red and not blue.
  dlg.TextBackColor(0x0000FF);
  dlg.Show();
  QWidget* v = View();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(Box(v)->toPlainText(), "<b>x</b>\ny\n");
  EXPECT_EQ(Box(v)->palette().color(QPalette::Base), QColor(255, 0, 0));
  dlg.TextBackColor(static_cast<int32_t>(0x8000000F));  // the button face colour
  EXPECT_EQ(Box(v)->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button));
  dlg.Quit();
}

TEST_F(TextDialogTest, IllegalStyleAfterTheResize) {
  cls_frmUtil_TextDialog dlg;
  // The width is set first to check that a refused style leaves no window behind even then.
  dlg.WidthPercent(50);
  EXPECT_TRUE(testsupport::Raises([&] { dlg.Show(3, "t"); }, 10000, "Show_", "Illegal show-style!"));
  EXPECT_EQ(View(), nullptr);
}

TEST_F(TextDialogTest, ModelessShowingPumpsUntilClose) {
  auto owner = uitest::ActiveOwner("owner");
  cls_frmUtil_TextDialog dlg;
  dlg.Show(ucModeless_, "   ", "x");
  QWidget* v = View();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->windowTitle(), " ");
  EXPECT_FALSE(v->isModal());
  EXPECT_TRUE(owner->isEnabled());
  EXPECT_EQ(dlg.ButtonPressed(), 0);
  // Queued only; the reads of ButtonPressed below deliver the click, and the limit stops the loop
  // if it never comes.
  QTimer::singleShot(0, Close(v), &QPushButton::click);
  int reads = 0;
  while (dlg.ButtonPressed() == 0 && reads < 1000) ++reads;
  EXPECT_EQ(dlg.ButtonPressed(), 1);
  EXPECT_EQ(View(), nullptr);
}

TEST_F(TextDialogTest, QuasiModalEndingsAndTheOwner) {
  // Escape, the frame and the button all count as a press of the button; only Quit leaves 0. Owner
  // and dialog are made anew for each case, so no result carries over.
  struct Case {
    const char* how;
    int16_t expected;
  } cases[] = {{"esc", 1}, {"frame", 1}, {"quit", 0}, {"button", 1}};
  for (const auto& c : cases) {
    auto owner = uitest::ActiveOwner("owner");
    cls_frmUtil_TextDialog dlg;
    dlg.Show(ucQuasiModal_, "t", "x");
    QWidget* v = View();
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(owner->isEnabled());
    EXPECT_TRUE(v->isEnabled());
    std::string how = c.how;
    if (how == "esc") QTest::keyClick(v, Qt::Key_Escape);
    else if (how == "frame") v->close();
    else if (how == "quit") dlg.Quit();
    else Close(v)->click();
    EXPECT_EQ(dlg.ButtonPressed(), c.expected) << how;
    EXPECT_TRUE(owner->isEnabled()) << how;
    EXPECT_EQ(View(), nullptr) << how;
  }
}

TEST_F(TextDialogTest, ModalShowingReturnsAfterTheClose) {
  cls_frmUtil_TextDialog dlg;
  bool wasModal = false;
  // Show blocks in its own event loop, so the check and the click have to be queued before it. The
  // modal state is stored because the window is gone once Show returns.
  Later([&] {
    QWidget* v = View();
    ASSERT_NE(v, nullptr);
    wasModal = v->isModal();
    Close(v)->click();
  });
  dlg.Show(ucModal_, "t", "x");
  EXPECT_TRUE(wasModal);
  EXPECT_EQ(dlg.ButtonPressed(), 1);
}

TEST_F(TextDialogTest, ASecondModalShowingOfAnOpenDialogFailsAndLeavesTheFirstOpen) {
  cls_frmUtil_TextDialog dlg;
  int32_t error = 0;
  bool stillOpen = false;
  Later([&] {
    // This call runs inside the event loop of the first Show, while that window is still open.
    error = testsupport::ErrorNumberOf([&] { dlg.Show(ucModal_, "again"); });
    stillOpen = View() != nullptr;
    // Without this click the first Show would not return.
    if (View()) Close(View())->click();
  });
  dlg.Show(ucModal_, "first", "x");
  EXPECT_EQ(error, 400);
  EXPECT_TRUE(stillOpen);
  // The refused second call does not disturb the answer of the first.
  EXPECT_EQ(dlg.ButtonPressed(), 1);
}
