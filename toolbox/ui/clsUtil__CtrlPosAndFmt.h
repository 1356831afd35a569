// clsUtil__CtrlPosAndFmt (Utl.CPos): aligning, sizing, spacing and measuring controls and control groups, and a
// control's position on its form. Keeps no state.
//
// Items are given as a list of values: a control (ui::ControlValue) or a control group is one item, a
// collection is opened one level (each member one item); anything else raises 10000 "Unknown type!". Align
// and Format take a last value that is no object as the reference position, size or gap (a whole number).
// Whole numbers are rounded half to even; halves of sizes are assigned unrounded.
// The header is free of Qt Widgets so that core code can create the helper.
#pragma once

#include <QtCore/qglobal.h>

#include <cstdint>
#include <vector>

#include "toolbox/core/Helper.h"
#include "toolbox/core/Variant.h"

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace Toolbox37 {

enum ctl_AlignMode : int32_t {
  ctl_HorizontalCenters_ = 0,
  ctl_VerticalCenters_ = 1,
  ctl_Lefts_ = 2,
  ctl_Rights_ = 3,
  ctl_Tops_ = 4,
  ctl_Buttoms_ = 5,
};
enum ctl_FindFunction : int32_t {
  ctl_Widest_ = 0,
  ctl_Heightest_ = 1,
  ctl_LeftMost_ = 2,
  ctl_TopMost_ = 3,
  ctl_RightMost_ = 4,
  ctl_ButtomMost_ = 5,
};
enum ctl_FormatFunction : int32_t {
  ctl_MakeEqualHeight_ = 0,
  cTL_MakeEqualWidth_ = 1,
  ctl_MakeEqualHorizontalSpacing_ = 2,
  ctl_MakeEqualVerticalSpacing_ = 3,
};
enum ctl_MeasureFunction : int32_t {
  ctl_HorizontalDistance_ = 0,
  ctl_VerticalDistance_ = 1,
  ctl_GreatestWidth_ = 2,
  ctl_GreatestHeight_ = 3,
  ctl_RightPosition_ = 4,
  ctl_ButtomPosition_ = 5,
  ctl_HorizontalLineDistance_ = 6,
  ctl_VerticalLineDistance_ = 7,
};

class TOOLBOX37_API clsUtil__CtrlPosAndFmt {
 public:
  explicit clsUtil__CtrlPosAndFmt(HelperKey) {}

  // Every item to the reference line (given, or taken from the first item).
  void Align(int32_t AlignMode_I, const std::vector<Variant>& Controls_I);
  // The widest, highest or outermost item (the first of equals).
  Variant Find(int32_t Function_I, const std::vector<Variant>& Controls_I);
  // Equal heights or widths, or equal gaps in list order (the first item stays).
  void Format(int32_t Function_I, const std::vector<Variant>& Controls_I);
  // Distance of two items, greatest width or height (0 when none is above 0), right or bottom edge of one item,
  // length of one line along an axis. Errors 10000 "Only two controls allowed!" / "Only one control allowed!".
  Variant Measure(int32_t Function_I, const std::vector<Variant>& Controls_I);
  // The control's top-left corner in the form's client area (Left and Top summed up its containers).
  void AbsControlPosition(const QWidget* Form_I, const QWidget* Control_I, int32_t& Left_O, int32_t& Top_O);
};

}  // namespace Toolbox37
