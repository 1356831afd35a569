// Pieces the run windows share.
#pragma once

#include <QHBoxLayout>
#include <QLabel>

#include <functional>
#include <memory>

#include "toolbox/ui/ControlWidgets.h"
#include "toolbox/ui/DialogSupport.h"
#include "toolbox/ui/WindowRegistry.h"

namespace RZ5KTest::detail {

// A label that shows a caller's text as given: plain text, so an "&" is shown as it is and makes no access key.
inline QLabel* PlainLabel(const QString& text, const QString& name, QWidget* parent = nullptr) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  return label;
}

// The header strip of a form: a raised panel ("pnlHeader") holding a bold plain-text label.
inline QLabel* HeaderPanel(const QString& text, const QString& labelName, QWidget*& panel) {
  auto* header = new Toolbox37::ui::SSPanel;
  header->setObjectName("pnlHeader");
  QLabel* label = PlainLabel(text, labelName);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  auto* layout = new QHBoxLayout(header);
  layout->setContentsMargins(10, 8, 10, 8);
  layout->addWidget(label);
  panel = header;
  return label;
}

// Makes a form's native window for its owner, lets `prepare` act on it, centres it on the active window and runs
// it modally.
template <class Window, class Owner>
void RunWindowModally(std::unique_ptr<Window>& window, Owner& owner,
                      const std::function<void(Window&)>& prepare = {}) {
  window = std::make_unique<Window>(owner);
  window->Load();
  window->adjustSize();
  Toolbox37::ui::PlaceCentred(window.get(), Toolbox37::ui::ActiveWindow());
  if (prepare) prepare(*window);
  window->exec();
}

}  // namespace RZ5KTest::detail
