/*
 * Tests two kinds of feeder that supply rows to a virtual list: a ring that keeps the newest lines
 * and an array that grows. A feeder pushes row counts and scroll positions to its control, and row
 * text travels the other way, asked for by number through Event_QueryItem. The first tests bind
 * feeders to a recording fake, so the exact sequence of pushes can be compared; the later ones use
 * a real CSVList and read its model. Control has to be called before items are added, and a ring
 * also needs BufferSize before its first line.
 */
#include <QApplication>
#include <QScrollBar>

#include <map>
#include <string>
#include <vector>

#include "UiTest.h"
#include "toolbox/core/tests/TestSupport.h"
#include "toolbox/ui/CSVList.h"
#include "toolbox/ui/clsUtil_RingVLBCtrl.h"
#include "toolbox/ui/clsUtil_VirListBoxCtrl.h"

using namespace Toolbox37;
using Toolbox37::testsupport::Raises;

namespace {

// A list control that records what the feeders tell it.
class FakeList : public VirtualListControl {
 public:
  int32_t ListCount() const override { return count; }
  void ListCount(int32_t value) override {
    count = value;
    calls.push_back("ListCount=" + std::to_string(value));
  }
  int32_t TopIndex() const override { return top; }
  void TopIndex(int32_t value) override {
    top = value;
    // Stored unclamped, so a test sees exactly the number the feeder sent, even one past the last
    // row.
    calls.push_back("TopIndex=" + std::to_string(value));
  }
  void CacheSize(int32_t value) override { calls.push_back("CacheSize=" + std::to_string(value)); }
  void HScroll(bool value) override { calls.push_back(value ? "HScroll=T" : "HScroll=F"); }
  void Clear() override {
    // Only the count and the selection are reset; top and index keep their last values.
    count = 0;
    selected.clear();
    calls.push_back("Clear");
  }
  int32_t ListIndex() const override { return index; }
  // Not logged, like Selected below: the call lists compared in the tests hold only count, scroll,
  // cache and clear traffic.
  void ListIndex(int32_t value) override { index = value; }
  int32_t SelCount() const override {
    int32_t n = 0;
    // Rows that were deselected stay in the map as false, so the map's size would count too many.
    for (const auto& [row, on] : selected) n += on ? 1 : 0;
    return n;
  }
  bool Selected(int32_t row) const override {
    // Looks the row up without inserting it; a row never touched reads as not selected.
    auto it = selected.find(row);
    return it != selected.end() && it->second;
  }
  void Selected(int32_t row, bool value) override { selected[row] = value; }

  int32_t count = 0, top = 0, index = -1;
  std::map<int32_t, bool> selected;
  std::vector<std::string> calls;
};

// The rows the control would show, asked of the feeder.
template <class Feeder>
std::vector<std::string> Rows(const Feeder& feeder, int32_t n) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < n; ++i) {
    // A fresh string for each row, so a row the feeder leaves untouched comes out empty instead of
    // repeating the one before.
    std::string text;
    feeder.Event_QueryItem(i, text);
    out.push_back(text);
  }
  return out;
}

std::vector<std::string> Lines(int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back("line " + std::to_string(i));
  return out;
}

}  // namespace

TEST(RingFeeder, BindingClearsAndEveryLineScrollsToTheEnd) {
  FakeList list;
  clsUtil_VirListBoxCtrl2 ring;
  ring.Control(&list);
  EXPECT_EQ(list.calls, (std::vector<std::string>{"HScroll=T", "HScroll=F", "HScroll=T", "CacheSize=0", "ListCount=0"}));
  ring.BufferSize(3);
  // Drops what binding and BufferSize logged, so that the next comparison covers the five AddItem
  // calls alone.
  list.calls.clear();
  for (const char* s : {"a", "b", "c", "d", "e"}) ring.AddItem(s);
  // Once full, only the scroll position is set.
  EXPECT_EQ(list.calls, (std::vector<std::string>{"ListCount=1", "TopIndex=3", "ListCount=2", "TopIndex=3",
                                                  "ListCount=3", "TopIndex=3", "TopIndex=3", "TopIndex=3"}));
  // Row 0 is the oldest line still held: with three slots "d" replaces "a" and "e" replaces "b",
  // which leaves c, d, e.
  EXPECT_EQ(Rows(ring, 3), (std::vector<std::string>{"c", "d", "e"}));
  EXPECT_EQ(ring.ItemCount(), 3);
}

