/*
 * Answers questions about a form's controls by scanning the flat list from ui::FormControls, and
 * also creates and duplicates controls. Nesting is worked out by comparing ui::ContainerOf of each
 * control with the container in question. For the tab order, GetTabOrderControl copies TabIndex
 * and TabStop into plain TabStep records, and detail::TabOrderStep chooses a position from those
 * without touching a widget.
 */
#include "toolbox/ui/clsUtil__Controls.h"

#include <QMainWindow>
#include <QWidget>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/ui/WindowRegistry.h"

namespace Toolbox37 {

namespace {

// Internal bit that marks the recursive levels, so that the outermost container is not listed
// itself. Callers must not set it in ModeFlags_I, or that container would be added too.
constexpr int32_t kNestedCall = 0x4000;

// Each level scans the whole form and keeps only direct children, recursing into containers. A
// frame holding button B and frame G, which holds label L, yields B, G, L, or B, L when child
// containers are excluded.
void ContainedInto(Collection& out, QWidget* container, int32_t flags) {
  if ((flags & kNestedCall) && !(flags & ctl_ExclChildContainersFlag_)) out.Add(ui::ControlValue(container));
  for (QWidget* c : ui::FormControls(ui::FormOf(container))) {
    if (c == container || ui::ContainerOf(c) != container) continue;
    if (ui::IsContainerKind(ui::KindOf(c)))
      ContainedInto(out, c, flags | kNestedCall);
    else
      out.Add(ui::ControlValue(c));
  }
}

}  // namespace

std::shared_ptr<Collection> clsUtil__Controls::ContainedControls(QWidget* ContainerControl_I, int32_t ModeFlags_I) {
  if (!ContainerControl_I) RaisePlatform(errObjectNotSet, "ContainedControls");
  auto out = std::make_shared<Collection>();
  ContainedInto(*out, ContainerControl_I, ModeFlags_I);
  return out;
}

void clsUtil__Controls::DuplicateControl(ui::ControlArray& Control_I, int32_t NewIndex_I, int32_t HorSpacing_I,
                                         int32_t VerSpacing_I, bool AcceptControlAlreadyLoaded_I) {
  // Read before Load, which can raise UBound; afterwards the new element could be taken for its
  // own predecessor.
  int16_t last = Control_I.UBound();
  if (NewIndex_I < 0) NewIndex_I = last + 1;
  // Checked before the cast to int16_t, which would otherwise change the index.
  if (NewIndex_I > INT16_MAX) RaisePlatform(errOverflow, "DuplicateControl");
  auto index = static_cast<int16_t>(NewIndex_I);
  try {
    QWidget* element = Control_I.Load(index);
    QWidget* previous = Control_I(last);
    using ui::Edge;
    // Spacing is measured from the far edge of the previous element: left 100, width 500 and
    // spacing 120 put the new one at 720. Zero leaves the coordinate as Load set it.
    if (HorSpacing_I != 0)
      ui::SetGeometry(element, Edge::Left,
                      ui::Geometry(previous, Edge::Left) + ui::Geometry(previous, Edge::Width) + HorSpacing_I);
    if (VerSpacing_I != 0)
      ui::SetGeometry(element, Edge::Top,
                      ui::Geometry(previous, Edge::Top) + ui::Geometry(previous, Edge::Height) + VerSpacing_I);
  } catch (const Error& e) {
    // errInvalidIndex is read as "already loaded". When that is accepted, control falls through to
    // the last line, which shows the existing element without moving it.
    if (e.Number() != errInvalidIndex || !AcceptControlAlreadyLoaded_I)
      throw Error(e.Number(), "DuplicateControl", e.Description());
  }
  Control_I(index)->setVisible(true);
}

std::string clsUtil__Controls::FullControlName(const QWidget* Control_I) {
  if (!Control_I) RaisePlatform(errObjectNotSet, "FullControlName");
  return ui::FullControlName(Control_I);
}

QWidget* clsUtil__Controls::hWndToObject(const std::vector<QWidget*>& Forms_I, int32_t hWnd_I,
                                         bool* IsControlReference_O) {
  for (QWidget* form : Forms_I) {
    if (!form) continue;
    if (ui::HandleOf(form) == hWnd_I) return form;
    for (QWidget* c : ui::FormControls(form)) {
      if (ui::IsWindowless(ui::KindOf(c))) continue;
      if (ui::HandleOf(c) == hWnd_I) {
        // Not reset when a form or nothing is found, so the caller has to initialise the flag to
        // false.
        if (IsControlReference_O) *IsControlReference_O = true;
        return c;
      }
    }
  }
  return nullptr;
}

QWidget* clsUtil__Controls::AddControl(QWidget* Form_I, const std::string& ControlType_I,
                                       const std::string& ControlName_I) {
  if (!Form_I) RaisePlatform(errObjectNotSet, "AddControl");
  // Runs before anything is created, so a refused name leaves no widget behind.
  for (QWidget* c : ui::FormControls(Form_I))
    if (cp1252::EqualsIgnoreCase(ui::ControlName(c), ControlName_I))
      Raise(ui::kErrNameInUse, "AddControl", "There is already a control with the name '" + ControlName_I + "'");
  QWidget* parent = Form_I;
  // A main window shows its content in the central widget, so the control is parented there if one
  // exists.
  if (auto* main = qobject_cast<QMainWindow*>(Form_I); main && main->centralWidget()) parent = main->centralWidget();
  QWidget* control = ui::CreateControl(ControlType_I, parent);
  ui::SetControlName(control, ControlName_I);
  // Qt keeps a child hidden when it is added to a parent that is already visible, until it is
  // shown explicitly.
  control->setVisible(true);
  return control;
}

QWidget* clsUtil__Controls::GetIndexedControl(const ui::ControlArray& ControlArray_I, int16_t Index_I) {
  for (QWidget* c : ControlArray_I.Elements())
    if (ui::ControlIndex(c) == Index_I) return c;
  return nullptr;
}

QWidget* clsUtil__Controls::FindControl(QWidget* Form_I, const std::string& ControlName_I, int16_t ControlIndex_I) {
  if (!Form_I) RaisePlatform(errObjectNotSet, "FindControl");
  for (QWidget* c : ui::FormControls(Form_I)) {
    if (!cp1252::EqualsIgnoreCase(ui::ControlName(c), ControlName_I)) continue;
    if (ControlIndex_I == -1) return c;
    // Elements of a control array share one name, so a wrong index continues the search instead of
    // ending it. Negative indexes other than -1 match nothing.
    int16_t index = GetControlIndex(c);
    if (index >= 0 && index == ControlIndex_I) return c;
  }
  return nullptr;
}

bool clsUtil__Controls::IsContainer(const QWidget* Control_I) {
  if (!Control_I) RaisePlatform(errObjectNotSet, "IsContainer");
  return ui::IsControl(Control_I) && ui::IsContainerKind(ui::KindOf(Control_I));
}

bool clsUtil__Controls::IsIdentical(const QWidget* Control1_I, const QWidget* Control2_I) {
  return Control1_I == Control2_I;
}

bool clsUtil__Controls::IsIndexed(const QWidget* Control_I) {
  if (!Control_I) RaisePlatform(errObjectNotSet, "IsIndexed");
  return ui::ControlIndex(Control_I).has_value();
}

int16_t clsUtil__Controls::GetControlIndex(const QWidget* Control_I) {
  if (!Control_I) RaisePlatform(errObjectNotSet, "GetControlIndex");
  return ui::ControlIndex(Control_I).value_or(-1);
}

bool clsUtil__Controls::IsInContainer(const QWidget* ControlToBeChecked_I, const QWidget* ContainerControl_I) {
  if (!ControlToBeChecked_I) RaisePlatform(errObjectNotSet, "IsInContainer");
  return ui::ContainerOf(ControlToBeChecked_I) == ContainerControl_I;
}

std::shared_ptr<Collection> clsUtil__Controls::TaggedControls(const Collection& Controls_I,
                                                              const std::string& Keyword_I) {
  auto out = std::make_shared<Collection>();
  for (int32_t i = 1; i <= Controls_I.Count(); ++i) {
    QWidget* c = ui::ControlOf(Controls_I.Item(i));
    // One item that is not a control fails the whole call; no partial result is returned.
    if (!c) RaisePlatform(errObjectDoesNotSupport, "TaggedControls");
    if (cp1252::FindIgnoreCase(ui::GetProperty(c, "Tag").ToString(), Keyword_I) != std::string::npos)
      out->Add(Controls_I.Item(i));
  }
  return out;
}

QWidget* clsUtil__Controls::GetTabOrderControl(int32_t Direction_I, QWidget* Form_I,
                                               bool OnlyControlsWithTabStopTrue_I) {
  if (!Form_I) RaisePlatform(errObjectNotSet, "GetTabOrderControl");
  QWidget* active = ui::ActiveControl(Form_I);
  if (!active || !ui::HasTabIndex(ui::KindOf(active))) return nullptr;
  std::vector<QWidget*> controls = ui::FormControls(Form_I);
  // Gets one entry for every control, even those without a TabIndex, so that a position in steps
  // is also valid in controls.
  std::vector<detail::TabStep> steps;
  for (QWidget* c : controls) {
    detail::TabStep s;
    ui::ControlKind kind = ui::KindOf(c);
    if (ui::HasTabIndex(kind)) s.tabIndex = ui::TabIndex(c);
    if (ui::HasTabStop(kind)) s.tabStop = ui::GetProperty(c, "TabStop").ToBool();
    steps.push_back(s);
  }
  auto found = detail::TabOrderStep(steps, ui::TabIndex(active), Direction_I, OnlyControlsWithTabStopTrue_I);
  return found ? controls[*found] : nullptr;
}

namespace detail {

// Any direction other than ctl_Backward_ walks forward. When only the active control qualifies,
// the walk can come round to it again.
std::optional<size_t> TabOrderStep(const std::vector<TabStep>& controls, int current, int32_t direction,
                                   bool onlyTabStop) {
  // A control whose TabStop could not be read is left out even when onlyTabStop is false.
  auto qualifies = [&](size_t i) {
    const TabStep& s = controls[i];
    return s.tabIndex && s.tabStop && (!onlyTabStop || *s.tabStop);
  };
  // With duplicate TabIndex values only the first control in the list is considered. An empty
  // tabIndex never equals a value.
  auto find = [&](int value) -> std::optional<size_t> {
    for (size_t i = 0; i < controls.size(); ++i)
      if (controls[i].tabIndex == value) return i;
    return std::nullopt;
  };
  if (direction == ctl_Backward_) {
    for (int value = current - 1; value >= 0; --value)
      if (auto i = find(value); i && qualifies(*i)) return i;
    std::optional<size_t> best;
    // Nothing qualified below current, so wrap to the highest qualifying TabIndex; the strict
    // comparison keeps the first of equals.
    for (size_t i = 0; i < controls.size(); ++i)
      if (qualifies(i) && (!best || *controls[i].tabIndex > *controls[*best].tabIndex)) best = i;
    if (best) return best;
    if (controls.empty()) return std::nullopt;
    // Unlike the forward walk, this returns the first control even though it does not qualify.
    return size_t{0};
  }
  // Forward, wrapping to 0 past the highest value; one full cycle without a qualifying control ends the walk.
  int value = current;
  // The first missing value counts as the end, so the walk relies on TabIndex values without gaps:
  // with 0, 1, 2 and current 2, value 3 is missing and the walk goes on at 0. The step limit ends
  // it when nothing qualifies.
  for (size_t step = 0; step <= controls.size() + 1; ++step) {
    ++value;
    auto i = find(value);
    if (!i) {
      value = 0;
      i = find(value);
    }
    if (i && qualifies(*i)) return i;
  }
  return std::nullopt;
}

}  // namespace detail
}  // namespace Toolbox37
