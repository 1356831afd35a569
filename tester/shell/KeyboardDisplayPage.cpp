/*
 * Runs a manual front-panel check as a set of small state machines, all advanced from one periodic
 * timer call. Button clicks set only an active flag; each tick then scans the keyboard and lets
 * each display test do its next step once its due time has passed, or refresh its idle output when
 * the test is off. Output goes to the picture on the page as well as to the controller. The tests
 * share the LCD, so the idle text is held back while another test writes there. Due times are set
 * from the current time, so late ticks delay steps instead of bunching them.
 */
#include "tester/shell/KeyboardDisplayPage.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <bit>

#include "tester/commandset/clsShareTlgRZ5KCtrl_V550.h"
#include "tester/common/AppContext.h"
#include "tester/common/TesterError.h"
#include "tester/common/TesterTime.h"
#include "tester/common/TesterUtl.h"
#include "tester/shell/SevenSegmentDigit.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Format.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Sound.h"
#include "toolbox/ui/ControlModel.h"
#include "toolbox/ui/ControlWidgets.h"
#include "toolbox/ui/Handler.h"

namespace RZ5KTest {

namespace {

constexpr char kLit = '\xA7';  // the lit cell of a pattern (Windows-1252)
constexpr int32_t kPressedColour = 0x80FF80;
constexpr int32_t kMultipleColour = 255;
constexpr int32_t kBacklightOffColour = 0xE0E0E0;
constexpr int32_t kLcdDesignColour = 0xC0FFC0;
constexpr int32_t kKeyDesignColour = 0xC0C0C0;
constexpr int32_t kLampDesignColour = 0x404040;
// One bit for each of the 20 keys, bit i belonging to pnlKey[i]; higher bits of a scan result are
// left out of the key count.
constexpr int32_t kKeyBits = (1 << 20) - 1;
// LED value whose segment pattern is 0, so the digit is dark. It lies outside 0 to 9 and therefore
// takes the mask path in SetLedDigit.
constexpr int32_t kBlank = 16;
// Indexed by scan bit, not by position on the panel; kKeyLayout in BuildControls does the placing.
constexpr const char* kKeyCaptions[KeyboardDisplayPage::kKeyCount] = {
    "4", "5", "F2", "6", "7", "8", "F1", "9", "0", ".", "F4", "+/-", "1", "2", "F3", "3", "C/F", "S/R", "Set", "Def"};

std::string Twenty(char c) { return std::string(20, c); }

int32_t Colour(QWidget* control, const char* property = "BackColor") {
  return Toolbox37::ui::GetProperty(control, property).ToLong();
}
void SetColour(QWidget* control, int32_t colour) { Toolbox37::ui::SetProperty(control, "BackColor", colour); }

// Raises when there is no telegram object, so callers can use the reference unchecked. It is
// fetched anew on each call and not kept by the page.
clsShareTlgRZ5KCtrl_V550& Tlg() {
  clsShareTlgRZ5KCtrl_V550* tlg = MainApp().Tlg();
  if (!tlg) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "KeyboardDisplayPage");
  return *tlg;
}

// The due times start at 0, so each idle refresh runs on the first tick instead of waiting out its
// interval.
bool Due(double now, double due) { return now >= due; }

}  // namespace

// The closing blank is the 80th character and must stay: WriteLcdText cuts the text by position,
// giving lines that begin with "A", "U", "a" and "u".
const std::string KeyboardDisplayPage::kCharacterSet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ+-*/0123456789abcdefghijklmnopqrstuvwxyz=,.:?!%()<>[] ";

