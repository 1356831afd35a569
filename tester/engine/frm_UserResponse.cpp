/*
 * Puts a failed test item on a modal dialog and turns the way it is left into one button code.
 * Show_ stores the texts and the mask, then takes its answer from the form's own responder, from
 * the common window responder, from a plain Cancel when there is no application, or from the
 * window. These ways meet in TakeAnswer, which keeps the code for ButtonPressed_ and hides the
 * window. The window has to be filled before it is arranged, because the layout measures the
 * texts. It is reused, so its width and the tick for the details carry over to the next showing.
 */
#include "tester/engine/frm_UserResponse.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <array>
#include <utility>

#include "tester/common/Prompts.h"
#include "tester/engine/detail/RunWindowParts.h"
#include "toolbox/core/Conversions.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/ui/DialogSupport.h"
#include "toolbox/ui/Handler.h"
#include "toolbox/ui/Twips.h"
#include "toolbox/ui/WindowRegistry.h"

namespace RZ5KTest {
namespace {

// Serves both as the window's object name and as the name handed to the common window responder.
constexpr const char* kWindowName = "frm_UserResponse";

// The gaps of the layout (twips).
struct LayoutGaps {
  double mainTextToSubText0 = 120;
  double subText0ToSubText1 = 180;
  double textToButtons = 300;
  double buttonsToBottom = 540;  // while the details are hidden
  double detailsToBottom = 300;
  double rightMargin = 480;
};
constexpr LayoutGaps kGaps;

// The design (twips): client area, texts, the group of buttons, check box and details box.
constexpr double kClientWidth = 7695, kClientHeight = 4980;
constexpr double kImageLeft = 300, kImageTop = 360, kImageSize = 480;
constexpr double kMainLeft = 1020, kMainTop = 360, kTextHeight = 240;
constexpr double kSubLeft = 1260, kSub0Top = 780, kSub1Top = 1260;
constexpr double kButtonTop = 1860, kButtonWidth = 1395, kButtonHeight = 435;
constexpr double kCheckLeft = 180, kCheckTop = 2460, kCheckWidth = 1455, kCheckHeight = 255;
constexpr double kDetailsLeft = 420, kDetailsTop = 2820, kDetailsWidth = 6840, kDetailsHeight = 1875;
// The group spans 180 to 420 + 6840 = 7260 twips, so its middle lies at 3720; Arrange centres that
// middle in a widened window.
constexpr double kGroupLeft = kCheckLeft, kGroupRight = kDetailsLeft + kDetailsWidth;

// The code ties a button to its bit in the mask, its object name and its answer. The left edges
// are 1740 twips apart: 1395 for the button and 345 for the gap.
struct ButtonDesign {
  int32_t code;
  const char* caption;
  double left;
};
// In the order of the row, left to right.
constexpr std::array<ButtonDesign, 4> kButtons{{{frm_UserResponse::kContinue, "Continu&e", 540},
                                                {frm_UserResponse::kRetry, "&Retry", 2280},
                                                {frm_UserResponse::kEnd, "&End", 4020},
                                                {frm_UserResponse::kCancel, "&Cancel", 5760}}};
// The order in which the default button is chosen among the enabled ones.
constexpr std::array<int32_t, 4> kDefaultOrder{frm_UserResponse::kRetry, frm_UserResponse::kContinue,
                                               frm_UserResponse::kEnd, frm_UserResponse::kCancel};

bool IsBlank(const std::string& text) { return Toolbox37::detail::TrimSpaces(text).empty(); }

// A function-local static, so one responder serves all instances of the form and exists from the
// first use on.
frm_UserResponse::Responder& OwnResponder() {
  static frm_UserResponse::Responder responder;
  return responder;
}

}  // namespace

class UserResponseWindow : public QDialog {
 public:
  explicit UserResponseWindow(frm_UserResponse& owner) : owner_(owner) {
    setObjectName(kWindowName);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    imgImage = new QLabel(this);
    imgImage->setObjectName("imgImage");
    imgImage->setGeometry(Toolbox37::ui::PixelRect(kImageLeft, kImageTop, kImageSize, kImageSize));
    lblMainText = detail::PlainLabel("", "lblMainText", this);
    QFont bold = lblMainText->font();
    bold.setBold(true);
    lblMainText->setFont(bold);
    lblSubText[0] = detail::PlainLabel("", "lblSubText(0)", this);
    lblSubText[1] = detail::PlainLabel("", "lblSubText(1)", this);

    for (size_t i = 0; i < kButtons.size(); ++i) {
      auto* button = new QPushButton(kButtons[i].caption, this);
      button->setObjectName(QString("cmdUserButton(%1)").arg(kButtons[i].code));
      // Without this, a button of a dialog could become the default merely by taking the focus;
      // here tmrRunOnce_Timer alone decides.
      button->setAutoDefault(false);
      const int32_t code = kButtons[i].code;
      connect(button, &QPushButton::clicked, this,
              Toolbox37::ui::Handler([this, code] { owner_.cmdUserButton_Click(code); }));
      cmdUserButton[i] = button;
    }
    chkShowDetails = new QCheckBox("Show &Details", this);
    chkShowDetails->setObjectName("chkShowDetails");
    // The window's height depends on the details box, so each change of the tick lays everything
    // out again.
    connect(chkShowDetails, &QCheckBox::toggled, this, Toolbox37::ui::Handler([this] { Arrange(); }));
    txtDetails = new QPlainTextEdit(this);
    txtDetails->setObjectName("txtDetails");
    txtDetails->setReadOnly(true);

    tmrRunOnce = new QTimer(this);
    tmrRunOnce->setObjectName("tmrRunOnce");
    tmrRunOnce->setSingleShot(true);
    connect(tmrRunOnce, &QTimer::timeout, this, Toolbox37::ui::Handler([this] { tmrRunOnce_Timer(); }));

    clientWidth_ = Toolbox37::ui::ToPixelsX(kClientWidth);
    setFixedSize(clientWidth_, Toolbox37::ui::ToPixelsY(kClientHeight));
  }

