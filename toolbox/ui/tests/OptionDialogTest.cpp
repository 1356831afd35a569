/*
 * Tests the option dialog, a modal list with a row of buttons that returns the 1-based number of
 * the chosen entry, or 0. The layout function is checked alone, in twips, for how text, icon, list
 * and captions push each other wider. The fixture tests run the real dialog: since Show blocks
 * until it closes, the user's actions are queued with Later beforehand and run inside Show. A
 * responder can answer in place of the window, which exposes the captions and entries Show has
 * worked out.
 */
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <memory>

#include "UiTest.h"
#include "toolbox/core/Collection.h"
#include "toolbox/core/tests/TestSupport.h"
#include "toolbox/ui/cls_frmUtil_OptionDialog.h"
#include "toolbox/ui/frmUtil_OptionDialog.h"

using namespace Toolbox37;
using detail::TwipsBox;
using Toolbox37::testsupport::Raises;
using uitest::Later;

namespace {

class OptionDialogTest : public uitest::UiTest {
 protected:
  // Clears the static responder, whose lambda refers to a vector local to one test; a later Show
  // would otherwise call it after that vector is gone.
  void TearDown() override {
    cls_frmUtil_OptionDialog::SetResponder(nullptr);
    UiTest::TearDown();
  }
  // Gives nullptr when no modal window is up or it is not a QDialog. It is meant for code queued
  // with Later, which runs while Show holds the dialog open.
  static QDialog* Modal() { return qobject_cast<QDialog*>(QApplication::activeModalWidget()); }
  static QPushButton* Button(QWidget* v, int i) {
    return v->findChild<QPushButton*>(QString("cmdButton(%1)").arg(i));
  }
  static QListWidget* List(QWidget* v) { return v->findChild<QListWidget*>("lstOptions"); }
  static Variant Options() { return Variant::FromStrings({"Alpha", "Beta", "Gamma: keyboard and display test"}); }
};

}  // namespace

TEST(OptionDialogLayout, ShortTextAndCaptionsKeepTheDesign) {
  // Captions of 700 and 900 fit the designed 1155, so the row runs from 300 to 1635 + 1155 = 2790
  // and is 2490 wide. The narrower list is centred on it: 1545 - 2055 / 2 = 517.5, rounded to 518.
  const detail::OptionDialogLayout lay = detail::LayOutOptionDialog(false, 500, 195, {700, 900});
  EXPECT_EQ(lay.Text, (TwipsBox{518, 360, 2055, 195}));
  EXPECT_EQ(lay.List, (TwipsBox{518, 975, 2055, 1035}));
  ASSERT_EQ(lay.Buttons.size(), 2u);
  EXPECT_EQ(lay.Buttons[0], (TwipsBox{300, 2430, 1155, 375}));
  EXPECT_EQ(lay.Buttons[1], (TwipsBox{1635, 2430, 1155, 375}));
  EXPECT_EQ(lay.ClientWidth, 2490 + 600);
  // Height is measured from the top of the content to the bottom of the buttons, 2805 - 360 =
  // 2445, plus a margin of 300 at both ends.
  EXPECT_EQ(lay.ClientHeight, 2805 - 360 + 600);
}

TEST(OptionDialogLayout, TheListWidensForItsWidestEntryOnly) {
  // The last argument is the width of the widest entry. At 1500 it is below the designed 2055,
  // which acts as a minimum: the list never shrinks.
  const detail::OptionDialogLayout narrow = detail::LayOutOptionDialog(true, 500, 195, {700, 700}, 1500);
  EXPECT_EQ(narrow.List.Width, 2055);
  const detail::OptionDialogLayout wide = detail::LayOutOptionDialog(true, 500, 195, {700, 700}, 3000);
  EXPECT_EQ(wide.List.Width, 3000);
  EXPECT_EQ(wide.Text.Width, 3000 + 480 + 180);  // the label spans the list, the icon and the gap
  // The content reaches from the icon's left to the label's right (the label starts where the list does).
  EXPECT_EQ(wide.ClientWidth, 480 + 180 + wide.Text.Width + 600);
}