namespace detail {

// The range check keeps the index within the 22 entries: value 10 reads entry 0, value 31 reads
// entry 21. Value 16 (kBlank) reads entry 6, which is 0.
int32_t LedSegmentPattern(int32_t value) {
  static constexpr int32_t kPatterns[22] = {123, 110, 45, 118, 47, 43, 0,  38, 112, 106, 116,
                                            44,  98,  102, 59, 34, 124, 100, 94, 2,   6,   27};
  if (value < 10 || value > 31) RaiseSwErr("105626");
  return kPatterns[value - 10];
}

// Falls from 100 to 0, rests there for three steps, climbs back and rests at 100. For example step
// 3 gives 70, step 11 gives 0 and step 15 gives 30. The -1 is the end mark zTestLcdContrast waits
// for, so no real contrast may be negative.
int32_t ContrastOfStep(int32_t step) {
  if (step == 0) return 100;
  if (step >= 1 && step <= 9) return 100 - 10 * step;
  if (step >= 10 && step <= 12) return 0;
  if (step >= 13 && step <= 21) return 10 * (step - 12);
  if (step >= 22 && step <= 25) return 100;
  return -1;
}

// Each result is 80 characters long, so a new pattern overwrites all four lines of the previous
// one.
std::string LcdPattern(int32_t step) {
  const std::string lit = Twenty(kLit), blank = Twenty(' ');
  std::string odd, even;
  // Counting columns from 0, "odd" lights columns 1, 3, 5 and so on, "even" lights 0, 2, 4; shown
  // one after the other they light every cell once.
  for (int i = 0; i < 10; ++i) {
    odd += std::string(" ") + kLit;
    even += std::string(1, kLit) + " ";
  }
  // Steps 1 and 6 have no case of their own and give a blank screen, which separates the full
  // screen, the single lines and the alternating columns.
  switch (step) {
    case 0: return lit + lit + lit + lit;
    case 2: return lit + blank + blank + blank;
    case 3: return blank + lit + blank + blank;
    case 4: return blank + blank + lit + blank;
    case 5: return blank + blank + blank + lit;
    case 7: return odd + odd + odd + odd;
    case 8: return even + even + even + even;
    case 9: return KeyboardDisplayPage::kCharacterSet;
    default: return blank + blank + blank + blank;
  }
}

}  // namespace detail

void LedLamp::SetFillColor(int colour) {
  fillColor_ = colour;
  update();
}

void LedLamp::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1));
  // Red is in the low byte, the reverse of the usual RRGGBB order: 0x1E28FF becomes red 255, green
  // 40, blue 30.
  p.setBrush(QColor(fillColor_ & 0xFF, fillColor_ >> 8 & 0xFF, fillColor_ >> 16 & 0xFF));
  // Two pixels less than the shorter side leaves room for the outline, which would otherwise be
  // clipped at the edge.
  const int d = std::min(width(), height()) - 2;
  p.drawEllipse(QRectF((width() - d) / 2.0, (height() - d) / 2.0, d, d));
}

// Builds the controls first and then reads their design values back, before any scan or test can
// change them. Without a frame the page is in no layout.
KeyboardDisplayPage::KeyboardDisplayPage(QWidget* frame) : QWidget(frame) {
  BuildControls();
  if (frame) {
    // A widget can hold only one layout, so one already on the frame is reused.
    auto* host = frame->layout() ? frame->layout() : new QVBoxLayout(frame);
    host->addWidget(this);
  }
  // The design values the page returns to.
  restBevelOuter_ = pnlKey[0]->BevelOuter();
  restKeyColour_ = Colour(pnlKey[0]);
  designBevelWidth_ = pnlKey[0]->BevelWidth();
  designLcdColour_ = Colour(pnlLCD);
  for (int i = 0; i < kLampCount; ++i) designLampColours_[i] = shpLED[i]->FillColor();
}

