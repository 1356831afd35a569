/*
 * Paints the message dialog's icons in code with QPainter. Both public functions clear a new
 * pixmap to transparent, paint on it with antialiasing and return it; nothing is cached, so each
 * call paints again. The numbered icons go through one switch that works in fixed coordinates of a
 * 32 by 32 square, with shared helpers for the balloon and the lettering. Painter state carries
 * over from one shape to the next, so a pen or brush holds until it is set again.
 */
#include "toolbox/ui/MsgDlgPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <numbers>

namespace Toolbox37::ui {

namespace {

// The tail's upper corners (9, 20) and (16, 23) lie inside the ellipse and its tip (6, 30) below
// it. Call this before Letter, or the white fill covers the glyph.
void Balloon(QPainter& p) {
  QPainterPath path;
  path.addEllipse(QRectF(2, 2, 28, 22));
  QPolygonF tail;
  tail << QPointF(9, 20) << QPointF(6, 30) << QPointF(16, 23);
  path.addPolygon(tail);
  path.setFillRule(Qt::WindingFill);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  p.drawPath(path.simplified());
}

// The size is in pixels, not points, so the glyph keeps its proportion to the 32 pixel icon at any
// screen DPI.
void Letter(QPainter& p, const QString& text, const QColor& color, const QRectF& box, int pixelSize) {
  QFont f;
  f.setPixelSize(pixelSize);
  f.setBold(true);
  p.setFont(f);
  p.setPen(color);
  p.drawText(box, Qt::AlignCenter, text);
}

// Shapes are painted back to front, so their order within a case matters. Index 0 has no case of
// its own and is drawn by the default.
void draw(QPainter& p, int index) {
  switch (index) {
    case 1:  // white cross on a red disc
      p.setPen(QPen(Qt::darkRed, 1));
      p.setBrush(QColor(220, 0, 0));
      p.drawEllipse(QRectF(2, 2, 28, 28));
      p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(10, 10), QPointF(22, 22));
      p.drawLine(QPointF(22, 10), QPointF(10, 22));
      break;
    case 2:  // question mark in a speech balloon
      Balloon(p);
      Letter(p, "?", QColor(0, 0, 200), QRectF(2, 2, 28, 22), 18);
      break;
    case 3: {  // exclamation mark in a yellow triangle
      QPolygonF t;
      t << QPointF(16, 2) << QPointF(30, 29) << QPointF(2, 29);
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(QColor(255, 220, 0));
      p.drawPolygon(t);
      // The box runs from y 8 to 29, which centres the mark at 18.5, in the wider lower part of
      // the triangle.
      Letter(p, "!", Qt::black, QRectF(2, 8, 28, 21), 18);
      break;
    }
    case 4:  // letter i in a speech balloon
      Balloon(p);
      Letter(p, "i", QColor(0, 0, 200), QRectF(2, 2, 28, 22), 18);
      break;
    case 5: {  // red octagonal STOP sign
      QPolygonF o;
      for (int k = 0; k < 8; ++k) {
        // Starting at 22.5 degrees gives flat sides: corners 0 and 7 are about (29.4, 21.5) and
        // (29.4, 10.5), a vertical right edge.
        double a = std::numbers::pi / 8 + k * std::numbers::pi / 4;
        o << QPointF(16 + 14.5 * std::cos(a), 16 + 14.5 * std::sin(a));
      }
      p.setPen(QPen(Qt::white, 1.5));
      p.setBrush(QColor(200, 0, 0));
      p.drawPolygon(o);
      Letter(p, "STOP", Qt::white, QRectF(0, 0, 32, 32), 8);
      break;
    }
    case 6:  // waste bin
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(QColor(170, 170, 170));
      p.drawRect(QRectF(8, 9, 16, 20));
      p.drawRect(QRectF(6, 5, 20, 4));
      p.drawRect(QRectF(13, 3, 6, 2));
      for (int x : {12, 16, 20}) p.drawLine(QPointF(x, 12), QPointF(x, 26));
      break;
    case 7:  // floppy disk
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(QColor(40, 40, 120));
      p.drawRect(QRectF(3, 3, 26, 26));
      p.setBrush(QColor(200, 200, 200));
      p.drawRect(QRectF(9, 3, 14, 9));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(7, 17, 18, 12));
      p.setBrush(QColor(40, 40, 120));
      p.drawRect(QRectF(18, 5, 3, 5));
      break;
    case 8: {  // sine wave on a scope screen
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(QColor(0, 60, 0));
      p.drawRoundedRect(QRectF(2, 4, 28, 24), 3, 3);
      QPainterPath wave;
      for (int x = 0; x <= 24; ++x) {
        // Two periods of 12 pixels; y grows downwards, hence the minus: x = 3 gives y = 8, a
        // crest.
        QPointF pt(4 + x, 16 - 8 * std::sin(x * 2 * std::numbers::pi / 12));
        if (x == 0) wave.moveTo(pt);
        else wave.lineTo(pt);
      }
      // drawPath also fills, closing an open curve to do so; without a brush only the line is
      // drawn.
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(QColor(0, 255, 0), 1.5));
      p.drawPath(wave);
      break;
    }
    case 9:  // traffic light
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(QColor(50, 50, 50));
      p.drawRoundedRect(QRectF(9, 1, 14, 30), 3, 3);
      p.setBrush(QColor(230, 0, 0));
      p.drawEllipse(QRectF(12, 3, 8, 8));
      p.setBrush(QColor(240, 200, 0));
      p.drawEllipse(QRectF(12, 12, 8, 8));
      p.setBrush(QColor(0, 190, 0));
      p.drawEllipse(QRectF(12, 21, 8, 8));
      break;
    case 10:  // printer
      p.setPen(QPen(Qt::black, 1));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(9, 3, 14, 10));
      p.setBrush(QColor(180, 180, 180));
      p.drawRect(QRectF(3, 12, 26, 12));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(8, 20, 16, 9));
      p.setBrush(QColor(0, 180, 0));
      p.drawEllipse(QRectF(24, 14, 3, 3));
      break;
    default:  // picture 0: black cross
      p.setPen(QPen(Qt::black, 3));
      p.drawLine(QPointF(5, 5), QPointF(27, 27));
      p.drawLine(QPointF(27, 5), QPointF(5, 27));
      break;
  }
}

}  // namespace

QPixmap MsgDlgPicture(int index) {
  if (index < 0 || index > 10) index = 0;
  QPixmap pm(32, 32);
  // A new pixmap's contents are undefined until it is filled.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  draw(p, index);
  // Painting must end before the pixmap is handed to the caller.
  p.end();
  return pm;
}

QPixmap ClockPicture() {
  QPixmap pm(12, 12);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  // The half-pixel inset keeps the one-pixel outline within the 12 pixels.
  p.drawEllipse(QRectF(0.5, 0.5, 11, 11));
  p.drawLine(QPointF(6, 6), QPointF(6, 2.5));
  p.drawLine(QPointF(6, 6), QPointF(8.5, 7.5));
  p.end();
  return pm;
}

}  // namespace Toolbox37::ui
