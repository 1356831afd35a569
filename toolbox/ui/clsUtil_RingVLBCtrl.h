// Ring feeders of a virtual list box (clsUtil_RingVLBCtrl and clsUtil_VirListBoxCtrl2, one implementation):
// they keep the last BufferSize lines of a scrolling log, show the newest at the bottom, and freeze the display
// while locked (new lines go on arriving). The owner forwards the control's QueryItem to Event_QueryItem.
// Order of use: Control, BufferSize (at least 1), then AddItem. Without a control: 91; a slot outside the
// store (no buffer, a row the display does not have): subscript out of range (9).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "toolbox/core/Export.h"
#include "toolbox/ui/VirtualListControl.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil_RingVLBCtrl {
 public:
  // Appends a line (once the ring is full it overwrites the oldest). Unlocked: the control's ListCount follows
  // the line count and TopIndex goes to the end; locked: the control is left alone.
  void AddItem(const std::string& DataStr_I);
  // Empties both rings and unlocks (the control gets ListCount 0, not the count saved by Locked).
  void Clear();
  // Binds the control (borrowed: it must outlive the binding) and clears.
  void Control(VirtualListControl* value);
  // Clears and makes room for that many lines (earlier lines are gone).
  void BufferSize(int32_t value);
  int32_t BufferSize() const { return bufferSize_; }
  // True: the display shows a snapshot of the lines; False: the live lines again, with the row count they reached.
  void Locked(bool value);
  bool Locked() const { return locked_; }
  // The text of a row (counted from 0, the oldest line first) of the lines on display.
  void Event_QueryItem(int32_t Item_I, std::string& Text_O) const;
  // Lines on display.
  int32_t ItemCount() const;
  // Not available: shows a box saying so and returns "".
  std::string GetItem(int32_t ItemNo_I);

 private:
  struct Column {
    std::vector<std::string> lines;  // slots 0 .. buffer size; slot 0 is never written
    int32_t position = 0;            // slot of the newest line, 0 when empty
    bool full = false;
  };
  enum ColumnIndex : size_t { kLive = 0, kSnapshot = 1 };
  VirtualListControl& Ctl(const char* source) const;
  static std::string& Slot(Column& column, int32_t slot, const char* source);
  const Column& Shown() const { return columns_[locked_ ? kSnapshot : kLive]; }

  VirtualListControl* control_ = nullptr;
  int32_t bufferSize_ = 0;
  std::array<Column, 2> columns_;
  bool locked_ = false;
  int32_t savedRowCount_ = 0;
};

// The same feeder under the name the bus libraries' setup windows use.
class TOOLBOX37_API clsUtil_VirListBoxCtrl2 : public clsUtil_RingVLBCtrl {};

}  // namespace Toolbox37