TEST(OptionDialogLayout, AWideCaptionWidensEveryButtonAndRespacesTheRow) {
  // The widest caption, 3000, sets the width of the whole row at 3000 + 15. The row is then 3 x
  // 3015 + 2 x 180 = 9405 twips and the client 10005.
  const detail::OptionDialogLayout lay = detail::LayOutOptionDialog(false, 500, 195, {600, 3000, 800});
  ASSERT_EQ(lay.Buttons.size(), 3u);
  for (const TwipsBox& b : lay.Buttons) EXPECT_EQ(b.Width, 3015);
  EXPECT_EQ(lay.Buttons[0].Left, 300);  // the widest group starts at the margin
  EXPECT_EQ(lay.Buttons[1].Left - (lay.Buttons[0].Left + 3015), 180);
  EXPECT_EQ(lay.Buttons[2].Left - (lay.Buttons[1].Left + 3015), 180);
  // The content is centred on the button row.
  const double row = lay.Buttons[2].Left + 3015 - 300;
  // The tolerance of 1 allows for left edges rounded to whole twips.
  EXPECT_NEAR(lay.List.Left + lay.List.Width / 2, 300 + row / 2, 1);
  EXPECT_EQ(lay.ClientWidth, row + 600);
}

TEST(OptionDialogLayout, IconBesideTheTextAndAWideText) {
  const detail::OptionDialogLayout icon = detail::LayOutOptionDialog(true, 500, 195, {700, 700});
  // The label spans the list, the icon and the gap; icon and label share their vertical centre (458).
  EXPECT_EQ(icon.Text.Width, 2715);
  // The icon is taller than one line of text, so it sticks out above the label: 218 + 480 / 2 =
  // 458 and 360.5 + 195 / 2 = 458. The client height below therefore counts from the icon's top,
  // not the text's.
  EXPECT_EQ(icon.Text.Top, 360.5);
  EXPECT_EQ(icon.Icon.Top, 218);
  EXPECT_EQ(icon.Text.Left - (icon.Icon.Left + icon.Icon.Width), 180);
  EXPECT_EQ(icon.Icon.Left, 300);
  EXPECT_EQ(icon.ClientHeight, (icon.Buttons[0].Top + 375) - 218 + 600);

  // Here the text is the widest part: it starts at the margin, and list and buttons are centred on
  // 300 + 6000 / 2 = 3300. Its extra height moves the list down, keeping the gap of 420.
  const detail::OptionDialogLayout wide = detail::LayOutOptionDialog(false, 6000, 390, {700, 700});
  EXPECT_EQ(wide.Text, (TwipsBox{300, 360, 6000, 390}));
  EXPECT_EQ(wide.List.Top, 360 + 390 + 420);
  EXPECT_NEAR(wide.List.Left + wide.List.Width / 2, 3300, 1);
  EXPECT_NEAR(wide.Buttons[0].Left + (wide.Buttons[1].Left + 1155 - wide.Buttons[0].Left) / 2, 3300, 1);
  EXPECT_EQ(wide.ClientWidth, 6600);
}

