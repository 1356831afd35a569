// The control-type helpers (Utl.CSpc) other than the text-box members.
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>

#include "ControlTestSupport.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/LibState.h"
#include "toolbox/ui/CommonDialog.h"
#include "toolbox/ui/ControlWidgets.h"
#include "toolbox/ui/ListView.h"
#include "toolbox/ui/clsUtil__CtrlSpecFunc.h"

using namespace Toolbox37;
using testsupport::Raised;

namespace {

// The cases share cspc, the helper object under test, while Add, Get, form and the recorded
// dialogs come from the base fixture.
class CtrlSpecFuncTest : public testsupport::ControlTest {
 protected:
  clsUtil__CtrlSpecFunc& cspc = detail::Internal<clsUtil__CtrlSpecFunc>();

  static VariantArray Array(std::vector<Variant> items) {
    VariantArray a;
    a.Items = std::move(items);
    return a;
  }
  // Headers are named Col1, Col2 and so on, counted from 1. With 0 headers the loop does not run,
  // which gives the bare view that the SetColumnHeaderText check needs in order to show that the
  // helper creates the columns itself.
  ui::ListView* ReportList(int headers) {
    auto* lv = Add<ui::ListView>("lsvData", 0, 0, 5000, 2000);
    for (int i = 1; i <= headers; ++i) lv->AddHeader("Col" + std::to_string(i));
    return lv;
  }
};

TEST_F(CtrlSpecFuncTest, CollectionsFindJoinShowAndEmpty) {
  Collection c;
  for (const char* s : {"a", "B", "c"}) c.Add(Variant(s));
  // The search ignores case, so "b" finds "B" at position 2. Positions count from 1, which leaves
  // 0 free to mean not found.
  EXPECT_EQ(cspc.Collection_FindItem(c, Variant("b")), 2);
  // The third argument is the position to start from: from 3 on there is just "c" left, so the "B"
  // at 2 is passed over.
  EXPECT_EQ(cspc.Collection_FindItem(c, Variant("b"), 3), 0);
  EXPECT_EQ(cspc.Collection_FindItem(c, Variant("x")), 0);
  // A start of 0 lies before the first position and raises an error, so it cannot be mistaken for
  // the 0 of a failed search.
  EXPECT_EQ(Raised([&] { cspc.Collection_FindItem(c, Variant("x"), 0); }).Number(), errSubscriptOutOfRange);
  EXPECT_EQ(cspc.Collection_ItemsToString(c, Variant(";")), "a;B;c");
  EXPECT_EQ(cspc.Collection_ItemsToString(Collection()), "");

  Collection two;
  two.Add(Variant("a"));
  two.Add(Variant("b"));
  // With the defaults the text goes to one modal dialog: the items, each on its own line, then a
  // line with the count. The call after it names another target and must leave the number of
  // recorded dialogs at one.
  cspc.Collection_ShowAll(two);
  cspc.Collection_ShowAll(two, "\r\n", ccsc_ImmediateWindow_);  // shows nothing
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].Caption, "Collection Contents");
  EXPECT_EQ(dialogs[0].Style, ucModal_);
  EXPECT_EQ(dialogs[0].Text, "a\r\nb\r\nCount = 2");
  // 2 is not one of the accepted targets. The error carries the library's own file stem as its
  // source, not the method name.
  Error e = Raised([&] { cspc.Collection_ShowAll(two, "\r\n", 2); });
  EXPECT_EQ(e.Description(), "SW-Err 163335");
  EXPECT_EQ(e.Source(), detail::OwnFileStem());

  // The caller's own collection is emptied in place, so the count is read from c itself.
  cspc.Collection_RemoveAll(c);
  EXPECT_EQ(c.Count(), 0);
}

