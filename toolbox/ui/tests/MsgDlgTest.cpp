/*
 * Tests the message dialog on three levels. Pure layout functions are fed sizes in twips and
 * compared with worked-out positions. Real windows are operated from callbacks queued with Later
 * before a modal Show, or straight after a quasi-modal Show, which returns while the window is
 * open. A responder can answer in place of a window and record what would have been shown. The
 * dialog tests follow one path: settings go in before or with Show, and ButtonPressed then gives a
 * button number from 1, -1 for an end without a button, or 0 while the dialog is open or after
 * Quit.
 */
#include <QtTest/qtestspontaneevent.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <set>

#include "UiTest.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/tests/TestSupport.h"
#include "toolbox/ui/MsgDlgLayout.h"
#include "toolbox/ui/MsgDlgPictures.h"
#include "toolbox/ui/cls_frmUtil_MsgDlg.h"
#include "toolbox/ui/frmUtil_MsgDlg.h"

using namespace Toolbox37;
using uitest::Later;
using uitest::Shown;

namespace {

// Finds a button by its object name, with k counted from 1 as in ButtonPressed. findChild returns
// null if there is no such child, so callers pass only 1 to 6.
QPushButton* Button(QWidget* view, int k) { return view->findChild<QPushButton*>(QString("cmdButton(%1)").arg(k)); }

// isVisible is true only while the window itself is showing, so this has to be called from inside
// a showing. The captions come back in button order, with their ampersands.
std::vector<std::string> VisibleCaptions(QWidget* view) {
  std::vector<std::string> out;
  for (int k = 1; k <= 6; ++k)
    if (Button(view, k)->isVisible()) out.push_back(Button(view, k)->text().toStdString());
  return out;
}

// Fixed text widths: 100 twips per character, 200 twips per line.
hooks::TextExtent FixedMeasure(const hooks::FontSpec&, std::string_view text) {
  return {static_cast<double>(text.size()) * 100.0, 200.0};
}

// The responder, the quasi-modal hold and the text measure handler are set through static or free
// functions and outlive a single dialog. TearDown therefore puts them back, or the next test would
// run with this test's answers and text widths.
class MsgDlgTest : public uitest::UiTest {
 protected:
  void TearDown() override {
    cls_frmUtil_MsgDlg::SetResponder(nullptr);
    cls_frmUtil_MsgDlg::SetQuasiModalHold(0);
    // Filled only by FixWidths; a test that did not call it leaves the measure handler alone.
    if (oldMeasure_) hooks::SetTextMeasureHandler(oldMeasure_);
    UiTest::TearDown();
  }
  // The setter hands back the handler it replaces, which TearDown needs for putting it back. Call
  // this before Show, since the window is laid out from the measured text.
  void FixWidths() { oldMeasure_ = hooks::SetTextMeasureHandler(FixedMeasure); }
  // Answers showings through the responder, keeping what was shown.
  void Respond(int16_t result) {
    // The lambda holds a pointer to the fixture and writes into its list, so it must be removed
    // before the fixture goes; TearDown does that. The same result is given for every showing,
    // whether or not a button with that number exists.
    cls_frmUtil_MsgDlg::SetResponder([this, result](const MsgDlgShowing& s) {
      shown.push_back(s);
      return result;
    });
  }
  std::vector<MsgDlgShowing> shown;
  hooks::TextMeasureHandler oldMeasure_;
};

}  // namespace

TEST(MsgDlgLayout, ConstantsAndFormulas) {
  ui::MsgDlgConstants c = ui::MeasureMsgDlgConstants();
  EXPECT_EQ(c.MinButtonWidth, 1215);
  EXPECT_EQ(c.TextGap, 345);
  EXPECT_EQ(c.ButtonGap, 225);
  EXPECT_EQ(c.RowMargin, 1020);
  EXPECT_EQ(c.BottomGap, 255);
  EXPECT_EQ(c.IconMargin, 240);
  // The widest caption decides: 900 + 510 = 1410. With 300 alone the sum is 810, so the minimum of
  // 1215 applies, as it does with no captions at all.
  EXPECT_EQ(ui::MsgDlgButtonWidth({300, 900}, c), 1410);
  EXPECT_EQ(ui::MsgDlgButtonWidth({300}, c), 1215);
  EXPECT_EQ(ui::MsgDlgButtonWidth({}, c), 1215);

  struct Case {
    // The values are, in order: button count, button width, text width, text height, whether there
    // is a picture, its two sizes, whether there are details. The maximum client size is left out
    // here, and the buttons then stay in one row.
    ui::MsgDlgLayoutInput in;
    int32_t rowWidth, clientWidth, clientHeight, buttonTop;
    double firstLeft, textLeft;
  } cases[] = {
      // three buttons, a short text: the button row decides the width
      {{3, 1215, 1000, 195, false, 0, 0, false}, 6135, 6135, 1500, 900, 1020, 240},
      {{3, 1215, 1000, 195, false, 0, 0, true}, 7005, 7005, 1500, 900, 1020, 240},
      // no buttons: the row formula still gives 1815, the height has no button row
      {{0, 1215, 1000, 200, false, 0, 0, false}, 1815, 1815, 1160, 905, 1020, 240},
      // no buttons but details: the Details button makes a button row of its own
      {{0, 1215, 1000, 200, false, 0, 0, true}, 2685, 2685, 1505, 905, 1020, 240},
      // a long text: the text decides, the row is centred under it
      {{1, 1215, 5000, 200, false, 0, 0, false}, 3255, 5480, 1505, 905, 2132.5, 240},
      // with a 480-twip picture the text starts right of it
      {{1, 1215, 5000, 400, true, 480, 480, false}, 3255, 6200, 1705, 1105, 2492.5, 960},
  };
  // First case: the row is 3 x 1215 + 2 x 225 + 2 x 1020 = 6135 wide. The buttons start at 360 +
  // 195 + 345 = 900, and adding a button height of 345 and the bottom gap of 255 gives a height of
  // 1500. Details add two gaps and the 420-twip Details button, hence 7005.
  for (const auto& k : cases) {
    ui::MsgDlgLayout l = ui::LayoutMsgDlg(k.in, c);
    EXPECT_EQ(l.RowWidth, k.rowWidth);
    EXPECT_EQ(l.ClientWidth, k.clientWidth);
    EXPECT_EQ(l.ClientHeight, k.clientHeight);
    EXPECT_EQ(l.ButtonTop, k.buttonTop);
    ASSERT_EQ(l.ButtonLefts.size(), static_cast<size_t>(k.in.ButtonCount));
    // Without buttons ButtonLefts is empty, so its first and last elements must not be read.
    if (k.in.ButtonCount > 0) {
      EXPECT_DOUBLE_EQ(l.ButtonLefts[0], k.firstLeft);
      EXPECT_DOUBLE_EQ(l.ButtonLefts.back(), k.firstLeft + (k.in.ButtonCount - 1) * (k.in.ButtonWidth + 225));
      // The Details button stands two button gaps, 450 twips, right of the last button. The
      // position is worked out even when the input has no details.
      EXPECT_DOUBLE_EQ(l.DetailsLeft, l.ButtonLefts.back() + k.in.ButtonWidth + 450);
    }
    EXPECT_DOUBLE_EQ(l.TextLeft, k.textLeft);
  }
  // The picture is centred on the text block.
  ui::MsgDlgLayout l = ui::LayoutMsgDlg({1, 1215, 100, 600, true, 480, 480, false}, c);
  // The text starts at 360 and is 600 high, so its middle is at 660; half of the 480-twip picture
  // above that gives 420.
  EXPECT_DOUBLE_EQ(l.PictureTop, 360 + 300 - 240);
}

