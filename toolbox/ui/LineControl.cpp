/*
 * Draws a line between two twip points by fitting the widget to their bounding box and painting
 * inside it.
 */
#include "toolbox/ui/LineControl.h"

#include <QPainter>

#include <algorithm>

#include "toolbox/ui/Twips.h"

namespace Toolbox37::ui {

LineControl::LineControl(QWidget* parent) : QWidget(parent) {
  // The box of a slanted line covers more than the line, so clicks there must reach what lies
  // below.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  SetPoints(0, 0, 0, 0);
}

void LineControl::SetPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  x1_ = x1;
  y1_ = y1;
  x2_ = x2;
  y2_ = y2;
  int left = ToPixelsX(std::min(x1, x2)), top = ToPixelsY(std::min(y1, y2));
  int right = ToPixelsX(std::max(x1, x2)), bottom = ToPixelsY(std::max(y1, y2));
  // Both end pixels count: a horizontal line gets height 1, not 0.
  setGeometry(left, top, right - left + 1, bottom - top + 1);
  update();
}

void LineControl::BorderColor(const QColor& color) {
  color_ = color;
  update();
}

void LineControl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(color_.isValid() ? color_ : palette().color(QPalette::WindowText));
  QPoint origin = geometry().topLeft();
  p.drawLine(QPoint(ToPixelsX(x1_), ToPixelsY(y1_)) - origin, QPoint(ToPixelsX(x2_), ToPixelsY(y2_)) - origin);
}

}  // namespace Toolbox37::ui