TEST_F(OptionDialogTest, FirstButtonNeedsASelectionOtherButtonsGiveZero) {
  cls_frmUtil_OptionDialog dlg;
  QDialog* seen = nullptr;
  // Must be queued before Show, which does not return until the dialog closes. A failed ASSERT in
  // here leaves just the lambda, not the test.
  Later([&] {
    QDialog* v = Modal();
    ASSERT_NE(v, nullptr);
    seen = v;
    EXPECT_EQ(v->windowTitle(), "Pick");
    EXPECT_EQ(Button(v, 0)->text(), "&OK");
    EXPECT_EQ(Button(v, 1)->text(), "&Cancel");
    EXPECT_TRUE(Button(v, 0)->isDefault());
    EXPECT_EQ(v->findChild<QLabel*>("lblText")->text(), "Which one?");
    EXPECT_FALSE(v->findChild<QLabel*>("imgIcon")->isVisible());
    EXPECT_EQ(List(v)->count(), 3);
    Button(v, 0)->click();  // nothing selected: one beep, still open
    EXPECT_TRUE(v->isVisible());
    EXPECT_EQ(sink->Tones().size(), 1u);
    // Rows count from 0 but results from 1, so row 1 comes back as 2.
    List(v)->setCurrentRow(1);
    Button(v, 0)->click();
  });
  EXPECT_EQ(dlg.Show(odlg_ListBox, "Pick", odlg_NoIcon_, "Which one?", Options()), Variant(int32_t(2)));
  // Proves that the queued steps found a dialog. The pointer is compared and not dereferenced,
  // since the dialog has been closed by now.
  ASSERT_NE(seen, nullptr);

  // With a row selected, the second button still gives 0: the selection counts for the first
  // button alone.
  Later([] {
    List(Modal())->setCurrentRow(2);
    Button(Modal(), 1)->click();
  });
  EXPECT_EQ(dlg.Show(odlg_ListBox, "Pick", odlg_NoIcon_, "Which one?", Options()), Variant(int32_t(0)));
}

TEST_F(OptionDialogTest, DoubleClickEscAndTheFrame) {
  cls_frmUtil_OptionDialog dlg;
  struct Case {
    const char* name;
    Variant buttons;
    std::function<void(QDialog*)> act;
    int32_t result;
  } cases[] = {
      {"double-click",
       Variant::Missing(),
       [](QDialog* v) {
         // visualItemRect is in viewport coordinates, so the mouse events go to the viewport and
         // not to the list widget itself.
         QListWidget* list = List(v);
         QRect r = list->visualItemRect(list->item(2));
         QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
         QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
       },
       3},
      {"Esc on Cancel", Variant::Missing(),
       [](QDialog* v) {
         List(v)->setCurrentRow(0);
         QTest::keyClick(v, Qt::Key_Escape);
       },
       0},
      // One button is both default and cancel button: Esc with a selection gives the selection.
      {"Esc on the one button", Variant::FromStrings({"&Take"}),
       [](QDialog* v) {
         List(v)->setCurrentRow(1);
         QTest::keyClick(v, Qt::Key_Escape);
       },
       2},
      {"Enter", Variant::Missing(),
       [](QDialog* v) {
         List(v)->setCurrentRow(2);
         // The key goes to the list, as it would with the focus there, and still has to reach the
         // default button.
         QTest::keyClick(List(v), Qt::Key_Return);
       },
       3},
      {"frame", Variant::Missing(),
       [](QDialog* v) {
         List(v)->setCurrentRow(0);
         v->close();
       },
       0},
  };
  for (const auto& c : cases) {
    // Capturing c by reference works because the lambda runs inside the Show of the same loop
    // pass.
    Later([&] { c.act(Modal()); });
    EXPECT_EQ(dlg.Show(odlg_ListBox, "", odlg_Question_, "?", Options(), c.buttons), Variant(c.result)) << c.name;
  }
}