TEST(RingFeeder, ThousandSlotsWrapOntoTheOldestLine) {
  FakeList list;
  clsUtil_RingVLBCtrl ring;
  ring.Control(&list);
  ring.BufferSize(1000);
  for (const auto& s : Lines(1, 1000)) ring.AddItem(s);
  EXPECT_EQ(list.count, 1000);
  EXPECT_EQ(Rows(ring, 1000), Lines(1, 1000));
  ring.AddItem("line 1001");
  EXPECT_EQ(list.count, 1000);
  // The scroll target is the buffer size, one past the last row number 999, and not the index of a
  // row.
  EXPECT_EQ(list.top, 1000);
  EXPECT_EQ(Rows(ring, 1000), Lines(2, 1001));
}

TEST(RingFeeder, LockFreezesTheDisplayAndUnlockCatchesUp) {
  struct Case {
    int32_t buffer, before, during;
    int32_t frozenCount, unlockedCount;
    std::vector<std::string> unlockedRows;
  } cases[] = {
      {100, 10, 2, 10, 12, Lines(1, 12)},
      // The live ring wraps while locked: the frozen rows stay, unlocking shows the newest lines.
      {5, 4, 3, 4, 5, Lines(3, 7)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.buffer);
    FakeList list;
    clsUtil_VirListBoxCtrl2 ring;
    ring.Control(&list);
    ring.BufferSize(c.buffer);
    for (const auto& s : Lines(1, c.before)) ring.AddItem(s);
    ring.Locked(true);
    ring.Locked(true);  // no second snapshot
    list.calls.clear();
    for (const auto& s : Lines(c.before + 1, c.before + c.during)) ring.AddItem(s);
    EXPECT_TRUE(list.calls.empty());
    EXPECT_EQ(list.count, c.frozenCount);
    // While locked, ItemCount and the row queries answer from the snapshot, not from the ring that
    // goes on filling.
    EXPECT_EQ(ring.ItemCount(), c.frozenCount);
    EXPECT_EQ(Rows(ring, c.frozenCount), Lines(1, c.before));
    ring.Locked(false);
    // Unlocking sends one count and one scroll, however many lines came in meanwhile. The first
    // case gives ListCount=12 and TopIndex=100, since the scroll target is again the buffer size
    // and not the count.
    EXPECT_EQ(list.calls, (std::vector<std::string>{"ListCount=" + std::to_string(c.unlockedCount),
                                                    "TopIndex=" + std::to_string(c.buffer)}));
    EXPECT_EQ(Rows(ring, c.unlockedCount), c.unlockedRows);
  }
}

TEST(RingFeeder, ClearWhileLockedUnlocksWithAnEmptyList) {
  FakeList list;
  clsUtil_RingVLBCtrl ring;
  ring.Control(&list);
  ring.BufferSize(10);
  for (const auto& s : Lines(1, 4)) ring.AddItem(s);
  // Added before the lock, so the marker belongs to the snapshot and is its last row, number 4.
  ring.AddItem("----Locked----");
  ring.Locked(true);
  EXPECT_EQ(Rows(ring, 5).back(), "----Locked----");
  ring.Clear();
  EXPECT_FALSE(ring.Locked());
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(ring.ItemCount(), 0);
  // The buffer size survives Clear: the line is accepted without another BufferSize call, and it
  // reaches the control at once because the lock is gone.
  ring.AddItem("x");
  EXPECT_EQ(list.count, 1);
  EXPECT_EQ(Rows(ring, 1), (std::vector<std::string>{"x"}));
}

TEST(RingFeeder, LimitsRaiseInsteadOfReachingOutside) {
  clsUtil_RingVLBCtrl unbound;
  EXPECT_TRUE(Raises([&] { unbound.Clear(); }, errObjectNotSet));
  EXPECT_TRUE(Raises([&] { unbound.BufferSize(5); }, errObjectNotSet));
  FakeList list;
  clsUtil_RingVLBCtrl ring;
  ring.Control(&list);
  // Bound but without a buffer size there is no slot to write to, which is a different error from
  // the missing control above.
  EXPECT_TRUE(Raises([&] { ring.AddItem("no buffer"); }, errSubscriptOutOfRange));
  ring.BufferSize(3);
  ring.AddItem("a");
  std::string text;
  // Three slots make row 3 the first one outside, although only one line has been added.
  EXPECT_TRUE(Raises([&] { ring.Event_QueryItem(3, text); }, errSubscriptOutOfRange));
  EXPECT_TRUE(Raises([&] { ring.Event_QueryItem(-2, text); }, errSubscriptOutOfRange));
}

