// Control groups and the layout helpers (Utl.CPos).
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ControlTestSupport.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/LibState.h"
#include "toolbox/ui/LineControl.h"
#include "toolbox/ui/clsUtil_ControlGroup.h"
#include "toolbox/ui/clsUtil__Controls.h"
#include "toolbox/ui/clsUtil__CtrlPosAndFmt.h"

using namespace Toolbox37;
using testsupport::Raised;

namespace {

// Fixture for control groups and the layout helper. Controls are added with left, top, width and
// height, and the expected values below follow from those numbers.
class LayoutTest : public testsupport::ControlTest {
 protected:
  clsUtil__CtrlPosAndFmt& cpos = detail::Internal<clsUtil__CtrlPosAndFmt>();
  // Wraps a group as an object Variant, so that it can stand in an item list beside single
  // controls.
  static Variant G(const std::shared_ptr<clsUtil_ControlGroup>& g) { return Variant::Object(g); }
};

// With no members Left and Top return the largest int32_t, and Width and Height raise an overflow
// instead of returning a size, so a caller has to look at Count first.
TEST_F(LayoutTest, AnEmptyGroup) {
  clsUtil_ControlGroup g;
  EXPECT_EQ(g.Count(), 0);
  EXPECT_EQ(g.Name(), "ControlsGroup");
  EXPECT_EQ(g.Left(), 2147483647);
  EXPECT_EQ(g.Top(), 2147483647);
  EXPECT_EQ(Raised([&] { g.Width(); }).Number(), errOverflow);
  EXPECT_EQ(Raised([&] { g.Height(); }).Number(), errOverflow);
  g.Left(10);  // nothing to move
  g.Top(10);
  EXPECT_EQ(Raised([&] { g.Item(0); }).Number(), errSubscriptOutOfRange);
}

TEST_F(LayoutTest, AGroupEnclosesAndMovesItsControls) {
  auto* label = Add<QLabel>("lblName", 100, 200, 500, 300);
  auto* text = Add<QLineEdit>("txtName", 700, 150, 1000, 300);
  clsUtil_ControlGroup g;
  g.Add({V(label), V(text)});
  // The group's box runs from the smallest left and top to the largest right and bottom edge:
  // width max(600, 1700) - 100 = 1600, height max(500, 450) - 150 = 350.
  EXPECT_EQ(g.Left(), 100);
  EXPECT_EQ(g.Top(), 150);
  EXPECT_EQ(g.Width(), 1600);
  EXPECT_EQ(g.Height(), 350);
  // Setting an edge shifts every member by the same amount and keeps their distances: Top goes
  // from 150 to 1000, so 850 is added to both; Left then goes from 100 to 0, so 100 is taken off
  // both.
  g.Top(1000);
  EXPECT_DOUBLE_EQ(Get(label, "Top"), 1050);
  EXPECT_DOUBLE_EQ(Get(text, "Top"), 1000);
  g.Left(0);
  EXPECT_DOUBLE_EQ(Get(label, "Left"), 0);
  EXPECT_DOUBLE_EQ(Get(text, "Left"), 600);
  EXPECT_EQ(ui::ControlOf(g.Item(1)), label);
  // The collection is the group's own.
  g.Items()->Remove(1);
  EXPECT_EQ(g.Count(), 1);
}

TEST_F(LayoutTest, EdgesAreRoundedHalfToEven) {
  auto* a = Add<QLabel>("lblA", 100.5, 0, 200, 100);
  auto* b = Add<QLabel>("lblB", 1001.5, 0, 100, 100);
  clsUtil_ControlGroup g;
  g.Add({V(a), V(b)});
  // The left edge 100.5 goes to the even 100, and both edges are rounded before they are
  // subtracted. The width is therefore 1002, although the unrounded edges lie 1001 apart.
  EXPECT_EQ(g.Left(), 100);
  EXPECT_EQ(g.Width(), 1102 - 100);  // 1101.5 -> 1102
}

TEST_F(LayoutTest, RemoveTakesTheFirstOccurrenceAndNestedGroupsMoveBothWays) {
  auto* a = Add<QLabel>("lblA", 0, 0, 100, 100);
  auto* b = Add<QLabel>("lblB", 500, 500, 100, 100);
  clsUtil_ControlGroup g;
  g.Add({V(a), V(b), V(a)});
  // Only one entry goes: the first a is taken out, which leaves b, a. The number 3 removes nothing
  // and raises no error.
  g.Remove({V(a), Variant(int32_t{3})});
  ASSERT_EQ(g.Count(), 2);
  EXPECT_EQ(ui::ControlOf(g.Item(1)), b);
  EXPECT_EQ(ui::ControlOf(g.Item(2)), a);
  g.RemoveAll();
  EXPECT_EQ(g.Count(), 0);

  auto inner = std::make_shared<clsUtil_ControlGroup>();
  inner->Add({V(b)});
  clsUtil_ControlGroup outer;
  outer.Add({V(a), G(inner)});
  // The nested group moves with the outer one as a unit, so b stays 500 away from a in both
  // directions: 0 and 500 become 1000 and 1500, then 2000 and 2500.
  outer.Left(1000);
  outer.Top(2000);
  EXPECT_DOUBLE_EQ(Get(a, "Left"), 1000);
  EXPECT_DOUBLE_EQ(Get(b, "Left"), 1500);
  EXPECT_DOUBLE_EQ(Get(a, "Top"), 2000);
  EXPECT_DOUBLE_EQ(Get(b, "Top"), 2500);
}

TEST_F(LayoutTest, TheGroupListingNamesEveryMember) {
  clsUtil_ControlGroup g;
  g.Add({V(Add<QPushButton>("optMode(0)")), V(Add<QPushButton>("optMode(1)")), V(Add<QPushButton>("cmdOK"))});
  // All names go into a single box in the order they were added, each followed by a line break,
  // the last one too.
  g.xShowAllItemsByNameAndIndex();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "optMode(0)\noptMode(1)\ncmdOK\n");
  EXPECT_EQ(boxes[0].Title, "xShowAllItemsByNameAndIndex");
}

