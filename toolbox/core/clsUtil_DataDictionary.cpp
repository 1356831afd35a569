/*
 * Tests for a key before reading it, so a missing one raises the library's error, and wraps the
 * dictionary's value and key lists as variant arrays.
 */
#include "toolbox/core/clsUtil_DataDictionary.h"

#include "toolbox/core/Error.h"

namespace Toolbox37 {

namespace {
Variant asArray(std::vector<Variant> items) {
  // The defaults already give lower bound 0 and element type vbVariant.
  VariantArray a;
  a.Items = std::move(items);
  return Variant(std::move(a));
}
}  // namespace

Variant clsUtil_DataDictionary::Item(const std::string& Key_I) const {
  if (!dict_.Exists(Variant(Key_I))) Raise(LibError, "clsUtil_DataDictionary - Item", "Key not found!");
  return dict_.Item(Variant(Key_I));
}

Variant clsUtil_DataDictionary::Items() const { return asArray(dict_.Items()); }

Variant clsUtil_DataDictionary::Keys() const { return asArray(dict_.Keys()); }

}  // namespace Toolbox37
