/*
 * Gives a QTreeWidget rows, sub-items and headers counted from 1, with errors raised for bad
 * positions and keys. Row and the header checks turn those numbers into Qt's 0-based ones before
 * an item or column is touched. Texts and keys pass through the Windows-1252 conversion in both
 * directions. A row's key and icon reference are stored as data of its column 0, so they move and
 * vanish with the row.
 */
#include "toolbox/ui/ListView.h"

#include <QHeaderView>
#include <QPainter>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/ui/Twips.h"

namespace Toolbox37::ui {

namespace {

constexpr int kKeyRole = Qt::UserRole;
constexpr int kIconRole = Qt::UserRole + 1;

[[noreturn]] void OutOfBounds() { Raise(kErrIndexOutOfBounds, "ListView", "Index out of bounds"); }

}  // namespace

void ImageList::Add(const QIcon& icon, const std::string& key) {
  // Images without a key are not compared, so there can be several of them.
  if (!key.empty())
    for (const auto& e : images_)
      if (cp1252::EqualsIgnoreCase(e.key, key)) Raise(kErrKeyNotUnique, "ImageList", "Key is not unique in collection");
  images_.push_back({icon, key});
}

QIcon ImageList::Image(const Variant& indexOrKey) const {
  // A string is looked up as a key even when it holds digits; other values are taken as a
  // position.
  if (indexOrKey.IsString()) {
    for (const auto& e : images_)
      if (cp1252::EqualsIgnoreCase(e.key, indexOrKey.ToString())) return e.icon;
    Raise(kErrElementNotFound, "ImageList", "Element not found");
  }
  int32_t index = indexOrKey.ToLong();
  if (index < 1 || index > Count()) OutOfBounds();
  return images_[static_cast<size_t>(index - 1)].icon;
}

ListView::ListView(QWidget* parent) : QTreeWidget(parent) {
  setRootIsDecorated(false);
  setItemsExpandable(false);
  // Lets Qt measure one row and use its height for the others.
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setColumnCount(1);
  header()->setStretchLastSection(false);
  header()->hide();
}

QTreeWidgetItem* ListView::Row(int32_t row) const {
  if (row < 1 || row > ItemCount()) OutOfBounds();
  return topLevelItem(row - 1);
}

void ListView::CheckHeader(int32_t column) const {
  // Column 0 passes even without headers. A sub-item needs a header of its own: with 3 headers,
  // columns 1 and 2 are valid and 3 raises the error.
  if (column < 0 || (column > 0 && column >= headers_)) RaisePlatform(errInvalidPropertyValue, "ListView");
}

int32_t ListView::AddItem(int32_t index, const std::string& text, const std::string& key) {
  // Count + 1 is allowed and means the same as 0: with 2 rows, both 0 and 3 add row 3. The checks
  // run before the item is created, so an error leaves the list as it was.
  if (index < 0 || index > ItemCount() + 1) OutOfBounds();
  if (!key.empty())
    for (int32_t r = 1; r <= ItemCount(); ++r)
      if (cp1252::EqualsIgnoreCase(cp1252::FromQString(topLevelItem(r - 1)->data(0, kKeyRole).toString()), key))
        Raise(kErrKeyNotUnique, "ListView", "Key is not unique in collection");
  auto* item = new QTreeWidgetItem;
  item->setText(0, cp1252::ToQString(text));
  item->setData(0, kKeyRole, cp1252::ToQString(key));
  // Qt draws a check box only for an item that has a check state, so new rows must get one while
  // the boxes are on.
  if (checkBoxes_) item->setCheckState(0, Qt::Unchecked);
  int32_t row = index == 0 ? ItemCount() + 1 : index;
  insertTopLevelItem(row - 1, item);
  return row;
}

// Deleting a QTreeWidgetItem also takes it out of its tree, and the rows after it move up by one.
void ListView::RemoveItem(int32_t row) { delete Row(row); }

std::string ListView::ItemText(int32_t row, int32_t column) const {
  QTreeWidgetItem* item = Row(row);
  CheckHeader(column);
  return cp1252::FromQString(item->text(column));
}

void ListView::SetItemText(int32_t row, int32_t column, const std::string& text) {
  QTreeWidgetItem* item = Row(row);
  CheckHeader(column);
  item->setText(column, cp1252::ToQString(text));
}

bool ListView::ItemSelected(int32_t row) const { return Row(row)->isSelected(); }

void ListView::SetItemSelected(int32_t row, bool value) {
  QTreeWidgetItem* item = Row(row);
  // Clears the former row's selection first, so that a single-selection list ends up with just
  // this row selected.
  if (value && selectionMode() == QAbstractItemView::SingleSelection) clearSelection();
  item->setSelected(value);
  if (value) setCurrentItem(item);
}

bool ListView::ItemChecked(int32_t row) const { return Row(row)->checkState(0) == Qt::Checked; }

void ListView::SetItemSmallIcon(int32_t row, const Variant& indexOrKey) {
  QTreeWidgetItem* item = Row(row);
  // The string test comes before ToLong, so a key is not converted to a number here.
  bool none = indexOrKey.IsEmpty() || indexOrKey.IsMissing() || (!indexOrKey.IsString() && indexOrKey.ToLong() == 0);
  if (none) {
    item->setIcon(0, QIcon());
    item->setData(0, kIconRole, QVariant());
    return;
  }
  if (!smallIcons_) Raise(kErrImageListNotSet, "ListView", "ImageList must be initialized before it can be used");
  // Image raises an error for an unknown key or position before the row is changed, so the old
  // icon and its reference stay together.
  item->setIcon(0, smallIcons_->Image(indexOrKey));
  // The reference keeps its kind, so ItemSmallIcon returns a key as a string and a position as a
  // number.
  item->setData(0, kIconRole,
                indexOrKey.IsString() ? QVariant(cp1252::ToQString(indexOrKey.ToString())) : QVariant(indexOrKey.ToLong()));
}

Variant ListView::ItemSmallIcon(int32_t row) const {
  QVariant v = Row(row)->data(0, kIconRole);
  if (!v.isValid()) return Variant();
  if (v.typeId() == QMetaType::QString) return Variant(cp1252::FromQString(v.toString()));
  return Variant(static_cast<int32_t>(v.toInt()));
}

int32_t ListView::FindItem(const std::string& text) const {
  for (int32_t r = 1; r <= ItemCount(); ++r)
    if (cp1252::EqualsIgnoreCase(cp1252::FromQString(topLevelItem(r - 1)->text(0)), text)) return r;
  Raise(kErrElementNotFound, "ListView", "Element not found");
}

void ListView::EnsureVisible(int32_t row) { scrollToItem(Row(row)); }

void ListView::AddHeader(const std::string& text) {
  // The count goes up first because the two setters below check the column against it, and the
  // width list must have its new entry before SetHeaderWidth writes to it. The first header takes
  // over the column made in the constructor, so it stands above the rows' own texts.
  ++headers_;
  setColumnCount(std::max(1, headers_));
  widthTwips_.resize(static_cast<size_t>(headers_), 1440);
  SetHeaderText(headers_, text);
  SetHeaderWidth(headers_, 1440);
}

std::string ListView::HeaderText(int32_t column) const {
  if (column < 1 || column > headers_) OutOfBounds();
  return cp1252::FromQString(headerItem()->text(column - 1));
}

void ListView::SetHeaderText(int32_t column, const std::string& text) {
  if (column < 1 || column > headers_) OutOfBounds();
  headerItem()->setText(column - 1, cp1252::ToQString(text));
}

double ListView::HeaderWidth(int32_t column) const {
  if (column < 1 || column > headers_) OutOfBounds();
  double twips = widthTwips_[static_cast<size_t>(column - 1)];
  // The value assigned, while the column still has its pixel width (the user may have dragged it).
  if (ToPixelsX(twips) == columnWidth(column - 1)) return twips;
  return ToTwipsX(columnWidth(column - 1));
}

void ListView::SetHeaderWidth(int32_t column, double twips) {
  if (column < 1 || column > headers_) OutOfBounds();
  // The twips are kept as given because whole pixels cannot hold every value: at 15 twips to a
  // pixel, 1000 twips fall between two pixels.
  widthTwips_[static_cast<size_t>(column - 1)] = twips;
  setColumnWidth(column - 1, std::max(0, ToPixelsX(twips)));
}

void ListView::SetGridLines(bool value) {
  gridLines_ = value;
  viewport()->update();
}

void ListView::SetView(int value) {
  if (value < lvwIcon || value > lvwReport) RaisePlatform(errInvalidPropertyValue, "ListView");
  view_ = value;
  header()->setVisible(value == lvwReport);
}

void ListView::SetCheckBoxes(bool value) {
  checkBoxes_ = value;
  for (int32_t r = 0; r < ItemCount(); ++r) {
    QTreeWidgetItem* item = topLevelItem(r);
    // Switching the boxes on keeps a state that a row already has. Switching them off removes the
    // state itself, so ticks are lost and the rows start unchecked the next time.
    if (value)
      item->setCheckState(0, item->data(0, Qt::CheckStateRole).isValid() ? item->checkState(0) : Qt::Unchecked);
    else
      item->setData(0, Qt::CheckStateRole, QVariant());
  }
}

void ListView::drawRow(QPainter* painter, const QStyleOptionViewItem& options, const QModelIndex& index) const {
  QTreeWidget::drawRow(painter, options, index);
  if (!gridLines_) return;
  // The same painter goes on to draw other rows, so the grid pen must not stay set.
  painter->save();
  painter->setPen(palette().color(QPalette::Mid));
  QRect r = options.rect;
  // Starts left of the viewport by the scrolled distance, so the lines move with the columns. With
  // an offset of 30 and widths 100 and 50, the vertical lines fall at 69 and 119.
  int x = -header()->offset();
  for (int c = 0; c < columnCount(); ++c) {
    x += columnWidth(c);
    painter->drawLine(x - 1, r.top(), x - 1, r.bottom());
  }
  // Ends at the last column's line, or at the row's right edge when the columns reach further.
  painter->drawLine(r.left(), r.bottom(), std::min(r.right(), x - 1), r.bottom());
  painter->restore();
}

}  // namespace Toolbox37::ui
