/*
 * Keeps the progress display as plain fields and mirrors them into a native window while one
 * exists. Show_ applies the settings, then either asks the test responder, stops at the state
 * alone when there is no application, or creates the window, lays it out with Arrange and returns
 * without waiting. The run then feeds Value_ and Text_ and polls ButtonPressed_, which lets events
 * through so that a Cancel click can reach cmdCancel_Click. Quit_, and a Cancel that closes at
 * once, end in Unload, which resets the settings and discards the window.
 */
#include "tester/engine/frm_TestProgress.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "tester/engine/WarningSound.h"
#include "tester/engine/detail/RunWindowParts.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/ui/ControlWidgets.h"
#include "toolbox/ui/DialogSupport.h"
#include "toolbox/ui/Handler.h"
#include "toolbox/ui/IndicatorWindow.h"
#include "toolbox/ui/Twips.h"
#include "toolbox/ui/WindowRegistry.h"

namespace RZ5KTest {
using detail::PlainLabel;

namespace {

constexpr const char* kWindowName = "frm_TestProgress";
constexpr const char* kDesignText = "Test in progress...";

// The gaps of the layout (twips).
constexpr double kSignTopMargin = 60;   // top (or the caption line) to the banner
constexpr double kTopMargin = 360;      // top, or the banner, to the text/bar/Cancel group
constexpr double kBottomMargin = 360;   // Cancel to the bottom edge

// The design (twips). Group members' tops are relative to the group's top.
constexpr double kClientWidth = 8235, kCaptionHeight = 300;
constexpr double kBannerWidth = 8100, kBannerHeight = 1260;
constexpr double kTextLeft = 600, kTextWidth = 7155, kTextHeight = 495;
constexpr double kBarLeft = 540, kBarTop = 660, kBarWidth = 7155, kBarHeight = 375;
constexpr double kPercentLeft = 600, kPercentTop = 1140, kPercentWidth = 375, kPercentHeight = 195;
// 3420 + 1395 / 2 = 4117.5 twips is half of the client width of 8235, so Cancel sits in the
// middle. Changing one of the three values alone moves it off centre.
constexpr double kCancelLeft = 3420, kCancelTop = 1380, kCancelWidth = 1395, kCancelHeight = 375;

// One responder serves all instances and is built at its first use. While it is empty, Show_ goes
// on to a real window.
frm_TestProgress::Responder& OwnResponder() {
  static frm_TestProgress::Responder responder;
  return responder;
}

}  // namespace

// Holds only the widgets and their looks; the progress state stays in frm_TestProgress. The text,
// bar and Cancel have no final position until Arrange runs, because the caption strip and the
// banner push them down.
class TestProgressWindow : public Toolbox37::ui::IndicatorWindow {
 public:
  explicit TestProgressWindow(frm_TestProgress& owner)
      : IndicatorWindow(kWindowName, /*takeFocusBack=*/true, /*escCancels=*/true) {
    using Toolbox37::ui::PixelRect;
    tmrTimer->setInterval(Toolbox37::ui::DialogTimerInterval(100));

    lblCaption = PlainLabel("", "lblCaption", this);
    lblCaption->setAutoFillBackground(true);
    QPalette strip = lblCaption->palette();
    strip.setColor(QPalette::Window, QColor(0, 0, 128));
    strip.setColor(QPalette::WindowText, Qt::white);
    lblCaption->setPalette(strip);
    QFont bold = lblCaption->font();
    bold.setBold(true);
    lblCaption->setFont(bold);
    lblCaption->setIndent(4);
    lblCaption->hide();

    BuildBanner();

    lblText = PlainLabel(kDesignText, "lblText", this);
    lblText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pnlProgress = new QProgressBar(this);
    pnlProgress->setObjectName("pnlProgress");
    pnlProgress->setRange(0, 100);
    pnlProgress->setValue(0);
    pnlProgress->setFormat("%p%");
    pnlProgress->setAlignment(Qt::AlignCenter);
    pnlProgress->setTextVisible(false);
    lblPercent = PlainLabel("0 %", "lblPercent", this);
    lblPercent->hide();  // the bar shows the percentage itself
    cmdCancel->setGeometry(PixelRect(kCancelLeft, 0, kCancelWidth, kCancelHeight));
    // The owner is captured by reference, so it must outlive this window; its destructor deletes a
    // window that is still there.
    connect(this, &IndicatorWindow::cancelClicked, this, Toolbox37::ui::Handler([&owner] { owner.cmdCancel_Click(); }));
    // No close box: a close request from the window manager changes nothing.
  }

