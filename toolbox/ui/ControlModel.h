// The control model: forms and controls of the window framework on Qt Widgets.
//
// A form is a top-level QWidget; a control is a QWidget of a known kind whose objectName is the control's name
// (an element of a control array: "cmdButton(1)", read as Name "cmdButton" and Index 1). Qt's own inner widgets
// (names starting with "qt_", or no name) are never controls. A control's container is its nearest ancestor that
// is a control, else its form. Geometry is in twips, in the coordinates of the parent widget; the value last
// assigned is remembered, so fractional twips read back exactly while the pixel geometry is unchanged. Tag and
// TabIndex are dynamic properties; TabIndex values of a form are kept contiguous (0 .. n - 1) and give the
// focus chain. Colours are 0x00BBGGRR longs (system colours 0x800000nn).
//
// Properties are read and written by name (case ignored): first the framework's names (Left, Visible, Caption,
// Text, BackColor, Value, ListIndex, ...; Visible and Enabled are the control's own flags, never the effective
// ones), then the widget's Qt properties (except Qt's pixel geometry), then its dynamic properties. An unknown
// name raises 438.
#pragma once

#include <QtCore/qglobal.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/core/Export.h"
#include "toolbox/core/Variant.h"

QT_BEGIN_NAMESPACE
class QObject;
class QWidget;
QT_END_NAMESPACE

namespace Toolbox37::ui {

enum class ControlKind {
  None,  // not a control (Qt internals, unnamed widgets, forms)
  Form,
  Frame,
  PictureBox,
  SSFrame,
  SSPanel,
  SSTab,
  Label,
  TextBox,
  CommandButton,
  CheckBox,
  OptionButton,
  ListBox,
  ComboBox,
  ListView,
  Toolbar,
  Line,
  Image,
  Other,  // a named widget of another class (sliders, progress bars, ...)
};

// The kind of a widget (Form for a top-level window).
TOOLBOX37_API ControlKind KindOf(const QWidget* widget);
// A named widget of a known kind below a form.
TOOLBOX37_API bool IsControl(const QWidget* widget);
// Frame, picture box, 3-D frame, 3-D panel and tabbed dialog hold other controls.
TOOLBOX37_API bool IsContainerKind(ControlKind kind);
// Controls drawn on their container without a window handle of their own.
TOOLBOX37_API bool IsWindowless(ControlKind kind);

// Name and index: "cmdButton(1)" gives "cmdButton" and 1; a plain name has no index.
TOOLBOX37_API std::string ControlName(const QWidget* control);
TOOLBOX37_API std::optional<int16_t> ControlIndex(const QWidget* control);
// Name or Name(Index).
TOOLBOX37_API std::string FullControlName(const QWidget* control);
TOOLBOX37_API void SetControlName(QWidget* control, std::string_view name, std::optional<int16_t> index = {});

// The form of a control (the form itself for a form).
TOOLBOX37_API QWidget* FormOf(const QWidget* widget);
// The nearest ancestor that is a control, else the form; nullptr for a form.
TOOLBOX37_API QWidget* ContainerOf(const QWidget* control);
// Makes `container` the control's container: the control moves onto it, keeping its Left and Top.
TOOLBOX37_API void SetContainer(QWidget* control, QWidget* container);
// Every control of the form at any depth, containers before their contents (the form's Controls).
TOOLBOX37_API std::vector<QWidget*> FormControls(const QWidget* form);
// The application's forms: named top-level widgets other than pop-ups and tool tips.
TOOLBOX37_API std::vector<QWidget*> Forms();
// The control that has the focus on the form (an inner widget's control); nullptr when none.
TOOLBOX37_API QWidget* ActiveControl(const QWidget* form);

// Geometry in twips (a form: its outer frame on the screen; a control: in its parent widget).
enum class Edge { Left, Top, Width, Height };
TOOLBOX37_API double Geometry(const QWidget* widget, Edge edge);
TOOLBOX37_API void SetGeometry(QWidget* widget, Edge edge, double twips);

// TabIndex: raises 438 for kinds without one (lines, images). TabStop: 438 for kinds without one (labels, frames).
TOOLBOX37_API bool HasTabIndex(ControlKind kind);
TOOLBOX37_API bool HasTabStop(ControlKind kind);
TOOLBOX37_API int16_t TabIndex(QWidget* control);
// Moves the control to that place of the form's tab order; the others close up (values stay contiguous).
TOOLBOX37_API void SetTabIndex(QWidget* control, int16_t value);

// Properties by name.
TOOLBOX37_API Variant GetProperty(QWidget* object, std::string_view name);
TOOLBOX37_API void SetProperty(QWidget* object, std::string_view name, const Variant& value);

// A control or form as an object value. The value does not keep the widget alive; identity compares equal.
TOOLBOX37_API Variant ControlValue(QWidget* widget);
// The widget of an object value made by ControlValue; nullptr for other values. A value whose widget was
// destroyed raises 91 (object not set).
TOOLBOX37_API QWidget* ControlOf(const Variant& value);

// The elements of one control array of a form (controls of one name that carry an index), by Index.
// Elements loaded at run time are clones of element LBound: same class and properties, Visible False.
class TOOLBOX37_API ControlArray {
 public:
  ControlArray(QWidget* form, std::string name);
  // The array an element belongs to.
  static ControlArray Of(QWidget* element);

  const std::string& Name() const { return name_; }
  QWidget* Form() const { return form_; }
  std::vector<QWidget*> Elements() const;
  int16_t Count() const;
  // Raise 9 for an empty array.
  int16_t LBound() const;
  int16_t UBound() const;
  // The element of that index; 340 when it does not exist.
  QWidget* operator()(int16_t index) const;
  // Creates element `index`; 360 "Object already loaded" when it exists.
  QWidget* Load(int16_t index);
  // Destroys element `index` (340 when missing).
  void Unload(int16_t index);

 private:
  QWidget* Find(int16_t index) const;
  QWidget* form_;
  std::string name_;
};

// Creates a control of a class named by its program identifier on `parent`, hidden: "Threed.SSFrame",
// "Threed.SSPanel", "TabDlg.SSTab", or a kind's name ("CommandButton", "TextBox", "Label", "Frame", "PictureBox",
// "CheckBox", "OptionButton", "ListBox", "ComboBox", "Line", "ListView", "Toolbar"), also after a library part
// ("<library>.CommandButton"). An unknown identifier raises 711.
TOOLBOX37_API QWidget* CreateControl(std::string_view programId, QWidget* parent);

// Error numbers of the window framework.
inline constexpr int32_t kErrInvalidClassString = 711;
inline constexpr int32_t kErrNameInUse = 727;

}  // namespace Toolbox37::ui