  // Gives nullptr for an unknown code. The callers don't test for it, so they may pass only codes
  // listed in kButtons.
  QPushButton* Button(int32_t code) const {
    for (size_t i = 0; i < kButtons.size(); ++i)
      if (kButtons[i].code == code) return cmdUserButton[i];
    return nullptr;
  }

  // The first enabled button of Retry, Continue, End, Cancel takes the focus and becomes the default button.
  void tmrRunOnce_Timer() {
    tmrRunOnce->stop();
    QPushButton* chosen = nullptr;
    for (int32_t code : kDefaultOrder) {
      QPushButton* button = Button(code);
      // Keeps the first hit. With mask 5 (End and Continue) Retry is disabled, so Continue is
      // chosen; Cancel is never disabled and remains as the last resort.
      if (!chosen && button->isEnabled()) chosen = button;
    }
    // Sets the flag on all four buttons, which also clears the default left from the previous
    // showing.
    for (QPushButton* button : cmdUserButton) button->setDefault(button == chosen);
    if (chosen) chosen->setFocus();
  }

  void Fill(const frm_UserResponse::Showing& s, const QIcon& icon) {
    setWindowTitle(Toolbox37::cp1252::ToQString(s.Caption));
    lblMainText->setText(Toolbox37::ui::DisplayText(s.MainText));
    const int size = Toolbox37::ui::ToPixelsX(kImageSize);
    imgImage->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(size, size));
    // An empty first sub text gives its place to the second.
    const bool moveUp = IsBlank(s.SubText1) && !IsBlank(s.SubText2);
    // After this the first entry is blank only if both texts are; Arrange relies on it when it
    // looks at the second text only inside the test of the first.
    subText_[0] = moveUp ? s.SubText2 : s.SubText1;
    subText_[1] = moveUp ? std::string() : s.SubText2;
    for (int i = 0; i < 2; ++i) lblSubText[i]->setText(Toolbox37::ui::DisplayText(subText_[i]));
    chkShowDetails->setVisible(!s.Details.empty());
    txtDetails->setPlainText(Toolbox37::ui::DisplayText(s.Details));
    // Cancel is left out, so no mask can disable it. Mask 6, for example, enables Retry (2) and
    // Continue (4) and disables End (1).
    for (int32_t code : {frm_UserResponse::kEnd, frm_UserResponse::kRetry, frm_UserResponse::kContinue})
      Button(code)->setEnabled((s.ButtonsEnabledMask & code) != 0);
  }

