// A line control: a straight line drawn on its parent between two points given in twips (X1, Y1, X2, Y2,
// in the parent's coordinates). The widget covers the line's bounding box.
#pragma once

#include <QWidget>

#include "toolbox/core/Export.h"

namespace Toolbox37::ui {

class TOOLBOX37_API LineControl : public QWidget {
 public:
  explicit LineControl(QWidget* parent = nullptr);
  int32_t X1() const { return x1_; }
  int32_t Y1() const { return y1_; }
  int32_t X2() const { return x2_; }
  int32_t Y2() const { return y2_; }
  void X1(int32_t v) { SetPoints(v, y1_, x2_, y2_); }
  void Y1(int32_t v) { SetPoints(x1_, v, x2_, y2_); }
  void X2(int32_t v) { SetPoints(x1_, y1_, v, y2_); }
  void Y2(int32_t v) { SetPoints(x1_, y1_, x2_, v); }
  void SetPoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // The colour the line is drawn in (the palette's text colour until set).
  void BorderColor(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int32_t x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
  QColor color_;
};

}  // namespace Toolbox37::ui