  void BuildBanner() {
    using Toolbox37::ui::PixelRect;
    pnl_Notification = new Toolbox37::ui::SSPanel(this);
    pnl_Notification->setObjectName("pnl_Notification");
    pnl_Notification->SetBevelOuter(2);
    pnl_Notification->SetBevelWidth(2);
    pnl_Notification->setAutoFillBackground(true);
    QPalette yellow = pnl_Notification->palette();
    yellow.setColor(QPalette::Window, QColor(255, 255, 0));
    yellow.setColor(QPalette::WindowText, Qt::black);
    pnl_Notification->setPalette(yellow);
    pnl_Notification->resize(PixelRect(0, 0, kBannerWidth, kBannerHeight).size());

    const int iconSize = Toolbox37::ui::ToPixelsX(720);
    const QPixmap sign = style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(iconSize, iconSize);
    for (int i = 0; i < 2; ++i) {
      auto* image = new QLabel(pnl_Notification);
      image->setObjectName(QString("img_Image(%1)").arg(i));
      image->setPixmap(sign);
      // The right sign mirrors the left one: 8100 - 240 - 720 = 7140 twips, which leaves 240 to
      // the edge on both sides. The texts below run from 1200 to 6900 and so stay clear of both
      // signs.
      image->setGeometry(PixelRect(i == 0 ? 240 : kBannerWidth - 240 - 720, 270, 720, 720));
    }
    const std::array<const char*, 2> texts{"   WARNING   ", "HIGH VOLTAGE      RUNNING FANS"};
    const std::array<double, 2> tops{120, 720};
    const std::array<double, 2> points{18, 12};
    for (int i = 0; i < 2; ++i) {
      QLabel* label = PlainLabel(texts[i], QString("lbl_Text(%1)").arg(i), pnl_Notification);
      QFont font = label->font();
      font.setBold(true);
      font.setPixelSize(Toolbox37::ui::PointsToPixels(points[i]));
      label->setFont(font);
      label->setAlignment(Qt::AlignCenter);
      label->setGeometry(PixelRect(1200, tops[i], kBannerWidth - 2400, i == 0 ? 480 : 360));
    }
    auto* line = new QFrame(pnl_Notification);
    line->setObjectName("lin_Line");
    line->setFrameShape(QFrame::HLine);
    line->setGeometry(PixelRect(1200, 630, kBannerWidth - 2400, 30));
    pnl_Notification->hide();
  }

