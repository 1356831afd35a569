// clsUtil_ControlsDefaults: a snapshot of chosen properties of controls, put back on request. A control's Tag
// names its properties in a bracket clause ("[Caption, Enabled]"); values are kept under
// UCase(full control name & "." & property) (OPTMODE(2).VALUE), in insertion order, with the control they came
// from. The form's name is not part of the key.
#pragma once

#include <QtCore/qglobal.h>

#include <string>

#include "toolbox/core/Collection.h"
#include "toolbox/core/Export.h"
#include "toolbox/core/Variant.h"

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace Toolbox37 {

class TOOLBOX37_API clsUtil_ControlsDefaults {
 public:
  void Remove_All();
  // The dictionary's not-found error when the key is not stored.
  void Remove_SpecificControlSingleProperty(QWidget* Control_I, const std::string& PropertyName_I);
  // Every stored property of that control (the whole full name must match: Text1 leaves Text10 alone).
  void Remove_SpecificControlMultiProperties(QWidget* Control_I);
  // Every tag-listed property of every control of the form; a key stored already raises the duplicate-key
  // error (the keys before it stay).
  void Store_All(QWidget* Form_I);
  void Store_SpecificControlMultiProperties(QWidget* Control_I);
  // The given value, else the property's current one.
  void Store_SpecificControlSingleProperty(QWidget* Control_I, const std::string& PropertyName_I,
                                           const Variant& PropertyValue_I = Variant::Missing());
  void Restore_All();
  // 10000 "Key not found!" (source "Dictionary_GetExistingItem") for a key not stored.
  void Restore_SpecificControlSingleProperty(QWidget* Control_I, const std::string& PropertyName_I);
  Variant Get_SpecificControlSingleProperty(QWidget* Control_I, const std::string& PropertyName_I);
  // Every stored value whose owner is that control itself.
  void Restore_SpecificControlMultiProperties(QWidget* Control_I);
  // Text dialogs listing the form's tag lists ("Showing All Candidates"; unreadable names marked when
  // CheckPropertyNames_I) and the stored values ("Showing All Stored Items").
  void xShowAllCandidates(QWidget* Form_I, bool CheckPropertyNames_I = false);
  void xShowAllStoredItems();

 private:
  void StoreTagged(QWidget* control);
  void Store(QWidget* control, const std::string& property, const Variant& value);
  Dictionary values_;
  Dictionary owners_;
};

}  // namespace Toolbox37