TEST_F(CtrlSpecFuncTest, DictionariesJoinShowAndGetExistingItems) {
  Dictionary d;
  d.Add(Variant("x"), Variant(int32_t{1}));
  d.Add(Variant("y"), Variant(int32_t{2}));
  // By default each entry is written as key=item and joined with a line break; with false as the
  // third argument the keys are left out and "1" and "2" remain.
  EXPECT_EQ(cspc.Dictionary_ItemsToString(d), "x=1\r\ny=2");
  EXPECT_EQ(cspc.Dictionary_ItemsToString(d, "\r\n", false), "1\r\n2");
  EXPECT_EQ(d.Count(), 2);
  // The separator given here joins the entries only; the count still follows on a line of its own.
  cspc.Dictionary_ShowAll(d, ", ");
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].Caption, "Dictionary Contents");
  EXPECT_EQ(dialogs[0].Text, "x=1, y=2\r\nCount = 2");
  EXPECT_EQ(Raised([&] { cspc.Dictionary_ShowAll(d, "", -1); }).Description(), "SW-Err 163335");

  EXPECT_EQ(cspc.Dictionary_GetExistingItem(d, Variant("y")).ToLong(), 2);
  // A missing key has to raise an error under the method's own name instead of yielding an empty
  // value that a caller could take for a stored one.
  Error e = Raised([&] { cspc.Dictionary_GetExistingItem(d, Variant("z")); });
  EXPECT_EQ(e.Number(), LibError);
  EXPECT_EQ(e.Source(), "Dictionary_GetExistingItem");
  EXPECT_EQ(e.Description(), "Key not found!");
  // Still two entries: the failed lookup of "z" must not have added that key as a side effect.
  EXPECT_EQ(d.Count(), 2);
}

TEST(ColumnWidths, GivenWidthsStayTheRestShareAndTheFineAdjustmentFollowsTheSteps) {
  auto arr = [](std::vector<Variant> v) {
    VariantArray a;
    a.Items = std::move(v);
    return a;
  };
  // 240 and the given 1000 come off the total first, which leaves 3760, or about 1253.33 for each
  // of three columns. The cast to float is needed because the function returns the share in single
  // precision and EXPECT_EQ compares exactly.
  const float share = static_cast<float>((5000.0 - 240 - 1000) / 3);
  // Columns 2 to 4 are automatic; then the header before the last gets the first one's width plus the adjustment.
  auto w = detail::ColumnWidths(5000, 4, arr({int32_t{1000}, Variant::Missing(), int32_t{0}}), 25);
  ASSERT_EQ(w.size(), 4u);
  EXPECT_EQ(w[0], 1000);
  EXPECT_EQ(w[1], share);
  // Index 2 is the third of four columns, the one before the last: 1000 + 25 instead of the share.
  EXPECT_EQ(w[2], 1025);
  EXPECT_EQ(w[3], share);
  // No automatic column: only the given widths, no adjustment.
  w = detail::ColumnWidths(5000, 2, arr({int32_t{700}, "800"}), 25);
  EXPECT_EQ(w[0], 700);
  // A width given as text is accepted when it reads as a number, so "800" counts as 800.
  EXPECT_EQ(w[1], 800);
  // Nothing given, nothing changed.
  EXPECT_EQ(detail::ColumnWidths(5000, 3, VariantArray(), 0), (std::vector<std::optional<double>>(3)));
  // Text that is no number raises the error, even though the 100 before it is valid.
  Error e = Raised([&] { detail::ColumnWidths(5000, 3, arr({int32_t{100}, "abc"}), 0); });
  EXPECT_EQ(e.Source(), "CSpc_ListView_AdjustColumnWidth");
  EXPECT_EQ(e.Description(), "Width parameters must numeric or left out!");
}