TEST(ArrayFeeder, ItemsAreFollowedByOneEmptyRow) {
  FakeList list;
  clsUtil_VirListBoxCtrl feeder;
  feeder.Control(&list);
  // Binding an array feeder empties the control through Clear, where the ring sets ListCount to 0.
  EXPECT_EQ(list.calls, (std::vector<std::string>{"HScroll=T", "HScroll=F", "HScroll=T", "Clear", "CacheSize=0"}));
  for (const char* s : {"one", "two", "three"}) feeder.AddItem(s);
  EXPECT_EQ(list.count, 4);
  EXPECT_EQ(feeder.ListCount(), 3);
  EXPECT_EQ(Rows(feeder, 4), (std::vector<std::string>{"one", "two", "three", ""}));
  feeder.RemoveItem(0);
  // After a removal the control has exactly as many rows as there are items; the extra empty row
  // that AddItem leaves is not there.
  EXPECT_EQ(list.count, 2);
  EXPECT_EQ(Rows(feeder, 2), (std::vector<std::string>{"two", "three"}));
  feeder.List(1, "THREE");
  EXPECT_EQ(feeder.List(1), "THREE");
  feeder.Clear();
  EXPECT_EQ(feeder.ListCount(), 0);
  EXPECT_EQ(feeder.MaxSize(), 200);
}

TEST(ArrayFeeder, StoreGrowsBy200ThenByAQuarterHalvesToEven) {
  FakeList list;
  clsUtil_VirListBoxCtrl feeder;
  feeder.Control(&list);
  std::vector<int32_t> capacities;
  // 1952 items fill the last capacity exactly, so the final add must not cause another step.
  for (int i = 0; i < 1952; ++i) {
    int32_t before = feeder.MaxSize();
    feeder.AddItem(std::to_string(i));
    if (feeder.MaxSize() != before) capacities.push_back(feeder.MaxSize());
  }
  // Steps of 200 up to 1000, then a quarter more each time. 1250 * 1.25 = 1562.5 becomes 1562 and
  // 1562 * 1.25 = 1952.5 becomes 1952; rounding halves up would give 1563 instead.
  EXPECT_EQ(capacities, (std::vector<int32_t>{200, 400, 600, 800, 1000, 1250, 1562, 1952}));
  EXPECT_EQ(feeder.List(1951), "1951");
  EXPECT_EQ(feeder.List(0), "0");
}

TEST(ArrayFeeder, RemoveSelectedCompactsAndDeselects) {
  FakeList list;
  clsUtil_VirListBoxCtrl feeder;
  feeder.Control(&list);
  for (const char* s : {"r0", "r1", "r2", "r3", "r4"}) feeder.AddItem(s);
  list.Selected(1, true);
  list.Selected(3, true);
  list.Selected(5, true);  // the empty row: not an item
  feeder.RemoveSelected();
  EXPECT_EQ(feeder.ListCount(), 3);
  EXPECT_EQ(list.count, 3);
  EXPECT_EQ(Rows(feeder, 3), (std::vector<std::string>{"r0", "r2", "r4"}));
  EXPECT_FALSE(list.Selected(1));
  EXPECT_FALSE(list.Selected(3));
  // Row 5 is still selected: five items occupy rows 0 to 4, so the removal skipped it, and the
  // fake does not drop selections when its count shrinks.
  EXPECT_EQ(feeder.SelCount(), 1);
  EXPECT_TRUE(feeder.Selected(5));
}

TEST(ArrayFeeder, LimitsRaise) {
  clsUtil_VirListBoxCtrl unbound;
  EXPECT_TRUE(Raises([&] { unbound.AddItem("x"); }, errObjectNotSet));
  EXPECT_TRUE(Raises([&] { (void)unbound.ListIndex(); }, errObjectNotSet));
  FakeList list;
  clsUtil_VirListBoxCtrl feeder;
  feeder.Control(&list);
  feeder.AddItem("a");
  feeder.AddItem("b");
  EXPECT_TRUE(Raises([&] { feeder.RemoveItem(2); }, errSubscriptOutOfRange));
  EXPECT_TRUE(Raises([&] { feeder.RemoveItem(-1); }, errSubscriptOutOfRange));
  // 201 lies beyond the capacity of 200 that the first AddItem allocated.
  EXPECT_TRUE(Raises([&] { (void)feeder.List(201); }, errSubscriptOutOfRange));
  // A capacity below the two stored items is refused, and the checks that follow show that neither
  // the items nor the capacity changed.
  EXPECT_TRUE(Raises([&] { feeder.MaxSize(1); }, errSubscriptOutOfRange));
  EXPECT_EQ(feeder.ListCount(), 2);
  EXPECT_EQ(feeder.MaxSize(), 200);
}

// Based on the window fixture for its recorded message boxes and its clean-up of windows; gtest
// builds a new fixture for each test, so `boxes` starts empty.
class CSVListTest : public uitest::UiTest {};

