/*
 * Paints one LED digit from three stored values. The setters store a value and request a repaint
 * with update(), and paintEvent then turns the value into segment bits through LitSegments and
 * draws all seven segments, the dark ones too, so an unlit digit still shows its shape.
 */
#include "tester/shell/SevenSegmentDigit.h"

#include <QPainter>
#include <QPolygonF>
#include <array>

namespace RZ5KTest {

SevenSegmentDigit::SevenSegmentDigit(QWidget* parent) : QWidget(parent) {
  // Qt does not erase the background of an opaque widget, so paintEvent has to fill the whole
  // rectangle itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(24, 38);
}

void SevenSegmentDigit::SetValue(int value) {
  value_ = value;
  update();
}

void SevenSegmentDigit::SetValueIsMask(bool value) {
  valueIsMask_ = value;
  update();
}

void SevenSegmentDigit::SetDecimalPoint(bool value) {
  decimalPoint_ = value;
  update();
}

uint8_t SevenSegmentDigit::DigitSegments(int digit) {
  static constexpr std::array<uint8_t, 10> kDigits = {
      kA | kB | kC | kD | kE | kF,       // 0
      kB | kC,                           // 1
      kA | kB | kG | kE | kD,            // 2
      kA | kB | kG | kC | kD,            // 3
      kF | kG | kB | kC,                 // 4
      kA | kF | kG | kC | kD,            // 5
      kA | kF | kG | kE | kC | kD,       // 6
      kA | kB | kC,                      // 7
      kA | kB | kC | kD | kE | kF | kG,  // 8
      kA | kB | kC | kD | kF | kG,       // 9
  };
  return digit >= 0 && digit <= 9 ? kDigits[digit] : 0;
}

uint8_t SevenSegmentDigit::LitSegments() const {
  // In mask mode the bits above the seven segments are dropped, so 0xFF lights the same segments
  // as 0x7F. The digit 2 gives 1 + 16 + 2 + 32 + 4 = 55, and the value 55 as a mask shows the same
  // shape.
  return valueIsMask_ ? static_cast<uint8_t>(value_ & 0x7F) : DigitSegments(value_);
}

void SevenSegmentDigit::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(20, 10, 10));
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);

  // The digit stands in a box with room for the point at the lower right; t is the segment thickness.
  const double w = width() * 0.72, h = height() * 0.86, x0 = width() * 0.08, y0 = height() * 0.07;
  // At the size hint of 36 x 56, w is 25.92 and h is 48.16, so t is about 3.6.
  const double t = std::max(2.0, std::min(w, h) * 0.14), half = t / 2;
  const double xl = x0 + half, xr = x0 + w - half, yt = y0 + half, ym = y0 + h / 2, yb = y0 + h - half;
  // Both shapes are bars with pointed ends that stop half a thickness short of the corner points,
  // which keeps neighbouring segments apart.
  const auto horizontal = [&](double y) {
    return QPolygonF({{xl + half, y}, {xl + t, y - half}, {xr - t, y - half}, {xr - half, y}, {xr - t, y + half},
                      {xl + t, y + half}});
  };
  const auto vertical = [&](double x, double ya, double yz) {
    return QPolygonF({{x, ya + half}, {x + half, ya + t}, {x + half, yz - t}, {x, yz - half}, {x - half, yz - t},
                      {x - half, ya + t}});
  };
  const std::array<std::pair<uint8_t, QPolygonF>, 7> segments = {{
      {kA, horizontal(yt)},
      {kG, horizontal(ym)},
      {kD, horizontal(yb)},
      {kF, vertical(xl, yt, ym)},
      {kB, vertical(xr, yt, ym)},
      {kE, vertical(xl, ym, yb)},
      {kC, vertical(xr, ym, yb)},
  }};
  const uint8_t lit = LitSegments();
  for (const auto& [bit, shape] : segments) {
    p.setBrush((lit & bit) ? lit_ : unlit_);
    p.drawPolygon(shape);
  }
  p.setBrush(decimalPoint_ ? lit_ : unlit_);
  p.drawEllipse(QPointF(x0 + w + t * 0.9, yb), t * 0.6, t * 0.6);
}

}  // namespace RZ5KTest
