/*
 * Sets the picture box's frame and paints the bevelled panel. The panel's setters only store a
 * value and call update(), which queues a repaint, so several changes in a row can share one.
 * paintEvent then draws from the stored values.
 */
#include "toolbox/ui/ControlWidgets.h"

#include <QPainter>

namespace Toolbox37::ui {

PictureBox::PictureBox(QWidget* parent) : QFrame(parent) { setFrameStyle(QFrame::Box | QFrame::Plain); }

SSPanel::SSPanel(QWidget* parent) : QFrame(parent) { setAutoFillBackground(true); }

void SSPanel::SetCaption(const QString& value) {
  caption_ = value;
  update();
}
void SSPanel::SetBevelOuter(int value) {
  bevelOuter_ = value;
  update();
}
void SSPanel::SetBevelInner(int value) {
  bevelInner_ = value;
  update();
}
void SSPanel::SetBevelWidth(int value) {
  bevelWidth_ = std::max(0, value);
  update();
}

void SSPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QRect r = rect();
  auto bevel = [&](int kind) {
    if (kind == 0) return;
    QColor light = palette().color(QPalette::Light), dark = palette().color(QPalette::Dark);
    if (kind == 1) std::swap(light, dark);
    // Each ring shrinks r by a pixel per side, so the inner bevel starts inside the outer one and
    // the caption gets the rest: 100 x 40 with width 2 and both bevels leaves 92 x 32.
    for (int i = 0; i < bevelWidth_ && r.width() > 2 && r.height() > 2; ++i) {
      p.setPen(light);
      p.drawLine(r.topLeft(), r.topRight());
      p.drawLine(r.topLeft(), r.bottomLeft());
      p.setPen(dark);
      p.drawLine(r.bottomLeft(), r.bottomRight());
      p.drawLine(r.topRight(), r.bottomRight());
      r.adjust(1, 1, -1, -1);
    }
  };
  bevel(bevelOuter_);
  bevel(bevelInner_);
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, caption_);
}

}  // namespace Toolbox37::ui