void KeyboardDisplayPage::BuildControls() {
  using Toolbox37::ui::SetControlName;
  using Toolbox37::ui::SSPanel;
  auto button = [this](QPushButton*& b, const char* name, const char* text) {
    b = new QPushButton(Toolbox37::cp1252::ToQString(text), this);
    b->setObjectName(name);
  };
  button(cmdTestLCD, "cmdTestLCD", "Test LC&D");
  button(cmdTestContrast, "cmdTestContrast", "Test C&ontrast");
  button(cmdTestBacklight, "cmdTestBacklight", "Test &Backlight");
  button(cmdTestLEDDisplay, "cmdTestLEDDisplay", "Test L&ED");
  button(cmdClearKeyPress, "cmdClearKeyPress", "&Clear Keys");
  button(cmdMakeReport, "cmdMakeReport", "Make Report...");
  connect(cmdTestLCD, &QPushButton::clicked, this, Toolbox37::ui::Handler([this] { cmdTestLCD_Click(); }));
  connect(cmdTestContrast, &QPushButton::clicked, this, Toolbox37::ui::Handler([this] { cmdTestContrast_Click(); }));
  connect(cmdTestBacklight, &QPushButton::clicked, this, Toolbox37::ui::Handler([this] { cmdTestBacklight_Click(); }));
  connect(cmdTestLEDDisplay, &QPushButton::clicked, this,
          Toolbox37::ui::Handler([this] { cmdTestLEDDisplay_Click(); }));
  connect(cmdClearKeyPress, &QPushButton::clicked, this, Toolbox37::ui::Handler([this] { cmdClearKeyPress_Click(); }));
  connect(cmdMakeReport, &QPushButton::clicked, this, Toolbox37::ui::Handler([this] { cmdMakeReport_Click(); }));

  // LCD picture: four lines of 20 characters in a fixed-pitch font.
  pnlLCD = new SSPanel(this);
  pnlLCD->setObjectName("pnlLCD");
  pnlLCD->setAutoFillBackground(true);
  pnlLCD->SetBevelOuter(1);
  pnlLCD->SetBevelWidth(2);
  SetColour(pnlLCD, kLcdDesignColour);
  auto* lcdLayout = new QVBoxLayout(pnlLCD);
  lcdLayout->setContentsMargins(10, 8, 10, 8);
  lcdLayout->setSpacing(1);
  QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  fixed.setPointSize(12);
  fixed.setBold(true);
  for (int i = 0; i < 4; ++i) {
    lblLCD[i] = new QLabel(QString(20, ' '), pnlLCD);
    SetControlName(lblLCD[i], "lblLCD", static_cast<int16_t>(i));
    lblLCD[i]->setFont(fixed);
    // The character set contains "<" and ">"; plain text keeps Qt from trying to read them as
    // markup.
    lblLCD[i]->setTextFormat(Qt::PlainText);
    // Room for one more than the 20 columns, measured with the widest letter, so the panel keeps
    // its width when the text changes.
    lblLCD[i]->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QString(21, 'W')));
    lcdLayout->addWidget(lblLCD[i]);
  }

  // Key pictures, in the controller's key layout (four rows of five).
  auto* keys = new QWidget(this);
  auto* keyGrid = new QGridLayout(keys);
  keyGrid->setSpacing(6);
  // The numbers are indexes into pnlKey. The first row 6, 2, 14, 10, 18 therefore shows F1, F2,
  // F3, F4 and Set. Each index must occur exactly once, or a key picture is left out of the grid.
  static constexpr int kKeyLayout[4][5] = {{6, 2, 14, 10, 18}, {12, 13, 15, 16, 17}, {0, 1, 3, 19, 11}, {4, 5, 7, 8, 9}};
  for (int i = 0; i < kKeyCount; ++i) {
    pnlKey[i] = new SSPanel(keys);
    SetControlName(pnlKey[i], "pnlKey", static_cast<int16_t>(i));
    pnlKey[i]->setAutoFillBackground(true);
    pnlKey[i]->SetCaption(Toolbox37::cp1252::ToQString(kKeyCaptions[i]));
    pnlKey[i]->SetBevelOuter(2);
    pnlKey[i]->SetBevelWidth(2);
    pnlKey[i]->setMinimumSize(52, 36);
    SetColour(pnlKey[i], kKeyDesignColour);
  }
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 5; ++c) keyGrid->addWidget(pnlKey[kKeyLayout[r][c]], r, c);

  lblKeyboardErrorSign = new QLabel("Error:  Multiple keys active !", this);
  lblKeyboardErrorSign->setObjectName("lblKeyboardErrorSign");
  lblKeyboardErrorSign->setStyleSheet("color: red; font-weight: bold;");
  lblKeyboardErrorSign->setVisible(false);
  lblKeyboardErrorSign->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  lblKeyboardErrorSign->setMinimumHeight(lblKeyboardErrorSign->sizeHint().height());

  // LED picture: five digits, the always-lit dot between digits 3 and 4 (under its cover), eight lamps.
  auto* led = new QWidget(this);
  led->setObjectName("fraLED");
  led->setAutoFillBackground(true);
  QPalette dark = led->palette();
  dark.setColor(QPalette::Window, QColor(20, 10, 10));
  led->setPalette(dark);
  auto* ledRow = new QHBoxLayout;
  ledRow->setSpacing(2);
  // Digits count from 1 as in WriteLedDisplay; entry 0 of ledLED stays null and must not be used.
  for (int k = 1; k <= 5; ++k) {
    ledLED[k] = new SevenSegmentDigit(led);
    SetControlName(ledLED[k], "ledLED", static_cast<int16_t>(k));
    ledLED[k]->setFixedSize(36, 56);
    ledRow->addWidget(ledLED[k]);
    if (k == 3) {
      pnl_CoverDot = new QWidget(led);
      pnl_CoverDot->setObjectName("pnl_CoverDot");
      pnl_CoverDot->setFixedSize(10, 56);
      auto* coverLayout = new QVBoxLayout(pnl_CoverDot);
      coverLayout->setContentsMargins(0, 0, 0, 0);
      coverLayout->addStretch();
      shp_DotAlwaysOn = new LedLamp(pnl_CoverDot);
      shp_DotAlwaysOn->setObjectName("shp_DotAlwaysOn");
      static_cast<LedLamp*>(shp_DotAlwaysOn)->SetFillColor(0x1E28FF);
      shp_DotAlwaysOn->setFixedSize(8, 8);
      coverLayout->addWidget(shp_DotAlwaysOn);
      coverLayout->addSpacing(4);
      ledRow->addWidget(pnl_CoverDot);
    }
  }
  auto* lampRow = new QHBoxLayout;
  lampRow->setSpacing(8);
  for (int i = 0; i < kLampCount; ++i) {
    shpLED[i] = new LedLamp(led);
    SetControlName(shpLED[i], "shpLED", static_cast<int16_t>(i));
    shpLED[i]->SetFillColor(kLampDesignColour);
    shpLED[i]->setFixedSize(18, 18);
    lampRow->addWidget(shpLED[i]);
  }
  auto* ledLayout = new QVBoxLayout(led);
  ledLayout->setContentsMargins(10, 8, 10, 8);
  ledLayout->addLayout(ledRow);
  ledLayout->addLayout(lampRow);

  // Page layout: displays on the left, keys on the right, buttons below.
  auto* left = new QVBoxLayout;
  left->addWidget(pnlLCD);
  left->addWidget(led, 0, Qt::AlignLeft);
  left->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(keys);
  right->addWidget(lblKeyboardErrorSign);
  right->addStretch();
  auto* top = new QHBoxLayout;
  top->addLayout(left);
  top->addSpacing(16);
  top->addLayout(right);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {cmdTestLCD, cmdTestContrast, cmdTestBacklight, cmdTestLEDDisplay, cmdClearKeyPress})
    buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(cmdMakeReport);
  auto* page = new QVBoxLayout(this);
  page->addLayout(top);
  page->addLayout(buttons);
}