TEST_F(CtrlSpecFuncTest, ListViewRowsColumnsAndWidths) {
  ui::ListView* lv = ReportList(0);
  // The view starts without headers, so the three texts must create three columns, numbered from
  // 1.
  cspc.CSpc_ListView_SetColumnHeaderText(lv, Array({"Name", "Value", "Unit"}));
  ASSERT_EQ(lv->HeaderCount(), 3);
  EXPECT_EQ(lv->HeaderText(2), "Value");

  ui::ImageList icons;
  icons.Add(QIcon(), "ok");
  // The image list has to be attached before rows are added, since the rows name their icons by a
  // key or index in it.
  lv->SetSmallIcons(&icons);
  // The first value of the array becomes the row's own text, the rest fill the columns after it.
  // Numbers are stored as text, so 12.5 reads back as "12.5". In the next call the icon 0 means no
  // icon, which is why row 2 has an empty one.
  cspc.ListView_AddItem(lv, true, Variant("ok"), Array({"T1", Variant(12.5), "C"}));
  cspc.ListView_AddItem(lv, false, Variant(int32_t{0}), Array({"T2", "7"}));
  cspc.ListView_AddItem(lv, false, Variant(), VariantArray());  // nothing
  ASSERT_EQ(lv->ItemCount(), 2);
  EXPECT_EQ(lv->ItemText(1, 1), "12.5");
  EXPECT_EQ(lv->ItemSmallIcon(1).ToString(), "ok");
  EXPECT_TRUE(lv->ItemSmallIcon(2).IsEmpty());

  cspc.ListView_ChangeItem(lv, Variant("t2"), Variant("NAME"), Variant("T2b"));  // header 1: the row's own text
  EXPECT_EQ(lv->ItemText(2, 0), "T2b");
  // Whole numbers are taken as positions instead of texts: row 1, and column 2 counted from the
  // row's own text as 0, which is the third header.
  cspc.ListView_ChangeItem(lv, Variant(int16_t{1}), Variant(int16_t{2}), Variant("K"));
  EXPECT_EQ(lv->ItemText(1, 2), "K");
  cspc.ListView_ChangeIcon(lv, Variant(int16_t{2}), Variant(int32_t{1}));
  EXPECT_EQ(lv->ItemSmallIcon(2).ToLong(), 1);
  // The row is given as a Double. Although 1.0 is a whole number, it is neither a text nor an
  // integer type, so it is refused as a type mismatch before any lookup.
  EXPECT_EQ(Raised([&] { cspc.ListView_ChangeItem(lv, Variant(1.0), Variant(int16_t{0}), Variant("x")); }).Number(),
            errTypeMismatch);
  EXPECT_EQ(Raised([&] { cspc.ListView_ChangeItem(lv, Variant("nobody"), Variant(int16_t{0}), Variant("x")); }).Number(),
            ui::kErrElementNotFound);
  EXPECT_EQ(Raised([&] { cspc.ListView_ChangeItem(lv, Variant(int16_t{1}), Variant("Nope"), Variant("x")); }).Number(),
            ui::kErrElementNotFound);

  // The view is 5000 wide and has three columns. The first takes its 1000, the last the share
  // (5000 - 240 - 1000) / 2 = 1880, and the one between them the first one's width plus the
  // adjustment of 0.
  cspc.ListView_AdjustColumnWidth(lv, 0, Array({int32_t{1000}}));
  const double share = static_cast<float>((5000.0 - 240 - 1000) / 2);
  EXPECT_DOUBLE_EQ(lv->HeaderWidth(1), 1000);
  EXPECT_DOUBLE_EQ(lv->HeaderWidth(2), 1000);  // first + 0
  EXPECT_DOUBLE_EQ(lv->HeaderWidth(3), share);
  // A bad width changes no column.
  EXPECT_EQ(Raised([&] { cspc.ListView_AdjustColumnWidth(lv, 0, Array({int32_t{1}, "abc"})); }).Number(), LibError);
  // The rejected call asked for a first width of 1. Finding 1000 here shows that the whole array
  // is checked before a column is touched.
  EXPECT_DOUBLE_EQ(lv->HeaderWidth(1), 1000);
}

