/*
 * Draws the program's picture from vector shapes at the size asked for and gathers six sizes into
 * one icon, so each small size is drawn afresh rather than scaled down from a large bitmap.
 */
#include "tester/shell/ProgramIcon.h"

#include <QLinearGradient>
#include <QPainter>

namespace RZ5KTest {

QPixmap ProgramPicture(int size) {
  QPixmap picture(size, size);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 96.0, size / 96.0);  // drawn on a 96 x 96 grid
  QLinearGradient fill(0, 0, 96, 96);
  fill.setColorAt(0, QColor(40, 110, 190));
  fill.setColorAt(1, QColor(10, 40, 90));
  p.setBrush(fill);
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(2, 2, 92, 92), 12, 12);
  p.setPen(QPen(QColor(235, 245, 255), 5, Qt::SolidLine, Qt::RoundCap));
  p.translate(48, 48);
  // Each turn adds to the last, so six arms at 60 degrees close the full circle.
  for (int arm = 0; arm < 6; ++arm) {
    p.drawLine(QPointF(0, 0), QPointF(0, -32));
    p.drawLine(QPointF(0, -20), QPointF(-9, -28));
    p.drawLine(QPointF(0, -20), QPointF(9, -28));
    p.rotate(60);
  }
  return picture;
}

QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 96}) icon.addPixmap(ProgramPicture(size));
  return icon;
}

}  // namespace RZ5KTest