// Nothing is sent while the line is lost. An error during the tick is swallowed only if the watch
// claims it as the line's; otherwise, or without a watch, it goes on to the caller. The rest of
// that tick is skipped, and the tests keep their step counters.
void KeyboardDisplayPage::tmrKeyboardDisplayTest_Timer() {
  if (lineWatch_.Lost && lineWatch_.Lost()) return;  // the poll reopens the port first
  try {
    Tick();
  } catch (const Toolbox37::Error& e) {
    if (!lineWatch_.Failed || !lineWatch_.Failed(e)) throw;
    scanEnabledAt_.reset();  // the scan is enabled again once the line is back
  }
}

void KeyboardDisplayPage::Tick() {
  // Sampled once, before the tests run. A test that ends during this tick is noticed on the next
  // one, which then enables the buttons again and lets the idle LCD text return.
  const bool active = LedTestActive || LcdTestActive || ContrastTestActive || BacklightTestActive;
  if (active != anyActiveBefore_) {
    // Must come before the buttons are disabled, because Qt moves the focus away from a widget
    // that is disabled. The clear button is not in the list and stays usable during a test.
    if (active) focusBefore_ = QApplication::focusWidget();
    for (QPushButton* b : {cmdTestLEDDisplay, cmdTestContrast, cmdTestLCD, cmdTestBacklight, cmdMakeReport})
      b->setEnabled(!active);
    if (!active && focusBefore_) focusBefore_->setFocus();
  }
  zScanKeyboard();
  // The idle character set would overwrite the text of a running contrast, backlight or LED test,
  // so this call is left out unless the LCD test itself is running.
  if (!active || LcdTestActive) zTestLcdDisplay();
  zTestLedDisplay();
  zTestLcdContrast();
  zTestLcdBacklight();
  anyActiveBefore_ = active;
}