TEST_F(CtrlSpecFuncTest, SelectDirectoryUsesTheDialogAndRemembersTheChoice) {
  // Called without a dialog, the helper gives back the last remembered choice, which is empty as
  // long as nothing has been chosen.
  EXPECT_EQ(cspc.CommonDialog_SelectDirectory(), "");
  std::vector<ui::CommonDialog::Action> actions;
  // The dialog is a file dialog used for folders: the placeholder file name comes back behind the
  // folder and has to be cut off, leaving "/home/op/data/" with its separator.
  std::string answer = "/home/op/data/[ Do not enter a filename ]";
  bool accept = true;
  // The responder answers in place of a visible dialog and checks the settings it is opened with.
  // It captures locals by reference, so the old one must be put back before the test returns.
  auto old = ui::CommonDialog::SetResponder([&](ui::CommonDialog& d, ui::CommonDialog::Action a) {
    actions.push_back(a);
    EXPECT_EQ(d.Flags, 4);
    EXPECT_EQ(d.Filter, "Directories Only|.");
    EXPECT_EQ(d.FileName, "[ Do not enter a filename ]");
    if (accept) d.FileName = answer;
    return accept;
  });
  ui::CommonDialog dialog;
  // An empty title falls back to "Select Directory", while the start folder is passed on as given.
  EXPECT_EQ(cspc.CommonDialog_SelectDirectory(&dialog, Variant(""), Variant("/home")), "/home/op/data/");
  EXPECT_EQ(dialog.DialogTitle, "Select Directory");
  EXPECT_EQ(dialog.InitDir, "/home");
  EXPECT_EQ(cspc.CommonDialog_SelectDirectory(), "/home/op/data/");
  accept = false;
  // Cancelling returns an empty text and also wipes the remembered choice, as the next call
  // without a dialog shows.
  EXPECT_EQ(cspc.CommonDialog_SelectDirectory(&dialog, Variant("Pick")), "");
  EXPECT_EQ(dialog.DialogTitle, "Pick");
  EXPECT_EQ(cspc.CommonDialog_SelectDirectory(), "");
  // Five calls but two open actions: the three without a dialog must not open one.
  EXPECT_EQ(actions, (std::vector<ui::CommonDialog::Action>{ui::CommonDialog::ShowOpenAction,
                                                            ui::CommonDialog::ShowOpenAction}));
  ui::CommonDialog::SetResponder(old);
}

TEST_F(CtrlSpecFuncTest, ResizeWidthToCaptionMeasuresInTheButtonsFont) {
  // Every character measures 100 twips here, which makes the expected widths independent of the
  // installed fonts.
  auto old = hooks::SetTextMeasureHandler([](const hooks::FontSpec&, std::string_view text) {
    return hooks::TextExtent{100.0 * static_cast<double>(text.size()), 195};
  });
  auto* button = Add<QPushButton>("cmdGo");
  button->setText("ABCDEF");  // 600 twips
  // The margin is added twice to the caption's width. The default gives 600 + 2 x 195 = 990, and
  // in the next call the minimum of 1200 wins over the same 990. A margin given as text is
  // measured first: "XX" is 200 wide, so 600 + 2 x 200 = 1000, above the minimum of 900.
  cspc.CommandButton_ResizeWidthToCaption(button);
  EXPECT_DOUBLE_EQ(Get(button, "Width"), 990);
  cspc.CommandButton_ResizeWidthToCaption(button, Variant(int32_t{195}), Variant(int32_t{1200}));
  EXPECT_DOUBLE_EQ(Get(button, "Width"), 1200);
  cspc.CommandButton_ResizeWidthToCaption(button, Variant("XX"), Variant(int32_t{900}));
  EXPECT_DOUBLE_EQ(Get(button, "Width"), 1000);
  hooks::SetTextMeasureHandler(old);
}

TEST_F(CtrlSpecFuncTest, ListAndComboBoxesFindAndSelectQuietly) {
  auto* list = Add<QListWidget>("lstNames");
  auto* combo = Add<QComboBox>("cboNames");
  // List positions count from 0, so -1 stands for not found; an empty list gives it too.
  EXPECT_EQ(cspc.ListBox_FindInList(list, "x"), -1);
  list->addItems({"Alpha", "Beta"});
  combo->addItems({"Alpha", "Beta"});
  EXPECT_EQ(cspc.ListBox_FindInList(list, "BETA"), 1);
  EXPECT_EQ(cspc.ListBox_FindInList(combo, "alpha"), 0);
  int notices = 0;
  // The counter is connected before the selection changes, so that a change signal from either box
  // would be noticed. Callers rely on setting the index without starting their own change
  // handlers.
  QObject::connect(list, &QListWidget::currentRowChanged, [&] { ++notices; });
  QObject::connect(combo, &QComboBox::currentIndexChanged, [&] { ++notices; });
  cspc.ListBox_SetListIndex(list, 1);
  cspc.ComboBox_SetListIndex(combo, 1);
  EXPECT_EQ(list->currentRow(), 1);
  EXPECT_EQ(combo->currentIndex(), 1);
  cspc.ListBox_SetListIndex(list, -1);
  // 7 is past the last entry; the combo box ends up with no selection instead of keeping entry 1
  // or raising an error.
  cspc.ComboBox_SetListIndex(combo, 7);
  EXPECT_EQ(list->currentRow(), -1);
  EXPECT_EQ(combo->currentIndex(), -1);
  EXPECT_EQ(notices, 0);
}

