// A text-keyed dictionary of variant values (keys exact, in the order added) that refuses to read a missing key.
#pragma once

#include <string>

#include "toolbox/core/Collection.h"
#include "toolbox/core/Export.h"
#include "toolbox/core/Variant.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil_DataDictionary {
 public:
  // A present key fails with the dictionary's duplicate-key error (457).
  void Add(const std::string& Key_I, const Variant& Value_I) { dict_.Add(Variant(Key_I), Value_I); }
  Variant Count() const { return Variant(dict_.Count()); }
  bool Exists(const std::string& Key_I) const { return dict_.Exists(Variant(Key_I)); }
  // Sets the value, adding the key when missing.
  void Item(const std::string& Key_I, const Variant& value) { dict_.Item(Variant(Key_I)) = value; }
  // A missing key raises error 10000 "Key not found!" and adds nothing.
  Variant Item(const std::string& Key_I) const;
  // All values / all keys in the order their keys were added, as a variant array from index 0.
  Variant Items() const;
  // Renames a key in its place (a missing key fails with the dictionary's own error).
  void Key(const std::string& OldKey_I, const std::string& NewKey_I) { dict_.Key(Variant(OldKey_I), Variant(NewKey_I)); }
  Variant Keys() const;
  void Remove(const std::string& Key_I) { dict_.Remove(Variant(Key_I)); }
  void RemoveAll() { dict_.RemoveAll(); }

 private:
  Dictionary dict_;
};

}  // namespace Toolbox37