TEST(MsgDlgLayout, StaysWithinTheLimit) {
  const ui::MsgDlgConstants c = ui::MeasureMsgDlgConstants();
  struct Case {
    const char* what;
    // The last two inputs are the largest client width and height. The expected buttonWidth can be
    // smaller than the one passed in, because a button too wide for the limit is narrowed.
    ui::MsgDlgLayoutInput in;
    int32_t buttonWidth, clientWidth, clientHeight;
    std::vector<int32_t> tops;
    std::vector<double> lefts;
    int32_t detailsTop;
  } cases[] = {
      {"six wide buttons: three a row",
       {6, 3000, 1000, 195, false, 0, 0, false, 12000, 9000},
       3000, 11490, 2070, {900, 900, 900, 1470, 1470, 1470}, {1020, 4245, 7470, 1020, 4245, 7470}, 1470},
      {"with details: two a row, details after the last",
       {6, 1215, 1000, 195, false, 0, 0, true, 6000, 9000},
       1215, 5565, 2640, {900, 900, 1470, 1470, 2040, 2040}, {1020, 2460, 1020, 2460, 1020, 2460}, 2040},
      {"one caption wider than the screen: the button narrowed",
       {2, 20000, 1000, 195, false, 0, 0, false, 12000, 9000},
       9960, 12000, 2070, {900, 1470}, {1020, 1020}, 1470},
      {"a text taller than the screen is cut, the buttons stay",
       {1, 1215, 1000, 20000, false, 0, 0, false, 12000, 9000},
       1215, 3255, 9000, {8400}, {1020}, 8400},
      {"within the limit: one row as without one",
       {3, 1215, 1000, 195, false, 0, 0, false, 12000, 9000},
       1215, 6135, 1500, {900, 900, 900}, {1020, 2460, 3900}, 900},
  };
  // Six buttons of 3000 show the row break: three need 9000 + 450 + 2040 = 11490, while a fourth
  // would exceed 12000. The next row is 345 + 225 = 570 lower, at 1470. A single button can be at
  // most 12000 - 2040 = 9960 wide. For the text that is too tall the buttons are placed from the
  // bottom: 9000 - 255 - 345 = 8400.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    const ui::MsgDlgLayout l = ui::LayoutMsgDlg(k.in, c);
    EXPECT_EQ(l.ButtonWidth, k.buttonWidth);
    EXPECT_EQ(l.ClientWidth, k.clientWidth);
    EXPECT_EQ(l.ClientHeight, k.clientHeight);
    EXPECT_LE(l.ClientWidth, k.in.MaxClientWidth);
    EXPECT_LE(l.ClientHeight, k.in.MaxClientHeight);
    EXPECT_EQ(l.ButtonTops, k.tops);
    EXPECT_EQ(l.ButtonLefts, k.lefts);
    EXPECT_EQ(l.DetailsTop, k.detailsTop);
    // The right edge of the Details button counts too: with two buttons in the last row it ends at
    // 4125 + 420 = 4545, and the margin of 1020 makes the client width 5565.
    if (k.in.HasDetails) {
      EXPECT_LE(l.DetailsLeft + ui::kMsgDlgDetailsButtonWidth, l.ClientWidth);
    }
  }
}

TEST(MsgDlgLayout, WrapBreaksAtBlanksAndInsideWordsTooLongForALine) {
  // Every character counts 100 wide, so a limit of 700 means seven characters to a line.
  const auto width = [](const std::string& s) { return static_cast<int32_t>(s.size()) * 100; };
  struct Case {
    const char* text;
    int32_t maxWidth;
    const char* wrapped;
  } cases[] = {
      {"aaa bbb ccc", 700, "aaa bbb\r\nccc"},
      {"aaa bbb ccc", 1100, "aaa bbb ccc"},
      {"abcdefghij", 400, "abcd\r\nefgh\r\nij"},
      {"aa bb\r\ncc dd\nee", 300, "aa\r\nbb\r\ncc\r\ndd\nee"},
      {"aa   bb", 300, "aa\r\nbb"},
      {"x abcdefgh y", 500, "x\r\nabcde\r\nfgh y"},
      {"", 300, ""},
  };
  // Inserted breaks are CR LF, while breaks already in the text stay as they were, even a lone LF.
  // Blanks at a break are dropped, so "aa   bb" leaves none at either line's end. The rest of a
  // broken word goes on filling its line: "fgh y" fits into five characters.
  for (const auto& c : cases) EXPECT_EQ(ui::WrapMsgDlgText(c.text, c.maxWidth, width), c.wrapped) << c.text;
}