TEST_F(CtrlSpecFuncTest, OptionButtonSelectedGivesTheFirstSetIndexOrMinusOne) {
  // The control array finds its elements by names of the form name(index), so the names built here
  // decide which button opts(2) returns.
  for (int i = 0; i < 3; ++i) Add<QRadioButton>("optMode(" + std::to_string(i) + ")");
  ui::ControlArray opts(form.get(), "optMode");
  EXPECT_EQ(cspc.OptionButton_Selected(opts), -1);
  ui::SetProperty(opts(2), "Value", Variant(true));
  EXPECT_EQ(cspc.OptionButton_Selected(opts), 2);
  // Elements without Value (a failure while walking) also give -1.
  Add<QPushButton>("cmdMixed(0)");
  // This button is set, yet the result is -1: the walk fails at element 0, a push button without
  // Value, before it gets here.
  Add<QRadioButton>("cmdMixed(1)")->setChecked(true);
  EXPECT_EQ(cspc.OptionButton_Selected(ui::ControlArray(form.get(), "cmdMixed")), -1);
  EXPECT_EQ(cspc.OptionButton_Selected(ui::ControlArray(form.get(), "nothing")), -1);
}

TEST_F(CtrlSpecFuncTest, ShowPageMovesTheChosenContainerOntoTheForm) {
  auto* tab = Add<ui::SSTab>("tabPages", 1000, 500, 6000, 4000);
  QWidget* pages[2];
  QGroupBox* frames[2];
  for (int i = 0; i < 2; ++i) {
    pages[i] = new QWidget;
    tab->addTab(pages[i], QString("Page %1").arg(i));
    frames[i] = Add<QGroupBox>("fraPage(" + std::to_string(i) + ")", 100, 400, 5000, 3000, pages[i]);
  }
  ui::ControlArray array(form.get(), "fraPage");
  // The frame's direct parent is the page widget, but its container is reported as the tab control
  // itself.
  EXPECT_EQ(ui::ContainerOf(frames[1]), tab);
  // Moving the frame to the form keeps its place on the screen by adding the tab's position: Left
  // 1000 + 100 = 1100, Top 500 + 400 = 900. The tab and the other frame are hidden, while the tab
  // still records page 1 as current.
  cspc.SSTab_ShowPage(tab, array, 1);
  EXPECT_EQ(ui::ContainerOf(frames[1]), form.get());
  EXPECT_DOUBLE_EQ(Get(frames[1], "Left"), 1100);
  EXPECT_DOUBLE_EQ(Get(frames[1], "Top"), 900);
  EXPECT_TRUE(ui::GetProperty(frames[1], "Visible").ToBool());
  EXPECT_FALSE(ui::GetProperty(frames[0], "Visible").ToBool());
  EXPECT_FALSE(ui::GetProperty(tab, "Visible").ToBool());
  EXPECT_EQ(tab->Tab(), 1);
  // Shown again: already on the form, only made visible.
  frames[1]->hide();
  // The frame's container is now the form, so the tab's offset must not be added again; a second
  // move would give Left 2100.
  cspc.SSTab_ShowPage(tab, array, 1);
  EXPECT_TRUE(ui::GetProperty(frames[1], "Visible").ToBool());
  EXPECT_DOUBLE_EQ(Get(frames[1], "Left"), 1100);
}

TEST_F(CtrlSpecFuncTest, ToolbarShortcutsNeedAltAlone) {
  auto* bar = Add<QToolBar>("tbrMain");
  QAction* edit = bar->addAction("&Edit");
  QAction* file = bar->addAction("&File");
  // A button matches when the letter after the ampersand in its caption equals the key and the
  // shift state is exactly 4. 'F' with 4 finds "&File", the same key with 2 finds nothing, and 'X'
  // belongs to no caption.
  struct Case {
    int16_t keyCode, shift;
    QAction* expected;
  } cases[] = {{'F', 4, file}, {'E', 4, edit}, {'F', 2, nullptr}, {18, 4, nullptr}, {'X', 4, nullptr}};
  for (const auto& c : cases)
    EXPECT_EQ(cspc.Toolbar_FindActiveShortcutButton(bar, c.keyCode, c.shift), c.expected) << c.keyCode << " " << c.shift;
}

}  // namespace