TEST_F(OptionDialogTest, LaidOutWindowWithIconAndManyButtons) {
  cls_frmUtil_OptionDialog dlg;
  Later([] {
    QDialog* v = Modal();
    auto* icon = v->findChild<QLabel*>("imgIcon");
    EXPECT_TRUE(icon->isVisible());
    EXPECT_FALSE(icon->pixmap().isNull());
    std::vector<QPushButton*> row;
    for (int i = 0; i < 4; ++i) row.push_back(Button(v, i));
    // Stops the test before the row is dereferenced if the fourth button was not created.
    ASSERT_NE(row.back(), nullptr);
    EXPECT_EQ(row.back()->text(), "Cancel &everything");
    for (size_t i = 1; i < row.size(); ++i) {
      EXPECT_EQ(row[i]->width(), row[0]->width());
      // QRect::right() is x + width - 1, hence the extra - 1 to get the true gap: 180 / 15 = 12
      // pixels.
      EXPECT_EQ(row[i]->x() - row[i - 1]->geometry().right() - 1, 12);  // 180 twips
      EXPECT_EQ(row[i]->y(), row[0]->y());
    }
    EXPECT_GT(row[0]->width(), 77);  // widened beyond the designed 1155 twips
    EXPECT_GE(row[3]->width(), row[3]->sizeHint().width());
    const QRect list = List(v)->geometry();
    EXPECT_EQ(row[0]->x(), 20);  // the row is the widest: 300 twips margin
    EXPECT_EQ(v->width() - row.back()->geometry().right() - 1, 20);
    EXPECT_NEAR(list.center().x(), v->width() / 2.0, 1.5);
    EXPECT_EQ(row[0]->y() - list.bottom() - 1, 28);  // 420 twips
    EXPECT_FALSE(v->findChild<QPushButton*>("Command1")->isVisible());
    // Every entry fits: no horizontal scrolling needed.
    EXPECT_FALSE(List(v)->horizontalScrollBar()->isVisible());
    Button(v, 2)->click();
  });
  EXPECT_EQ(dlg.Show(odlg_ListBox, "Many", odlg_Critical_, "Line one\r\nLine two", Options(),
                     Variant::FromStrings({"&Yes", "&No", "&Later", "Cancel &everything"})),
            Variant(int32_t(0)));
}

TEST_F(OptionDialogTest, ArgumentsThatCannotBeShown) {
  cls_frmUtil_OptionDialog dlg;
  // No closing step is queued for these calls: each must raise before a dialog opens, or Show
  // would block the test. Icon numbers are refused on both sides of the range, here 9 and -1.
  EXPECT_TRUE(Raises([&] { dlg.Show(0, "", 9, "", Options()); }, 35600, "Show_", "Index out of bounds"));
  EXPECT_TRUE(Raises([&] { dlg.Show(0, "", -1, "", Options()); }, 35600));
  EXPECT_TRUE(Raises([&] { dlg.Show(0, "", 0, "", Variant("Alpha")); }, errTypeMismatch));
  // The extra 1 given to FromStrings makes the difference: a one-button list built without it is
  // accepted, as in the Esc case above.
  EXPECT_TRUE(Raises([&] { dlg.Show(0, "", 0, "", Options(), Variant::FromStrings({"A"}, 1)); }, errSubscriptOutOfRange));
  EXPECT_TRUE(Raises([&] { dlg.Show(0, "", 0, "", Options(), Variant("A")); }, errTypeMismatch));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(OptionDialogTest, CollectionsAndAnEmptyList) {
  // Showings are copied out of the callback so that they can be examined after Show has returned.
  std::vector<OptionDialogShowing> seen;
  cls_frmUtil_OptionDialog::SetResponder([&](const OptionDialogShowing& s) {
    seen.push_back(s);
    return int32_t(1);
  });
  auto items = std::make_shared<Collection>();
  items->Add(Variant("one"));
  items->Add(Variant(int32_t(2)));
  cls_frmUtil_OptionDialog dlg;
  EXPECT_EQ(dlg.Show(0, "C", odlg_Information_W3xx_, "T", Variant::Object(items)), Variant(int32_t(1)));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Options, (std::vector<std::string>{"one", "2"}));
  EXPECT_EQ(seen[0].Buttons, (std::vector<std::string>{"&OK", "&Cancel"}));
  EXPECT_EQ(seen[0].Icon, odlg_Information_W3xx_);
  // Without this the next Show would be answered by the responder, and no window would open for
  // the queued steps.
  cls_frmUtil_OptionDialog::SetResponder(nullptr);

  // An empty list is shown; its first button can only beep.
  Later([&] {
    QDialog* v = Modal();
    EXPECT_EQ(List(v)->count(), 0);
    Button(v, 0)->click();
    EXPECT_TRUE(v->isVisible());
    Button(v, 1)->click();
  });
  EXPECT_EQ(dlg.Show(0, "", 0, "Nothing", Variant(VariantArray{})), Variant(int32_t(0)));
  // The one tone comes from the first button's click on the empty list; closing through the second
  // button adds none.
  EXPECT_EQ(sink->Tones().size(), 1u);
}