TEST_F(MsgDlgTest, ALongTextAndSixLongCaptionsStayOnTheScreen) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  cls_frmUtil_MsgDlg dlg;
  std::string text;
  for (int k = 0; k < 60; ++k) text += "word" + std::to_string(k) + " ";
  // The loop leaves a blank after "word59", so the run of 200 letters is a word of its own and can
  // only fit by being broken inside.
  text += std::string(200, 'L');  // one word longer than any line
  QRect frame, client, label;
  std::vector<QRect> buttons;
  QString shown;
  Later([&] {
    QWidget* v = Shown("frmUtil_MsgDlg");
    ASSERT_NE(v, nullptr);
    frame = v->frameGeometry();
    client = v->rect();
    auto* lbl = v->findChild<QLabel*>("lblText");
    label = lbl->geometry();
    shown = lbl->text();
    for (int k = 1; k <= 6; ++k) buttons.push_back(Button(v, k)->geometry());
    // The geometry is copied into locals first, because this click ends the showing and the checks
    // run after Show has returned. Pressing the sixth button also shows that the last one in the
    // wrapped rows still works.
    Button(v, 6)->click();
  });
  const std::string caption = "A caption far longer than any button would normally carry";
  dlg.Buttons(caption + " 1", caption + " 2", caption + " 3", caption + " 4", caption + " 5", caption + " 6");
  dlg.Show(ucMsgDlg_Modal_, "t", ucIconInformation_, text);
  EXPECT_EQ(dlg.ButtonPressed(), 6);
  EXPECT_LE(client.width(), screen.width());
  EXPECT_LE(client.height(), screen.height());
  EXPECT_TRUE(client.contains(label)) << label.right() << " " << client.right();
  // Distinct top positions stand for button rows; at least two prove that the captions did not all
  // fit side by side.
  std::set<int> rows;
  for (const QRect& b : buttons) {
    EXPECT_TRUE(client.contains(b)) << b.left() << "," << b.top() << " " << b.right() << "," << b.bottom();
    rows.insert(b.top());
  }
  EXPECT_GE(rows.size(), 2u);
  // Wrapped at blanks; the long word broken; nothing of the text lost.
  EXPECT_GT(shown.count('\n'), 1);
  EXPECT_TRUE(shown.contains("word59\nL") || shown.contains("word59 L")) << shown.toStdString();
  // Wrapping may turn blanks into breaks and add breaks inside the long word, so both texts are
  // compared with breaks and blanks taken out. What remains must be equal, character for
  // character.
  QString joined = shown;
  joined.replace('\n', ' ');
  EXPECT_EQ(joined.remove(' '), QString::fromStdString(text).remove(' '));
}

TEST_F(MsgDlgTest, ButtonSetsCaptionsDefaultsAndCancel) {
  Respond(1);
  struct Case {
    Variant button1;
    std::vector<std::string> more;
    std::vector<std::string> captions;
    int16_t defaultButton, cancelButton;
  } cases[] = {
      {Variant(259), {}, {"&Yes", "&No", "&Cancel"}, 2, 3},
      {Variant(770), {}, {"&Abort", "&Retry", "&Ignore"}, 4, 0},  // a default button that does not exist
      {Variant(int16_t(1)), {}, {"&OK", "&Cancel"}, 1, 2},
      {Variant(5.0), {}, {"&Retry", "&Cancel"}, 1, 2},
      {Variant(4 + 512), {}, {"&Yes", "&No"}, 3, 0},
      {Variant(), {}, {"&OK"}, 1, 0},  // Empty counts as 0
      {Variant(ucNoButtons_), {}, {}, 1, 0},
      {Variant("A"), {"", "C"}, {"A", "", "C"}, 1, 0},  // button 2 keeps its (design: empty) caption
      {Variant(true), {}, {"True"}, 1, 0},              // a Boolean takes the text path
      {Variant(VariantArray{vbVariant, 0, {Variant("A"), Variant(), Variant("B")}}), {}, {"A", "B"}, 1, 0},
  };
  // In the numbers, each 256 moves the default button on by one: 259 = 3 + 256 gives button 2, and
  // 770 = 2 + 3 x 256 gives button 4 although only three exist. The default is passed on
  // unchecked. Among text captions an empty one in the middle still counts as a button while
  // trailing empty ones do not; an Empty element of an array is skipped.
  for (const auto& c : cases) {
    cls_frmUtil_MsgDlg dlg;
    std::vector<std::string> more = c.more;
    // Buttons takes six captions here, so the list is padded with empty texts to the five that
    // follow the first.
    more.resize(5);
    dlg.Buttons(c.button1, more[0], more[1], more[2], more[3], more[4]);
    dlg.Show(ucMsgDlg_Modal_, "t");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().Buttons, c.captions) << c.button1.TypeName();
    EXPECT_EQ(shown.back().DefaultButton, c.defaultButton);
    EXPECT_EQ(shown.back().CancelButton, c.cancelButton);
  }
}

