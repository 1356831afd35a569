/*
 * Leads the operator through a modal question-and-answer wizard and produces a report text.
 * WizardList holds the defined items by key and, as a user list, the path taken so far; an answer
 * appends the next item, Back removes the last one, and the list's change event copies the current
 * item into the fields that the window loads. Meanwhile a timer samples the line status, and
 * samples found online add a warning to the report and a question before it is accepted. Closing
 * goes through CloseWith, after which Show_ destroys the window and rethrows a failure kept by
 * Guarded.
 */
#include "tester/engine/frm_TroubleShooting.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

#include "tester/common/Prompts.h"
#include "tester/common/TesterError.h"
#include "tester/common/TesterUtl.h"
#include "tester/engine/detail/RunWindowParts.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Sound.h"
#include "toolbox/ui/ControlWidgets.h"
#include "toolbox/ui/DialogSupport.h"
#include "toolbox/ui/Handler.h"
#include "toolbox/ui/Twips.h"
#include "toolbox/ui/WindowRegistry.h"

namespace RZ5KTest {

using detail::PlainLabel;

namespace {

constexpr const char* kWindowName = "frm_TroubleShooting";
constexpr const char* kCaption = "Offline Troubleshooting";
constexpr const char* kInstruction =
    "Please follow the troubleshooting instructions carefully in order to resolve the problem - or to make\n"
    "an accurate error report.";
constexpr const char* kFirstKey = "#0001";
constexpr const char* kConfirmKey = "*ConfirmReport";
constexpr const char* kCrLf = "\r\n";
constexpr int kTickMs = 500;

// Line statuses of the host (the message handler's transmission status).
constexpr int32_t kOnline = 0;
constexpr int32_t kOffline = -1;
constexpr int32_t kConnecting = -2;
constexpr int32_t kNoStatus = 5;  // matches no status: the first tick paints its caption

// Packs red into the lowest byte: Rgb(255, 192, 192) is 0xC0C0FF. Qt's own packed colours have red
// above blue, so these values must go through ToQColor, which takes them apart in the same order.
constexpr int32_t Rgb(int32_t r, int32_t g, int32_t b) { return r | (g << 8) | (b << 16); }

QColor ToQColor(int32_t color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

frm_TroubleShooting::Responder& OwnResponder() {
  static frm_TroubleShooting::Responder responder;
  return responder;
}

// The role depends on the widget: a panel is filled from Window, the inside of a text edit from
// Base. Without the automatic fill a plain widget may not paint its background.
void SetBackground(QWidget* widget, QPalette::ColorRole role, int32_t color) {
  QPalette palette = widget->palette();
  palette.setColor(role, ToQColor(color));
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

// Button captions mark their shortcut letter with an ampersand, which has no place in a report:
// "&Yes" becomes "Yes".
std::string WithoutAmpersands(std::string text) {
  std::erase(text, '&');
  return text;
}

}  // namespace

// Keeps no wizard state of its own: clicks and ticks go to owner_, and Load and LoadLineStatus
// copy its fields back into the widgets. The owner must therefore outlive the window, which holds
// because Show_ destroys it before returning.
class TroubleShootingWindow : public QDialog {
 public:
  explicit TroubleShootingWindow(frm_TroubleShooting& owner) : owner_(owner) {
    setObjectName(kWindowName);
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* pnlPanel = new Toolbox37::ui::SSPanel;
    pnlPanel->setObjectName("pnlPanel");
    QLabel* instruction = PlainLabel(kInstruction, "lblPanel");
    QFont bold = instruction->font();
    bold.setBold(true);
    instruction->setFont(bold);
    auto* panelLayout = new QHBoxLayout(pnlPanel);
    panelLayout->setContentsMargins(10, 8, 10, 8);
    panelLayout->addWidget(instruction);

    pnlText = new Toolbox37::ui::SSPanel;
    pnlText->setObjectName("pnlText");
    pnlText->SetBevelOuter(1);
    txtText = new QPlainTextEdit;
    txtText->setObjectName("txtText");
    txtText->setReadOnly(true);
    txtText->setFrameShape(QFrame::NoFrame);
    // The text takes no focus, so the keyboard stays with the answer buttons.
    txtText->setFocusPolicy(Qt::NoFocus);
    txtText->setMinimumSize(Toolbox37::ui::ToPixelsX(9000), Toolbox37::ui::ToPixelsY(4600));
    auto* textLayout = new QVBoxLayout(pnlText);
    textLayout->setContentsMargins(8, 8, 8, 8);
    textLayout->addWidget(txtText);

    auto* answers = new QHBoxLayout;
    answers->addStretch();
    for (int i = 0; i < 2; ++i) {
      cmdButton[i] = new QPushButton("- - -");
      cmdButton[i]->setObjectName(QString("cmdButton(%1)").arg(i));
      cmdButton[i]->setMinimumWidth(Toolbox37::ui::ToPixelsX(1800));
      connect(cmdButton[i], &QPushButton::clicked, this,
              Toolbox37::ui::Handler([this, i] { owner_.cmdButton_Click(i); }));
      answers->addWidget(cmdButton[i]);
    }
    answers->addStretch();

    auto* cmdBack = new QPushButton("&Back");
    cmdBack->setObjectName("cmdBack");
    // Buttons in a QDialog react to Enter by default. Back and Cancel are taken out of that, so
    // Enter goes to an answer.
    cmdBack->setAutoDefault(false);
    connect(cmdBack, &QPushButton::clicked, this, Toolbox37::ui::Handler([this] { owner_.cmdBack_Click(); }));
    auto* cmdCancel = new QPushButton("&Cancel");
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setAutoDefault(false);
    connect(cmdCancel, &QPushButton::clicked, this, Toolbox37::ui::Handler([this] { owner_.cmdCancel_Click(); }));

    pnlLineStatus = new Toolbox37::ui::SSPanel;
    pnlLineStatus->setObjectName("pnlLineStatus");
    pnlLineStatus->SetBevelOuter(1);
    QFont small = pnlLineStatus->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    pnlLineStatus->setFont(small);
    pnlLineStatus->setMinimumSize(Toolbox37::ui::ToPixelsX(1800), Toolbox37::ui::ToPixelsY(330));

    fraAttentionOnline = new QFrame;
    fraAttentionOnline->setObjectName("fraAttentionOnline");
    fraAttentionOnline->setFrameShape(QFrame::StyledPanel);
    auto* picture = new QLabel;
    picture->setObjectName("imgAttentionOnline");
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(iconSize, iconSize));
    lblAttentionOnline = PlainLabel("", "lblAttentionOnline");
    auto* attentionLayout = new QHBoxLayout(fraAttentionOnline);
    attentionLayout->setContentsMargins(6, 2, 6, 2);
    attentionLayout->addWidget(picture);
    attentionLayout->addWidget(lblAttentionOnline, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(pnlLineStatus);
    bottom->addWidget(fraAttentionOnline, 1);
    bottom->addStretch();
    bottom->addWidget(cmdBack);
    bottom->addWidget(cmdCancel);

    auto* all = new QVBoxLayout(this);
    all->addWidget(pnlPanel);
    all->addWidget(pnlText, 1);
    all->addLayout(answers);
    all->addSpacing(6);
    all->addLayout(bottom);

    // Only prepared here. Show_ starts it once the window is loaded and placed, and CloseWith
    // stops it.
    tmrTimer = new QTimer(this);
    tmrTimer->setObjectName("tmrTimer");
    tmrTimer->setInterval(Toolbox37::ui::DialogTimerInterval(kTickMs));
    connect(tmrTimer, &QTimer::timeout, this, Toolbox37::ui::Handler([this] { owner_.tmrTimer_Timer(); }));
  }

  // Shows the object's state.
  void Load() {
    txtText->setPlainText(Toolbox37::ui::DisplayText(owner_.text_));
    SetBackground(pnlText, QPalette::Window, owner_.textBackColor_);
    SetBackground(txtText, QPalette::Base, owner_.textBackColor_);
    for (int i = 0; i < 2; ++i) {
      cmdButton[i]->setText(Toolbox37::cp1252::ToQString(owner_.buttonCaption_[i]));
      cmdButton[i]->setVisible(owner_.buttonVisible_[i]);
    }
    // Before the window is visible the focus is left to showEvent. Afterwards each new item puts
    // it back on the first answer, if that one is shown.
    if (isVisible() && owner_.buttonVisible_[0]) cmdButton[0]->setFocus();
  }

  void LoadLineStatus() {
    pnlLineStatus->SetCaption(Toolbox37::cp1252::ToQString(owner_.lineCaption_));
    // Until the first tick has chosen a colour, the panel keeps its normal background.
    if (owner_.lineColored_) SetBackground(pnlLineStatus, QPalette::Window, owner_.lineColor_);
    pnlLineStatus->repaint();
    fraAttentionOnline->setVisible(owner_.attentionVisible_);
    lblAttentionOnline->setText(Toolbox37::cp1252::ToQString(owner_.attentionText_));
  }

  std::array<QPushButton*, 2> cmdButton{};
  Toolbox37::ui::SSPanel* pnlText = nullptr;
  QPlainTextEdit* txtText = nullptr;
  Toolbox37::ui::SSPanel* pnlLineStatus = nullptr;
  QFrame* fraAttentionOnline = nullptr;
  QLabel* lblAttentionOnline = nullptr;
  QTimer* tmrTimer = nullptr;

 protected:
  // The close box (and Esc): as Cancel.
  void reject() override {
    Toolbox37::ui::Guard([this] { owner_.cmdCancel_Click(); });
  }
  void showEvent(QShowEvent* event) override {
    QDialog::showEvent(event);
    if (owner_.buttonVisible_[0]) cmdButton[0]->setFocus();
  }
  // Coming back to this window, for example after a message box, puts the focus on the first
  // answer again.
  void changeEvent(QEvent* event) override {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && owner_.buttonVisible_[0])
      cmdButton[0]->setFocus();
  }

 private:
  frm_TroubleShooting& owner_;
};

frm_TroubleShooting::frm_TroubleShooting() = default;
// Defined after TroubleShootingWindow because destroying the window through its smart pointer
// needs the complete type.
frm_TroubleShooting::~frm_TroubleShooting() = default;

QDialog* frm_TroubleShooting::Window() const { return window_.get(); }

frm_TroubleShooting::Responder frm_TroubleShooting::SetResponder(Responder responder) {
  return std::exchange(OwnResponder(), std::move(responder));
}

const std::string& frm_TroubleShooting::ButtonCaption(int32_t Index) const {
  // The range is checked before the cast, which would turn -1 into a huge index.
  if (Index < 0 || Index > 1) Toolbox37::RaisePlatform(Toolbox37::errSubscriptOutOfRange, "cmdButton");
  return buttonCaption_[static_cast<size_t>(Index)];
}

bool frm_TroubleShooting::ButtonVisible(int32_t Index) const {
  if (Index < 0 || Index > 1) Toolbox37::RaisePlatform(Toolbox37::errSubscriptOutOfRange, "cmdButton");
  return buttonVisible_[static_cast<size_t>(Index)];
}

// Button1_KeyNext_I and Button2_KeyNext_I name the item that follows each answer. For an item with
// Finish_I set they hold a command such as *Exit instead, which cmdButton_Click compares and does
// not look up. An empty button text hides that button.
void frm_TroubleShooting::zAddItem(const std::string& Key_I, const std::string& Text1_I, const std::string& Text2_I,
                                   const std::string& Button1_Text_I, const std::string& Button1_KeyNext_I,
                                   const std::string& Button2_Text_I, const std::string& Button2_KeyNext_I,
                                   int32_t BackColor_I, bool ApplyUserResponse_I, bool Finish_I) {
  auto item = std::make_shared<cls_TroubleShootingItem>();
  item->Key = Key_I;
  item->Text1 = Text1_I;
  item->Text2 = Text2_I;
  item->Button1_Text = Button1_Text_I;
  item->Button1_KeyNext = Button1_KeyNext_I;
  item->Button2_Text = Button2_Text_I;
  item->Button2_KeyNext = Button2_KeyNext_I;
  item->BackColor = BackColor_I;
  item->ApplyUserResponse = ApplyUserResponse_I;
  item->Finish = Finish_I;
  WizardList->AddDefinitionItem(Key_I, item);
}

void frm_TroubleShooting::Show_() {
  reportText_.clear();
  cancelPressed_ = false;
  commStatus_ = kNoStatus;
  totalCount_ = 0;
  onlineCount_ = 0;
  lineCaption_ = "-  -  -  -";
  lineColored_ = false;
  attentionVisible_ = false;
  attentionText_.clear();
  failure_ = nullptr;

  // A fresh list for each showing drops the earlier path and its answers. The handler is connected
  // before the first item is added, because that addition is what fills the text, captions and
  // colour shown first.
  WizardList = std::make_shared<WizardListType>();
  WizardList->UserListChanged.Connect([this](const ItemPtr& item) { WizardList_UserListChanged(item); });
  zDefineItems();
  open_ = true;
  WizardList->AddUserItem(WizardList->DefinitionItem(kFirstKey));

  // The order decides who answers: this window's own responder, then the common one, which learns
  // only the name and caption, then a real dialog. With none of them the wizard closes below with
  // an empty report.
  if (OwnResponder()) {
    OwnResponder()(*this);
  } else if (const WindowResponder& common = InstalledWindowResponder()) {
    common(WindowShowing{kWindowName, kCaption});
  } else if (Toolbox37::ui::HaveApplication()) {
    window_ = std::make_unique<TroubleShootingWindow>(*this);
    // The first item was added before the window existed, so its change event could not load it.
    window_->Load();
    window_->LoadLineStatus();
    window_->adjustSize();
    Toolbox37::ui::PlaceCentred(window_.get(), Toolbox37::ui::ActiveWindow());
    window_->tmrTimer->start();
    window_->exec();
  }
  if (open_) CloseWith("");  // closed some other way (or no screen to ask on)
  // By now exec has returned and the handler that closed the window has finished, so it can be
  // destroyed.
  window_.reset();
  Toolbox37::hooks::PumpMessages();
  // The failure is raised last, with the window gone and waiting messages handled. The exchange
  // empties the field, so it is raised once.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

// Copies the item into fields first, so that a responder without a window reads the same state the
// operator would see. A null item leaves the previous state in place.
void frm_TroubleShooting::WizardList_UserListChanged(const ItemPtr& CurrentItem_I) {
  if (!CurrentItem_I) return;
  text_ = CurrentItem_I->Text1 + kCrLf + CurrentItem_I->Text2;
  buttonCaption_ = {CurrentItem_I->Button1_Text, CurrentItem_I->Button2_Text};
  buttonVisible_ = {!CurrentItem_I->Button1_Text.empty(), !CurrentItem_I->Button2_Text.empty()};
  textBackColor_ = CurrentItem_I->BackColor;
  if (window_) window_->Load();
}

// Qt does not support exceptions passing through its event loop. While a window is open the
// exception is therefore stored and the window closed, and Show_ rethrows it to its caller.
void frm_TroubleShooting::Guarded(const std::function<void()>& action) {
  try {
    action();
  } catch (...) {
    if (!window_) throw;  // called directly: the caller sees it
    failure_ = std::current_exception();
    CloseWith("");
  }
}

void frm_TroubleShooting::cmdButton_Click(int32_t Index) {
  if (Index < 0 || Index > 1) Toolbox37::RaisePlatform(Toolbox37::errSubscriptOutOfRange, "cmdButton");
  Guarded([this, Index] {
    // The shared pointer keeps the item alive for the whole action; target below is a reference
    // into it.
    const ItemPtr current = WizardList->UserItem(-1);
    // Stored before the next item is built, so that a report made in this same click already
    // contains the answer.
    if (current->ApplyUserResponse) current->UserResponse = WithoutAmpersands(ButtonCaption(Index));
    const std::string& target = Index == 0 ? current->Button1_KeyNext : current->Button2_KeyNext;
    if (current->Finish) {
      if (target == "*Exit" || target == "*ReportRejected") {
        cmdCancel_Click();
      } else if (target == "*ReportConfirmed") {
        // With no online sample the report is accepted at once. Otherwise the operator has to
        // confirm it, with No as the default; No leaves the item open, so Back or another answer
        // remains possible.
        if (onlineCount_ == 0) {
          CloseWith(current->Text2);
          return;
        }
        for (int i = 0; i < 3; ++i) Utl().Snd()->Play(Toolbox37::cmia_Attention_);
        const std::string question = "Periodic offline error!\n\n" + OnlineCountText() +
                                     ".\n\nPlease check cables and connectors thoroughly for loose connections "
                                     "before making a report.       \n\n\nPress 'Yes' to make report anyway.\n"
                                     "Press 'No' to continue troubleshooting (RECOMMENDED).\n\n";
        using namespace Toolbox37::hooks;
        if (MsgBox(question, mbYesNo | mbCritical | mbDefaultButton2, "Attention") == mrYes)
          CloseWith(current->Text2);
      }
      return;
    }
    const ItemPtr next = WizardList->DefinitionItem(target);
    if (current->Button1_KeyNext == kConfirmKey) {
      std::string report = zMakeReport();
      if (onlineCount_ > 0)
        report = std::string(">>> Attention <<<") + kCrLf + "Periodic offline error:" + kCrLf + OnlineCountText() +
                 "." + kCrLf + kCrLf + report;
      // Text2 is filled before the item is added, because adding it brings the text to the screen.
      next->Text2 = report;
    }
    WizardList->AddUserItem(next);
  });
}

void frm_TroubleShooting::cmdBack_Click() {
  Guarded([this] {
    // The first item is never removed, so there is a current item for cmdButton_Click to work on.
    if (WizardList->UserListCount() >= 2) WizardList->RemoveUserItem(-1);
  });
}

void frm_TroubleShooting::cmdCancel_Click() { CloseWith(""); }

// Hides the window and does not destroy it, since this usually runs inside one of its own button
// or timer handlers. The cleared open_ tells Show_ that the text is settled; otherwise Show_ would
// close again with an empty one.
void frm_TroubleShooting::CloseWith(const std::string& text) {
  reportText_ = text;
  open_ = false;
  if (window_) {
    window_->tmrTimer->stop();
    window_->hide();
  }
}

std::string frm_TroubleShooting::OnlineCountText() const {
  return "Controller has been online in " + std::to_string(onlineCount_) + " out of " + std::to_string(totalCount_) +
         " transmissions";
}

// Walks the path from the first item (index 1) to the current one and leaves out items with an
// asterisk in Text1. "Lamp on?" answered with "Yes" gives that line, then ">>> Yes" and a blank
// line. An item without a stored answer contributes its text and blank lines only.
std::string frm_TroubleShooting::zMakeReport() const {
  std::string report;
  for (int32_t i = 1; i <= WizardList->UserListCount(); ++i) {
    const ItemPtr item = WizardList->UserItem(i);
    if (item->Text1.find('*') != std::string::npos) continue;
    report += item->Text1 + kCrLf;
    if (!item->UserResponse.empty()) report += ">>> " + item->UserResponse;
    report += std::string(kCrLf) + kCrLf;
  }
  const std::string tail = std::string(kCrLf) + kCrLf;
  // Cuts the separator after the last entry. The length is tested first because an empty report
  // would make the subtraction wrap around.
  if (report.size() >= tail.size() && report.compare(report.size() - tail.size(), tail.size(), tail) == 0)
    report.resize(report.size() - tail.size());
  return report;
}

void frm_TroubleShooting::tmrTimer_Timer() {
  Guarded([this] {
    int32_t status = 0;
    GetTransmissionStatus.Raise(status);
    blink_ = !blink_;
    // The caption is chosen only when the status changes, while the colour further down alternates
    // at each tick to make the panel blink.
    if (status != commStatus_) {
      switch (status) {
        case kOnline: lineCaption_ = "Online"; break;
        case kOffline: lineCaption_ = "Offline"; break;
        case kConnecting: lineCaption_ = "Connecting..."; break;
        default: RaiseSwErr("105732");
      }
    }
    // Both counters run from the start of the showing: two offline ticks and one online tick read
    // as 1 out of 3 transmissions.
    ++totalCount_;
    switch (status) {
      case kOnline:
        ++onlineCount_;
        lineColor_ = blink_ ? Rgb(0, 192, 0) : Rgb(0, 255, 0);
        break;
      case kOffline: lineColor_ = blink_ ? Rgb(255, 0, 0) : Rgb(255, 192, 192); break;
      case kConnecting: lineColor_ = blink_ ? Rgb(255, 255, 0) : Rgb(192, 192, 0); break;
      // A status of 5 on the first tick equals the starting value kNoStatus, skips the caption
      // switch above and is caught here. Other unknown values are already raised there, before
      // they are counted.
      default: RaiseSwErr("105744");
    }
    lineColored_ = true;
    commStatus_ = status;
    // The online count never falls during a showing, so the notice stays once it has appeared,
    // even when the line is offline again. Its text is renewed at each tick because the total
    // keeps growing.
    if (onlineCount_ > 0) {
      attentionVisible_ = true;
      attentionText_ = OnlineCountText();
    }
    if (window_) window_->LoadLineStatus();
  });
}

}  // namespace RZ5KTest
