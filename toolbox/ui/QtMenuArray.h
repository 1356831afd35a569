// An indexed menu-item array on a Qt menu: element 0 is an action the window designed, elements 1 to n are
// actions created after it. Each action's objectName is the array's name with its index ("mnuDoc(1)"), its
// data() the index; Click is raised with the index when an element is chosen.
#pragma once

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>

#include <map>

#include "toolbox/core/Event.h"
#include "toolbox/core/clsUtil_UserDoc.h"

namespace Toolbox37::ui {

class TOOLBOX37_API QtMenuArray : public QObject, public MenuArray {
 public:
  // element0 belongs to menu; it becomes element 0 and is renamed name(0).
  QtMenuArray(QMenu* menu, QAction* element0, const QString& name);

  std::vector<int32_t> Indices() const override;
  void Create(int32_t index) override;
  std::string Caption(int32_t index) const override;
  void Caption(int32_t index, const std::string& caption) override;
  void Visible(int32_t index, bool visible) override;
  // The action of an element, nullptr when it does not exist.
  QAction* Element(int32_t index) const;

  Event<int16_t> Click;

 private:
  QAction* Existing(int32_t index) const;
  void Connect(QAction* action, int32_t index);

  QPointer<QMenu> menu_;
  QString name_;
  std::map<int32_t, QPointer<QAction>> elements_;
};

}  // namespace Toolbox37::ui