TEST_F(MsgDlgTest, IllegalButtonValuesChangeNothing) {
  Respond(1);
  cls_frmUtil_MsgDlg dlg;
  // This valid setting is the witness: it must still be in force after all the refused values,
  // including the one refused inside Show.
  dlg.Buttons(Variant(ucButtonYesNo_));
  // An array is judged by its element type too: one of Variants is accepted in the test above, one
  // of Integers is refused.
  for (Variant bad : {Variant(6), Variant(14), Variant::Null(), Variant(VariantArray{vbInteger, 0, {Variant(int16_t(1))}})})
    EXPECT_TRUE(testsupport::Raises([&] { dlg.Buttons(bad); }, 10000, "MsgDlg", "Illegal button parameter-value!"))
        << bad.TypeName();
  // Raised from Show through Buttons_I, it ends Show before anything is shown.
  EXPECT_TRUE(testsupport::Raises([&] { dlg.Show(ucMsgDlg_Modal_, "t", -1, "x", 7); }, 10000, "MsgDlg",
                                  "Illegal button parameter-value!"));
  EXPECT_TRUE(shown.empty());
  dlg.Show(ucMsgDlg_Modal_, "t");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Buttons, (std::vector<std::string>{"&Yes", "&No"}));

  // Seven captions: the seventh fails, the first six stay with a count of 6.
  VariantArray seven{vbVariant, 0, {}};
  for (char ch = 'a'; ch <= 'g'; ++ch) seven.Items.push_back(Variant(std::string(1, ch)));
  // Captions are stored one by one, so the error at "g" comes after "a" to "f" have been taken
  // over. Unlike an illegal number, this failure does change the dialog.
  EXPECT_TRUE(testsupport::Raises([&] { dlg.Buttons(Variant(seven)); }, errControlArrayElementMissing));
  dlg.Show(ucMsgDlg_Modal_, "t");
  EXPECT_EQ(shown.back().Buttons, (std::vector<std::string>{"a", "b", "c", "d", "e", "f"}));
}

TEST_F(MsgDlgTest, CloseResetsTheSettingsButKeepsTheResultAndTimeoutButton) {
  Respond(2);
  cls_frmUtil_MsgDlg dlg;
  dlg.Buttons(Variant(259));
  dlg.CancelButton(3);
  dlg.TimeOut(5);
  dlg.TimeoutButton(2);
  dlg.Icon(Variant(16));
  dlg.Details("a\nb");
  dlg.Show(ucMsgDlg_Modal_, "first", -1, "text");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].TimeOut, 5);
  // A lone LF in the details is turned into CR LF before the showing gets it.
  EXPECT_EQ(shown[0].Details, "a\r\nb");
  EXPECT_EQ(shown[0].Icon, Variant(16));
  EXPECT_EQ(dlg.ButtonPressed(), 2);

  // Nothing is passed and nothing was set since the first showing, so what appears now is what the
  // close left behind.
  dlg.Show(ucMsgDlg_Modal_);
  ASSERT_EQ(shown.size(), 2u);
  const MsgDlgShowing& s = shown[1];
  EXPECT_EQ(s.Buttons, std::vector<std::string>{"OK"});  // a new window from the design
  EXPECT_EQ(s.DefaultButton, 1);
  EXPECT_EQ(s.CancelButton, 0);
  EXPECT_EQ(s.TimeOut, 0);
  EXPECT_EQ(s.TimeoutButton, 2);  // kept
  EXPECT_TRUE(s.Icon.IsEmpty());
  EXPECT_EQ(s.Caption, "- - -");  // the next window starts from the design title
  EXPECT_EQ(s.Text, "-  -  -  -  -  -  -  -  -  -  -  -  -  -");
  EXPECT_EQ(s.Details, "");
}

TEST_F(MsgDlgTest, TitleQuirks) {
  Respond(1);
  cls_frmUtil_MsgDlg fresh;
  fresh.Show(ucMsgDlg_Modal_);  // the first window's title was cleared: blank becomes one space
  fresh.Show(ucMsgDlg_Modal_, "   ");
  fresh.Show(ucMsgDlg_Modal_, "Shown");
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].Caption, " ");
  // An all-blank title is cut down to one space. An omitted one gives a space only in the first
  // window; after a close the design title "- - -" shows, as the test above checks.
  EXPECT_EQ(shown[1].Caption, " ");
  EXPECT_EQ(shown[2].Caption, "Shown");
}

TEST_F(MsgDlgTest, ModalShowingWithButtonsIconAndEsc) {
  GUI gui;
  auto dlg = gui.MessageDlg();
  QWidget* seen = nullptr;
  // The callback has to be queued before Show, because a modal Show returns only after the dialog
  // has closed. Everything that needs the open window, including the key that ends it, happens in
  // here.
  Later([&] {
    QWidget* v = Shown("frmUtil_MsgDlg");
    ASSERT_NE(v, nullptr);
    seen = v;
    EXPECT_TRUE(v->isModal());
    EXPECT_EQ(v->windowTitle(), "Question");
    auto* text = v->findChild<QLabel*>("lblText");
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    // The tags appear as typed because the label is plain text, and CR LF arrives in the label as
    // a single LF.
    EXPECT_EQ(text->text(), "<b>not bold</b>\nline 2");
    EXPECT_EQ(VisibleCaptions(v), (std::vector<std::string>{"&Yes", "&No", "&Cancel"}));
    EXPECT_FALSE(v->findChild<QPushButton*>("cmdDetails")->isVisible());
    auto* picture = v->findChild<QLabel*>("imgPicture");
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(picture->pixmap().toImage(), ui::MsgDlgPicture(2).toImage());
    // The eleven built-in pictures are hidden controls of the window.
    for (int k = 0; k <= 10; ++k) {
      auto* stored = v->findChild<QLabel*>(QString("imgIcon(%1)").arg(k));
      ASSERT_NE(stored, nullptr) << k;
      EXPECT_FALSE(stored->isVisible());
      EXPECT_EQ(stored->pixmap().toImage(), ui::MsgDlgPicture(k).toImage());
    }
    // The default button has the focus once the window is active.
    EXPECT_TRUE(uitest::PumpUntil([&] { return QApplication::focusWidget() == Button(v, 2); }));
    // Escape chooses the cancel button, which is the third one in the set 259, so ButtonPressed
    // gives 3.
    QTest::keyClick(v, Qt::Key_Escape);
  });
  dlg->Show(ucMsgDlg_Modal_, "Question", ucIconQuestion_, "<b>not bold</b>\r\nline 2", 259);
  EXPECT_EQ(dlg->ButtonPressed(), 3);
  EXPECT_NE(seen, nullptr);
  EXPECT_EQ(Shown("frmUtil_MsgDlg"), nullptr);
}

