// List view wrappers. clsUtil_ListViewCtrl keeps nothing: every member takes the list view. clsUtil_ListViewRepCtrl
// is bound to one list view (report view with grid lines). Rows count from 1; column 0 is the row's text,
// column k its sub-item k. Errors of the list view pass unchanged; members of an unbound
// clsUtil_ListViewRepCtrl raise 91.
#pragma once

#include <cstdint>
#include <string>

#include "toolbox/core/Export.h"
#include "toolbox/core/Variant.h"

namespace Toolbox37 {

namespace ui {
class ImageList;
class ListView;
}  // namespace ui

class TOOLBOX37_API clsUtil_ListViewCtrl {
 public:
  // A row with the text and the sub-items of SubItems_I; a last element that is not a text is the new row's
  // position (not a sub-item). An empty array raises 9.
  void AddItem(ui::ListView* Control_I, const std::string& Text_I, const VariantArray& SubItems_I);
  void Clear(ui::ListView* Control_I);
  Variant Count(ui::ListView* Control_I);
  std::string Item(ui::ListView* Control_I, int16_t RowIndex_I, int16_t ColIndex_I = 0);
  void Item(ui::ListView* Control_I, int16_t RowIndex_I, int16_t ColIndex_I, const std::string& value);
  bool Selected(ui::ListView* Control_I, int16_t RowIndex_I);
  void Selected(ui::ListView* Control_I, int16_t RowIndex_I, bool value);
  void RemoveItem(ui::ListView* Control_I, int16_t RowIndex_I);
};

class TOOLBOX37_API clsUtil_ListViewRepCtrl {
 public:
  // Binds the list view and switches it to the report view with grid lines.
  void Control(ui::ListView* value);
  ui::ListView* Control() const { return control_; }
  // A row at Index_I (0: at the end): an array gives the text (element 0) and the sub-items, a single value the
  // text. Key_I becomes the row's key, IconIndex_I (above 0) its small icon.
  void AddItem(const Variant& Items_I, int16_t Index_I = 0, const std::string& Key_I = {}, int16_t IconIndex_I = 0);
  // Control_I is not used: the bound list view is cleared.
  void Clear(ui::ListView* Control_I = nullptr);
  Variant Count();
  std::string Item(int16_t RowIndex_I, int16_t ColIndex_I = 0);
  void Item(int16_t RowIndex_I, int16_t ColIndex_I, const std::string& value);
  bool Selected(int16_t RowIndex_I);
  void Selected(int16_t RowIndex_I, bool value);
  void IconList(ui::ImageList* value);
  void CheckBoxes(bool value);
  void RemoveItem(int16_t RowIndex_I);

 private:
  ui::ListView& Bound() const;
  ui::ListView* control_ = nullptr;
};

}  // namespace Toolbox37