void KeyboardDisplayPage::cmdMakeReport_Click() {
  if (makeReport_) makeReport_();
}

// The only place where a key picture loses its pressed colour. The remembered scan bits are kept,
// so a key still held down is marked again by the next scan but makes no new sound.
void KeyboardDisplayPage::ClearKeyboard() {
  lblKeyboardErrorSign->setVisible(false);
  for (auto* key : pnlKey) {
    key->SetBevelOuter(restBevelOuter_);
    key->SetBevelWidth(designBevelWidth_);
    SetColour(key, restKeyColour_);
  }
}

// Marks the keys that are down and leaves a trace on those released: they lose the wide bevel but
// keep their colour and sunken edge, so the operator sees which keys have been tried until
// ClearKeyboard.
void KeyboardDisplayPage::zScanKeyboard() {
  // Read once, before any key is widened; a later reading could take the pressed width (rest width
  // plus 3) for the rest width.
  if (restBevelWidth_ == 0) restBevelWidth_ = pnlKey[0]->BevelWidth();
  auto& tlg = Tlg();
  const double now = Timer();
  // The enable command is repeated when more than two seconds have passed since it last succeeded.
  // If it fails the time is not noted, so the next scan tries again.
  if (!scanEnabledAt_ || now - *scanEnabledAt_ > 2.0) {
    if (tlg.Tlg_KeyboardScanEnable_Command_(-1) == 0) scanEnabledAt_ = now;
  }
  if (tlg.Tlg_KeybScanRead_Query_() != 0) {
    // Makes the next scan send the enable command first. Pictures and remembered bits stay as they
    // were.
    scanEnabledAt_.reset();
    return;
  }
  const int32_t bits = tlg.Tlg_KeybScanRead_Value_();
  // popcount accepts only unsigned types, hence the cast.
  const int count = std::popcount(static_cast<uint32_t>(bits & kKeyBits));
  for (int i = 0; i < kKeyCount; ++i) {
    auto* key = pnlKey[i];
    if ((bits >> i & 1) == 0) {
      if (key->BevelOuter() == 1) {
        key->SetBevelWidth(restBevelWidth_);
        key->repaint();
      }
      continue;
    }
    key->SetBevelOuter(1);
    key->SetBevelWidth(restBevelWidth_ + 3);
    // Red wins over green: a key once seen down together with another stays red, even when pressed
    // alone later, until ClearKeyboard.
    if (count >= 2)
      SetColour(key, kMultipleColour);
    else if (Colour(key) != kMultipleColour)
      SetColour(key, kPressedColour);
    key->repaint();
  }
  // Reacts only to bits that were not set in the previous scan. Going from 0001 to 0011 shows the
  // warning and plays the error sound; holding 0011 or falling back to 0001 is silent.
  if (bits != 0 && (bits & ~previousKeyBits_) != 0) {
    if (count < 2) {
      Utl().Snd()->Play(Toolbox37::cmia_Notify_);
    } else {
      lblKeyboardErrorSign->setVisible(true);
      lblKeyboardErrorSign->repaint();
      Utl().Snd()->Play(Toolbox37::cmia_Error_);
    }
  }
  previousKeyBits_ = bits;
}

