// The list view widget and its wrappers clsUtil_ListViewCtrl / clsUtil_ListViewRepCtrl.
#include <QHeaderView>

#include "ControlTestSupport.h"
#include "toolbox/ui/ListView.h"
#include "toolbox/ui/clsUtil_ListViewCtrl.h"

using namespace Toolbox37;
using testsupport::Raised;

namespace {

// Gives each test a list view with three columns. Rows count from 1; column 0 is the item's own
// text, and columns 1 and 2 are its further cells.
class ListViewTest : public testsupport::ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    lv = Add<ui::ListView>("lsvInfo", 0, 0, 6000, 3000);
    for (const char* h : {"Name", "A", "B"}) lv->AddHeader(h);
  }
  static VariantArray Array(std::vector<Variant> items) {
    VariantArray a;
    a.Items = std::move(items);
    return a;
  }
  std::vector<std::string> Row(int32_t row) {
    return {lv->ItemText(row, 0), lv->ItemText(row, 1), lv->ItemText(row, 2)};
  }
  ui::ListView* lv = nullptr;
};

TEST_F(ListViewTest, AddItemAppendsOrTakesATrailingNumberAsThePosition) {
  clsUtil_ListViewCtrl c;
  c.AddItem(lv, "A", Array({"x", "y"}));
  EXPECT_EQ(Row(1), (std::vector<std::string>{"A", "x", "y"}));
  // The number at the end of the array is used up as the position and not written to a cell, so B
  // becomes row 1 with an empty last cell and A slides to row 2.
  c.AddItem(lv, "B", Array({"x", int16_t{1}}));
  EXPECT_EQ(Row(1), (std::vector<std::string>{"B", "x", ""}));
  EXPECT_EQ(Row(2), (std::vector<std::string>{"A", "x", "y"}));
  EXPECT_EQ(c.Count(lv).ToLong(), 2);
  // Neither an empty array nor a position beyond the rows leaves a half-made row behind: the count
  // stays 2.
  EXPECT_EQ(Raised([&] { c.AddItem(lv, "C", VariantArray()); }).Number(), errSubscriptOutOfRange);
  EXPECT_EQ(Raised([&] { c.AddItem(lv, "C", Array({int16_t{9}})); }).Number(), ui::kErrIndexOutOfBounds);
  EXPECT_EQ(c.Count(lv).ToLong(), 2);
}

TEST_F(ListViewTest, CellsSelectionAndRemoval) {
  clsUtil_ListViewCtrl c;
  c.AddItem(lv, "A", Array({"x", "y"}));
  c.AddItem(lv, "B", Array({"u", "v"}));
  EXPECT_EQ(c.Item(lv, 2), "B");
  EXPECT_EQ(c.Item(lv, 2, 2), "v");
  c.Item(lv, 1, 0, "A2");
  c.Item(lv, 1, 2, "y2");
  EXPECT_EQ(Row(1), (std::vector<std::string>{"A2", "x", "y2"}));
  EXPECT_FALSE(c.Selected(lv, 2));
  c.Selected(lv, 2, true);
  EXPECT_TRUE(c.Selected(lv, 2));
  c.Selected(lv, 1, true);  // one row selected at a time
  EXPECT_FALSE(c.Selected(lv, 2));
  // Outside the rows or the columns: the list view's errors.
  EXPECT_EQ(Raised([&] { c.Item(lv, 3); }).Number(), ui::kErrIndexOutOfBounds);
  // Three headers allow the columns 0 to 2. A wrong column raises a different error from a wrong
  // row.
  EXPECT_EQ(Raised([&] { c.Item(lv, 1, 3); }).Number(), errInvalidPropertyValue);
  c.RemoveItem(lv, 1);
  EXPECT_EQ(c.Item(lv, 1), "B");
  c.Clear(lv);
  EXPECT_EQ(c.Count(lv).ToLong(), 0);
}

TEST_F(ListViewTest, TheBoundWrapperShowsAReportWithGridLines) {
  clsUtil_ListViewRepCtrl r;
  // The wrapper works on the list view given to Control(), so calls before that raise
  // errObjectNotSet. Binding also switches the view to a report, which brings the headers into
  // sight.
  EXPECT_EQ(Raised([&] { r.Count(); }).Number(), errObjectNotSet);
  EXPECT_FALSE(lv->header()->isVisibleTo(lv));
  r.Control(lv);
  EXPECT_EQ(r.Control(), lv);
  EXPECT_EQ(lv->View(), ui::ListView::lvwReport);
  EXPECT_TRUE(lv->GridLines());
  EXPECT_TRUE(lv->header()->isVisibleTo(lv));

  // A single value fills the first column as text, while an array fills one column per element.
  // The position is a separate argument here.
  r.AddItem(Variant(int32_t{5}));
  VariantArray abc = Array({"a", "b", "c"});
  r.AddItem(Variant(abc));
  // Inserted at row 2, this row pushes the earlier a, b, c row down to 3, which is the one edited
  // below.
  r.AddItem(Variant(abc), 2, "key2");
  EXPECT_EQ(r.Count().ToLong(), 3);
  EXPECT_EQ(Row(1), (std::vector<std::string>{"5", "", ""}));
  EXPECT_EQ(Row(2), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(r.Item(3, 1), "b");
  r.Item(3, 1, "B");
  EXPECT_EQ(r.Item(3, 1), "B");
  // Keys are compared without regard to case, so KEY2 collides with key2.
  EXPECT_EQ(Raised([&] { r.AddItem(Variant("dup"), 0, "KEY2"); }).Number(), ui::kErrKeyNotUnique);

  // Icons come from the image list; check boxes on every row.
  ui::ImageList icons;
  icons.Add(QIcon(), "one");
  EXPECT_EQ(Raised([&] { r.AddItem(Variant("icon"), 0, "", 1); }).Number(), ui::kErrImageListNotSet);
  r.IconList(&icons);
  // Position 0 appends, so the new row is the last one, at Count(). An image number is accepted
  // only once an image list has been set.
  r.AddItem(Variant("icon"), 0, "", 1);
  EXPECT_EQ(lv->ItemSmallIcon(r.Count().ToLong()).ToLong(), 1);
  r.CheckBoxes(true);
  // Switching the check boxes on leaves the existing rows unchecked.
  EXPECT_FALSE(lv->ItemChecked(1));
  r.Selected(1, true);
  EXPECT_TRUE(r.Selected(1));
  r.RemoveItem(1);
  r.Clear();
  EXPECT_EQ(r.Count().ToLong(), 0);
}

}  // namespace