TEST_F(LayoutTest, AlignToTheFirstItemOrAGivenLine) {
  auto* t1 = Add<QLineEdit>("txt1", 120, 0);
  auto* t2 = Add<QLineEdit>("txt2", 600, 500);
  auto* t3 = Add<QLineEdit>("txt3", 975, 1000);
  // Without a number at the end, the first item's own edge is the line, here 120.
  cpos.Align(ctl_Lefts_, {V(t1), V(t2), V(t3)});
  for (QWidget* t : {t1, t2, t3}) EXPECT_DOUBLE_EQ(Get(t, "Left"), 120);
  // A number at the end is the line itself and not an item, so the first control moves to it as
  // well.
  cpos.Align(ctl_Lefts_, {V(t1), V(t2), V(t3), Variant(int32_t{300})});
  for (QWidget* t : {t1, t2, t3}) EXPECT_DOUBLE_EQ(Get(t, "Left"), 300);

  // Centres: the line is 600.5 rounded to the even 600; half sizes are not rounded.
  auto* button = Add<QPushButton>("cmdGo", 100, 0, 1001, 360);
  auto* label = Add<QLabel>("lblGo", 0, 500, 500, 200);
  // The centre is 100 + 1001 / 2 = 600.5, rounded to 600. The label lands at 600 - 250 = 350 and
  // the button, though it gave the line, shifts to 600 - 500.5 = 99.5.
  cpos.Align(ctl_HorizontalCenters_, {V(button), V(label)});
  EXPECT_DOUBLE_EQ(Get(label, "Left"), 350);
  EXPECT_DOUBLE_EQ(Get(button, "Left"), 99.5);

  // A collection is opened, a group is one item moved as a whole.
  auto group = std::make_shared<clsUtil_ControlGroup>();
  group->Add({V(t1), V(t2)});  // 300 .. 1500
  // The group's right edge goes from 1500 to 5000, so both members move by 3500, from 300 to 3800.
  cpos.Align(ctl_Rights_, {G(group), Variant(int32_t{5000})});
  EXPECT_DOUBLE_EQ(Get(t1, "Left"), 3800);
  EXPECT_DOUBLE_EQ(Get(t2, "Left"), 3800);
  cpos.Align(ctl_Tops_, {Variant::Object(detail::Internal<clsUtil__Controls>().TaggedControls(*group->Items(), "")),
                         Variant(int32_t{42})});
  EXPECT_DOUBLE_EQ(Get(t2, "Top"), 42);

  // The label is 200 high, so its top has to be 1360 - 200 = 1160.
  cpos.Align(ctl_Buttoms_, {V(t3), V(label)});  // bottom of t3: 1360
  EXPECT_DOUBLE_EQ(Get(label, "Top"), 1160);
}

