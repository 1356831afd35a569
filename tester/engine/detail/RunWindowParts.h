// Pieces the run windows share.
#pragma once

#include <QLabel>

namespace RZ5KTest::detail {

// A label that shows a caller's text as given: plain text, so an "&" is shown as it is and makes no access key.
inline QLabel* PlainLabel(const QString& text, const QString& name, QWidget* parent = nullptr) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace RZ5KTest::detail
