// clsUtil_ControlGroup: controls bound into one named group that is measured and moved as a block. Members are
// control values (ui::ControlValue) or nested groups; Add takes any value.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolbox/core/Collection.h"
#include "toolbox/core/Export.h"
#include "toolbox/core/Variant.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil_ControlGroup {
 public:
  // The members themselves (changes through it change the group).
  std::shared_ptr<Collection> Items();
  // The member at a position from 1 (the collection's error outside 1 .. Count).
  Variant Item(int32_t Index) const;
  int32_t Count() const;
  // Greatest right (bottom) edge minus smallest Left (Top), edges rounded half to even; overflow (6) when empty.
  int32_t Width() const;
  int32_t Height() const;
  // Takes out the first member that is the same object as each argument.
  void Remove(const std::vector<Variant>& Control_I);
  void RemoveAll();
  void Add(const std::vector<Variant>& Control_I);
  // Smallest rounded Left (Top) of the members; 2147483647 when empty. Writing shifts every member (a nested
  // group as a whole) so that the smallest becomes the value; nothing on an empty group.
  int32_t Left() const;
  void Left(int32_t value);
  int32_t Top() const;
  void Top(int32_t value);
  const std::string& Name() const { return name_; }
  void Name(const std::string& value) { name_ = value; }
  // A message box listing the members, one Name or Name(Index) a line.
  void xShowAllItemsByNameAndIndex();

 private:
  int64_t Start(bool vertical) const;
  void Shift(bool vertical, int32_t value);
  std::shared_ptr<Collection> items_ = std::make_shared<Collection>();
  std::string name_ = "ControlsGroup";
};

}  // namespace Toolbox37
