// The two kinds of virtual list box feeder.
#include <cmath>
#include <limits>

#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/ui/clsUtil_RingVLBCtrl.h"
#include "toolbox/ui/clsUtil_VirListBoxCtrl.h"

namespace Toolbox37 {

namespace {

VirtualListControl& Bound(VirtualListControl* control, const char* source) {
  if (!control) RaisePlatform(errObjectNotSet, source);
  return *control;
}

// Whatever binds a control: the scroll bar is set on, off and on again (so the control measures its rows anew).
void Bind(VirtualListControl& control) {
  control.HScroll(true);
  control.HScroll(false);
  control.HScroll(true);
}

// The index is compared as a signed 64-bit number before the cast; cast first, -1 would turn into
// a huge unsigned index.
template <class Store>
auto& Checked(Store& store, int64_t index, const char* source) {
  if (index < 0 || index >= static_cast<int64_t>(store.size())) RaisePlatform(errSubscriptOutOfRange, source);
  return store[static_cast<size_t>(index)];
}

}  // namespace

// ---- ring feeder ----------------------------------------------------------------------------------------

VirtualListControl& clsUtil_RingVLBCtrl::Ctl(const char* source) const { return Bound(control_, source); }

std::string& clsUtil_RingVLBCtrl::Slot(Column& column, int32_t slot, const char* source) {
  return Checked(column.lines, slot, source);
}

void clsUtil_RingVLBCtrl::Control(VirtualListControl* value) {
  control_ = value;
  Bind(Ctl("Control"));
  Clear();
}

// Resets positions only; the old texts stay in their slots until AddItem overwrites them. A lock
// is dropped too, without putting back the saved row count.
void clsUtil_RingVLBCtrl::Clear() {
  VirtualListControl& c = Ctl("Clear");
  c.CacheSize(0);
  c.ListCount(0);
  for (Column& column : columns_) {
    column.position = 0;
    column.full = false;
  }
  locked_ = false;
}

// Clear runs first, so a control must be bound, and the ring is emptied even when a negative size
// is refused.
void clsUtil_RingVLBCtrl::BufferSize(int32_t value) {
  Clear();
  if (value < 0) RaisePlatform(errSubscriptOutOfRange, "BufferSize");
  bufferSize_ = value;
  // Slots count from 1: size 3 gives elements 0 to 3, of which AddItem fills 1 to 3.
  for (Column& column : columns_) column.lines.assign(static_cast<size_t>(value) + 1, std::string());
}

// Fills the live column whether locked or not. With size 3, the fourth text moves position to 4,
// which wraps to 1 and overwrites the oldest; from then on the row count no longer changes.
void clsUtil_RingVLBCtrl::AddItem(const std::string& DataStr_I) {
  Column& live = columns_[kLive];
  ++live.position;
  if (live.position > bufferSize_) {
    live.full = true;
    live.position = 1;
  }
  Slot(live, live.position, "AddItem") = DataStr_I;
  if (!locked_) {
    VirtualListControl& c = Ctl("AddItem");
    if (!live.full) c.ListCount(live.position);
    c.TopIndex(bufferSize_);
  } else if (!live.full) {
    savedRowCount_ = live.position;
  }
}

// Maps a row from 0 to a slot from 1. In a full ring the oldest text lies just after position:
// with size 3 and position 1, row 0 reads slot 2, and row 2 gives 4, which wraps to slot 1, the
// newest.
void clsUtil_RingVLBCtrl::Event_QueryItem(int32_t Item_I, std::string& Text_O) const {
  const Column& column = Shown();
  int64_t slot = int64_t{Item_I} + 1;
  if (column.full) {
    slot += column.position;
    if (slot > bufferSize_) slot -= bufferSize_;
  }
  Text_O = Checked(column.lines, slot, "Event_QueryItem");
}

// Locking copies the live column to the snapshot while AddItem goes on filling the live one;
// repeating the same value copies and restores nothing.
void clsUtil_RingVLBCtrl::Locked(bool value) {
  if (value && !locked_) {
    const Column& live = columns_[kLive];
    Column& snapshot = columns_[kSnapshot];
    const int32_t last = live.full ? bufferSize_ : live.position;
    for (int32_t slot = 0; slot <= last; ++slot) Slot(snapshot, slot, "Locked") = Checked(live.lines, slot, "Locked");
    snapshot.full = live.full;
    snapshot.position = live.position;
    // The starting value, so that unlocking with no text added puts back the same count; AddItem
    // updates it until the ring is full.
    savedRowCount_ = Ctl("Locked").ListCount();
  } else if (!value && locked_) {
    VirtualListControl& c = Ctl("Locked");
    c.ListCount(savedRowCount_);
    c.TopIndex(bufferSize_);
  }
  locked_ = value;
}

int32_t clsUtil_RingVLBCtrl::ItemCount() const {
  const Column& column = Shown();
  return column.full ? bufferSize_ : column.position;
}

std::string clsUtil_RingVLBCtrl::GetItem(int32_t) {
  hooks::MsgBox("GetItem_: future function - not implemented yet", hooks::mbOKOnly, "");
  return "";
}

// ---- array feeder ---------------------------------------------------------------------------------------

VirtualListControl& clsUtil_VirListBoxCtrl::Ctl(const char* source) const { return Bound(control_, source); }

std::string& clsUtil_VirListBoxCtrl::At(int32_t index, const char* source) { return Checked(store_, index, source); }

const std::string& clsUtil_VirListBoxCtrl::At(int32_t index, const char* source) const {
  return Checked(store_, index, source);
}

void clsUtil_VirListBoxCtrl::Control(VirtualListControl* value) {
  control_ = value;
  Bind(Ctl("Control"));
  Clear();
  Ctl("Control").CacheSize(0);
}

void clsUtil_VirListBoxCtrl::Clear() {
  Ctl("Clear").Clear();
  count_ = 0;
}

// The store has one element more than the capacity, for the empty text AddItem keeps after the
// last one. Sizes below count_ are refused, negative ones included.
void clsUtil_VirListBoxCtrl::MaxSize(int32_t value) {
  if (value < count_) RaisePlatform(errSubscriptOutOfRange, "MaxSize");
  capacity_ = value;
  store_.resize(static_cast<size_t>(value) + 1);
}

// A full store grows by a quarter, but by at least 200: 0 becomes 200, 1000 becomes 1250.
void clsUtil_VirListBoxCtrl::AddItem(const std::string& Item_I) {
  if (count_ == capacity_) {
    // The sum is rounded to a whole number, halves to even (1250 + 312.5 gives 1562).
    const double grown = capacity_ * 0.25 < 200 ? capacity_ + 200.0 : std::nearbyint(capacity_ + capacity_ * 0.25);
    if (grown > std::numeric_limits<int32_t>::max()) RaisePlatform(errOverflow, "AddItem");
    MaxSize(static_cast<int32_t>(grown));
  }
  At(count_, "AddItem") = Item_I;
  ++count_;
  // The control is given one row more than there are texts; this clears what that last row shows.
  At(count_, "AddItem").clear();
  Ctl("AddItem").ListCount(count_ + 1);
}

void clsUtil_VirListBoxCtrl::List(int32_t Index_I, const std::string& value) { At(Index_I, "List") = value; }

std::string clsUtil_VirListBoxCtrl::List(int32_t Index_I) const { return At(Index_I, "List"); }

void clsUtil_VirListBoxCtrl::Event_QueryItem(int32_t Item_I, std::string& Text_O) const {
  Text_O = At(Item_I, "Event_QueryItem");
}

int32_t clsUtil_VirListBoxCtrl::ListIndex() const { return Ctl("ListIndex").ListIndex(); }
void clsUtil_VirListBoxCtrl::ListIndex(int32_t value) { Ctl("ListIndex").ListIndex(value); }
int32_t clsUtil_VirListBoxCtrl::SelCount() const { return Ctl("SelCount").SelCount(); }
bool clsUtil_VirListBoxCtrl::Selected(int32_t Index_I) const { return Ctl("Selected").Selected(Index_I); }

void clsUtil_VirListBoxCtrl::RemoveItem(int32_t Index_I) {
  if (Index_I < 0 || Index_I >= count_) RaisePlatform(errSubscriptOutOfRange, "RemoveItem");
  for (int32_t i = Index_I; i < count_ - 1; ++i) At(i, "RemoveItem") = At(i + 1, "RemoveItem");
  --count_;
  Ctl("RemoveItem").ListCount(count_);
}

// Closes the gaps in one pass, target trailing row by the number removed. With A, B, C and B
// selected, C moves to 1 and the empty text at row count_ to 2, which is why the loop runs one row
// past the last text.
void clsUtil_VirListBoxCtrl::RemoveSelected() {
  VirtualListControl& c = Ctl("RemoveSelected");
  int16_t removed = 0;
  int32_t target = 0;
  for (int32_t row = 0; row <= count_; ++row) {
    if (c.Selected(row)) {
      if (row < count_) {
        if (removed == std::numeric_limits<int16_t>::max()) RaisePlatform(errOverflow, "RemoveSelected");
        ++removed;
        // Selection belongs to the row number, so it would otherwise pass to the text that moves
        // into this row.
        c.Selected(row, false);
      }
    } else {
      if (removed > 0) At(target, "RemoveSelected") = At(row, "RemoveSelected");
      ++target;
    }
  }
  count_ -= removed;
  c.ListCount(count_);
}

}  // namespace Toolbox37
