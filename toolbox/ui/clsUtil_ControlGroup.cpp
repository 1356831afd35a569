/*
 * Measures and moves a list of controls and nested groups as one block. Reads and writes of an
 * edge go through ItemEdge and SetItemEdge, which try the member as a group first and as a control
 * second; a nested group then measures or shifts its own members the same way. Nothing is cached:
 * Left, Top, Width and Height walk the members at each call, so they follow controls that were
 * moved elsewhere. Add does not check what it is given, so an unsuitable value raises only when it
 * is measured, moved or listed.
 */
#include "toolbox/ui/clsUtil_ControlGroup.h"

#include <cmath>
#include <limits>

#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/ui/detail/LayoutItems.h"

namespace Toolbox37 {

namespace detail {

namespace {
constexpr int32_t kErrObjectRequired = 424;
[[noreturn]] void ObjectRequired() { Raise(kErrObjectRequired, "clsUtil_ControlGroup", "Object required"); }
}  // namespace

// Null for a non-object or an object of another class; callers take null as the sign to try the
// value as a control.
std::shared_ptr<clsUtil_ControlGroup> GroupOf(const Variant& value) {
  return value.IsObject() ? value.ToObject().As<clsUtil_ControlGroup>() : nullptr;
}

std::shared_ptr<Collection> CollectionOf(const Variant& value) {
  return value.IsObject() ? value.ToObject().As<Collection>() : nullptr;
}

double ItemEdge(const Variant& item, ui::Edge edge) {
  if (auto g = GroupOf(item)) {
    switch (edge) {
      case ui::Edge::Left:
        return g->Left();
      case ui::Edge::Top:
        return g->Top();
      case ui::Edge::Width:
        return g->Width();
      case ui::Edge::Height:
        return g->Height();
    }
  }
  QWidget* w = ui::ControlOf(item);
  if (!w) ObjectRequired();
  // Indexed by the enum's value, so the order of the names must match that of ui::Edge.
  static const char* const names[] = {"Left", "Top", "Width", "Height"};
  return ui::GetProperty(w, names[static_cast<int>(edge)]).ToDouble();
}

// A control gets the value unrounded, while a nested group gets a whole number and passes it on to
// its members. The width and height of a group follow from its members and cannot be written.
void SetItemEdge(const Variant& item, ui::Edge edge, double value) {
  if (auto g = GroupOf(item)) {
    // A group's edges are whole numbers.
    double whole = std::nearbyint(value);
    if (whole < std::numeric_limits<int32_t>::min() || whole > std::numeric_limits<int32_t>::max())
      RaisePlatform(errOverflow, "clsUtil_ControlGroup");
    if (edge == ui::Edge::Left) return g->Left(static_cast<int32_t>(whole));
    if (edge == ui::Edge::Top) return g->Top(static_cast<int32_t>(whole));
    RaisePlatform(errObjectDoesNotSupport, "clsUtil_ControlGroup");
  }
  QWidget* w = ui::ControlOf(item);
  if (!w) ObjectRequired();
  static const char* const names[] = {"Left", "Top", "Width", "Height"};
  ui::SetProperty(w, names[static_cast<int>(edge)], Variant(value));
}

// Groups have no properties by name and raise a different error from values that are no control at
// all.
Variant ItemProperty(const Variant& item, const char* name) {
  if (GroupOf(item)) RaisePlatform(errObjectDoesNotSupport, "clsUtil_ControlGroup");
  QWidget* w = ui::ControlOf(item);
  if (!w) ObjectRequired();
  return ui::GetProperty(w, name);
}

}  // namespace detail

std::shared_ptr<Collection> clsUtil_ControlGroup::Items() { return items_; }

Variant clsUtil_ControlGroup::Item(int32_t Index) const { return items_->Item(Index); }

int32_t clsUtil_ControlGroup::Count() const { return items_->Count(); }

namespace {

// The search for the smallest edge starts at the largest 32-bit number and that for the greatest
// at the smallest, so the first member replaces both.
constexpr int64_t kMinStart = std::numeric_limits<int32_t>::max();
constexpr int64_t kMaxStart = std::numeric_limits<int32_t>::min();

int64_t Rounded(double v) { return static_cast<int64_t>(std::nearbyint(v)); }

// Both edges are rounded before subtracting, not the size itself: start 10.5 and size 20.25 give
// 10 and 31, so 21. With no members the difference is -4294967295, which fits 64 bits and is then
// refused as overflow.
int32_t Extent(const Collection& items, ui::Edge start, ui::Edge size) {
  int64_t lo = kMinStart, hi = kMaxStart;
  for (int32_t i = 1; i <= items.Count(); ++i) {
    double s = detail::ItemEdge(items.Item(i), start);
    lo = std::min(lo, Rounded(s));
    hi = std::max(hi, Rounded(s + detail::ItemEdge(items.Item(i), size)));
  }
  int64_t extent = hi - lo;
  if (extent < std::numeric_limits<int32_t>::min() || extent > std::numeric_limits<int32_t>::max())
    RaisePlatform(errOverflow, "clsUtil_ControlGroup");
  return static_cast<int32_t>(extent);
}

}  // namespace

int32_t clsUtil_ControlGroup::Width() const { return Extent(*items_, ui::Edge::Left, ui::Edge::Width); }

int32_t clsUtil_ControlGroup::Height() const { return Extent(*items_, ui::Edge::Top, ui::Edge::Height); }

int64_t clsUtil_ControlGroup::Start(bool vertical) const {
  int64_t lo = kMinStart;
  for (int32_t i = 1; i <= items_->Count(); ++i)
    lo = std::min(lo, Rounded(detail::ItemEdge(items_->Item(i), vertical ? ui::Edge::Top : ui::Edge::Left)));
  return lo;
}

int32_t clsUtil_ControlGroup::Left() const { return static_cast<int32_t>(Start(false)); }

int32_t clsUtil_ControlGroup::Top() const { return static_cast<int32_t>(Start(true)); }

// Moves each member by the same distance, keeping the gaps and fractions: Lefts of 10 and 25 set
// to 100 become 100 and 115. The smallest edge must be read before the loop, since the first write
// may change it.
void clsUtil_ControlGroup::Shift(bool vertical, int32_t value) {
  if (items_->Count() == 0) return;
  ui::Edge edge = vertical ? ui::Edge::Top : ui::Edge::Left;
  int64_t lo = Start(vertical);
  for (int32_t i = 1; i <= items_->Count(); ++i) {
    const Variant& item = items_->Item(i);
    detail::SetItemEdge(item, edge, detail::ItemEdge(item, edge) - static_cast<double>(lo) + value);
  }
}

void clsUtil_ControlGroup::Left(int32_t value) { Shift(false, value); }

void clsUtil_ControlGroup::Top(int32_t value) { Shift(true, value); }

// Members are matched by object identity, so arguments that are no objects are skipped. One
// argument takes out one member at most; an object added twice has to be passed twice.
void clsUtil_ControlGroup::Remove(const std::vector<Variant>& Control_I) {
  for (const Variant& target : Control_I) {
    if (!target.IsObject()) continue;
    for (int32_t i = 1; i <= items_->Count(); ++i) {
      const Variant& member = items_->Item(i);
      if (member.IsObject() && member.ToObject() == target.ToObject()) {
        items_->Remove(i);
        break;
      }
    }
  }
}

void clsUtil_ControlGroup::RemoveAll() { items_->Clear(); }

void clsUtil_ControlGroup::Add(const std::vector<Variant>& Control_I) {
  for (const Variant& v : Control_I) items_->Add(v);
}

// A nested group appears under its own name, without its members. A member that is neither group
// nor control raises before the box is shown.
void clsUtil_ControlGroup::xShowAllItemsByNameAndIndex() {
  std::string text;
  for (int32_t i = 1; i <= items_->Count(); ++i) {
    const Variant& member = items_->Item(i);
    if (auto g = detail::GroupOf(member)) {
      text += g->Name();
    } else {
      QWidget* w = ui::ControlOf(member);
      if (!w) Raise(424, "xShowAllItemsByNameAndIndex", "Object required");
      text += ui::FullControlName(w);
    }
    text += '\n';
  }
  hooks::MsgBox(text, hooks::mbOKOnly, "xShowAllItemsByNameAndIndex");
}

}  // namespace Toolbox37
