/*
 * Maps indices to a menu's actions and merges their triggered signals into one Click event that
 * carries the index. The constructor and Create both register an action through Connect. The map
 * holds guarded pointers, so an action deleted by Qt reads as null and counts as missing, although
 * its key stays; access to captions and visibility then raises an error.
 */
#include "toolbox/ui/QtMenuArray.h"

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/ui/Handler.h"

namespace Toolbox37::ui {

QtMenuArray::QtMenuArray(QMenu* menu, QAction* element0, const QString& name) : menu_(menu), name_(name) {
  Connect(element0, 0);
}

void QtMenuArray::Connect(QAction* action, int32_t index) {
  action->setObjectName(name_ + "(" + QString::number(index) + ")");
  action->setData(index);
  elements_[index] = action;
  // With this object as context, Qt drops the connection when the array is destroyed, so the
  // captured pointer is not used afterwards.
  QObject::connect(action, &QAction::triggered, this, ui::Handler([this, index] {
                     int16_t i = static_cast<int16_t>(index);
                     Click.Raise(i);
                   }));
}

QAction* QtMenuArray::Element(int32_t index) const {
  auto it = elements_.find(index);
  return it == elements_.end() ? nullptr : it->second.data();
}

QAction* QtMenuArray::Existing(int32_t index) const {
  QAction* a = Element(index);
  if (!a) RaisePlatform(errControlArrayElementMissing, "MenuArray");
  return a;
}

std::vector<int32_t> QtMenuArray::Indices() const {
  std::vector<int32_t> out;
  for (const auto& [i, a] : elements_)
    if (a) out.push_back(i);
  return out;
}

void QtMenuArray::Create(int32_t index) {
  if (Element(index)) RaisePlatform(errInvalidIndex, "MenuArray");
  if (!menu_) RaisePlatform(errObjectNotSet, "MenuArray");
  // After the element with the next lower index, as the array's order is.
  QAction* before = nullptr;
  // The map runs in ascending order, so the first live match is the nearest: with 0, 1 and 3
  // present, element 2 goes before 3.
  for (const auto& [i, a] : elements_)
    if (a && i > index) {
      before = a;
      break;
    }
  if (!before) {
    // After the array's last element in the menu (items that follow the array stay behind it).
    QAction* last = nullptr;
    for (const auto& [i, a] : elements_)
      if (a) last = a;
    const QList<QAction*> actions = menu_->actions();
    const qsizetype at = actions.indexOf(last);
    if (at >= 0 && at + 1 < actions.size()) before = actions[at + 1];
  }
  auto* action = new QAction(menu_);
  // A null position appends the action at the end of the menu.
  menu_->insertAction(before, action);
  Connect(action, index);
}

std::string QtMenuArray::Caption(int32_t index) const { return cp1252::FromQString(Existing(index)->text()); }

void QtMenuArray::Caption(int32_t index, const std::string& caption) {
  Existing(index)->setText(cp1252::ToQString(caption));
}

void QtMenuArray::Visible(int32_t index, bool visible) { Existing(index)->setVisible(visible); }

}  // namespace Toolbox37::ui
