// Page 1 of the main window, the manual check of the controller's front panel: twenty key pictures lit from the
// controller's keyboard scan, a picture of the LCD and of the LED display, and the display tests (LCD patterns,
// contrast sweep, backlight blinking, LED sequence). Everything runs from the main window's 200 ms timer, which
// calls tmrKeyboardDisplayTest_Timer; all controller traffic goes through MainApp().Tlg() (results are error
// codes, failures are not reported to the operator). Due times are seconds of the tester's Timer (64-bit count,
// no wrap).
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "tester/shell/frm__Main.h"

class QLabel;
class QPushButton;

namespace Toolbox37 {
class Error;
namespace ui {
class SSPanel;
}
}  // namespace Toolbox37

namespace RZ5KTest {

class SevenSegmentDigit;
class LedLamp;

class KeyboardDisplayPage : public QWidget, public FrontPanelPage {
  Q_OBJECT
 public:
  static constexpr int kKeyCount = 20;
  static constexpr int kLampCount = 8;
  // The character set the idle LCD shows (80 characters, four lines of 20).
  static const std::string kCharacterSet;

  // Fills the main window's page-1 frame.
  explicit KeyboardDisplayPage(QWidget* frame);

  // Puts every key picture back to rest and hides the warning (the view-mode setter calls it too).
  void ClearKeyboard() override;
  void zScanKeyboard();
  void zTestLcdDisplay();
  void zTestLcdBacklight();
  void zTestLedDisplay();

  // What "Make Report..." runs (the engine's keyboard/display report, test type 3).
  void SetMakeReport(std::function<void()> makeReport) { makeReport_ = std::move(makeReport); }

  // The line as the main loop keeps it. Lost: the port is held closed after a failure (the page sends nothing until
  // the poll has reopened it). Failed: hands over an error out of the page's telegrams; true when it was the
  // line's (a serial-control failure), which then ends the tick quietly. Without a watch every error passes on.
  struct LineWatch {
    std::function<bool()> Lost;
    std::function<bool(const Toolbox37::Error&)> Failed;
  };
  void SetLineWatch(LineWatch watch) { lineWatch_ = std::move(watch); }

  // The controls by their names.
  QPushButton* cmdTestLCD;
  QPushButton* cmdTestContrast;
  QPushButton* cmdTestBacklight;
  QPushButton* cmdTestLEDDisplay;
  QPushButton* cmdClearKeyPress;
  QPushButton* cmdMakeReport;
  Toolbox37::ui::SSPanel* pnlLCD;
  std::array<QLabel*, 4> lblLCD;
  std::array<Toolbox37::ui::SSPanel*, kKeyCount> pnlKey;
  QLabel* lblKeyboardErrorSign;
  std::array<SevenSegmentDigit*, 6> ledLED{};  // 1 to 5
  QWidget* pnl_CoverDot;
  QWidget* shp_DotAlwaysOn;
  std::array<LedLamp*, kLampCount> shpLED;

  bool LedTestActive = false;
  int32_t LedStep = 0;
  bool LcdTestActive = false;
  int32_t LcdStep = 0;
  bool ContrastTestActive = false;
  int32_t ContrastStep = 0;
  bool BacklightTestActive = false;
  int32_t BacklightStep = 0;

 public slots:
  // One tick of the main window's tmrKeyboardDisplayTest (200 ms).
  void tmrKeyboardDisplayTest_Timer() override;
  void cmdTestLCD_Click() { LcdTestActive = true; }
  void cmdTestContrast_Click() { ContrastTestActive = true; }
  void cmdTestBacklight_Click() { BacklightTestActive = true; }
  void cmdTestLEDDisplay_Click() { LedTestActive = true; }
  void cmdClearKeyPress_Click() { ClearKeyboard(); }
  void cmdMakeReport_Click();

 private:
  void Tick();
  void zTestLcdContrast();
  void WriteLcdText(const std::string& Text);
  void SetLcdBacklight(bool On);
  void WriteLedDisplay(bool Enable, int32_t D1, int32_t D2, int32_t D3, int32_t D4, int32_t D5, int32_t DotSelect,
                       int32_t Lamps);
  void SetLedDigit(int32_t Index, bool Enable, int32_t Value, bool Dot);
  void ShowLedLamps(int32_t Lamps);
  void WriteLedAllOn();
  void BuildControls();

  // Rest state of the key pictures (pnlKey(0)'s design values).
  int restBevelOuter_ = 0;
  int32_t restKeyColour_ = 0;
  int designBevelWidth_ = 0;
  int restBevelWidth_ = 0;  // 0 = not read yet
  int32_t previousKeyBits_ = 0;
  std::optional<double> scanEnabledAt_;
  double nextLcdStep_ = 0, nextCharacterSet_ = 0;
  double nextContrastStep_ = 0, nextContrastRefresh_ = 0;
  double nextBacklightStep_ = 0, nextBacklightRefresh_ = 0;
  bool backlightState_ = false;
  int32_t designLcdColour_ = 0;
  std::optional<int32_t> lcdRestColour_;
  double nextLedStep_ = 0, nextLedRefresh_ = 0;
  std::array<int32_t, kLampCount> designLampColours_{};
  std::optional<std::array<int32_t, kLampCount>> lampRestColours_;
  std::array<int32_t, kLampCount> lampLitColours_{};
  bool anyActiveBefore_ = false;
  QPointer<QWidget> focusBefore_;
  std::function<void()> makeReport_;
  LineWatch lineWatch_;
};

// A round lamp of the LED picture (a shape with a fill colour, 0x00BBGGRR).
class LedLamp : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int FillColor READ FillColor WRITE SetFillColor)
 public:
  explicit LedLamp(QWidget* parent = nullptr) : QWidget(parent) {}
  int FillColor() const { return fillColor_; }
  void SetFillColor(int colour);
  QSize sizeHint() const override { return {18, 18}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int fillColor_ = 0x404040;
};

namespace detail {
// The segment pattern of an LED value 10 to 31 (bits as SevenSegmentDigit takes them); raises 20000 "SW-Err 105626"
// for any other value.
int32_t LedSegmentPattern(int32_t value);
// The contrast of a sweep step (0 to 25); -1 once the sweep has ended.
int32_t ContrastOfStep(int32_t step);
// The LCD pattern of a step 0 to 9 ("§" marks a lit cell).
std::string LcdPattern(int32_t step);
}  // namespace detail

}  // namespace RZ5KTest
