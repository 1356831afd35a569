/*
 * Builds the start-up splash, puts it on the screen and takes it down again. The constructor lays
 * out the picture and fills title, version and revision from App(). Show_ sets the optional line,
 * notes the start time in shownAt_, centres the window and handles window events until the window
 * is mapped or a time limit passes. Quit_ measures from that same shownAt_, so Show_ has to run
 * first for the minimum time to count. Meanwhile a timer can keep raising the window, and a
 * double-click closes it early through the same CloseNow that Quit_ uses.
 */
#include "tester/shell/frmShareStartUp_Vrk_V110.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <cstdio>

#include "tester/common/TesterTime.h"
#include "tester/shell/ProgramIcon.h"
#include "tester/shell/ShellApp.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Hooks.h"

namespace RZ5KTest {
namespace {

constexpr int kFloatIntervalMs = 200;
constexpr double kExposeWaitSeconds = 2.0;
// Pause between two looks at the window state in Show_; with the 2.0 s limit that makes about 400
// looks at most.
constexpr double kExposePollSeconds = 0.005;

// Plain text is forced so that a title or optional line holding "<" or "&" is shown literally
// instead of being taken as rich text.
QLabel* NamedLabel(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

frmShareStartUp_Vrk_V110::frmShareStartUp_Vrk_V110() {
  setObjectName("frmShareStartUp_Vrk_V110");
  setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
  // close() must only hide the splash, not delete it: the object belongs to whoever created it,
  // and Quit_ may still be called after a double-click has closed it.
  setAttribute(Qt::WA_DeleteOnClose, false);

  auto* shape = new QFrame(this);
  shape->setObjectName("Shape1");
  shape->setFrameShape(QFrame::Box);
  shape->setLineWidth(2);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(shape);

  auto* image = NamedLabel("Image1", shape);
  image->setPixmap(ProgramPicture(96));
  lblAppTitle_ = NamedLabel("lblAppTitle", shape);
  QFont titleFont = lblAppTitle_->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 2);
  titleFont.setBold(true);
  lblAppTitle_->setFont(titleFont);
  lblAppVersion_ = NamedLabel("lblAppVersion", shape);
  lblAppRevision_ = NamedLabel("lblAppRevision", shape);
  lblOptionalText_ = NamedLabel("lblOptionalText", shape);
  QFont versionFont = lblAppVersion_->font();
  versionFont.setPointSizeF(versionFont.pointSizeF() * 1.2);
  lblAppVersion_->setFont(versionFont);
  lblAppRevision_->setFont(versionFont);

  // Loading: title, version, and the revision directly right of the version.
  lblAppTitle_->setText(QString::fromStdString(App().Title()));
  lblAppVersion_->setText(QString("V") + QString::fromStdString(AppVersion_()));
  // Four digits at least, with leading zeros: revision 7 gives "0007", 12345 stays "12345".
  // Sixteen bytes hold any 32-bit int with its sign and the terminator.
  char revision[16];
  std::snprintf(revision, sizeof revision, "%04d", static_cast<int>(App().Revision()));
  lblAppRevision_->setText(QString("   rev. ") + revision);

  auto* version = new QHBoxLayout;
  version->setSpacing(0);  // the revision starts where the version ends
  version->addWidget(lblAppVersion_);
  version->addWidget(lblAppRevision_);
  version->addStretch();
  auto* texts = new QVBoxLayout;
  texts->addStretch();
  texts->addWidget(lblAppTitle_);
  texts->addLayout(version);
  texts->addWidget(lblOptionalText_);
  texts->addStretch();
  auto* row = new QHBoxLayout(shape);
  row->setContentsMargins(24, 24, 32, 24);
  row->setSpacing(24);
  row->addWidget(image, 0, Qt::AlignVCenter);
  row->addLayout(texts, 1);

  tmrFormFloat_ = new QTimer(this);
  tmrFormFloat_->setObjectName("tmrFormFloat");
  tmrFormFloat_->setInterval(kFloatIntervalMs);
  connect(tmrFormFloat_, &QTimer::timeout, this, &frmShareStartUp_Vrk_V110::tmrFormFloat_Timer);
  setMinimumWidth(420);
}

frmShareStartUp_Vrk_V110::~frmShareStartUp_Vrk_V110() = default;

std::string frmShareStartUp_Vrk_V110::AppTitle_() const { return App().Title(); }

std::string frmShareStartUp_Vrk_V110::AppVersion_() const {
  // Twenty-four bytes are just enough for the longest case: two 32-bit numbers of 11 characters
  // each, the point and the terminator.
  char text[24];
  std::snprintf(text, sizeof text, "%d.%02d", static_cast<int>(App().Major()), static_cast<int>(App().Minor()));
  return text;
}

void frmShareStartUp_Vrk_V110::Show_(const std::string& OptionalText_I, float MinVisibleTime_I, bool Floating_I) {
  lblOptionalText_->setText(Toolbox37::cp1252::ToQString(OptionalText_I));
  // An empty line is hidden rather than left blank, so it takes no room in the layout; this has to
  // be settled before adjustSize() below measures the window.
  lblOptionalText_->setVisible(!OptionalText_I.empty());
  minVisibleTime_ = MinVisibleTime_I;
  // The else branch matters when the splash is shown again without floating: it ends the timer
  // that an earlier showing started.
  if (Floating_I) tmrFormFloat_->start();
  else tmrFormFloat_->stop();
  shownAt_ = Timer();
  shown_ = true;
  // The size must be final before the move, because rect().center() is half of it: a 420 x 160
  // window on an area centred at (960, 540) goes to about (751, 461).
  adjustSize();
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  show();
  raise();
  // The window system shows the window some time after show() (a window manager first frames it); whatever is
  // painted before that never reaches the screen, and the caller's long work that follows lets nothing paint.
  // So the window's events are handled until it is exposed (at most kExposeWaitSeconds), then it is painted.
  const double since = Timer();
  for (;;) {
    Toolbox37::hooks::PumpMessages();
    if (IsExposed() || Timer() - since > kExposeWaitSeconds) break;
    Delay(kExposePollSeconds);
  }
  repaint();
  Toolbox37::hooks::PumpMessages();
}

// Qt updates this flag while it handles the window's events, so the loop in Show_ has to pump
// before each test.
bool frmShareStartUp_Vrk_V110::IsExposed() const { return testAttribute(Qt::WA_Mapped); }

void frmShareStartUp_Vrk_V110::Quit_() {
  tmrFormFloat_->stop();
  if (!shown_) return;
  // The body runs before the test, so events are handled at least once even with a minimum time of
  // 0. With 3 s, and Quit_ called 1 s after Show_, the loop goes on for a little over 2 s.
  do {
    Toolbox37::hooks::PumpMessages();
  } while (Timer() - shownAt_ <= minVisibleTime_);
  CloseNow();
}

void frmShareStartUp_Vrk_V110::tmrFormFloat_Timer() { raise(); }

// Closes at once, without regard to the minimum time; the timer is stopped first so that it no
// longer raises a closed window.
void frmShareStartUp_Vrk_V110::mouseDoubleClickEvent(QMouseEvent* event) {
  QWidget::mouseDoubleClickEvent(event);
  tmrFormFloat_->stop();
  CloseNow();
}

void frmShareStartUp_Vrk_V110::CloseNow() {
  hide();
  close();
}

}  // namespace RZ5KTest
