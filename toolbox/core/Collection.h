// The keyed collection of the platform: ordered, positions from 1, optional unique text keys
// compared without regard to case. And the Scripting dictionary: keys compared exactly (or as text).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "toolbox/core/Export.h"
#include "toolbox/core/Variant.h"

namespace Toolbox37 {

class TOOLBOX37_API Collection {
 public:
  // Adds an item at the end, or before/after the 1-based position given. Duplicate key: error 457.
  void Add(Variant item, const std::optional<std::string>& key = std::nullopt, std::optional<int32_t> before = {},
           std::optional<int32_t> after = {});
  // 1-based; out of range: error 9. Unknown key: error 5.
  Variant& Item(int32_t index);
  const Variant& Item(int32_t index) const;
  Variant& Item(const std::string& key);
  const Variant& Item(const std::string& key) const;
  void Remove(int32_t index);
  void Remove(const std::string& key);
  bool HasKey(const std::string& key) const;
  // The key stored for a position ("" when none).
  std::string KeyAt(int32_t index) const;
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  void Clear() { items_.clear(); }

 private:
  struct Entry {
    Variant value;
    std::optional<std::string> key;
  };
  size_t IndexOf(const std::string& key) const;  // npos when absent
  size_t Checked(int32_t index) const;
  std::vector<Entry> items_;
};

enum CompareMethod : int32_t { BinaryCompare = 0, TextCompare = 1 };

class TOOLBOX37_API Dictionary {
 public:
  // Duplicate key: error 457.
  void Add(const Variant& key, Variant item);
  bool Exists(const Variant& key) const;
  // Reading an absent key adds it with an Empty item (as the Scripting dictionary does).
  Variant& Item(const Variant& key);
  // Reading without adding; error 5 when absent.
  const Variant& Item(const Variant& key) const;
  void Key(const Variant& oldKey, const Variant& newKey);
  // Absent key: error 32811.
  void Remove(const Variant& key);
  void RemoveAll() { entries_.clear(); }
  std::vector<Variant> Keys() const;
  std::vector<Variant> Items() const;
  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  // Only while empty; otherwise error 5.
  void SetCompareMode(CompareMethod mode);
  CompareMethod GetCompareMode() const { return mode_; }

 private:
  size_t Find(const Variant& key) const;
  bool KeyEquals(const Variant& a, const Variant& b) const;
  std::vector<std::pair<Variant, Variant>> entries_;
  CompareMethod mode_ = BinaryCompare;
};

}  // namespace Toolbox37
