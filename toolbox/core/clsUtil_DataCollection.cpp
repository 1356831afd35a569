/*
 * Wraps a shared keyed collection and takes variants as addresses: a text is used as a key,
 * anything else is converted to a position. Replacing is a removal followed by an insertion,
 * preceded by type checks while the alert is on. Enumerators share ownership of the collection
 * they were taken from.
 */
#include "toolbox/core/clsUtil_DataCollection.h"

#include <optional>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"

namespace Toolbox37 {

namespace {

constexpr const char* kItemSource = "clsUtil_DataCollection - Item_";

// Null and object references are handled first; Null would raise an error in ToString.
std::string shownText(const Variant& v) {
  if (v.IsNull()) return "";
  if (v.IsObject()) return "<object-reference>";
  return v.ToString();
}

}  // namespace

clsUtil_DataCollection::clsUtil_DataCollection() : items_(std::make_shared<Collection>()) {}

// Turns a key or number into a position for Add's Before and After. Items with an empty key never
// match, and a text that matches no key raises an error.
int32_t clsUtil_DataCollection::PositionOf(const Variant& indexKey) const {
  if (!indexKey.IsString()) return indexKey.ToLong();
  const std::string& key = indexKey.Get<std::string>();
  for (int32_t i = 1; i <= items_->Count(); ++i)
    if (cp1252::EqualsIgnoreCase(items_->KeyAt(i), key) && !items_->KeyAt(i).empty()) return i;
  RaisePlatform(errInvalidProcedureCall, "Collection");
}

void clsUtil_DataCollection::Add(const Variant& Item_I, const Variant& Key_I, const Variant& Before_I,
                                 const Variant& After_I) {
  if (!Key_I.IsMissing()) {
    if (!Key_I.IsString()) RaisePlatform(errTypeMismatch, "Collection");
    items_->Add(Item_I, Key_I.Get<std::string>());
  } else if (!Before_I.IsMissing()) {
    items_->Add(Item_I, std::nullopt, PositionOf(Before_I));
  } else if (!After_I.IsMissing()) {
    items_->Add(Item_I, std::nullopt, std::nullopt, PositionOf(After_I));
  } else {
    items_->Add(Item_I);
  }
}

Variant clsUtil_DataCollection::Item(const Variant& IndexKey_I) const {
  if (IndexKey_I.IsString()) return items_->Item(IndexKey_I.Get<std::string>());
  return items_->Item(IndexKey_I.ToLong());
}

void clsUtil_DataCollection::Item(const Variant& IndexKey_I, const Variant& value) {
  if (typeChangeAlert_) {
    Variant current = Item(IndexKey_I);
    if (!current.IsEmpty() && !value.IsEmpty()) {
      // All checks run before anything is removed, so a refused value leaves the collection
      // unchanged. Equal type codes also mean that both sides are arrays or neither is.
      if (current.VarType() != value.VarType()) Raise(LibError, kItemSource, "Inconsistant data-types!");
      if (current.IsArray()) {
        const VariantArray& a = current.ToArray();
        const VariantArray& b = value.ToArray();
        if (a.LowerBound != b.LowerBound || a.UpperBound() != b.UpperBound())
          Raise(LibError, kItemSource, "Inconsistant array-sizes!");
        // Only variant arrays can differ per element. Equal bounds imply equal item counts, so one
        // index serves both arrays.
        if (a.ElementType == vbVariant)
          for (size_t i = 0; i < b.Items.size(); ++i) {
            const Variant &x = a.Items[i], &y = b.Items[i];
            if (!x.IsEmpty() && !y.IsEmpty() && x.VarType() != y.VarType())
              Raise(LibError, kItemSource, "Inconsistant types!");
          }
      }
    }
  }
  if (IndexKey_I.IsString()) {
    const std::string& key = IndexKey_I.Get<std::string>();
    // The old entry has to go first because keys are unique.
    items_->Remove(key);
    items_->Add(value, key);
    return;
  }
  int32_t position = IndexKey_I.ToLong();
  items_->Remove(position);
  // Count is already one lower here. With three items, replacing position 3 leaves two, and 3 == 2
  // + 1 means append; replacing position 2 inserts before the item that moved up into it.
  if (position == items_->Count() + 1) items_->Add(value);
  else items_->Add(value, std::nullopt, position);
}

void clsUtil_DataCollection::Remove(const Variant& IndexKey_I) {
  if (IndexKey_I.IsString()) items_->Remove(IndexKey_I.Get<std::string>());
  else items_->Remove(IndexKey_I.ToLong());
}

// A new collection is installed instead of emptying the old one, which running enumerators may
// still be walking.
void clsUtil_DataCollection::Clear() { items_ = std::make_shared<Collection>(); }

void clsUtil_DataCollection::xDebug_ShowItems(bool InDebugWindow_I) {
  std::string text;
  for (const Variant& item : NewEnum()) {
    if (item.IsArray()) {
      for (const auto& e : item.ToArray().Items) text += shownText(e) + "|";
    } else {
      text += shownText(item);
    }
    text += "\r\n";
  }
  if (!InDebugWindow_I) hooks::MsgBox(text, hooks::mbOKOnly, "");
}

}  // namespace Toolbox37
