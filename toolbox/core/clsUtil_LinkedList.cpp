/*
 * Walks and edits the lines through index links, in which 0 stands for both the head node and the
 * end of the chain. The cursor is the pair current_ and lineNo_, moved together so that the line
 * number is known without counting. Insert takes slot count_ + 1 and Delete refills the freed slot
 * from the top, so a free slot is found without a search. MaxCount and Clear drop the lines,
 * whereas Grow keeps them.
 */
#include "toolbox/core/clsUtil_LinkedList.h"

#include <cmath>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"

namespace Toolbox37 {

// One node from the start, so that the head can be read and linked while maxCount_ is still 0.
clsUtil_LinkedList::clsUtil_LinkedList() : nodes_(1) {}

void clsUtil_LinkedList::Clear() {
  nodes_.assign(static_cast<size_t>(maxCount_) + 1, Node{});
  count_ = 0;
  Reset();
}

void clsUtil_LinkedList::MaxCount(int32_t value) {
  if (value < 0) RaisePlatform(errSubscriptOutOfRange, "#Filebuff - MaxCount");
  maxCount_ = value;
  Clear();
}

void clsUtil_LinkedList::Reset() {
  current_ = 0;
  lineNo_ = 0;
}

void clsUtil_LinkedList::Next_() {
  if (lineNo_ >= count_) Raise(LibError, "#Filebuff - Next_", "Can't go past last line!");
  current_ = At(current_).NextIndex;
  ++lineNo_;
}

std::string clsUtil_LinkedList::GetNext() {
  if (lineNo_ >= count_) Raise(LibError, "#Filebuff - GetNext", "Can't go past last line!");
  current_ = At(current_).NextIndex;
  ++lineNo_;
  return At(current_).Text;
}

void clsUtil_LinkedList::Previous() {
  if (lineNo_ == 0) Raise(LibError, "#Filebuff - Previous", "Can't go under line 0!");
  current_ = At(current_).PrevIndex;
  --lineNo_;
}

std::string clsUtil_LinkedList::Find(const std::string& SearchText_I) {
  if (count_ == 0) return "";
  for (;;) {
    current_ = At(current_).NextIndex;
    ++lineNo_;
    if (lineNo_ > count_) {
      Reset();
      return "";
    }
    const std::string& text = At(current_).Text;
    if (cp1252::FindIgnoreCase(text, SearchText_I) != std::string::npos) return text;
  }
}

void clsUtil_LinkedList::FindEnd() {
  Reset();
  while (At(current_).NextIndex != 0) {
    current_ = At(current_).NextIndex;
    ++lineNo_;
  }
}

void clsUtil_LinkedList::Grow() {
  // Adds a quarter, but at least 200 slots: 0 grows to 200, 1000 to 1250, and 802 + 200.5 to 1002.
  double step = maxCount_ * 0.25 < 200 ? 200.0 : maxCount_ * 0.25;
  maxCount_ = static_cast<int32_t>(std::nearbyint(maxCount_ + step));  // halves to the even neighbour
  nodes_.resize(static_cast<size_t>(maxCount_) + 1);
}

void clsUtil_LinkedList::Insert(const std::string& Line_I) {
  if (count_ == maxCount_) Grow();
  int32_t n = count_ + 1;
  // Read before the link is overwritten, or the rest of the chain would be lost; 0 means that the
  // new line becomes the last.
  int32_t s = At(current_).NextIndex;
  At(current_).NextIndex = n;
  At(n).PrevIndex = current_;
  At(n).NextIndex = s;
  if (s != 0) At(s).PrevIndex = n;
  At(n).Text = Line_I;
  ++count_;
  ++lineNo_;
  current_ = n;
}

void clsUtil_LinkedList::Delete() {
  if (lineNo_ < 1) Raise(LibError, "#Filebuff - Delete", "Can't delete line 0!");
  int32_t d = current_;
  int32_t p = At(d).PrevIndex;
  int32_t s = At(d).NextIndex;
  // The following line inherits the deleted line's number, so lineNo_ changes only when the last
  // line goes.
  if (s != 0) {
    At(p).NextIndex = s;
    At(s).PrevIndex = p;
    current_ = s;
  } else {
    At(p).NextIndex = 0;
    current_ = p;
    --lineNo_;
  }
  if (d < count_) {
    // Keep the occupied indexes contiguous: the node with the highest index moves into the freed slot.
    At(d) = At(count_);
    // The neighbours still point to the old slot. With nodes 1, 2, 3 in order and 1 deleted, node
    // 3 moves to slot 1 and the chain becomes 0, 2, 1.
    At(At(d).PrevIndex).NextIndex = d;
    if (At(d).NextIndex != 0) At(At(d).NextIndex).PrevIndex = d;
    if (current_ == count_) current_ = d;
  }
  At(count_) = Node{};
  --count_;
}

std::string clsUtil_LinkedList::Line() const {
  if (lineNo_ < 1) Raise(LibError, "#Filebuff - Line", "read from line 0 is not allowed!");
  return nodes_[static_cast<size_t>(current_)].Text;
}

void clsUtil_LinkedList::Line(const std::string& value) {
  if (lineNo_ < 1) Raise(LibError, "#Filebuff - Line", "Write to line 0 is not allowed!");
  At(current_).Text = value;
}

}  // namespace Toolbox37
