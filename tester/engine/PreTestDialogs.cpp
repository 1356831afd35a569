// The pre-test dialogs of the relay board test: frm_MRBSelect and frm_WarningHighPower.
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <utility>

#include "tester/common/Prompts.h"
#include "tester/engine/WarningSound.h"
#include "tester/engine/detail/RunWindowParts.h"
#include "tester/engine/frm_MRBSelect.h"
#include "tester/engine/frm_WarningHighPower.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/ui/ControlWidgets.h"
#include "toolbox/ui/DialogSupport.h"
#include "toolbox/ui/Handler.h"
#include "toolbox/ui/WindowRegistry.h"

namespace RZ5KTest {

using detail::PlainLabel;

namespace {

// The window names and captions serve both the real windows and the WindowShowing passed to a
// common responder, which can thus tell the dialogs apart by the same strings.
constexpr const char* kMRBWindowName = "frm_MRBSelect";
constexpr const char* kMRBCaption = "MRB Model Select";
constexpr const char* kWarningWindowName = "frm_WarningHighPower";
constexpr const char* kWarningCaption = "   ";

// The two relay arrangements, old (K7/K8 above each other) and new (all in one row), as a schematic picture.
QPixmap RelayArrangements() {
  const int boardW = 150, boardH = 90, gap = 30;
  // 330 by 110 pixels: two boards of 150 with a gap of 30, and 20 below them for the titles.
  QPixmap picture(2 * boardW + gap, boardH + 20);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  auto board = [&](int x, const char* title) {
    p.setPen(QPen(QColor(0, 80, 0), 2));
    p.setBrush(QColor(40, 140, 60));
    p.drawRoundedRect(QRect(x, 0, boardW, boardH), 6, 6);
    p.setPen(Qt::black);
    p.drawText(QRect(x, boardH + 2, boardW, 18), Qt::AlignCenter, title);
  };
  auto relay = [&](int x, int y, const char* name) {
    p.setPen(Qt::black);
    p.setBrush(QColor(230, 230, 230));
    p.drawRect(QRect(x, y, 26, 26));
    p.drawText(QRect(x, y, 26, 26), Qt::AlignCenter, name);
  };
  board(0, "old");
  relay(12, 12, "K1");
  relay(44, 12, "K2");
  relay(76, 12, "K7");
  relay(76, 50, "K8");
  board(boardW + gap, "new");
  // The row starts at 186 in steps of 28 for relays 26 wide, so the fifth ends at 186 + 112 + 26 =
  // 324, within the board's right edge at 330. A sixth would not fit.
  const int x0 = boardW + gap + 6;
  const std::array<const char*, 5> row{"K1", "K2", "K6", "K7", "K8"};
  for (size_t i = 0; i < row.size(); ++i) relay(x0 + static_cast<int>(i) * 28, 32, row[i]);
  return picture;
}

// One responder shared by all objects of the class, built on first use. The reference lets
// SetResponder exchange it in place.
frm_MRBSelect::Responder& MRBResponder() {
  static frm_MRBSelect::Responder responder;
  return responder;
}

frm_WarningHighPower::Responder& WarningResponder() {
  static frm_WarningHighPower::Responder responder;
  return responder;
}

}  // namespace

// ---- frm_MRBSelect --------------------------------------------------------------------------------------

class MRBSelectWindow : public QDialog {
 public:
  // The window holds no choice of its own: clicks go to the owner, which keeps the ticks and the
  // result and has the window redrawn through Load. The owner is kept by reference and must
  // outlive the window, which it does by holding it in window_.
  explicit MRBSelectWindow(frm_MRBSelect& owner) : owner_(owner) {
    setObjectName(kMRBWindowName);
    setWindowTitle(kMRBCaption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* heading = new Toolbox37::ui::SSPanel;
    heading->setObjectName("pnlHeading");
    auto* headingText = new QLabel("&Which MRB model is about to be tested?");
    headingText->setObjectName("lblHeading");
    QFont bold = headingText->font();
    bold.setBold(true);
    headingText->setFont(bold);
    auto* headingLayout = new QHBoxLayout(heading);
    headingLayout->setContentsMargins(10, 6, 10, 6);
    headingLayout->addWidget(headingText);

    auto* imgMRB = new QLabel;
    imgMRB->setObjectName("imgMRB");
    imgMRB->setPixmap(RelayArrangements());
    imgMRB->setAlignment(Qt::AlignCenter);

    const std::array<const char*, 2> captions{"RZV1500 / RZ-5000 up to     (but not including) HW rev. X",
                                              "RZ-5000 HW rev. X and onwards "};
    const std::array<const char*, 2> explanations{
        "On old MRB models, high power phase relays (K7/K8) are placed above each other.",
        "On new MRB models, all high power relays are placed in one single row."};
    auto* models = new QVBoxLayout;
    for (int i = 0; i < 2; ++i) {
      auto* box = new QCheckBox(captions[i]);
      // The boxes are numbered from 1, like the Index of chkMRBModel, while the explanation labels
      // are numbered from 0. Code that finds the widgets by name depends on this difference.
      box->setObjectName(QString("chkMRBModel(%1)").arg(i + 1));
      // clicked is sent for the user's clicks but not for setChecked, so Load can set the boxes
      // without calling back into the owner.
      connect(box, &QCheckBox::clicked, this,
              Toolbox37::ui::Handler([this, i](bool on) { owner_.chkMRBModel(i + 1, on); }));
      chkMRBModel[i] = box;
      QLabel* explanation = PlainLabel(explanations[i], QString("lblExplanation(%1)").arg(i));
      explanation->setIndent(24);
      models->addWidget(box);
      models->addWidget(explanation);
      models->addSpacing(6);
    }
    // The label has no action of its own; with a buddy, the Alt+W shortcut in its text moves the
    // focus to the first box.
    headingText->setBuddy(chkMRBModel[0]);

    auto* ok = new QPushButton("&OK");
    ok->setObjectName("cmdOK");
    connect(ok, &QPushButton::clicked, this, Toolbox37::ui::Handler([this] { owner_.cmdOK_Click(); }));
    auto* cancel = new QPushButton("&Cancel");
    cancel->setObjectName("cmdCancel");
    // Keeps Cancel from becoming the default button when it gets the focus, so OK stays the one
    // that Enter presses.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, Toolbox37::ui::Handler([this] { owner_.cmdCancel_Click(); }));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* all = new QVBoxLayout(this);
    all->addWidget(heading);
    all->addWidget(imgMRB);
    all->addLayout(models);
    all->addLayout(buttons);
    // Ties the window to the size its layout asks for, so the user cannot resize it.
    all->setSizeConstraint(QLayout::SetFixedSize);
  }

  void Load() {
    for (int i = 0; i < 2; ++i) chkMRBModel[i]->setChecked(owner_.ticked_[i]);
  }

  std::array<QCheckBox*, 2> chkMRBModel{};

 protected:
  // The close box (and Esc): no model.
  void reject() override {
    // The base class is not called: Close hides the window, and hiding a QDialog ends its exec
    // loop. Guard is used here because this override is not reached through a Handler, as the
    // button clicks are.
    Toolbox37::ui::Guard([this] { owner_.Close(frm_MRBSelect::kNoModel); });
  }

 private:
  frm_MRBSelect& owner_;
};

frm_MRBSelect::frm_MRBSelect() = default;
// Defined here because window_ owns an MRBSelectWindow, and deleting it needs the complete class,
// which is known only in this source file.
frm_MRBSelect::~frm_MRBSelect() = default;

// Null except while Show_ has a real window up; with a responder no window is made.
QDialog* frm_MRBSelect::Window() const { return window_.get(); }

// Hands back the responder installed before, so that a caller can restore it later. An empty one
// lets Show_ fall through to the next way of asking.
frm_MRBSelect::Responder frm_MRBSelect::SetResponder(Responder responder) {
  return std::exchange(MRBResponder(), std::move(responder));
}

void frm_MRBSelect::chkMRBModel(int32_t Index, bool ticked) {
  if (Index < 1 || Index > 2) Toolbox37::RaisePlatform(Toolbox37::errSubscriptOutOfRange, "chkMRBModel");
  ticked_[static_cast<size_t>(Index - 1)] = ticked;
  // 2 - Index is the array slot of the other model: Index 1 clears slot 1, Index 2 clears slot 0.
  // Unticking leaves the other alone, so having no model ticked is a valid state.
  if (ticked) ticked_[static_cast<size_t>(2 - Index)] = false;  // at most one model
  // Brings the boxes on screen in line, since ticking one model may have cleared the other.
  if (window_) window_->Load();
}

bool frm_MRBSelect::chkMRBModel(int32_t Index) const {
  if (Index < 1 || Index > 2) Toolbox37::RaisePlatform(Toolbox37::errSubscriptOutOfRange, "chkMRBModel");
  return ticked_[static_cast<size_t>(Index - 1)];
}

// With a model ticked this closes at once. With none it asks whether to cancel the test: Yes
// closes with kNoModel, any other answer leaves the dialog open with open_ still set. The
// question's default is its second button, No, so a hasty Enter leads back to the choice.
void frm_MRBSelect::cmdOK_Click() {
  const int32_t result = ticked_[0] ? kOldModel : ticked_[1] ? kNewModel : kNoModel;
  if (result == kNoModel) {
    const int32_t answer = Toolbox37::hooks::MsgBox(
        "No MRB model selected!        \n\nCancel test?",
        Toolbox37::hooks::mbYesNo | Toolbox37::hooks::mbQuestion | Toolbox37::hooks::mbDefaultButton2, kMRBCaption);
    if (answer != Toolbox37::hooks::mrYes) return;  // another choice
  }
  Close(result);
}

void frm_MRBSelect::cmdCancel_Click() { Close(kNoModel); }

// Only hides the window and does not delete it, because the call usually comes from one of the
// window's own signals. Show_ deletes it once exec has returned. Clearing open_ tells Show_ that a
// result has been given.
void frm_MRBSelect::Close(int32_t result) {
  result_ = result;
  open_ = false;
  if (window_) window_->hide();
}

// Asks in a fixed order of preference: the dialog's own responder, then the common one, then a
// real window if there is an application. Ticks and result are reset first, so nothing carries
// over from an earlier showing, and with no way to ask the result is kNoModel.
int32_t frm_MRBSelect::Show_() {
  result_ = kNoModel;
  ticked_ = {};
  open_ = true;
  if (MRBResponder()) {
    // This responder works the object itself, by ticking and clicking as an operator would, and
    // its choice arrives through Close. If it returns without closing, the check on open_ below
    // gives kNoModel.
    MRBResponder()(*this);
  } else if (const WindowResponder& common = InstalledWindowResponder()) {
    const int32_t answer = common(WindowShowing{kMRBWindowName, kMRBCaption});
    // The common responder returns a bare number, so anything but the two model values is taken as
    // no model.
    Close(answer == kOldModel || answer == kNewModel ? answer : kNoModel);
  } else if (Toolbox37::ui::HaveApplication()) {
    window_ = std::make_unique<MRBSelectWindow>(*this);
    window_->Load();
    window_->adjustSize();
    Toolbox37::ui::PlaceCentred(window_.get(), Toolbox37::ui::ActiveWindow());
    // Blocks until the window is hidden; the clicks and their calls into the owner run inside this
    // loop.
    window_->exec();
  }
  if (open_) Close(kNoModel);  // closed some other way (or no screen to ask on)
  // Only now is no handler of the window still running, so it can be deleted.
  window_.reset();
  Toolbox37::hooks::PumpMessages();
  return result_;
}

// ---- frm_WarningHighPower -------------------------------------------------------------------------------

class WarningHighPowerWindow : public QDialog {
 public:
  // Like the model window, this one only forwards: both buttons, the close box and the timer end
  // in calls to the owner, which must outlive it.
  explicit WarningHighPowerWindow(frm_WarningHighPower& owner) : owner_(owner) {
    setObjectName(kWarningWindowName);
    setWindowTitle(kWarningCaption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* top = new QHBoxLayout;
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize) * 2;
    const QPixmap sign = style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size, size);
    const std::array<const char*, 5> texts{"WARNING", "THIS TEST WILL ACTIVATE HIGH POWER OUTPUTS",
                                           "FANS WILL BE STARTED AUTOMATICALLY", "Do NOT run this test unattended",
                                           "In case of emergency switch off mains power immediately"};
    std::array<QLabel*, 5> labels{};
    for (int i = 0; i < 5; ++i) {
      labels[i] = PlainLabel(texts[i], QString("lblWarning(%1)").arg(i));
      labels[i]->setAlignment(Qt::AlignCenter);
      QFont font = labels[i]->font();
      // The first three lines are bold; the heading is enlarged 2.4 times and the next two 1.2
      // times, while the last two keep the normal font.
      font.setBold(i < 3);
      if (i == 0) font.setPointSizeF(font.pointSizeF() * 2.4);
      if (i == 1 || i == 2) font.setPointSizeF(font.pointSizeF() * 1.2);
      labels[i]->setFont(font);
    }
    QPalette red = labels[0]->palette();
    red.setColor(QPalette::WindowText, QColor(200, 0, 0));
    labels[0]->setPalette(red);
    for (int i = 0; i < 2; ++i) {
      auto* image = new QLabel;
      image->setObjectName(QString("imgWarning(%1)").arg(i));
      image->setPixmap(sign);
      // Put in just before the second sign, so the row reads sign, heading, sign. The stretch of 1
      // gives the spare width to the heading.
      if (i == 1) top->addWidget(labels[0], 1);
      top->addWidget(image);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const std::array<const char*, 2> captions{"C&ontinue", "&Cancel"};
    for (int i = 0; i < 2; ++i) {
      auto* button = new QPushButton(captions[i]);
      button->setObjectName(QString("cmdUserResponse(%1)").arg(i));
      // Neither button may become the dialog's default, so that Enter does not switch on high
      // power by way of a preselected Continue.
      button->setAutoDefault(false);
      button->setMinimumWidth(110);
      connect(button, &QPushButton::clicked, this,
              Toolbox37::ui::Handler([this, i] { owner_.cmdUserResponse_Click(i); }));
      buttons->addWidget(button);
    }
    buttons->addStretch();

    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    // Starts at 1 because label 0 already stands in the top row. The gap before label 3 sets the
    // two instructions apart from the bold lines.
    for (int i = 1; i < 5; ++i) {
      if (i == 3) all->addSpacing(10);
      all->addWidget(labels[i]);
    }
    all->addSpacing(12);
    all->addLayout(buttons);
    all->setContentsMargins(20, 14, 20, 14);
    all->setSizeConstraint(QLayout::SetFixedSize);

    // Made here but started by Show_, and set to fire once, so the sounds play once for each
    // showing.
    tmrRunOnce = new QTimer(this);
    tmrRunOnce->setObjectName("tmrRunOnce");
    tmrRunOnce->setSingleShot(true);
    connect(tmrRunOnce, &QTimer::timeout, this, Toolbox37::ui::Handler([this] { owner_.tmrRunOnce_Timer(); }));
  }