void KeyboardDisplayPage::zTestLcdDisplay() {
  const double now = Timer();
  if (LcdTestActive) {
    if (!Due(now, nextLcdStep_)) return;
    nextLcdStep_ = now + 1.2;
    // Steps 0 to 9 each write a pattern; step 10 writes nothing and only ends the test and rewinds
    // the counter for the next run.
    const int32_t n = LcdStep++;
    if (n <= 9) {
      WriteLcdText(detail::LcdPattern(n));
    } else {
      LcdTestActive = false;
      LcdStep = 0;
    }
  } else if (Due(now, nextCharacterSet_)) {
    nextCharacterSet_ = now + 3.0;
    WriteLcdText(kCharacterSet);
  }
}

// Sends one sweep value every 1.1 seconds. Steps 0 to 25 come from ContrastOfStep; the step after
// them ends the test and restores 50, the value the idle branch repeats every five seconds.
void KeyboardDisplayPage::zTestLcdContrast() {
  const double now = Timer();
  if (ContrastTestActive) {
    if (!Due(now, nextContrastStep_)) return;
    nextContrastStep_ = now + 1.1;
    int32_t value = detail::ContrastOfStep(ContrastStep++);
    if (value < 0) {
      ContrastTestActive = false;
      ContrastStep = 0;
      value = 50;
    }
    Tlg().Tlg_LcdContrast_Command_(value);
    // Each part must fill 20 columns or the later lines shift. The value line is 12 characters of
    // label, 3 digits and 5 blanks.
    WriteLcdText("   CONTRAST TEST    " + Twenty('=') + "    Value = " + Toolbox37::Format(value, "000") + "     " +
                 Twenty(kLit));
  } else if (Due(now, nextContrastRefresh_)) {
    nextContrastRefresh_ = now + 5.0;
    Tlg().Tlg_LcdContrast_Command_(50);
  }
}

void KeyboardDisplayPage::zTestLcdBacklight() {
  const double now = Timer();
  if (BacklightTestActive) {
    if (!Due(now, nextBacklightStep_)) return;
    nextBacklightStep_ = now + 0.6;
    // Counted before use, so steps 1 to 8 toggle the light and step 9 ends the test. The state
    // starts as off, so the first toggle switches on and the eighth off; the even number makes the
    // next run begin with on again.
    ++BacklightStep;
    if (BacklightStep >= 1 && BacklightStep <= 8) {
      backlightState_ = !backlightState_;
      SetLcdBacklight(backlightState_);
      WriteLcdText("   BACKLIGHT TEST   " + Twenty('=') + "     Light = " + (backlightState_ ? "ON " : "OFF") + "    " +
                   Twenty(kLit));
    } else {
      BacklightTestActive = false;
      BacklightStep = 0;
    }
  } else if (Due(now, nextBacklightRefresh_)) {
    // Also brings the light back after a test, which ends dark: the blinking lasts longer than
    // three seconds, so this refresh is already due on the next tick.
    nextBacklightRefresh_ = now + 3.0;
    SetLcdBacklight(true);
  }
}

// Steps 0 to 28 run every 0.4 seconds: all dark, the lamps singly and then together, an 8 moving
// through the digits, the four dots, then all digits counting from 0 to 9. The next step ends the
// test with everything lit, which is also the idle picture.
void KeyboardDisplayPage::zTestLedDisplay() {
  const double now = Timer();
  if (!LedTestActive) {
    if (Due(now, nextLedRefresh_)) {
      nextLedRefresh_ = now + 3.0;
      WriteLedAllOn();
    }
    return;
  }
  if (!Due(now, nextLedStep_)) return;
  nextLedStep_ = now + 0.4;
  const int32_t n = LedStep++;
  if (n + 1 < 1 || n + 1 > 29) {
    LedTestActive = false;
    LedStep = 0;
    WriteLedAllOn();
    return;
  }
  int32_t lamps = 0, dots = 0;
  std::array<int32_t, 5> d;
  d.fill(kBlank);
  if (n >= 1 && n <= 8) {
    lamps = 1 << (n - 1);
  } else if (n == 9) {
    lamps = 255;
  } else if (n >= 10 && n <= 14) {
    d[n - 10] = 8;
  } else if (n >= 15 && n <= 18) {
    dots = n - 14;
  } else if (n == 19) {
    d.fill(0);
  } else if (n >= 20) {
    // Step 20 shows 1 and step 28 shows 9 in all digits; the dots are lit on even steps only, so
    // they blink while the digits count.
    d.fill(n - 19);
    dots = n % 2 == 0 ? 7 : 0;
  }
  WriteLedDisplay(true, d[0], d[1], d[2], d[3], d[4], dots, lamps);
  // LedStep has already been advanced, so the operator sees 01 to 29 for steps 0 to 28.
  WriteLcdText("      LED TEST      " + Twenty('=') + "      Step = " + Toolbox37::Format(LedStep, "00") + "     " +
               Twenty(' '));
}

