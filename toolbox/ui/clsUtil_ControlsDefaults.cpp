/*
 * Stores property values of controls and writes them back later. Two dictionaries share the same
 * keys: values_ holds the value and owners_ the control it came from. Storing goes through Store,
 * which fills both, and the removals have to keep them in step, because restoring several
 * properties walks the keys of owners_ and looks the values up in values_. Key builds each key and
 * PropertyOfKey takes the property back out of it. The names to store come either from the caller
 * or from the control's Tag.
 */
#include "toolbox/ui/clsUtil_ControlsDefaults.h"

#include <QWidget>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Conversions.h"
#include "toolbox/core/clsUtil__String.h"
#include "toolbox/ui/ControlModel.h"
#include "toolbox/ui/clsUtil__Controls.h"
#include "toolbox/ui/clsUtil__CtrlSpecFunc.h"
#include "toolbox/ui/cls_frmUtil_TextDialog.h"

namespace Toolbox37 {

namespace {

// Upper case makes lookups ignore case: Text1 with Caption or caption gives TEXT1.CAPTION. A null
// control is refused here for the methods that do not check it themselves.
std::string Key(const QWidget* control, const std::string& property) {
  if (!control) RaisePlatform(errObjectNotSet, "clsUtil_ControlsDefaults");
  return cp1252::Upper(detail::Internal<clsUtil__Controls>().FullControlName(control) + "." + property);
}

// The property names of the control's tag clause, trimmed.
std::vector<std::string> TaggedNames(QWidget* control) {
  Variant tag = ui::GetProperty(control, "Tag").ToString();
  std::string clause = detail::Internal<clsUtil__String>().GetClause(tag, "[", "]");
  std::vector<std::string> names;
  if (clause.empty()) return names;
  size_t from = 0;
  // For "Caption, Enabled" the first pass takes "Caption" and goes on after the comma; the second
  // finds no further comma, takes the rest, trims it and ends. An empty part between commas is
  // kept as an empty name.
  while (true) {
    size_t comma = clause.find(',', from);
    names.push_back(detail::TrimSpaces(clause.substr(from, comma == std::string::npos ? std::string::npos : comma - from)));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return names;
}

// Splits at the first dot, so it relies on control names without one. The name comes back in upper
// case, as Key made it.
std::string PropertyOfKey(const std::string& key) {
  size_t dot = key.find('.');
  return dot == std::string::npos ? std::string() : key.substr(dot + 1);
}

Variant Existing(Dictionary& d, const std::string& key) {
  return detail::Internal<clsUtil__CtrlSpecFunc>().Dictionary_GetExistingItem(d, Variant(key));
}

}  // namespace

void clsUtil_ControlsDefaults::Remove_All() {
  values_.RemoveAll();
  owners_.RemoveAll();
}

// The removal from values_ comes first, so a key that is not stored raises before owners_ is
// touched.
void clsUtil_ControlsDefaults::Remove_SpecificControlSingleProperty(QWidget* Control_I,
                                                                    const std::string& PropertyName_I) {
  Variant key(Key(Control_I, PropertyName_I));
  values_.Remove(key);
  owners_.Remove(key);
}

void clsUtil_ControlsDefaults::Remove_SpecificControlMultiProperties(QWidget* Control_I) {
  // The key's whole control part: "TEXT1." never matches the keys of Text10.
  std::string prefix = Key(Control_I, "");
  for (const Variant& key : values_.Keys()) {
    std::string k = key.ToString();
    if (k.size() >= prefix.size() && cp1252::EqualsIgnoreCase(k.substr(0, prefix.size()), prefix)) {
      values_.Remove(key);
      if (owners_.Exists(key)) owners_.Remove(key);
    }
  }
}

// A duplicate key raises at the first Add, before owners_ changes. To replace a stored value,
// remove it first.
void clsUtil_ControlsDefaults::Store(QWidget* control, const std::string& property, const Variant& value) {
  Variant key(Key(control, property));
  values_.Add(key, value);
  owners_.Add(key, ui::ControlValue(control));
}

// A property listed twice in one Tag, even in different case, gives the same key and raises at the
// second; the ones before it stay stored.
void clsUtil_ControlsDefaults::StoreTagged(QWidget* control) {
  for (const std::string& name : TaggedNames(control)) Store(control, name, ui::GetProperty(control, name));
}

void clsUtil_ControlsDefaults::Store_All(QWidget* Form_I) {
  if (!Form_I) RaisePlatform(errObjectNotSet, "Store_All");
  for (QWidget* c : ui::FormControls(Form_I)) StoreTagged(c);
}

void clsUtil_ControlsDefaults::Store_SpecificControlMultiProperties(QWidget* Control_I) {
  if (!Control_I) RaisePlatform(errObjectNotSet, "Store_SpecificControlMultiProperties");
  StoreTagged(Control_I);
}

// Only an omitted argument makes the current value be read; any other value is stored as given,
// without a look at the control's property.
void clsUtil_ControlsDefaults::Store_SpecificControlSingleProperty(QWidget* Control_I,
                                                                    const std::string& PropertyName_I,
                                                                    const Variant& PropertyValue_I) {
  if (!Control_I) RaisePlatform(errObjectNotSet, "Store_SpecificControlSingleProperty");
  Store(Control_I, PropertyName_I,
        PropertyValue_I.IsMissing() ? ui::GetProperty(Control_I, PropertyName_I) : PropertyValue_I);
}

// Goes by the stored owners rather than by a form, so one call restores the controls of all forms
// stored here, in the order they were stored.
void clsUtil_ControlsDefaults::Restore_All() {
  for (const Variant& key : owners_.Keys()) {
    QWidget* owner = ui::ControlOf(owners_.Item(key));
    ui::SetProperty(owner, PropertyOfKey(key.ToString()), Existing(values_, key.ToString()));
  }
}

// The value is looked up first, so an unknown key raises before the control is changed. The lookup
// goes by name, not by the stored owner.
void clsUtil_ControlsDefaults::Restore_SpecificControlSingleProperty(QWidget* Control_I,
                                                                     const std::string& PropertyName_I) {
  Variant value = Existing(values_, Key(Control_I, PropertyName_I));
  ui::SetProperty(Control_I, PropertyName_I, value);
}

Variant clsUtil_ControlsDefaults::Get_SpecificControlSingleProperty(QWidget* Control_I,
                                                                    const std::string& PropertyName_I) {
  return Existing(values_, Key(Control_I, PropertyName_I));
}

// Compares the owner itself, not the name in the key, so a control of the same name on another
// form gets nothing.
void clsUtil_ControlsDefaults::Restore_SpecificControlMultiProperties(QWidget* Control_I) {
  for (const Variant& key : owners_.Keys()) {
    if (ui::ControlOf(Existing(owners_, key.ToString())) != Control_I) continue;
    ui::SetProperty(Control_I, PropertyOfKey(key.ToString()), Existing(values_, key.ToString()));
  }
}

void clsUtil_ControlsDefaults::xShowAllCandidates(QWidget* Form_I, bool CheckPropertyNames_I) {
  if (!Form_I) RaisePlatform(errObjectNotSet, "xShowAllCandidates");
  cls_frmUtil_TextDialog dialog;
  for (QWidget* c : ui::FormControls(Form_I)) {
    std::vector<std::string> names = TaggedNames(c);
    if (names.empty()) continue;
    std::string list;
    bool failed = false;
    for (const std::string& name : names) {
      list += " " + name + ",";
      try {
        // The value is dropped; the read only shows whether the name works. It happens even
        // without CheckPropertyNames_I, which just decides whether the line is marked.
        ui::GetProperty(c, name);
      } catch (const Error&) {
        failed = true;
      }
    }
    // Each name added a trailing comma, so the last one goes; the list cannot be empty here, as
    // controls without names were skipped.
    list.pop_back();
    dialog.AddLine(ui::FullControlName(c) + "\t" + (failed && CheckPropertyNames_I ? " >> Error << " : "") + list);
  }
  dialog.Show(ucModal_, std::string("Showing All Candidates"));
}

// The closing count is that of stored properties, not of controls.
void clsUtil_ControlsDefaults::xShowAllStoredItems() {
  cls_frmUtil_TextDialog dialog;
  for (const Variant& key : values_.Keys()) dialog.AddLine(key.ToString() + " = " + values_.Item(key).ToString());
  dialog.AddLine("Item count = " + std::to_string(values_.Count()));
  dialog.Show(ucModal_, std::string("Showing All Stored Items"));
}

}  // namespace Toolbox37
