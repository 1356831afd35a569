// The list control a virtual list feeder serves: it holds no row texts, only a row count, and asks its owner for
// the text of every row it paints (its QueryItem event, which the owner forwards to the feeder). CSVList is the
// library's widget of this kind; tests bind recording fakes.
#pragma once

#include <cstdint>

#include "toolbox/core/Export.h"

namespace Toolbox37 {

class TOOLBOX37_API VirtualListControl {
 public:
  virtual ~VirtualListControl();

  // Number of rows (a negative count is refused with invalid property value, 380).
  virtual int32_t ListCount() const = 0;
  virtual void ListCount(int32_t value) = 0;
  // The row shown at the top; a value beyond the last possible top scrolls to the end.
  virtual int32_t TopIndex() const = 0;
  virtual void TopIndex(int32_t value) = 0;
  // Rows the control may keep without asking again (0: every painted row is asked for).
  virtual void CacheSize(int32_t value) = 0;
  virtual void HScroll(bool value) = 0;
  // No rows, no selection.
  virtual void Clear() = 0;
  // The current row, -1 for none.
  virtual int32_t ListIndex() const = 0;
  virtual void ListIndex(int32_t value) = 0;
  virtual int32_t SelCount() const = 0;
  virtual bool Selected(int32_t Index) const = 0;
  virtual void Selected(int32_t Index, bool value) = 0;
};

}  // namespace Toolbox37
