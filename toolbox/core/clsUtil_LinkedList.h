// A list of text lines walked and edited through a cursor: a doubly linked list kept in one growable array
// (node 0 is the head; the lines occupy exactly the indexes 1..Count in any order).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolbox/core/Export.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil_LinkedList {
 public:
  clsUtil_LinkedList();

  // Empties the list; keeps MaxCount.
  void Clear();
  // Moves the cursor forward to the next line containing the text (case ignored) and returns it; from the
  // line after the cursor. Nothing found: cursor to line 0, empty result.
  std::string Find(const std::string& SearchText_I);
  // Cursor to the last line (line 0 when empty).
  void FindEnd();
  void Next_();
  std::string GetNext();
  void Previous();
  int32_t LineNo() const { return lineNo_; }
  void Reset();
  // Inserts a line after the cursor and moves the cursor onto it.
  void Insert(const std::string& Line_I = "");
  // Deletes the cursor's line; the cursor goes to the following line, or back when the last was deleted.
  void Delete();
  std::string Line() const;
  void Line(const std::string& value);
  int32_t Count() const { return count_; }
  int32_t MaxCount() const { return maxCount_; }
  // Empties the list and sizes the node array to 0..value.
  void MaxCount(int32_t value);

  // Tests: the array index of the cursor's node and the links of a node.
  int32_t xCurrentIndex() const { return current_; }
  int32_t xPrevIndex(int32_t index) const { return nodes_.at(static_cast<size_t>(index)).PrevIndex; }
  int32_t xNextIndex(int32_t index) const { return nodes_.at(static_cast<size_t>(index)).NextIndex; }

 private:
  struct Node {
    std::string Text;
    int32_t PrevIndex = 0;
    int32_t NextIndex = 0;
  };
  Node& At(int32_t index) { return nodes_[static_cast<size_t>(index)]; }
  void Grow();

  std::vector<Node> nodes_;
  int32_t count_ = 0;
  int32_t maxCount_ = 0;
  int32_t current_ = 0;
  int32_t lineNo_ = 0;
};

}  // namespace Toolbox37