  // Texts one below the other at their gaps, the group below them; the window widens (never narrows) to the
  // widest text and its margin, the group then centred; the height ends below the buttons or the details box.
  void Arrange() {
    using Toolbox37::ui::ToPixelsX;
    using Toolbox37::ui::ToPixelsY;
    auto place = [](QLabel* label, double leftTwips, int top) {
      const QSize hint = label->sizeHint();
      label->setGeometry(ToPixelsX(leftTwips), top, hint.width(), std::max(hint.height(), ToPixelsY(kTextHeight)));
    };
    // All three labels are sized first, blank ones too, so that no width from an earlier showing
    // enters the search for the widest text.
    place(lblMainText, kMainLeft, ToPixelsY(kMainTop));
    place(lblSubText[0], kSubLeft, ToPixelsY(kSub0Top));
    place(lblSubText[1], kSubLeft, ToPixelsY(kSub1Top));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 to get the first free
    // row; right() below works the same way.
    int textBottom = lblMainText->geometry().bottom() + 1;
    if (!IsBlank(subText_[0])) {
      place(lblSubText[0], kSubLeft, textBottom + ToPixelsY(kGaps.mainTextToSubText0));
      textBottom = lblSubText[0]->geometry().bottom() + 1;
      if (!IsBlank(subText_[1])) {
        place(lblSubText[1], kSubLeft, textBottom + ToPixelsY(kGaps.subText0ToSubText1));
        textBottom = lblSubText[1]->geometry().bottom() + 1;
      }
    }

    int rightMost = 0;
    for (QLabel* label : {lblMainText, lblSubText[0], lblSubText[1]})
      rightMost = std::max(rightMost, label->geometry().right() + 1);
    const int needed = rightMost + ToPixelsX(kGaps.rightMargin);
    // clientWidth_ outlives the showing, and the shift changes only together with it. In twips, a
    // width of 9000 would give 4500 - 3720 = 780 to the right.
    if (needed > clientWidth_) {
      clientWidth_ = needed;
      groupShift_ = clientWidth_ / 2 - (ToPixelsX(kGroupLeft) + ToPixelsX(kGroupRight)) / 2;
    }

    // One offset moves the whole group and may be negative: a main text of minimum height without
    // sub texts ends at 600, so the buttons move by 600 + 300 - 1860 = -960 twips.
    const int dy = textBottom + ToPixelsY(kGaps.textToButtons) - ToPixelsY(kButtonTop);
    auto moved = [&](double left, double top, double width, double height) {
      return Toolbox37::ui::PixelRect(left, top, width, height).translated(groupShift_, dy);
    };
    for (size_t i = 0; i < kButtons.size(); ++i)
      cmdUserButton[i]->setGeometry(moved(kButtons[i].left, kButtonTop, kButtonWidth, kButtonHeight));
    chkShowDetails->setGeometry(moved(kCheckLeft, kCheckTop, kCheckWidth, kCheckHeight));
    txtDetails->setGeometry(moved(kDetailsLeft, kDetailsTop, kDetailsWidth, kDetailsHeight));

    // isVisibleTo is needed because the first layout runs before the window is shown, when
    // isVisible would still be false. A check box hidden for lack of details closes the details
    // box even if it is ticked.
    const bool details = chkShowDetails->isVisibleTo(this) && chkShowDetails->isChecked();
    txtDetails->setVisible(details);
    const int height = details ? txtDetails->geometry().bottom() + 1 + ToPixelsY(kGaps.detailsToBottom)
                               : Button(frm_UserResponse::kEnd)->geometry().bottom() + 1 +
                                     ToPixelsY(kGaps.buttonsToBottom);
    setFixedSize(clientWidth_, height);
  }

