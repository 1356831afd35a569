// The list view of the common controls on QTreeWidget (no tree decoration): list items counted from 1 with
// a text, sub-items (column k of a row is sub-item k) and a small icon; column headers counted from 1 with
// widths in twips; report view (3) shows the headers; grid lines; check boxes. And the image list that holds
// its icons (images counted from 1, optionally keyed).
#pragma once

#include <QIcon>
#include <QObject>
#include <QTreeWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "toolbox/core/Export.h"
#include "toolbox/core/Variant.h"

namespace Toolbox37::ui {

// Errors of the common controls.
inline constexpr int32_t kErrIndexOutOfBounds = 35600;
inline constexpr int32_t kErrElementNotFound = 35601;
inline constexpr int32_t kErrKeyNotUnique = 35602;
inline constexpr int32_t kErrImageListNotSet = 35613;

class TOOLBOX37_API ImageList : public QObject {
  Q_OBJECT
 public:
  explicit ImageList(QObject* parent = nullptr) : QObject(parent) {}
  // Appends an image (an optional unique key, case ignored).
  void Add(const QIcon& icon, const std::string& key = {});
  int32_t Count() const { return static_cast<int32_t>(images_.size()); }
  void Clear() { images_.clear(); }
  // The image of a 1-based position or a key; 35600 / 35601 when there is none.
  QIcon Image(const Variant& indexOrKey) const;

 private:
  struct Entry {
    QIcon icon;
    std::string key;
  };
  std::vector<Entry> images_;
};

class TOOLBOX37_API ListView : public QTreeWidget {
  Q_OBJECT
  Q_PROPERTY(bool GridLines READ GridLines WRITE SetGridLines)
  Q_PROPERTY(int View READ View WRITE SetView)
  Q_PROPERTY(bool CheckBoxes READ CheckBoxes WRITE SetCheckBoxes)
 public:
  enum { lvwIcon = 0, lvwSmallIcon = 1, lvwList = 2, lvwReport = 3 };
  explicit ListView(QWidget* parent = nullptr);

  // ListItems
  int32_t ItemCount() const { return topLevelItemCount(); }
  // Adds a row at a position from 1 (0 or missing: at the end); 35600 beyond Count + 1. Returns its row.
  int32_t AddItem(int32_t index = 0, const std::string& text = {}, const std::string& key = {});
  void RemoveItem(int32_t row);
  void ClearItems() { clear(); }
  // Text of a cell: column 0 the row's text, column k its sub-item k (35600 / 380 outside the rows / headers).
  std::string ItemText(int32_t row, int32_t column = 0) const;
  void SetItemText(int32_t row, int32_t column, const std::string& text);
  bool ItemSelected(int32_t row) const;
  void SetItemSelected(int32_t row, bool value);
  bool ItemChecked(int32_t row) const;
  // The row's small icon from SmallIcons (a position from 1 or a key; Empty or 0 takes it away).
  void SetItemSmallIcon(int32_t row, const Variant& indexOrKey);
  Variant ItemSmallIcon(int32_t row) const;
  // The first row whose text equals `text` (case ignored); 35601 "Element not found" when none does.
  int32_t FindItem(const std::string& text) const;
  void EnsureVisible(int32_t row);

  // ColumnHeaders
  int32_t HeaderCount() const { return headers_; }
  void AddHeader(const std::string& text = {});
  std::string HeaderText(int32_t column) const;
  void SetHeaderText(int32_t column, const std::string& text);
  double HeaderWidth(int32_t column) const;  // twips
  void SetHeaderWidth(int32_t column, double twips);

  bool GridLines() const { return gridLines_; }
  void SetGridLines(bool value);
  int View() const { return view_; }
  void SetView(int value);
  bool CheckBoxes() const { return checkBoxes_; }
  void SetCheckBoxes(bool value);
  ImageList* SmallIcons() const { return smallIcons_; }
  void SetSmallIcons(ImageList* value) { smallIcons_ = value; }

 protected:
  void drawRow(QPainter* painter, const QStyleOptionViewItem& options, const QModelIndex& index) const override;

 private:
  QTreeWidgetItem* Row(int32_t row) const;
  void CheckHeader(int32_t column) const;
  int32_t headers_ = 0;
  bool gridLines_ = false;
  int view_ = lvwIcon;
  bool checkBoxes_ = false;
  ImageList* smallIcons_ = nullptr;
  std::vector<double> widthTwips_;
};

}  // namespace Toolbox37::ui
