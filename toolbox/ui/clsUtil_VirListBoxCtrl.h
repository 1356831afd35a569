// clsUtil_VirListBoxCtrl: the array feeder of a virtual list box: a growing store of texts with random access,
// removal of single or selected rows, and the control's selection passed through. The control shows the items
// followed by one empty row after each AddItem. Without a control: 91; an index outside the items or the store:
// subscript out of range (9); more than 32767 rows removed at once by RemoveSelected: overflow (6).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolbox/core/Export.h"
#include "toolbox/ui/VirtualListControl.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil_VirListBoxCtrl {
 public:
  // Appends an item; a full store grows by 200, or by a quarter once that is 200 or more.
  void AddItem(const std::string& Item_I);
  // Empties the control; the store keeps its capacity.
  void Clear();
  // Binds the control (borrowed: it must outlive the binding), clears it and turns off its row cache.
  void Control(VirtualListControl* value);
  // Capacity of the store; setting it keeps the items that fit (never below the item count).
  void MaxSize(int32_t value);
  int32_t MaxSize() const { return capacity_; }
  // The text at an index of the store (the control is not told of a change).
  void List(int32_t Index_I, const std::string& value);
  std::string List(int32_t Index_I) const;
  void Event_QueryItem(int32_t Item_I, std::string& Text_O) const;
  // The number of items (not the control's row count, which has the empty row too).
  int32_t ListCount() const { return count_; }
  int32_t ListIndex() const;
  void ListIndex(int32_t value);
  // Removes one item; the control's ListCount becomes the item count.
  void RemoveItem(int32_t Index_I);
  // Removes every row the control has selected and deselects them there.
  void RemoveSelected();
  int32_t SelCount() const;
  bool Selected(int32_t Index_I) const;

 private:
  VirtualListControl& Ctl(const char* source) const;
  std::string& At(int32_t index, const char* source);
  const std::string& At(int32_t index, const char* source) const;

  VirtualListControl* control_ = nullptr;
  std::vector<std::string> store_;  // indexes 0 .. capacity once sized
  int32_t capacity_ = 0;
  int32_t count_ = 0;
};

}  // namespace Toolbox37