  QLabel* imgImage = nullptr;
  QLabel* lblMainText = nullptr;
  std::array<QLabel*, 2> lblSubText{};
  std::array<QPushButton*, 4> cmdUserButton{};
  QCheckBox* chkShowDetails = nullptr;
  QPlainTextEdit* txtDetails = nullptr;
  QTimer* tmrRunOnce = nullptr;
  // Tells Show_ whether exec returned after an answer or because the loop ended some other way.
  bool answered = false;

 protected:
  // The close box and Esc: Cancel, so that every showing ends with a button code.
  void reject() override {
    // The base reject isn't called; TakeAnswer hides the dialog, and hiding it ends exec.
    Toolbox37::ui::Guard([this] { owner_.cmdUserButton_Click(frm_UserResponse::kCancel); });
  }

 private:
  frm_UserResponse& owner_;
  std::array<std::string, 2> subText_;
  int clientWidth_ = 0;
  int groupShift_ = 0;
};

// Constructor and destructor are defined here, where UserResponseWindow is complete, because the
// unique_ptr member has to be able to delete it.
frm_UserResponse::frm_UserResponse() = default;
frm_UserResponse::~frm_UserResponse() = default;

QDialog* frm_UserResponse::Window() const { return window_.get(); }

frm_UserResponse::Responder frm_UserResponse::SetResponder(Responder responder) {
  return std::exchange(OwnResponder(), std::move(responder));
}

int32_t frm_UserResponse::ButtonPressed_() { return std::exchange(pressed_, 0); }

// Stores the code before hiding, so it is in place when exec returns. With a responder there may
// be no window yet, hence the test.
void frm_UserResponse::TakeAnswer(int32_t code) {
  pressed_ = code == -1 ? kCancel : code;
  if (window_) {
    window_->answered = true;
    window_->hide();
  }
}

void frm_UserResponse::cmdUserButton_Click(int32_t Index) {
  TakeAnswer(Index);
  Toolbox37::hooks::PumpMessages();
}

void frm_UserResponse::Show_(const std::string& Caption_I, const QIcon& Icon_I, const std::string& MainText_I,
                             const std::string& SubText1_I, const std::string& SubText2_I,
                             const std::string& Details_I, int32_t ButtonsEnabledMask_I) {
  Toolbox37::hooks::PumpMessages();
  // Cleared before the mask is looked at, so a showing skipped for a mask of 0 can't report the
  // button of an earlier one.
  pressed_ = 0;
  if (ButtonsEnabledMask_I == 0) return;
  showing_ = Showing{Caption_I, MainText_I, SubText1_I, SubText2_I, Details_I, ButtonsEnabledMask_I};

  // The form's own responder goes before the common one, and both return before a window is built.
  if (OwnResponder()) {
    TakeAnswer(OwnResponder()(*this));
    return;
  }
  if (const WindowResponder& common = InstalledWindowResponder()) {
    TakeAnswer(common(WindowShowing{kWindowName, Caption_I}));
    return;
  }
  if (!Toolbox37::ui::HaveApplication()) {
    TakeAnswer(kCancel);  // no screen to ask on
    return;
  }
  if (!window_) window_ = std::make_unique<UserResponseWindow>(*this);
  // Events handled while the dialog is up may lead to Show_ again; a second exec on the visible
  // window is refused with an error.
  if (window_->isVisible()) Toolbox37::RaisePlatform(Toolbox37::errFormAlreadyDisplayed, "Show_");
  window_->Fill(showing_, Icon_I);
  window_->Arrange();
  window_->answered = false;
  Toolbox37::ui::PlaceCentred(window_.get(), Toolbox37::ui::ActiveWindow());
  // Has to be started before exec, which blocks; it then fires inside the modal loop and sets
  // focus and default button.
  window_->tmrRunOnce->start(Toolbox37::ui::DialogTimerInterval(1));
  window_->exec();
  if (!window_->answered) TakeAnswer(kCancel);  // the event loop was ended from outside
}

}  // namespace RZ5KTest