TEST_F(MsgDlgTest, EnterPressesTheFocusedButtonAndEscWithoutCancelDoesNothing) {
  cls_frmUtil_MsgDlg dlg;
  Later([&] {
    QWidget* v = Shown("frmUtil_MsgDlg");
    ASSERT_NE(v, nullptr);
    // Yes and No have no cancel button, so Escape has nothing to press and the window must survive
    // it.
    QTest::keyClick(v, Qt::Key_Escape);  // no cancel button: nothing happens
    QCoreApplication::processEvents();
    ASSERT_TRUE(v->isVisible());
    ASSERT_TRUE(uitest::PumpUntil([&] { return QApplication::focusWidget() == Button(v, 2); }));
    // Return goes to the widget with the focus. The default flag put the focus on button 2, so the
    // result is 2 and not the first button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });
  dlg.Show(ucMsgDlg_Modal_, "t", -1, "Enter?", ucButtonYesNo_ + ucButtonDefault2_);
  EXPECT_EQ(dlg.ButtonPressed(), 2);
}

TEST_F(MsgDlgTest, FrameCloseEndsTheShowingWithTheCancelButtonOrMinusOne) {
  struct Case {
    int32_t buttons;
    int16_t expected;
  } cases[] = {{ucButtonOKCancel_, 2}, {ucButtonYesNo_, -1}, {ucNoButtons_, -1}};
  for (const auto& c : cases) {
    cls_frmUtil_MsgDlg dlg;
    Later([] {
      QWidget* v = Shown("frmUtil_MsgDlg");
      ASSERT_NE(v, nullptr);
      // Closing the frame counts as pressing the cancel button if there is one: button 2 for OK
      // and Cancel. With Yes and No, or no buttons, the result is -1.
      v->close();
    });
    dlg.Show(ucMsgDlg_Modal_, "t", -1, "x", c.buttons);
    EXPECT_EQ(dlg.ButtonPressed(), c.expected) << c.buttons;
  }
}

TEST_F(MsgDlgTest, LayoutOfTheWindowFollowsTheMeasuredText) {
  FixWidths();
  cls_frmUtil_MsgDlg dlg;
  struct Geometry {
    QSize client;
    QRect button1, text, picture;
  } got[2];
  for (int round = 0; round < 2; ++round) {
    Later([&, round] {
      QWidget* v = Shown("frmUtil_MsgDlg");
      ASSERT_NE(v, nullptr);
      // Positions are read in pixels while the window is open. The picture's place is recorded
      // only if it is visible, so a null rectangle stands for "no picture".
      got[round] = {v->size(), Button(v, 1)->geometry(), v->findChild<QLabel*>("lblText")->geometry(),
                    v->findChild<QLabel*>("imgPicture")->isVisible() ? v->findChild<QLabel*>("imgPicture")->geometry()
                                                                      : QRect()};
      Button(v, 1)->click();
    });
    dlg.Show(ucMsgDlg_Modal_, "t", round == 0 ? -1 : ucIconCritical_, std::string(50, 'x'), ucButtonOK_);
  }
  // 50 characters: 5000 twips of text, wider than the button row (3255): client 5480 x 1505 twips.
  EXPECT_EQ(got[0].client, QSize(365, 100));
  EXPECT_EQ(got[0].button1, QRect(142, 60, 81, 23));  // centred: left (5480 - 1215) / 2
  EXPECT_EQ(got[0].text.topLeft(), QPoint(16, 24));
  EXPECT_TRUE(got[0].picture.isNull());
  // With the 32x32 picture: text at 960 twips, client 6200 wide; the picture centred on the text line.
  EXPECT_EQ(got[1].client, QSize(413, 100));
  EXPECT_EQ(got[1].text.topLeft(), QPoint(64, 24));
  // The text line runs from 360 to 560 twips, with its middle at 460. Less half the picture, 240,
  // that is 220 twips, rounded to 15 pixels.
  EXPECT_EQ(got[1].picture, QRect(16, 15, 32, 32));
}

TEST_F(MsgDlgTest, WideCaptionsWidenEveryButton) {
  FixWidths();
  cls_frmUtil_MsgDlg dlg;
  std::vector<int> widths;
  Later([&] {
    QWidget* v = Shown("frmUtil_MsgDlg");
    ASSERT_NE(v, nullptr);
    for (int k = 1; k <= 3; ++k) widths.push_back(Button(v, k)->width());
    Button(v, 3)->click();
  });
  dlg.Buttons(Variant("&Go"), "A rather long caption", "No");  // 21 characters: 2100 + 510 twips
  dlg.Show(ucMsgDlg_Modal_, "t", -1, "x");
  // 2610 twips are 174 pixels. All the buttons take the width of the widest caption, "&Go"
  // included.
  EXPECT_EQ(widths, (std::vector<int>{174, 174, 174}));
  EXPECT_EQ(dlg.ButtonPressed(), 3);
}

TEST_F(MsgDlgTest, DetailsButtonUnfoldsTheDetailsOnce) {
  cls_frmUtil_MsgDlg dlg;
  dlg.Details("first\nsecond");
  Later([&] {
    QWidget* v = Shown("frmUtil_MsgDlg");
    ASSERT_NE(v, nullptr);
    auto* details = v->findChild<QPushButton*>("cmdDetails");
    auto* box = v->findChild<QPlainTextEdit*>("txtDetails");
    ASSERT_TRUE(details->isVisible());
    EXPECT_FALSE(box->isVisible());
    EXPECT_NEAR(details->x(), Button(v, 1)->x() + Button(v, 1)->width() + 30, 1);  // 2 x 225 twips
    int height = v->height();
    // The click enlarges the window, so the old height is kept for the comparison. Both the grown
    // height and the disabled Details button show that unfolding happens once and is not undone.
    details->click();
    EXPECT_FALSE(details->isEnabled());
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->toPlainText(), "first\nsecond");
    // 2115 + 255 = 2370 twips, which is 158 pixels. The box leaves the 240-twip margin free on
    // either side, together 32 pixels.
    EXPECT_EQ(v->height(), height + 158);  // 2115 + 255 twips
    EXPECT_NEAR(box->width(), v->width() - 32, 1);
    Button(v, 1)->click();
  });
  dlg.Show(ucMsgDlg_Modal_, "t", -1, "text");  // no Details_I: the text set before stays
  EXPECT_EQ(dlg.ButtonPressed(), 1);
}

TEST_F(MsgDlgTest, PictureForEachIconSetting) {
  QTemporaryDir dir;
  QString png = dir.filePath("pic.png");
  QPixmap own(20, 10);
  own.fill(Qt::red);
  ASSERT_TRUE(own.save(png));
  QString bogus = dir.filePath("bogus.wmf");
  QFile f(bogus);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The file exists but holds no image, so loading fails and the showing falls back to picture 0
  // instead of raising an error.
  f.write("not a picture");
  f.close();

  struct Case {
    Variant icon;
    QImage expected;
  } cases[] = {
      {Variant(ucIconCritical_), ui::MsgDlgPicture(1).toImage()},
      {Variant(ucIconInformation_), ui::MsgDlgPicture(4).toImage()},
      {Variant(ucIconPrinter_), ui::MsgDlgPicture(10).toImage()},
      {Variant(ucIconNone_), ui::MsgDlgPicture(0).toImage()},  // 0 is a number too: the black cross
      {Variant(999), ui::MsgDlgPicture(0).toImage()},
      {Variant("259"), ui::MsgDlgPicture(8).toImage()},  // a text that reads as a number
      {Variant(png.toStdString()), own.toImage()},
      {Variant(bogus.toStdString()), ui::MsgDlgPicture(0).toImage()},
  };
  auto owner = uitest::ActiveOwner("owner");
  for (const auto& c : cases) {
    cls_frmUtil_MsgDlg dlg;
    dlg.Icon(c.icon);
    // Quasi-modal, so Show returns with the window open and the picture can be examined here
    // without a callback; Quit ends it before the next case.
    dlg.Show(ucMsgDlg_QuasiModal_, "t", -1, "text");
    QWidget* v = Shown("frmUtil_MsgDlg");
    ASSERT_NE(v, nullptr);
    auto* picture = v->findChild<QLabel*>("imgPicture");
    EXPECT_TRUE(picture->isVisible());
    // Both images are brought to one pixel format first, since images in different formats could
    // differ although they look the same.
    EXPECT_EQ(picture->pixmap().toImage().convertToFormat(QImage::Format_ARGB32),
              c.expected.convertToFormat(QImage::Format_ARGB32))
        << c.icon.ToString();
    EXPECT_EQ(picture->size(), c.expected.size());
    dlg.Quit();
  }
}

TEST_F(MsgDlgTest, AudibleCountDownWithoutButtons) {
  ui::SetDialogTimerIntervalOverride(0);
  cls_frmUtil_MsgDlg dlg;
  std::vector<QString> counts;
  Later([&] {
    QWidget* v = Shown("frmUtil_MsgDlg");
    ASSERT_NE(v, nullptr);
    auto* timer = v->findChild<QTimer*>("tmrTimer");
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_TRUE(v->findChild<QWidget*>("picTimeout")->isVisible());
    auto* label = v->findChild<QLabel*>("lblTimeout");
    counts.push_back(label->text());
    // The timer handler is called directly instead of waiting out the seconds. The label goes from
    // 3 to 0 in three calls, and the fourth call ends the showing.
    for (int step = 0; step < 3; ++step) {
      QMetaObject::invokeMethod(v, "tmrTimer_Timer");
      counts.push_back(label->text());
    }
    EXPECT_TRUE(v->isVisible());   // 0 is shown for one more second
    QMetaObject::invokeMethod(v, "tmrTimer_Timer");
  });
  dlg.TimeOut(3);
  dlg.Show(ucMsgDlg_Modal_, "t", -1, "Closing soon", ucNoButtons_);
  EXPECT_EQ(counts, (std::vector<QString>{"3", "2", "1", "0"}));
  EXPECT_EQ(dlg.ButtonPressed(), -1);
  // Five tones for a count of 3, although the timer handler ran only four times.
  EXPECT_EQ(sink->Tones(), (std::vector<std::pair<int32_t, int32_t>>(5, {4000, 40})));
}

TEST_F(MsgDlgTest, SilentCountDownPressesTheTimeoutButton) {
  cls_frmUtil_MsgDlg dlg;
  int steps = 0;
  Later([&] {
    QWidget* v = Shown("frmUtil_MsgDlg");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->findChild<QLabel*>("lblTimeout")->text(), "2");
    // A negative timeout counts down from its absolute value without sound. The limit of 10 ends
    // the loop if the window should fail to close, so the test fails instead of hanging.
    while (Shown("frmUtil_MsgDlg") && steps < 10) {
      QMetaObject::invokeMethod(v, "tmrTimer_Timer");
      ++steps;
    }
  });
  dlg.TimeOut(-2);
  dlg.TimeoutButton(2);
  dlg.Show(ucMsgDlg_Modal_, "t", -1, "x", ucButtonYesNo_);
  EXPECT_EQ(steps, 3);  // 2, 1, 0, then the close: 3 seconds
  // The timeout presses the button set by TimeoutButton; without that setting the count-down above
  // ended with -1.
  EXPECT_EQ(dlg.ButtonPressed(), 2);
  EXPECT_TRUE(sink->Tones().empty());
}

