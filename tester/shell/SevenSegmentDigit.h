// One digit of the front panel's LED display: a seven-segment digit with a decimal point. It shows a digit 0 to 9,
// or (ValueIsMask) a segment pattern given as a bit mask: bit 0 = a (top), 1 = g (middle), 2 = d (bottom),
// 3 = f (upper left), 4 = b (upper right), 5 = e (lower left), 6 = c (lower right).
#pragma once

#include <QColor>
#include <QWidget>
#include <cstdint>

namespace RZ5KTest {

class SevenSegmentDigit : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int Value READ Value WRITE SetValue)
  Q_PROPERTY(bool ValueIsMask READ ValueIsMask WRITE SetValueIsMask)
  Q_PROPERTY(bool DecimalPoint READ DecimalPoint WRITE SetDecimalPoint)

 public:
  enum Segment : uint8_t { kA = 1, kG = 2, kD = 4, kF = 8, kB = 16, kE = 32, kC = 64 };

  explicit SevenSegmentDigit(QWidget* parent = nullptr);

  int Value() const { return value_; }
  void SetValue(int value);
  bool ValueIsMask() const { return valueIsMask_; }
  void SetValueIsMask(bool value);
  bool DecimalPoint() const { return decimalPoint_; }
  void SetDecimalPoint(bool value);

  // The segments lit now (bits as above); a digit value outside 0 to 9 lights none.
  uint8_t LitSegments() const;
  // The segments of a digit 0 to 9 (0 for any other value).
  static uint8_t DigitSegments(int digit);

  QSize sizeHint() const override { return {36, 56}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int value_ = 0;
  bool valueIsMask_ = false;
  bool decimalPoint_ = false;
  QColor lit_{255, 40, 30};
  QColor unlit_{70, 20, 20};
};

}  // namespace RZ5KTest