TEST_F(LayoutTest, FindTakesTheFirstOfEquals) {
  auto* a = Add<QLabel>("lblA", 500, 100, 900, 300);
  auto* b = Add<QLabel>("lblB", 100, 900, 900, 500);
  auto* c = Add<QLabel>("lblC", 200, 50, 700, 300);
  // The tie is in the widths: a and b are both 900 wide and a is listed first. The other modes
  // each have a single winner, for example the right edges 1400, 1000 and 900.
  struct Case {
    int32_t mode;
    QWidget* expected;
  } cases[] = {{ctl_Widest_, a},   {ctl_Heightest_, b}, {ctl_LeftMost_, b},
               {ctl_TopMost_, c}, {ctl_RightMost_, a}, {ctl_ButtomMost_, b}};
  for (const auto& k : cases) EXPECT_EQ(ui::ControlOf(cpos.Find(k.mode, {V(a), V(b), V(c)})), k.expected) << k.mode;
}

TEST_F(LayoutTest, FormatSizesAndGaps) {
  auto* b1 = Add<QPushButton>("cmd1", 0, 0, 1000, 300);
  auto* b2 = Add<QPushButton>("cmd2", 1100, 0, 800, 400);
  auto* b3 = Add<QPushButton>("cmd3", 3000, 0, 900, 500);
  // Without a number the gap between the first two controls is the measure: 1100 - 1000 = 100. The
  // third then starts at 1100 + 800 + 100 = 2000.
  cpos.Format(ctl_MakeEqualHorizontalSpacing_, {V(b1), V(b2), V(b3)});
  EXPECT_DOUBLE_EQ(Get(b1, "Left"), 0);
  EXPECT_DOUBLE_EQ(Get(b2, "Left"), 1100);
  EXPECT_DOUBLE_EQ(Get(b3, "Left"), 2000);
  // The number at the end replaces the measured gap. With 0 the controls touch: 0 + 1000 = 1000,
  // then 1000 + 800 = 1800.
  cpos.Format(ctl_MakeEqualHorizontalSpacing_, {V(b1), V(b2), V(b3), Variant(int32_t{0})});
  EXPECT_DOUBLE_EQ(Get(b2, "Left"), 1000);
  EXPECT_DOUBLE_EQ(Get(b3, "Left"), 1800);
  EXPECT_DOUBLE_EQ(Get(b3, "Top"), 0);  // only Left changes

  // The first control listed stays where it is and the next is placed below it: b3 ends at 0 +
  // 500, plus the gap of 50 gives 550 for b1.
  cpos.Format(ctl_MakeEqualVerticalSpacing_, {V(b3), V(b1), Variant(50.5)});  // 50.5 -> 50, list order
  EXPECT_DOUBLE_EQ(Get(b1, "Top"), 550);
  // The first item listed sets the size, here b2 with 400, unless a number at the end gives it, as
  // in the next call.
  cpos.Format(ctl_MakeEqualHeight_, {V(b2), V(b1), V(b3)});
  for (QWidget* b : {b1, b2, b3}) EXPECT_DOUBLE_EQ(Get(b, "Height"), 400);
  cpos.Format(cTL_MakeEqualWidth_, {V(b1), V(b2), Variant(int32_t{777})});
  EXPECT_DOUBLE_EQ(Get(b2, "Width"), 777);
}