TEST_F(MsgDlgTest, QuasiModalShowingDisablesTheOwnerUntilTheClose) {
  auto owner = uitest::ActiveOwner("owner");
  cls_frmUtil_MsgDlg dlg;
  dlg.Show(ucMsgDlg_QuasiModal_, "Working", ucIconInformation_, "Please wait", ucButtonOKCancel_);
  QWidget* v = Shown("frmUtil_MsgDlg");
  ASSERT_NE(v, nullptr);
  // Quasi-modal means that the window is not modal for Qt; the dialog blocks its owner by
  // disabling it. Whatever ends the showing must enable the owner again, or it stays unusable.
  EXPECT_FALSE(owner->isEnabled());
  EXPECT_TRUE(v->isEnabled());
  EXPECT_FALSE(v->isModal());
  EXPECT_EQ(dlg.ButtonPressed(), 0);
  // The caller's loop: each read pumps, so the click scheduled here is handled inside a read.
  QTimer::singleShot(0, Button(v, 2), &QPushButton::click);
  // The limit on reads keeps a click that is never delivered from turning this into an endless
  // loop.
  int reads = 0;
  while (dlg.ButtonPressed() == 0 && reads < 1000) ++reads;
  EXPECT_EQ(dlg.ButtonPressed(), 2);
  EXPECT_TRUE(owner->isEnabled());
  EXPECT_EQ(Shown("frmUtil_MsgDlg"), nullptr);
}

