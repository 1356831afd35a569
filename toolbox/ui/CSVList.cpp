/*
 * Shows a list whose row texts live with the owner: the model holds just a row count and raises
 * QueryItem when the view asks for a row's text. Changes to the count go through the model, so the
 * view can keep its scroll position and selection, while Clear resets both. Setters check their
 * argument before they touch the view.
 */
#include "toolbox/ui/CSVList.h"

#include <QAbstractListModel>
#include <QScrollBar>

#include <algorithm>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"

namespace Toolbox37 {

VirtualListControl::~VirtualListControl() = default;

class CSVListModel : public QAbstractListModel {
 public:
  explicit CSVListModel(CSVList* list) : QAbstractListModel(list), list_(list) {}

  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }

  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    std::string text;
    try {
      // Runs while the view paints, so an Error from a handler is stopped here and the row stays
      // blank. Nothing is cached; each request raises the event again.
      list_->QueryItem.Raise(static_cast<int32_t>(index.row()), text);
    } catch (const Error&) {
      return QString();
    }
    return cp1252::ToQString(text);
  }

  int32_t Rows() const { return rows_; }

  void SetRows(int32_t n) {
    if (n > rows_) {
      // The range is inclusive, and rows_ must change between the begin and end calls or the
      // view's bookkeeping breaks. Going from 3 to 5 rows announces rows 3 and 4.
      beginInsertRows(QModelIndex(), rows_, n - 1);
      rows_ = n;
      endInsertRows();
    } else if (n < rows_) {
      beginRemoveRows(QModelIndex(), n, rows_ - 1);
      rows_ = n;
      endRemoveRows();
    }
  }

  void Reset() {
    beginResetModel();
    rows_ = 0;
    endResetModel();
  }

 private:
  CSVList* list_;
  int32_t rows_ = 0;
};

// The model is a child of the list and is deleted with it.
CSVList::CSVList(QWidget* parent) : QListView(parent), model_(new CSVListModel(this)) {
  setObjectName("CSVList");
  setModel(model_);
  // Spares the view from asking for every row's text just to measure it.
  setUniformItemSizes(true);
  // Makes the scroll bar count in rows, which TopIndex relies on.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
}

CSVList::~CSVList() = default;

int32_t CSVList::ListCount() const { return model_->Rows(); }

void CSVList::ListCount(int32_t value) {
  if (value < 0) RaisePlatform(errInvalidPropertyValue, "ListCount");
  model_->SetRows(value);
}

int32_t CSVList::TopIndex() const { return verticalScrollBar()->value(); }

void CSVList::TopIndex(int32_t value) {
  if (value < 0) RaisePlatform(errInvalidPropertyValue, "TopIndex");
  // After a change of the row count the scroll range is updated later. Without this call, the
  // limit below could still be the old one.
  executeDelayedItemsLayout();
  QScrollBar* bar = verticalScrollBar();
  bar->setValue(std::min(value, bar->maximum()));
  // An unchanged scroll value causes no repaint by itself.
  viewport()->update();
}

void CSVList::CacheSize(int32_t value) {
  if (value < 0) RaisePlatform(errInvalidPropertyValue, "CacheSize");
  cacheSize_ = value;
}

bool CSVList::HScroll() const { return horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff; }

void CSVList::HScroll(bool value) {
  setHorizontalScrollBarPolicy(value ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void CSVList::Clear() { model_->Reset(); }

int32_t CSVList::ListIndex() const {
  QModelIndex current = currentIndex();
  return current.isValid() ? current.row() : -1;
}

void CSVList::ListIndex(int32_t value) {
  if (value == -1) {
    selectionModel()->clearSelection();
    selectionModel()->clearCurrentIndex();
    return;
  }
  if (value < 0 || value >= model_->Rows()) RaisePlatform(errInvalidPropertyValue, "ListIndex");
  setCurrentIndex(model_->index(value));
}

int32_t CSVList::SelCount() const { return static_cast<int32_t>(selectionModel()->selectedRows().size()); }

bool CSVList::Selected(int32_t Index) const {
  if (Index < 0 || Index >= model_->Rows()) return false;
  return selectionModel()->isSelected(model_->index(Index));
}

void CSVList::Selected(int32_t Index, bool value) {
  if (Index < 0 || Index >= model_->Rows()) RaisePlatform(errInvalidPropertyArrayIndex, "Selected");
  selectionModel()->select(model_->index(Index), value ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

}  // namespace Toolbox37
