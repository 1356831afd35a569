// CSVList: the virtual list box. It keeps no row texts: it is told its row count and raises QueryItem for the
// text of every row it paints (a list view over a model that asks for each visible row). Rows are counted from 0.
#pragma once

#include <QListView>

#include <cstdint>
#include <string>

#include "toolbox/core/Event.h"
#include "toolbox/ui/VirtualListControl.h"

namespace Toolbox37 {

class CSVListModel;

class TOOLBOX37_API CSVList : public QListView, public VirtualListControl {
  Q_OBJECT

 public:
  explicit CSVList(QWidget* parent = nullptr);
  ~CSVList() override;

  int32_t ListCount() const override;
  // Rows are added or taken away at the end; the scroll position and the selection of the rows that stay are kept.
  void ListCount(int32_t value) override;
  int32_t TopIndex() const override;
  // Scrolls so that the row is at the top (as far as the rows allow) and paints every visible row again, also
  // when the row count did not change (a full ring shows new texts in the same rows).
  void TopIndex(int32_t value) override;
  int32_t CacheSize() const { return cacheSize_; }
  void CacheSize(int32_t value) override;
  bool HScroll() const;
  void HScroll(bool value) override;
  void Clear() override;
  int32_t ListIndex() const override;
  // -1 takes the current row and the selection away; another value outside the rows: 380.
  void ListIndex(int32_t value) override;
  int32_t SelCount() const override;
  // A row the list does not have counts as not selected; setting it: invalid property array index (381).
  bool Selected(int32_t Index) const override;
  void Selected(int32_t Index, bool value) override;

  // Raised for every row painted: Item is the row, Text receives its text. A handler that raises leaves the row
  // empty (the error cannot travel through painting).
  Event<int32_t, std::string&> QueryItem;

 private:
  CSVListModel* model_;
  int32_t cacheSize_ = 0;
};

}  // namespace Toolbox37