TEST_F(MsgDlgTest, QuasiModalQuitAndOwnersOfRepeatedShowings) {
  auto first = uitest::ActiveOwner("first");
  cls_frmUtil_MsgDlg dlg;
  dlg.Show(ucMsgDlg_QuasiModal_, "t", -1, "x");
  QWidget* v = Shown("frmUtil_MsgDlg");
  ASSERT_NE(v, nullptr);
  // Makes the dialog itself the active window, which is the state in which the next Show could
  // pick the wrong owner.
  v->activateWindow();
  QCoreApplication::processEvents();
  // Shown again while open and active: the dialog does not take itself as owner.
  dlg.Show(ucMsgDlg_QuasiModal_, "t", -1, "again");
  EXPECT_TRUE(Shown("frmUtil_MsgDlg")->isEnabled());
  EXPECT_FALSE(first->isEnabled());
  dlg.Quit();
  // Quit closes without an answer, so the result stays 0 rather than -1.
  EXPECT_EQ(dlg.ButtonPressed(), 0);
  EXPECT_TRUE(first->isEnabled());

  // A later showing from another active window: its close enables that one.
  auto second = uitest::ActiveOwner("second");
  dlg.Show(ucMsgDlg_QuasiModal_, "t", -1, "x");
  EXPECT_FALSE(second->isEnabled());
  EXPECT_TRUE(first->isEnabled());
  Button(Shown("frmUtil_MsgDlg"), 1)->click();
  EXPECT_EQ(dlg.ButtonPressed(), 1);
  EXPECT_TRUE(second->isEnabled());

  // A close after a modal showing enables the owner of the last quasi-modal showing again.
  second->setEnabled(false);
  Later([] { Button(Shown("frmUtil_MsgDlg"), 1)->click(); });
  dlg.Show(ucMsgDlg_Modal_, "t", -1, "modal");
  EXPECT_TRUE(second->isEnabled());
}

TEST_F(MsgDlgTest, QuasiModalCountDownBringsTheDialogBack) {
  auto owner = uitest::ActiveOwner("owner");
  cls_frmUtil_MsgDlg dlg;
  dlg.TimeOut(-5);
  dlg.Show(ucMsgDlg_QuasiModal_, "t", -1, "x");
  QWidget* v = Shown("frmUtil_MsgDlg");
  ASSERT_NE(v, nullptr);
  // Another window takes the activation (as a click on the disabled owner may under X11).
  auto other = uitest::ActiveOwner("other");
  ASSERT_FALSE(v->isActiveWindow());
  // One tick does two things: it counts from 5 to 4 and asks for the activation back, which
  // arrives through events and is therefore pumped for.
  QMetaObject::invokeMethod(v, "tmrTimer_Timer");
  EXPECT_TRUE(uitest::PumpUntil([&] { return v->isActiveWindow(); }));
  EXPECT_EQ(v->findChild<QLabel*>("lblTimeout")->text(), "4");
  dlg.Quit();
}

TEST_F(MsgDlgTest, DisabledOwnerIgnoresTheWindowManagersCloseRequest) {
  auto owner = uitest::ActiveOwner("owner");
  cls_frmUtil_MsgDlg dlg;
  dlg.Show(ucMsgDlg_QuasiModal_, "t", -1, "x");
  ASSERT_FALSE(owner->isEnabled());
  QCloseEvent request;
  QSpontaneKeyEvent::setSpontaneous(&request);
  // The spontaneous flag marks the event as coming from the window system. It is handed to notify
  // directly because sendEvent would clear that flag. A new close event starts out accepted, so
  // finding it not accepted shows that it was refused.
  QApplication::instance()->notify(owner.get(), &request);
  EXPECT_FALSE(request.isAccepted());
  dlg.Quit();
  // A fresh event is needed, since the first one still carries its refusal. With the owner enabled
  // again the same request goes through.
  QCloseEvent again;
  QSpontaneKeyEvent::setSpontaneous(&again);
  QApplication::instance()->notify(owner.get(), &again);
  EXPECT_TRUE(again.isAccepted());
}

TEST_F(MsgDlgTest, CoreCodeShowsTheLibrarysOwnDialogThroughTheHook) {
  Later([] {
    QWidget* v = Shown("frmUtil_MsgDlg");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->windowTitle(), "Error - Load");
    EXPECT_EQ(VisibleCaptions(v), (std::vector<std::string>{"Yes", "No"}));
    EXPECT_TRUE(v->findChild<QPushButton*>("cmdDetails")->isVisible());
    Button(v, 2)->click();
  });
  hooks::MsgDlgRequest r;
  r.Caption = "Error - Load";
  r.Message = "Bad value\n\nContinue?";
  r.Icon = ucIconCritical_;
  r.Buttons = {"Yes", "No"};
  r.Details = "line";
  // The call blocks until the callback above has clicked, and returns the number of the button,
  // counted from 1 in the order of the request's captions.
  EXPECT_EQ(hooks::ShowMsgDlg(r), 2);
}

TEST_F(MsgDlgTest, ResponderAnswersWithoutAWindow) {
  Respond(-1);
  cls_frmUtil_MsgDlg dlg;
  auto owner = uitest::ActiveOwner("owner");
  dlg.TimeOut(3);
  dlg.Show(ucMsgDlg_QuasiModal_, "Caption", ucIconStop_, "Text", ucButtonRetryCancel_);
  EXPECT_EQ(dlg.ButtonPressed(), -1);
  EXPECT_EQ(Shown("frmUtil_MsgDlg"), nullptr);
  // With a responder no window opens, so the owner must not be left disabled: there would be no
  // close to enable it.
  EXPECT_TRUE(owner->isEnabled());
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Style, ucMsgDlg_QuasiModal_);
  EXPECT_EQ(shown[0].Text, "Text");
  EXPECT_EQ(shown[0].Icon, Variant(ucIconStop_));
}