TEST_F(LayoutTest, MeasureCountsItemsAndKeepsSigns) {
  auto* a = Add<QLabel>("lblA", 100, 100, 1000, 300);
  auto* b = Add<QLabel>("lblB", 900, 600, 500, 200);
  auto* line = new ui::LineControl(form.get());
  line->setObjectName("linMark");
  line->SetPoints(0, 500, 100, 200);
  // The distance runs from the far edge of the first control to the near edge of the second, so
  // overlapping controls give a negative value: 900 - 1100 = -200 across, 600 - 400 = 200 down.
  EXPECT_DOUBLE_EQ(cpos.Measure(ctl_HorizontalDistance_, {V(a), V(b)}).ToDouble(), -200);
  EXPECT_DOUBLE_EQ(cpos.Measure(ctl_VerticalDistance_, {V(a), V(b)}).ToDouble(), 200);
  EXPECT_DOUBLE_EQ(cpos.Measure(ctl_GreatestWidth_, {V(a), V(b)}).ToDouble(), 1000);
  EXPECT_DOUBLE_EQ(cpos.Measure(ctl_RightPosition_, {V(b)}).ToDouble(), 1400);
  EXPECT_DOUBLE_EQ(cpos.Measure(ctl_ButtomPosition_, {V(b)}).ToDouble(), 800);
  // Both distances of a line come out positive, although from its first point to its second x
  // grows by 100 and y falls by 300.
  EXPECT_DOUBLE_EQ(cpos.Measure(ctl_VerticalLineDistance_, {V(line)}).ToDouble(), 300);
  EXPECT_DOUBLE_EQ(cpos.Measure(ctl_HorizontalLineDistance_, {V(line)}).ToDouble(), 100);
  // The greatest of no items is an empty Variant, not an error; the modes that need a fixed number
  // of items raise one, as the table below shows.
  EXPECT_TRUE(cpos.Measure(ctl_GreatestHeight_, {}).IsEmpty());

  auto group = std::make_shared<clsUtil_ControlGroup>();
  group->Add({V(a), V(b)});
  // A group counts as one item however many controls it holds, so a group of two does not pass for
  // the two controls a distance needs. Mode 8 stands for a mode that Measure does not know.
  struct Case {
    int32_t mode;
    std::vector<Variant> items;
    const char* message;
  } errors[] = {
      {ctl_HorizontalDistance_, {G(group)}, "Only two controls allowed!"},
      {ctl_VerticalLineDistance_, {V(line), V(line)}, "Only one control allowed!"},
      {ctl_RightPosition_, {}, "Only one control allowed!"},
      {8, {V(a)}, "sw-err"},
  };
  for (const auto& e : errors) {
    Error raised = Raised([&] { cpos.Measure(e.mode, e.items); });
    EXPECT_EQ(raised.Number(), LibError);
    EXPECT_EQ(raised.Description(), e.message);
    EXPECT_EQ(raised.Source(), detail::OwnFileStem());
  }
  // A line has no Width.
  EXPECT_EQ(Raised([&] { cpos.Measure(ctl_GreatestWidth_, {V(line)}); }).Number(), errObjectDoesNotSupport);
}

TEST_F(LayoutTest, UnknownItemsAndMissingItemsFailBeforeAnythingMoves) {
  auto* a = Add<QLabel>("lblA", 100, 100);
  // Each call holds an item that is neither a control nor a group. Find and Measure take no number
  // at the end, so a number is an unknown item there. The error's source names the method that
  // refused the list.
  struct Case {
    std::function<void()> call;
    const char* source;
  } cases[] = {
      {[&] { cpos.Align(ctl_Lefts_, {V(a), Variant("text"), Variant(int32_t{0})}); }, "Align_"},
      {[&] { cpos.Find(ctl_Widest_, {V(a), Variant(int32_t{1})}); }, "Find"},
      {[&] { cpos.Format(ctl_MakeEqualHeight_, {Variant("text"), V(a)}); }, "Format"},
      {[&] { cpos.Measure(ctl_GreatestWidth_, {Variant(2.5)}); }, "Measure"},
  };
  for (const auto& c : cases) {
    Error e = Raised(c.call);
    EXPECT_EQ(e.Number(), LibError) << c.source;
    EXPECT_EQ(e.Source(), c.source);
    EXPECT_EQ(e.Description(), "Unknown type!");
  }
  // The valid control came first in the Align list and still has not moved: the whole list is
  // checked before a position is changed.
  EXPECT_DOUBLE_EQ(Get(a, "Left"), 100);
  EXPECT_EQ(Raised([&] { cpos.Align(ctl_Lefts_, {}); }).Number(), errSubscriptOutOfRange);
  // A single control leaves no second one to take the gap from.
  EXPECT_EQ(Raised([&] { cpos.Format(ctl_MakeEqualHorizontalSpacing_, {V(a)}); }).Number(), errSubscriptOutOfRange);
  EXPECT_EQ(Raised([&] { cpos.Align(9, {V(a)}); }).Description(), "sw-err");
  cpos.Align(ctl_Lefts_, {Variant(int32_t{5})});  // a given line and no items: nothing happens
}

TEST_F(LayoutTest, AbsControlPositionSumsTheContainers) {
  auto* frame = Add<QGroupBox>("fraBox", 1000, 2000, 4000, 3000);
  auto* label = Add<QLabel>("lblIn", 100, 200, 500, 200, frame);
  int32_t left = -1, top = -1;
  // The positions of the label and its frame are added up to the form: 1000 + 100 and 2000 + 200.
  // The form measured against itself gives 0, 0.
  cpos.AbsControlPosition(form.get(), label, left, top);
  EXPECT_EQ(left, 1100);
  EXPECT_EQ(top, 2200);
  cpos.AbsControlPosition(form.get(), form.get(), left, top);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(top, 0);
}

}  // namespace
