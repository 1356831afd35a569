// An ordered, keyed collection of variant values (positions from 1, unique keys compared without regard to
// case) whose replace operation can refuse a value of another type or array shape.
#pragma once

#include <cstdint>
#include <memory>

#include "toolbox/core/Collection.h"
#include "toolbox/core/Export.h"
#include "toolbox/core/Variant.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil_DataCollection {
 public:
  // Walks the items of one collection in order (the collection it was taken from, also after Clear).
  class Enumerator {
   public:
    class iterator {
     public:
      iterator(const Collection* c, int32_t i) : c_(c), i_(i) {}
      const Variant& operator*() const { return c_->Item(i_); }
      iterator& operator++() {
        ++i_;
        return *this;
      }
      bool operator!=(const iterator& o) const { return i_ != o.i_; }

     private:
      const Collection* c_;
      int32_t i_;
    };
    explicit Enumerator(std::shared_ptr<const Collection> c) : c_(std::move(c)) {}
    iterator begin() const { return iterator(c_.get(), 1); }
    iterator end() const { return iterator(c_.get(), c_->Count() + 1); }

   private:
    std::shared_ptr<const Collection> c_;
  };

  clsUtil_DataCollection();

  // Placement: Key_I (appended under the key) before Before_I before After_I (positions or keys); no check.
  void Add(const Variant& Item_I, const Variant& Key_I = Variant::Missing(),
           const Variant& Before_I = Variant::Missing(), const Variant& After_I = Variant::Missing());
  // A text addresses by key, anything else by position.
  Variant Item(const Variant& IndexKey_I) const;
  // Replaces an item. With TypeChangeAlert on and neither side Empty, a different type, array size or element
  // type raises error 10000. Replaced by key, the item moves to the end; by position it keeps its place.
  void Item(const Variant& IndexKey_I, const Variant& value);
  int32_t Count() const { return items_->Count(); }
  void Remove(const Variant& IndexKey_I);
  void Clear();
  Enumerator NewEnum() const { return Enumerator(items_); }
  void TypeChangeAlert(bool value) { typeChangeAlert_ = value; }
  // The items as text, one line each (arrays: every element followed by "|"), in a plain message box unless
  // InDebugWindow_I is True.
  void xDebug_ShowItems(bool InDebugWindow_I = false);

 private:
  int32_t PositionOf(const Variant& indexKey) const;
  std::shared_ptr<Collection> items_;
  bool typeChangeAlert_ = true;
};

}  // namespace Toolbox37