  QLabel* lblCaption = nullptr;
  Toolbox37::ui::SSPanel* pnl_Notification = nullptr;
  QLabel* lblText = nullptr;
  QProgressBar* pnlProgress = nullptr;
  QLabel* lblPercent = nullptr;
};

frm_TestProgress::frm_TestProgress() : text_(kDesignText), owner_(std::make_unique<Toolbox37::ui::DialogOwner>()) {}

frm_TestProgress::~frm_TestProgress() {
  owner_->Release();
  // Widgets cannot be destroyed properly once the application object is gone, so the window is
  // left alone then. After Unload the pointer is null and nothing is deleted twice.
  if (window_ && QCoreApplication::instance()) delete window_;
}

QDialog* frm_TestProgress::Window() const { return window_; }

frm_TestProgress::Responder frm_TestProgress::SetResponder(Responder responder) {
  return std::exchange(OwnResponder(), std::move(responder));
}

// The range is taken in 64 bits because the maximum minus a negative minimum can exceed 32 bits.
// With a range of 8, a value of 1 gives 12.5 and becomes 12, while 3 gives 37.5 and becomes 38.
// The lower limit keeps the final cast defined: the smallest int32_t over a range of 1 would be
// about -214 billion percent.
int32_t frm_TestProgress::Percentage(int32_t value, int32_t minimum, int32_t maximum) {
  const int64_t range = static_cast<int64_t>(maximum) - minimum;
  if (range == 0) return 0;  // no range to show a part of
  const double percent = std::nearbyint(100.0 * value / static_cast<double>(range));
  if (percent > 100) return 100;
  if (percent < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(percent);
}

void frm_TestProgress::SetDefaults() {
  caption_.clear();
  barStyle_ = 0;
  showPercent_ = false;
  min_ = 0;
  max_ = 100;
  closeOnCancel_ = false;
  movable_ = true;
}

void frm_TestProgress::Text_(const std::string& value) {
  text_ = value;
  if (window_) {
    window_->lblText->setText(Toolbox37::ui::DisplayText(value));
    window_->lblText->repaint();
  }
}

void frm_TestProgress::Value_(int32_t value) {
  const int32_t percent = Percentage(value, min_, max_);
  // An unchanged percentage skips the repaint, which matters when many values fall on the same
  // percent. Zero is written each time, so the reset in Show_ reaches the bar in any case.
  if (percent == percent_ && percent != 0) return;
  percent_ = percent;
  if (window_) {
    // QProgressBar ignores values below its minimum, so a negative percentage would leave the old
    // bar standing. It is drawn as 0 while percent_ keeps the real figure.
    window_->pnlProgress->setValue(std::max(percent, 0));
    window_->pnlProgress->repaint();
  }
}

int16_t frm_TestProgress::ButtonPressed_() {
  // A click handled in here may run cmdCancel_Click and even unload the window, so only the field
  // is read afterwards.
  if (window_ && Toolbox37::ui::EffectivelyEnabled(window_)) QCoreApplication::processEvents();
  return cancelPressed_;
}

void frm_TestProgress::Show_(int32_t BarStyle_I, const std::optional<std::string>& Caption_I,
                             const std::optional<std::string>& Text_I, std::optional<bool> ShowPercent_I,
                             std::optional<int32_t> Min_I, std::optional<int32_t> Max_I, bool HideOnKeyPress_I) {
  barStyle_ = BarStyle_I;
  if (Caption_I) caption_ = *Caption_I;
  if (Text_I) Text_(*Text_I);
  if (ShowPercent_I) showPercent_ = *ShowPercent_I;
  if (Min_I) min_ = *Min_I;
  if (Max_I) max_ = *Max_I;
  closeOnCancel_ = HideOnKeyPress_I;
  if (window_) window_->pnlProgress->setTextVisible(showPercent_);
  Value_(0);
  cancelPressed_ = 0;
  if (barStyle_ != 0) Toolbox37::Raise(Toolbox37::LibError, "Show_", "Illegal progressbar showstyle!");

  shown_ = true;
  if (OwnResponder()) {
    // The answer sets the flag directly, without cmdCancel_Click: the pointer stays normal and
    // nothing is unloaded, even with close on Cancel.
    if (OwnResponder()(*this) == 1) cancelPressed_ = 1;
    return;
  }
  if (!Toolbox37::ui::HaveApplication()) return;  // no screen: the state alone

  if (!window_) {
    window_ = new TestProgressWindow(*this);
    // Text_ and Value_ ran before this window existed, so their results are copied in here. A
    // window left from an earlier Show_ is used again and already has them.
    window_->lblText->setText(Toolbox37::ui::DisplayText(text_));
    window_->pnlProgress->setValue(std::max(percent_, 0));
  }
  window_->pnlProgress->setTextVisible(showPercent_);
  owner_->Take(window_);
  Arrange();
  window_->show();
  // Paints at once, since the caller goes on with the run and may not return to the event loop for
  // a while.
  window_->repaint();
  tmrTimer_Timer();
}

void frm_TestProgress::Arrange() {
  using Toolbox37::ui::PixelRect;
  using Toolbox37::ui::ToPixelsY;
  TestProgressWindow* v = window_;
  if (!v) return;
  const int width = Toolbox37::ui::ToPixelsX(kClientWidth);
  int top = 0;
  if (movable_) {
    v->SetTitleBar(true);
    v->setWindowTitle(Toolbox37::cp1252::ToQString(caption_));
    v->lblCaption->hide();
  } else {
    v->SetTitleBar(false);
    v->setWindowTitle(QString());
    v->lblCaption->setText(Toolbox37::cp1252::ToQString(caption_ + " "));
    v->lblCaption->setGeometry(0, 0, width, ToPixelsY(kCaptionHeight));
    v->lblCaption->show();
    top = ToPixelsY(kCaptionHeight);
  }
  // The top edge moves down step by step. With a fixed caption and the banner, in twips: 300 for
  // the caption, banner at 360, group at 360 + 1260 + 360 = 1980. Movable and without a banner the
  // group starts at 360.
  int groupTop = top + ToPixelsY(kTopMargin);
  v->pnl_Notification->setVisible(warning_);
  if (warning_) {
    const int bannerTop = top + ToPixelsY(kSignTopMargin);
    v->pnl_Notification->move((width - v->pnl_Notification->width()) / 2, bannerTop);
    groupTop = bannerTop + v->pnl_Notification->height() + ToPixelsY(kTopMargin);
  }
  v->lblText->setGeometry(PixelRect(kTextLeft, 0, kTextWidth, kTextHeight).translated(0, groupTop));
  v->pnlProgress->setGeometry(PixelRect(kBarLeft, kBarTop, kBarWidth, kBarHeight).translated(0, groupTop));
  v->lblPercent->setGeometry(
      PixelRect(kPercentLeft, kPercentTop, kPercentWidth, kPercentHeight).translated(0, groupTop));
  v->cmdCancel->setGeometry(PixelRect(kCancelLeft, kCancelTop, kCancelWidth, kCancelHeight).translated(0, groupTop));
  // QRect::bottom() is the last row inside the rectangle, hence the 1. The size must be final
  // before the window is centred.
  v->setFixedSize(width, v->cmdCancel->geometry().bottom() + 1 + ToPixelsY(kBottomMargin));
  Toolbox37::ui::PlaceCentred(v, nullptr);
  Toolbox37::hooks::PumpMessages();
}

void frm_TestProgress::ShowWarning_(bool value) {
  warning_ = value;
  // Without a window this does nothing, but the flag stays and the next Show_ lays the banner out.
  // The banner is placed before the sounds start.
  Arrange();
  if (value) PlayWarningSounds();
}

void frm_TestProgress::tmrTimer_Timer() {
  if (window_) window_->tmrTimer_Timer();
}

void frm_TestProgress::Busy(bool on) {
  // Passes on changes only: two Cancel presses and one Quit_ give the hook one on and one off.
  if (on == busy_) return;
  busy_ = on;
  Toolbox37::hooks::BusyCursor(on);
}

void frm_TestProgress::cmdCancel_Click() {
  Busy(true);
  cancelPressed_ = 1;
  if (closeOnCancel_) Unload();  // the press stays seen by ButtonPressed_
}

void frm_TestProgress::Quit_() {
  Busy(false);
  cancelPressed_ = 0;
  Unload();
}

void frm_TestProgress::Unload() {
  SetDefaults();
  warning_ = false;
  text_ = kDesignText;
  percent_ = 0;
  shown_ = false;
  owner_->Release();
  // The pointer is cleared first so that no method reaches the window while it is being discarded.
  // Unload may run inside the Cancel button's own click, which is why the window is not deleted on
  // the spot.
  TestProgressWindow* v = std::exchange(window_, nullptr);
  Toolbox37::ui::DiscardWindow(v, nullptr);
}

}  // namespace RZ5KTest