TEST_F(CSVListTest, RingFeederGetItemOnlyTellsItIsNotAvailable) {
  // Left unbound on purpose: GetItem needs no control, it shows the message and returns an empty
  // string.
  clsUtil_RingVLBCtrl ring;
  EXPECT_EQ(ring.GetItem(7), "");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "GetItem_: future function - not implemented yet");
  EXPECT_EQ(boxes[0].Style, hooks::mbOKOnly);
}


TEST_F(CSVListTest, RowsComeFromTheFeederAndSelectionPassesThrough) {
  CSVList list;
  clsUtil_VirListBoxCtrl feeder;
  // The list holds no text of its own here; this connection lets the feeder answer for each row it
  // needs.
  list.QueryItem.Connect([&](int32_t item, std::string& text) { feeder.Event_QueryItem(item, text); });
  feeder.Control(&list);
  EXPECT_EQ(list.CacheSize(), 0);
  EXPECT_TRUE(list.HScroll());
  for (const char* s : {"A & B", "<b>x</b>", "c"}) feeder.AddItem(s);
  ASSERT_EQ(list.model()->rowCount(), 4);
  // Ampersands and markup must arrive unchanged, as plain text.
  EXPECT_EQ(list.model()->index(0, 0).data().toString(), "A & B");
  EXPECT_EQ(list.model()->index(1, 0).data().toString(), "<b>x</b>");
  EXPECT_EQ(list.model()->index(3, 0).data().toString(), "");
  feeder.ListIndex(2);
  EXPECT_EQ(feeder.ListIndex(), 2);
  list.Selected(0, true);
  // Setting ListIndex to 2 also selected that row, so with row 0 there are two. RemoveSelected
  // below therefore takes "A & B" and "c" and leaves the middle item.
  EXPECT_EQ(feeder.SelCount(), 2);
  EXPECT_TRUE(feeder.Selected(0));
  EXPECT_FALSE(feeder.Selected(99));  // beyond the rows: not selected
  feeder.RemoveSelected();
  EXPECT_EQ(list.ListCount(), 1);
  EXPECT_EQ(list.model()->index(0, 0).data().toString(), "<b>x</b>");
  EXPECT_EQ(list.SelCount(), 0);
  feeder.ListIndex(-1);
  EXPECT_EQ(list.ListIndex(), -1);
  // One row is left, so index 1 is already outside, while -1 was accepted above as "no row".
  EXPECT_TRUE(Raises([&] { list.ListCount(-1); }, errInvalidPropertyValue));
  EXPECT_TRUE(Raises([&] { list.Selected(5, true); }, errInvalidPropertyArrayIndex));
  EXPECT_TRUE(Raises([&] { list.ListIndex(1); }, errInvalidPropertyValue));
}

TEST_F(CSVListTest, AFullRingRepaintsRotatedRowsAtTheEnd) {
  CSVList list;
  // Small enough that 50 rows do not fit; otherwise there would be nothing to scroll and TopIndex
  // would stay 0.
  list.resize(200, 120);
  clsUtil_VirListBoxCtrl2 ring;
  std::vector<int32_t> asked;
  list.QueryItem.Connect([&](int32_t item, std::string& text) {
    asked.push_back(item);
    ring.Event_QueryItem(item, text);
  });
  ring.Control(&list);
  ring.BufferSize(50);
  for (const auto& s : Lines(1, 50)) ring.AddItem(s);
  list.show();
  QCoreApplication::processEvents();
  const int32_t top = list.TopIndex();
  EXPECT_GT(top, 0);
  // The ring asked for row 50, which the real list limits to the end of its scroll range.
  EXPECT_EQ(top, list.verticalScrollBar()->maximum());
  EXPECT_EQ(list.model()->index(49, 0).data().toString(), "line 50");
  // The count stays; the rows shift by one line and are asked for again.
  asked.clear();
  ring.AddItem("line 51");
  QCoreApplication::processEvents();
  EXPECT_EQ(list.ListCount(), 50);
  EXPECT_EQ(list.TopIndex(), top);
  // Checked before the model is read below, because such a read can itself ask for row 49 and hide
  // a missing repaint.
  EXPECT_NE(std::find(asked.begin(), asked.end(), 49), asked.end());
  EXPECT_EQ(list.model()->index(49, 0).data().toString(), "line 51");
  EXPECT_EQ(list.model()->index(0, 0).data().toString(), "line 2");
}

TEST_F(CSVListTest, AFailingHandlerLeavesTheRowEmpty) {
  CSVList list;
  // The error raised in the handler must not escape from the model's data call; the row simply
  // reads as empty.
  list.QueryItem.Connect([](int32_t, std::string&) { RaisePlatform(errSubscriptOutOfRange, "Event_QueryItem"); });
  list.ListCount(2);
  EXPECT_EQ(list.model()->index(1, 0).data().toString(), "");
}
