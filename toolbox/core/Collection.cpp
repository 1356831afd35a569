/*
 * Keeps items in insertion order in plain vectors and finds keys by walking them from the front,
 * so a lookup takes time in proportion to the count. Both containers funnel their lookups through
 * one search that returns npos for an absent key; each caller then decides whether that means an
 * error, an insertion or a plain false. Checks run before the vector is touched, so a call refused
 * by them leaves the contents as they were. References handed out by Item point into the vector
 * and don't outlive a change that moves or erases entries.
 */
#include "toolbox/core/Collection.h"

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"

namespace Toolbox37 {

constexpr size_t npos = static_cast<size_t>(-1);

// Entries without a key are passed over, so they can be reached by position only.
size_t Collection::IndexOf(const std::string& key) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].key && cp1252::EqualsIgnoreCase(*items_[i].key, key)) return i;
  return npos;
}

// Turns a position into a vector index, with 1 becoming 0 and Count() becoming the last; an empty
// collection refuses every position.
size_t Collection::Checked(int32_t index) const {
  if (index < 1 || index > Count()) RaisePlatform(errSubscriptOutOfRange, "Collection");
  return static_cast<size_t>(index - 1);
}

void Collection::Add(Variant item, const std::optional<std::string>& key, std::optional<int32_t> before,
                     std::optional<int32_t> after) {
  if (key && IndexOf(*key) != npos) RaisePlatform(errDuplicateKey, "Collection");
  if (before && after) RaisePlatform(errInvalidProcedureCall, "Collection");
  size_t pos = items_.size();
  if (before) {
    if (*before < 1 || *before > Count()) RaisePlatform(errSubscriptOutOfRange, "Collection");
    // Inserting at the index of the named item pushes that item back, so before = 1 gives index 0,
    // the new front.
    pos = static_cast<size_t>(*before - 1);
  } else if (after) {
    if (*after < 1 || *after > Count()) RaisePlatform(errSubscriptOutOfRange, "Collection");
    // The 1-based position is already the index behind the named item: with three items, after = 2
    // inserts at index 2, and after = 3 appends.
    pos = static_cast<size_t>(*after);
  }
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(pos), Entry{std::move(item), key});
}

Variant& Collection::Item(int32_t index) { return items_[Checked(index)].value; }
const Variant& Collection::Item(int32_t index) const { return items_[Checked(index)].value; }

Variant& Collection::Item(const std::string& key) {
  size_t i = IndexOf(key);
  if (i == npos) RaisePlatform(errInvalidProcedureCall, "Collection");
  return items_[i].value;
}

const Variant& Collection::Item(const std::string& key) const {
  size_t i = IndexOf(key);
  if (i == npos) RaisePlatform(errInvalidProcedureCall, "Collection");
  return items_[i].value;
}

void Collection::Remove(int32_t index) { items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(Checked(index))); }

void Collection::Remove(const std::string& key) {
  size_t i = IndexOf(key);
  if (i == npos) RaisePlatform(errInvalidProcedureCall, "Collection");
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
}

bool Collection::HasKey(const std::string& key) const { return IndexOf(key) != npos; }

std::string Collection::KeyAt(int32_t index) const {
  const auto& e = items_[Checked(index)];
  return e.key ? *e.key : std::string();
}

// Text never equals a number, so "1" and 1 are separate keys. Numbers of different types meet as
// doubles, so an integer 1 and a floating 1.0 are the same key. Objects match by what ToObject
// returns, not by content.
bool Dictionary::KeyEquals(const Variant& a, const Variant& b) const {
  if (a.IsString() && b.IsString()) {
    if (mode_ == TextCompare) return cp1252::EqualsIgnoreCase(a.Get<std::string>(), b.Get<std::string>());
    return a.Get<std::string>() == b.Get<std::string>();
  }
  if (a.IsString() != b.IsString()) return false;
  if (a.IsObject() || b.IsObject()) return a.IsObject() && b.IsObject() && a.ToObject() == b.ToObject();
  if (a.IsNumericType() && b.IsNumericType()) return a.ToDouble() == b.ToDouble();
  return a == b;
}

size_t Dictionary::Find(const Variant& key) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (KeyEquals(entries_[i].first, key)) return i;
  return npos;
}

void Dictionary::Add(const Variant& key, Variant item) {
  if (Find(key) != npos) RaisePlatform(errDuplicateKey, "Dictionary");
  entries_.emplace_back(key, std::move(item));
}

bool Dictionary::Exists(const Variant& key) const { return Find(key) != npos; }

Variant& Dictionary::Item(const Variant& key) {
  size_t i = Find(key);
  if (i == npos) {
    entries_.emplace_back(key, Variant());
    return entries_.back().second;
  }
  return entries_[i].second;
}

const Variant& Dictionary::Item(const Variant& key) const {
  size_t i = Find(key);
  if (i == npos) RaisePlatform(errInvalidProcedureCall, "Dictionary");
  return entries_[i].second;
}

void Dictionary::Key(const Variant& oldKey, const Variant& newKey) {
  size_t i = Find(oldKey);
  if (i == npos) RaisePlatform(errExternalException, "Dictionary");
  // The old key is still in place during this search, so renaming a key to one that compares equal
  // to it also raises the duplicate error.
  if (Find(newKey) != npos) RaisePlatform(errDuplicateKey, "Dictionary");
  entries_[i].first = newKey;
}

void Dictionary::Remove(const Variant& key) {
  size_t i = Find(key);
  if (i == npos) RaisePlatform(errExternalException, "Dictionary");
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
}

std::vector<Variant> Dictionary::Keys() const {
  std::vector<Variant> out;
  for (const auto& e : entries_) out.push_back(e.first);
  return out;
}

std::vector<Variant> Dictionary::Items() const {
  std::vector<Variant> out;
  for (const auto& e : entries_) out.push_back(e.second);
  return out;
}

void Dictionary::SetCompareMode(CompareMethod mode) {
  // Keys already stored were told apart under the old mode; "A" and "a" could become duplicates
  // under text comparison.
  if (!entries_.empty()) RaisePlatform(errInvalidProcedureCall, "Dictionary");
  mode_ = mode;
}

}  // namespace Toolbox37
