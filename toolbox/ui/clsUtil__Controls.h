// clsUtil__Controls (Utl.Ctls): the control tree of a form: containment, control arrays, searches by name,
// window handle, index or tag word, controls created at run time, the tab-order walk. Keeps no state.
// The header is free of Qt Widgets so that core code can create the helper.
#pragma once

#include <QtCore/qglobal.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolbox/core/Collection.h"
#include "toolbox/core/Helper.h"
#include "toolbox/ui/ControlModel.h"

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace Toolbox37 {

enum ctl_ModeFlags : int32_t { ctl_ExclChildContainersFlag_ = 1 };
enum ctl_TabDirection : int32_t { ctl_Forward_ = 0, ctl_Backward_ = 1 };

class TOOLBOX37_API clsUtil__Controls {
 public:
  explicit clsUtil__Controls(HelperKey) {}

  // Every control inside the container at any depth, in the form's control order, a nested container followed
  // by its contents (the nested container itself left out with ctl_ExclChildContainersFlag_). Items are
  // control values (ui::ControlValue).
  std::shared_ptr<Collection> ContainedControls(QWidget* ContainerControl_I, int32_t ModeFlags_I = 0);
  // Loads element NewIndex_I (-1: UBound + 1), placed beside / below element UBound when a spacing is given,
  // and shows it. An element that exists is only shown when AcceptControlAlreadyLoaded_I; other load failures
  // are raised again with the source "DuplicateControl".
  void DuplicateControl(ui::ControlArray& Control_I, int32_t NewIndex_I = -1, int32_t HorSpacing_I = 0,
                        int32_t VerSpacing_I = 0, bool AcceptControlAlreadyLoaded_I = true);
  // Name, or Name(Index) for an element of a control array.
  std::string FullControlName(const QWidget* Control_I);
  // The form, or else the windowed control, whose handle is hWnd_I; nullptr when none. *IsControlReference_O is
  // set True on a control only.
  QWidget* hWndToObject(const std::vector<QWidget*>& Forms_I, int32_t hWnd_I, bool* IsControlReference_O = nullptr);
  // A visible new control of the class (program identifier, see ui::CreateControl) on the form. An unknown
  // identifier raises 711, a name in use 727.
  QWidget* AddControl(QWidget* Form_I, const std::string& ControlType_I, const std::string& ControlName_I);
  QWidget* GetIndexedControl(const ui::ControlArray& ControlArray_I, int16_t Index_I);
  // The first control of that name (case ignored); with an index, the element of that index only.
  QWidget* FindControl(QWidget* Form_I, const std::string& ControlName_I, int16_t ControlIndex_I = -1);
  // Frame, picture box, SSFrame, SSPanel, SSTab.
  bool IsContainer(const QWidget* Control_I);
  bool IsIdentical(const QWidget* Control1_I, const QWidget* Control2_I);
  bool IsIndexed(const QWidget* Control_I);
  // Index, or -1 for a control in no array.
  int16_t GetControlIndex(const QWidget* Control_I);
  // True when the control's direct container is the given one.
  bool IsInContainer(const QWidget* ControlToBeChecked_I, const QWidget* ContainerControl_I);
  // The controls of the collection whose Tag contains the keyword (case ignored), in order.
  std::shared_ptr<Collection> TaggedControls(const Collection& Controls_I, const std::string& Keyword_I);
  // The next / previous control in tab order from the form's active control; nullptr when the form has no
  // active control with a TabIndex, and when a forward walk finds no qualifying control in a full cycle.
  QWidget* GetTabOrderControl(int32_t Direction_I, QWidget* Form_I, bool OnlyControlsWithTabStopTrue_I = false);
};

namespace detail {

// The tab-order walk over a form's controls in control order: each with its TabIndex and TabStop where they can
// be read. Returns the position of the control found, or nullopt.
struct TabStep {
  std::optional<int> tabIndex;
  std::optional<bool> tabStop;
};
TOOLBOX37_API std::optional<size_t> TabOrderStep(const std::vector<TabStep>& controls, int current, int32_t direction,
                                                 bool onlyTabStop);

}  // namespace detail
}  // namespace Toolbox37