void KeyboardDisplayPage::WriteLedAllOn() { WriteLedDisplay(true, 8, 8, 8, 8, 8, 7, 255); }

void KeyboardDisplayPage::WriteLcdText(const std::string& Text) {
  std::string s = Text;
  // Lit cells become "X" in the picture and in the telegram alike.
  std::replace(s.begin(), s.end(), kLit, 'X');
  // Asking substr for a start beyond the end would throw, so lines a short text does not reach are
  // emptied instead.
  for (size_t i = 0; i < lblLCD.size(); ++i)
    lblLCD[i]->setText(Toolbox37::cp1252::ToQString(i * 20 < s.size() ? s.substr(i * 20, 20) : std::string()));
  Tlg().Tlg_LcdWriteAll_Command_(s);
}

void KeyboardDisplayPage::SetLcdBacklight(bool On) {
  if (!lcdRestColour_) lcdRestColour_ = designLcdColour_;
  SetColour(pnlLCD, On ? *lcdRestColour_ : kBacklightOffColour);
  Tlg().Tlg_LcdBacklight_Command_(On ? 1 : 0);
  pnlLCD->repaint();
}

// DotSelect 1 to 4 lights the dot of that one digit, 7 lights all four, and other values none;
// digit 5 has no dot. The picture is set before the telegram goes out, so it changes even if
// sending raises.
void KeyboardDisplayPage::WriteLedDisplay(bool Enable, int32_t D1, int32_t D2, int32_t D3, int32_t D4, int32_t D5,
                                          int32_t DotSelect, int32_t Lamps) {
  const int32_t digits[5] = {D1, D2, D3, D4, D5};
  for (int32_t k = 1; k <= 5; ++k)
    SetLedDigit(k, Enable, digits[k - 1], k <= 4 && (DotSelect == k || DotSelect == 7));
  ShowLedLamps(Lamps);
  Tlg().Tlg_LedWrite2_Command_(Enable, D1, D2, D3, D4, D5, DotSelect, Lamps);
}

// Values 0 to 9 are passed as numbers, 10 to 31 as segment masks; a disabled digit is shown as
// blank without its dot.
void KeyboardDisplayPage::SetLedDigit(int32_t Index, bool Enable, int32_t Value, bool Dot) {
  SevenSegmentDigit* digit = ledLED.at(static_cast<size_t>(Index));
  if (!Enable) {
    Value = kBlank;
    Dot = false;
  }
  if (Value >= 0 && Value <= 9) {
    digit->SetDecimalPoint(Dot);
    digit->SetValueIsMask(false);
    digit->SetValue(Value);
  } else {
    // Looked up before the digit is touched, so a value out of range raises and leaves the picture
    // unchanged.
    const int32_t pattern = detail::LedSegmentPattern(Value);
    digit->SetDecimalPoint(Dot);
    digit->SetValueIsMask(true);
    digit->SetValue(pattern);
  }
}

// Bit i of Lamps stands for lamp i. The first call fixes the colours: lamps 0 to 5 light yellow, 6
// green and 7 red, so a value of 64 lights only the green one.
void KeyboardDisplayPage::ShowLedLamps(int32_t Lamps) {
  if (!lampRestColours_) {
    lampRestColours_ = designLampColours_;
    for (int i = 0; i < kLampCount; ++i) lampLitColours_[i] = i <= 5 ? 0xFFFF : (i == 6 ? 0xFF00 : 0xFF);
  }
  for (int i = 0; i < kLampCount; ++i)
    shpLED[i]->SetFillColor((Lamps >> i & 1) ? lampLitColours_[i] : (*lampRestColours_)[i]);
}

}  // namespace RZ5KTest