  QTimer* tmrRunOnce = nullptr;

 protected:
  // Any close but the two buttons: Cancel.
  void reject() override {
    Toolbox37::ui::Guard([this] { owner_.cmdUserResponse_Click(frm_WarningHighPower::kCancel); });
  }

 private:
  frm_WarningHighPower& owner_;
};

frm_WarningHighPower::frm_WarningHighPower() = default;
frm_WarningHighPower::~frm_WarningHighPower() = default;

QDialog* frm_WarningHighPower::Window() const { return window_.get(); }

frm_WarningHighPower::Responder frm_WarningHighPower::SetResponder(Responder responder) {
  return std::exchange(WarningResponder(), std::move(responder));
}

// Only kContinue lets the test go on; every other number cancels, including an unknown one from a
// responder. answered_ is set so that Show_ does not add a Cancel of its own after a real answer.
void frm_WarningHighPower::cmdUserResponse_Click(int32_t Index) {
  cancel_ = Index != kContinue;
  answered_ = true;
  if (window_) window_->hide();
  Toolbox37::hooks::PumpMessages();
}

void frm_WarningHighPower::tmrRunOnce_Timer() {
  // The check on window_ lets the method also be called with no window up, for example from a
  // responder.
  if (window_) window_->tmrRunOnce->stop();
  PlayWarningSounds();
}

// Asks in the same order as the model dialog. cancel_ is not reset at the start, but each way
// through ends in cmdUserResponse_Click, which sets it anew, so an answer from an earlier showing
// cannot remain.
void frm_WarningHighPower::Show_() {
  answered_ = false;
  if (WarningResponder()) {
    // Here the responder's return value is the answer, the index of the button pressed, unlike the
    // model dialog's responder, which acts on the object.
    cmdUserResponse_Click(WarningResponder()(*this));
  } else if (const WindowResponder& common = InstalledWindowResponder()) {
    cmdUserResponse_Click(common(WindowShowing{kWarningWindowName, kWarningCaption}));
  } else if (Toolbox37::ui::HaveApplication()) {
    window_ = std::make_unique<WarningHighPowerWindow>(*this);
    window_->adjustSize();
    Toolbox37::ui::PlaceCentred(window_.get(), Toolbox37::ui::ActiveWindow());
    // Started before exec because exec does not return until the window is closed. The timer fires
    // inside that loop, so the sounds start with the warning already up.
    window_->tmrRunOnce->start(Toolbox37::ui::DialogTimerInterval(1));
    window_->exec();
  }
  if (!answered_) cmdUserResponse_Click(kCancel);  // closed some other way (or no screen to ask on)
  // Deleted after exec has ended, together with the timer, which is its child.
  window_.reset();
}

}  // namespace RZ5KTest