TEST_F(MsgDlgTest, ResponderHoldsAQuasiModalAnswerBackForTheGivenReads) {
  Respond(2);
  cls_frmUtil_MsgDlg dlg;
  // The setter returns the previous hold: 0 here, and 3 when it is reset below.
  EXPECT_EQ(cls_frmUtil_MsgDlg::SetQuasiModalHold(3), 0);
  dlg.Show(ucMsgDlg_QuasiModal_, "t", -1, "x", ucButtonOKCancel_);
  std::vector<int16_t> reads;
  // A hold of 3 makes the first three reads give 0, as if the dialog were still open; the fourth
  // gives the answer, and it stays for later reads. This lets a caller's waiting loop run without
  // a window.
  for (int i = 0; i < 5; ++i) reads.push_back(dlg.ButtonPressed());
  EXPECT_EQ(reads, (std::vector<int16_t>{0, 0, 0, 2, 2}));
  // A new showing starts a new hold; a modal showing is never held.
  dlg.Show(ucMsgDlg_QuasiModal_, "t", -1, "x");
  EXPECT_EQ(dlg.ButtonPressed(), 0);
  dlg.Show(ucMsgDlg_Modal_, "t", -1, "x");
  EXPECT_EQ(dlg.ButtonPressed(), 2);
  EXPECT_EQ(cls_frmUtil_MsgDlg::SetQuasiModalHold(0), 3);
  dlg.Show(ucMsgDlg_QuasiModal_, "t", -1, "x");
  EXPECT_EQ(dlg.ButtonPressed(), 2);
}

TEST_F(MsgDlgTest, QuasiModalShowingInsideAModalWindowKeepsPumping) {
  // A modal window's handler shows the dialog quasi-modally and waits for it: the dialog floats above the
  // modal window (its owner), so its clicks, and the reads that deliver them, must not count as blocked.
  QDialog modal;
  modal.setWindowTitle("modal");
  modal.resize(200, 100);
  cls_frmUtil_MsgDlg dlg;
  int16_t result = 0;
  bool ownerDisabled = false;
  // The timer fires only once exec runs its event loop, so this code works inside the modal
  // showing, as a handler of that window would.
  QTimer::singleShot(0, &modal, [&] {
    ASSERT_TRUE(uitest::PumpUntil([&] { return modal.isActiveWindow(); }));
    dlg.Show(ucMsgDlg_QuasiModal_, "t", -1, "inside", ucButtonOKCancel_);
    QWidget* v = Shown("frmUtil_MsgDlg");
    ASSERT_NE(v, nullptr);
    // Noted now, because the owner is enabled again before exec returns and the check follows only
    // then.
    ownerDisabled = !modal.isEnabled();
    QTimer::singleShot(0, Button(v, 2), &QPushButton::click);
    for (int reads = 0; (result = dlg.ButtonPressed()) == 0 && reads < 1000; ++reads) {
    }
    // If the click was never delivered, the dialog is ended here, so that the modal window can
    // close and the failure shows in the result.
    if (result == 0) dlg.Quit();
    modal.setEnabled(true);
    modal.accept();
  });
  modal.exec();
  EXPECT_TRUE(ownerDisabled);
  EXPECT_EQ(result, 2);
  EXPECT_TRUE(modal.isEnabled());
}

TEST_F(MsgDlgTest, ASecondModalShowingOfAnOpenDialogFailsAndLeavesTheFirstOpen) {
  cls_frmUtil_MsgDlg dlg;
  int32_t error = 0;
  bool stillOpen = false;
  Later([&] {
    // The error is caught inside the callback, so the first showing goes on and its window can be
    // examined afterwards. Error 400 must come before anything of the open showing is changed.
    error = testsupport::ErrorNumberOf([&] { dlg.Show(ucMsgDlg_Modal_, "again", -1, "again"); });
    QWidget* v = Shown("frmUtil_MsgDlg");
    stillOpen = v != nullptr;
    // The first showing is still waiting in its own loop; this click lets it return.
    if (v) Button(v, 1)->click();
  });
  dlg.Show(ucMsgDlg_Modal_, "first", -1, "first");
  EXPECT_EQ(error, 400);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(dlg.ButtonPressed(), 1);
  // The dialog works on afterwards.
  Later([] { Button(Shown("frmUtil_MsgDlg"), 1)->click(); });
  dlg.Show(ucMsgDlg_Modal_, "next", -1, "next");
  EXPECT_EQ(dlg.ButtonPressed(), 1);
}

TEST_F(MsgDlgTest, DetailsButtonWithoutOtherButtonsLiesInsideTheWindow) {
  cls_frmUtil_MsgDlg dlg;
  QRect details, client;
  int unfoldedBottom = 0, unfoldedHeight = 0;
  Later([&] {
    QWidget* v = Shown("frmUtil_MsgDlg");
    ASSERT_NE(v, nullptr);
    auto* button = v->findChild<QPushButton*>("cmdDetails");
    details = button->geometry();
    client = v->rect();
    button->click();
    unfoldedBottom = v->findChild<QPlainTextEdit*>("txtDetails")->geometry().bottom();
    unfoldedHeight = v->height();
    // There is no button to press, so the frame close ends the showing, with -1 as its result.
    v->close();
  });
  dlg.Show(ucMsgDlg_Modal_, "t", -1, "no buttons", ucNoButtons_, std::string("details"));
  EXPECT_TRUE(client.contains(details)) << details.bottom() << " " << client.bottom();
  // QRect::bottom is the last row inside the box, so being below the window's height means that
  // the whole box fits.
  EXPECT_LT(unfoldedBottom, unfoldedHeight);
  EXPECT_EQ(dlg.ButtonPressed(), -1);
}
