/*
 * Forwards row operations to a ui::ListView after checking the pointer. The stateless class gets
 * the list view with each call, while the bound class keeps it in control_ and fetches it through
 * Bound, so Control has to run before its other methods. Both paths end in Need, which puts the
 * caller's name into the error. The two AddItem methods do more than forward: they create the row
 * first, then fill its columns by the row number the control returned.
 */
#include "toolbox/ui/clsUtil_ListViewCtrl.h"

#include "toolbox/core/Error.h"
#include "toolbox/ui/ListView.h"

namespace Toolbox37 {

namespace {

// RaisePlatform must not return here, because the next step dereferences lv. Returning a reference
// lets callers chain the control's method directly.
ui::ListView& Need(ui::ListView* lv, const char* source) {
  if (!lv) RaisePlatform(errObjectNotSet, source);
  return *lv;
}

}  // namespace

void clsUtil_ListViewCtrl::AddItem(ui::ListView* Control_I, const std::string& Text_I,
                                   const VariantArray& SubItems_I) {
  ui::ListView& lv = Need(Control_I, "AddItem");
  // Has to come before size() - 1, which would wrap to a huge index for an empty array.
  if (SubItems_I.Items.empty()) RaisePlatform(errSubscriptOutOfRange, "AddItem");
  size_t last = SubItems_I.Items.size() - 1;
  int32_t position = 0;
  // The type of the last element decides its role: {"a", "b", 3} asks for position 3 and fills
  // columns 1 and 2, while {"a", "b"} keeps position 0 and fills the same two columns.
  bool positioned = !SubItems_I.Items[last].IsString();
  if (positioned) position = SubItems_I.Items[last].ToLong();
  int32_t row = lv.AddItem(position, Text_I);
  size_t count = positioned ? last : last + 1;
  for (size_t k = 0; k < count; ++k) lv.SetItemText(row, static_cast<int32_t>(k + 1), SubItems_I.Items[k].ToString());
}

void clsUtil_ListViewCtrl::Clear(ui::ListView* Control_I) { Need(Control_I, "Clear").ClearItems(); }

Variant clsUtil_ListViewCtrl::Count(ui::ListView* Control_I) { return Variant(Need(Control_I, "Count").ItemCount()); }

std::string clsUtil_ListViewCtrl::Item(ui::ListView* Control_I, int16_t RowIndex_I, int16_t ColIndex_I) {
  return Need(Control_I, "Item").ItemText(RowIndex_I, ColIndex_I);
}

void clsUtil_ListViewCtrl::Item(ui::ListView* Control_I, int16_t RowIndex_I, int16_t ColIndex_I,
                                const std::string& value) {
  Need(Control_I, "Item").SetItemText(RowIndex_I, ColIndex_I, value);
}

bool clsUtil_ListViewCtrl::Selected(ui::ListView* Control_I, int16_t RowIndex_I) {
  return Need(Control_I, "Selected").ItemSelected(RowIndex_I);
}

void clsUtil_ListViewCtrl::Selected(ui::ListView* Control_I, int16_t RowIndex_I, bool value) {
  Need(Control_I, "Selected").SetItemSelected(RowIndex_I, value);
}

void clsUtil_ListViewCtrl::RemoveItem(ui::ListView* Control_I, int16_t RowIndex_I) {
  Need(Control_I, "RemoveItem").RemoveItem(RowIndex_I);
}

ui::ListView& clsUtil_ListViewRepCtrl::Bound() const { return Need(control_, "clsUtil_ListViewRepCtrl"); }

// The null check precedes the assignment, so a failed call keeps the earlier binding. The pointer
// is borrowed, and the list view must outlive it.
void clsUtil_ListViewRepCtrl::Control(ui::ListView* value) {
  ui::ListView& lv = Need(value, "Control");
  control_ = value;
  lv.SetGridLines(true);
  lv.SetView(ui::ListView::lvwReport);
}

void clsUtil_ListViewRepCtrl::AddItem(const Variant& Items_I, int16_t Index_I, const std::string& Key_I,
                                      int16_t IconIndex_I) {
  ui::ListView& lv = Bound();
  int32_t row = 0;
  if (Items_I.IsArray()) {
    const auto& items = Items_I.ToArray().Items;
    if (items.empty()) RaisePlatform(errSubscriptOutOfRange, "AddItem");
    row = lv.AddItem(Index_I, items[0].ToString(), Key_I);
    // Element 0 is already the row's text, so here k is the column number itself, with no shift by
    // one as in the other class.
    for (size_t k = 1; k < items.size(); ++k) lv.SetItemText(row, static_cast<int32_t>(k), items[k].ToString());
  } else {
    row = lv.AddItem(Index_I, Items_I.ToString(), Key_I);
  }
  // Needs the row to exist; zero or a negative index sets no icon.
  if (IconIndex_I > 0) lv.SetItemSmallIcon(row, Variant(IconIndex_I));
}

void clsUtil_ListViewRepCtrl::Clear(ui::ListView*) { Bound().ClearItems(); }

Variant clsUtil_ListViewRepCtrl::Count() { return Variant(Bound().ItemCount()); }

std::string clsUtil_ListViewRepCtrl::Item(int16_t RowIndex_I, int16_t ColIndex_I) {
  return Bound().ItemText(RowIndex_I, ColIndex_I);
}

void clsUtil_ListViewRepCtrl::Item(int16_t RowIndex_I, int16_t ColIndex_I, const std::string& value) {
  Bound().SetItemText(RowIndex_I, ColIndex_I, value);
}

bool clsUtil_ListViewRepCtrl::Selected(int16_t RowIndex_I) { return Bound().ItemSelected(RowIndex_I); }

void clsUtil_ListViewRepCtrl::Selected(int16_t RowIndex_I, bool value) { Bound().SetItemSelected(RowIndex_I, value); }

void clsUtil_ListViewRepCtrl::IconList(ui::ImageList* value) { Bound().SetSmallIcons(value); }

void clsUtil_ListViewRepCtrl::CheckBoxes(bool value) { Bound().SetCheckBoxes(value); }

void clsUtil_ListViewRepCtrl::RemoveItem(int16_t RowIndex_I) { Bound().RemoveItem(RowIndex_I); }

}  // namespace Toolbox37
