/*
 * Aligns, compares, spaces and measures lists of controls and control groups. The list methods let
 * Build flatten the arguments into a WorkingList, reject unknown mode numbers, and then use
 * ItemEdge and SetItemEdge, so a group is treated like a single item. In Align and Format a
 * trailing number replaces the value otherwise taken from the leading items, which makes argument
 * order significant. AbsControlPosition works separately, by climbing the parent chain.
 */
#include "toolbox/ui/clsUtil__CtrlPosAndFmt.h"

#include <QWidget>

#include <cmath>
#include <optional>

#include "toolbox/core/Error.h"
#include "toolbox/core/LibState.h"
#include "toolbox/ui/ControlModel.h"
#include "toolbox/ui/clsUtil_ControlGroup.h"
#include "toolbox/ui/detail/LayoutItems.h"

namespace Toolbox37 {

namespace {

using ui::Edge;

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
double Nearest(double v) { return std::nearbyint(v); }

[[noreturn]] void SwErr() { Raise(LibError, detail::OwnFileStem(), "sw-err"); }

// The working list, and the trailing value when `takesValue` and the last argument is no object.
struct WorkingList {
  std::vector<Variant> items;
  std::optional<double> value;
};

// With takesValue, the arguments A, a collection of B and C, and 240 become items A, B, C and
// value 240. Collections are opened one level deep and their elements are not type-checked here. A
// number anywhere but last raises "Unknown type!".
WorkingList Build(const std::vector<Variant>& args, bool takesValue, const char* source) {
  WorkingList list;
  size_t end = args.size();
  if (takesValue) {
    // Protects args.back(), which needs at least one argument.
    if (args.empty()) RaisePlatform(errSubscriptOutOfRange, source);
    if (!args.back().IsObject()) {
      list.value = Nearest(args.back().ToDouble());
      --end;
    }
  }
  for (size_t i = 0; i < end; ++i) {
    const Variant& a = args[i];
    if (ui::ControlOf(a) || detail::GroupOf(a)) {
      list.items.push_back(a);
    } else if (auto c = detail::CollectionOf(a)) {
      for (int32_t k = 1; k <= c->Count(); ++k) list.items.push_back(c->Item(k));
    } else {
      Raise(LibError, source, "Unknown type!");
    }
  }
  return list;
}

// Item n (from 1) of the working list: the collection's index error when missing.
const Variant& At(const WorkingList& list, size_t n) {
  if (n < 1 || n > list.items.size()) RaisePlatform(errSubscriptOutOfRange, "Collection");
  return list.items[n - 1];
}

double Get(const Variant& item, Edge e) { return detail::ItemEdge(item, e); }

}  // namespace

void clsUtil__CtrlPosAndFmt::Align(int32_t AlignMode_I, const std::vector<Variant>& Controls_I) {
  WorkingList list = Build(Controls_I, true, "Align_");
  if (AlignMode_I < ctl_HorizontalCenters_ || AlignMode_I > ctl_Buttoms_) SwErr();
  // A value with nothing to move, such as an empty collection plus a number, is accepted silently.
  // Without a value, an empty list raises the index error below.
  if (list.items.empty() && list.value) return;
  const bool vertical = AlignMode_I == ctl_VerticalCenters_ || AlignMode_I == ctl_Tops_ || AlignMode_I == ctl_Buttoms_;
  const Edge start = vertical ? Edge::Top : Edge::Left;
  const Edge size = vertical ? Edge::Height : Edge::Width;
  // Fraction of the size between the item's start and the reference line: 1/2 centres, 0 starts, 1 ends.
  double part = 0;
  if (AlignMode_I == ctl_HorizontalCenters_ || AlignMode_I == ctl_VerticalCenters_) part = 0.5;
  if (AlignMode_I == ctl_Rights_ || AlignMode_I == ctl_Buttoms_) part = 1;
  // The line is fixed before the loop moves anything. For right alignment, a first item at left
  // 100 with width 300 gives 400, and an item of width 120 then goes to left 280.
  double ref = list.value ? *list.value : Nearest(Get(At(list, 1), start) + Get(At(list, 1), size) * part);
  for (const Variant& item : list.items) {
    double s = part == 0 ? 0 : Get(item, size) * part;
    detail::SetItemEdge(item, start, ref - s);
  }
}

Variant clsUtil__CtrlPosAndFmt::Find(int32_t Function_I, const std::vector<Variant>& Controls_I) {
  WorkingList list = Build(Controls_I, false, "Find");
  if (Function_I < ctl_Widest_ || Function_I > ctl_ButtomMost_) SwErr();
  // Left and Top are negated so that one "greatest wins" comparison serves every mode: lefts 300
  // and 120 become -300 and -120, and the second item wins.
  auto value = [&](const Variant& item) {
    switch (Function_I) {
      case ctl_Widest_:
        return Get(item, Edge::Width);
      case ctl_Heightest_:
        return Get(item, Edge::Height);
      case ctl_LeftMost_:
        return -Get(item, Edge::Left);
      case ctl_TopMost_:
        return -Get(item, Edge::Top);
      case ctl_RightMost_:
        return Get(item, Edge::Left) + Get(item, Edge::Width);
      default:
        return Get(item, Edge::Top) + Get(item, Edge::Height);
    }
  };
  size_t best = 1;
  double bestValue = value(At(list, 1));
  for (size_t n = 2; n <= list.items.size(); ++n) {
    double v = value(list.items[n - 1]);
    // Strictly greater, so the earliest item wins a tie.
    if (v > bestValue) {
      best = n;
      bestValue = v;
    }
  }
  return list.items[best - 1];
}

void clsUtil__CtrlPosAndFmt::Format(int32_t Function_I, const std::vector<Variant>& Controls_I) {
  WorkingList list = Build(Controls_I, true, "Format");
  if (Function_I < ctl_MakeEqualHeight_ || Function_I > ctl_MakeEqualVerticalSpacing_) SwErr();
  if (Function_I == ctl_MakeEqualHeight_ || Function_I == cTL_MakeEqualWidth_) {
    Edge size = Function_I == ctl_MakeEqualHeight_ ? Edge::Height : Edge::Width;
    double v = list.value ? *list.value : Nearest(Get(At(list, 1), size));
    for (const Variant& item : list.items) detail::SetItemEdge(item, size, v);
    return;
  }
  const bool vertical = Function_I == ctl_MakeEqualVerticalSpacing_;
  const Edge start = vertical ? Edge::Top : Edge::Left;
  const Edge size = vertical ? Edge::Height : Edge::Width;
  const Variant& first = At(list, 1);
  // Without a value, the gap between the first two items sets the pattern, and a single item
  // raises the index error. First item at left 100 with width 200 and second at 350 give 50;
  // overlapping items give a negative gap.
  double gap = list.value ? *list.value : Nearest(Get(At(list, 2), start) - (Get(first, start) + Get(first, size)));
  double next = Nearest(Get(first, start) + Get(first, size) + gap);
  // Items are chained in argument order, not by their present position, and the first stays put.
  // With gap 50, a second item at 350 and 80 wide puts the third at 480.
  for (size_t n = 2; n <= list.items.size(); ++n) {
    const Variant& item = list.items[n - 1];
    detail::SetItemEdge(item, start, next);
    next = Nearest(next + Get(item, size) + gap);
  }
}

Variant clsUtil__CtrlPosAndFmt::Measure(int32_t Function_I, const std::vector<Variant>& Controls_I) {
  WorkingList list = Build(Controls_I, false, "Measure");
  const size_t n = list.items.size();
  auto need = [&](size_t count) {
    if (n != count) Raise(LibError, detail::OwnFileStem(), count == 2 ? "Only two controls allowed!" : "Only one control allowed!");
  };
  auto greatest = [&](Edge e) {
    std::optional<double> best;
    for (const Variant& item : list.items) {
      double v = Get(item, e);
      // Only sizes above 0 count, so an empty list or one with only zero sizes returns an empty
      // Variant.
      if (v > best.value_or(0)) best = v;
    }
    return best ? Variant(*best) : Variant();
  };
  switch (Function_I) {
    case ctl_HorizontalDistance_:
    case ctl_VerticalDistance_: {
      need(2);
      Edge start = Function_I == ctl_VerticalDistance_ ? Edge::Top : Edge::Left;
      Edge size = Function_I == ctl_VerticalDistance_ ? Edge::Height : Edge::Width;
      // Signed and dependent on order: it measures from the far edge of the first item to the
      // start of the second, and is negative when they overlap.
      return Variant(Get(list.items[1], start) - (Get(list.items[0], start) + Get(list.items[0], size)));
    }
    case ctl_GreatestWidth_:
      return greatest(Edge::Width);
    case ctl_GreatestHeight_:
      return greatest(Edge::Height);
    case ctl_RightPosition_:
      need(1);
      return Variant(Get(list.items[0], Edge::Left) + Get(list.items[0], Edge::Width));
    case ctl_ButtomPosition_:
      need(1);
      return Variant(Get(list.items[0], Edge::Top) + Get(list.items[0], Edge::Height));
    case ctl_HorizontalLineDistance_:
      need(1);
      // The absolute value makes the drawing direction of the line irrelevant: X1 500 and X2 200
      // give 300.
      return Variant(std::fabs(detail::ItemProperty(list.items[0], "X1").ToDouble() -
                               detail::ItemProperty(list.items[0], "X2").ToDouble()));
    case ctl_VerticalLineDistance_:
      need(1);
      return Variant(std::fabs(detail::ItemProperty(list.items[0], "Y1").ToDouble() -
                               detail::ItemProperty(list.items[0], "Y2").ToDouble()));
    default:
      SwErr();
  }
}

// Sums offsets upward from the control, which itself counts. The climb also stops at a top-level
// window, so a null or unrelated Form_I yields the position within that window.
void clsUtil__CtrlPosAndFmt::AbsControlPosition(const QWidget* Form_I, const QWidget* Control_I, int32_t& Left_O,
                                                int32_t& Top_O) {
  // Set before the null check, so both outputs are defined even when the call raises.
  Left_O = 0;
  Top_O = 0;
  if (!Control_I) RaisePlatform(errObjectNotSet, "AbsControlPosition");
  // Every level up to the form: the containers, and the inner widgets between (the page of a tabbed dialog).
  for (const QWidget* level = Control_I; level && level != Form_I && !level->isWindow();
       level = level->parentWidget()) {
    // The running sum is rounded at each level, so fractions do not accumulate: 10.4 and 10.4 give
    // 10, then 20.
    Left_O = static_cast<int32_t>(std::nearbyint(Left_O + ui::Geometry(level, Edge::Left)));
    Top_O = static_cast<int32_t>(std::nearbyint(Top_O + ui::Geometry(level, Edge::Top)));
  }
}

}  // namespace Toolbox37
