/*
 * Asks the modal question before a test run and keeps what was chosen. The state lives in
 * frm_DebugOptions: the window's signals write each change straight into it, and Load copies it
 * back to the controls when code has changed it. Show_ decides who answers, a responder, the
 * window, or nobody when there is no application. Each of these routes ends in TakeAnswer, which
 * sets the cancel flag and hides a window if there is one. The group enumerators index the design
 * table, the button groups and the selections alike, so their order must agree.
 */
#include "tester/common/frm_DebugOptions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>
#include <array>
#include <utility>
#include <vector>

#include "tester/common/Prompts.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/ui/DialogSupport.h"
#include "toolbox/ui/Handler.h"
#include "toolbox/ui/WindowRegistry.h"

namespace RZ5KTest {
namespace {

constexpr const char* kWindowName = "frm_DebugOptions";
constexpr const char* kCaption = "Debug Options";
constexpr int kButtonMinWidth = 130;  // pixels

// controlName is a stem: "optDelays" gives the frame name "fraoptDelays" and the button names
// "optDelays(0)" to "optDelays(3)".
struct GroupDesign {
  const char* frameCaption;
  const char* controlName;
  std::vector<const char*> captions;
};

// The option-button groups in DebugOptionGroup order.
const std::array<GroupDesign, 4>& Design() {
  // A caption's position is its button's id and the number kept in selected_, so reordering
  // captions changes what a stored selection means. BuildGroup also relies on positions 2 and 3 of
  // the delays being the two percentage options.
  static const std::array<GroupDesign, 4> design{{
      {"Force Test Results", "optForceTestResult",
       {"Off ( Normal )", "Always Passed", "Always Failed", "Always Offline/Comm. Error", "Only Failed In 1. Pass"}},
      {"Delays", "optDelays", {"Normal", "Ignore Delay Statements", "Increase All Delays by", "Reduce All Delays by"}},
      {"User Response", "optUserResponse",
       {"Normal", "Retry, Continue, End Buttons Always Available", "AutoContinue ( No Dialog )"}},
      {"Controller Model", "optControllerModel",
       {"Auto Detect ( Normal )", "Force RZV1500-ID", "Force RZ-5000", "Force RZ-5000a"}},
  }};
  return design;
}

QString IndexedName(const char* name, int index) { return QString("%1(%2)").arg(name).arg(index); }

// One responder shared by all frm_DebugOptions objects; it is empty until SetResponder fills it.
frm_DebugOptions::Responder& OwnResponder() {
  static frm_DebugOptions::Responder responder;
  return responder;
}

}  // namespace

// The window: controls built once, hidden between showings; every change goes straight to the owner's state.
class DebugOptionsWindow : public QDialog {
 public:
  explicit DebugOptionsWindow(frm_DebugOptions& owner) : owner_(owner) {
    setObjectName(kWindowName);
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    left->addWidget(BuildGroup(dbg_ForceTestResult_));
    left->addWidget(BuildGroup(dbg_Delays_));
    left->addWidget(BuildGroup(dbg_UserResponse_));
    left->addStretch();

    auto* misc = new QGroupBox("Misc.");
    misc->setObjectName("fraMisc");
    chkSingleStep_ = new QCheckBox("Single Step Excution");
    chkSingleStep_->setObjectName("chkSingleStepExcution");
    // Also fires when Load ticks the box, which only writes back the value just read.
    connect(chkSingleStep_, &QCheckBox::toggled, this, [this](bool on) { owner_.singleStep_ = on; });
    (new QVBoxLayout(misc))->addWidget(chkSingleStep_);
    right->addWidget(misc);
    right->addWidget(BuildGroup(dbg_ControllerModel_));
    right->addStretch();
    right->addWidget(BuildWarning());

    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);

    auto* buttons = new QHBoxLayout;
    const std::array<const char*, 2> responses{"&Test with Options", "&Cancel Test"};
    // The position is the answer: 0 equals kTestWithOptions and 1 equals kCancelTest, so the
    // captions must keep this order.
    for (int i = 0; i < 2; ++i) {
      auto* b = new QPushButton(responses[i]);
      b->setObjectName(IndexedName("cmdUserResponse", i));
      // Push buttons in a QDialog are auto-default unless told otherwise; without this, Enter in a
      // percentage box could press one.
      b->setAutoDefault(false);
      b->setMinimumWidth(kButtonMinWidth);
      connect(b, &QPushButton::clicked, this, Toolbox37::ui::Handler([this, i] { owner_.cmdUserResponse_Click(i); }));
      buttons->addWidget(b);
    }
    buttons->addStretch();
    auto* defaults = new QPushButton("&Set to Defaults");
    defaults->setObjectName("cmdSetToDefaults");
    defaults->setAutoDefault(false);
    defaults->setMinimumWidth(kButtonMinWidth);
    connect(defaults, &QPushButton::clicked, this, Toolbox37::ui::Handler([this] { owner_.cmdSetToDefaults_Click(); }));
    buttons->addWidget(defaults);

    auto* all = new QVBoxLayout(this);
    all->addLayout(columns);
    all->addLayout(buttons);
    // Ties the window to the layout's size hint, so the operator cannot resize it.
    all->setSizeConstraint(QLayout::SetFixedSize);
  }

  // Puts the owner's state into the controls.
  void Load() {
    // Checking one button of an exclusive group unchecks the others. The id must exist in the
    // group, which SelectOption ensures by refusing any other index.
    for (size_t g = 0; g < groups_.size(); ++g) groups_[g]->button(owner_.selected_[g])->setChecked(true);
    chkSingleStep_->setChecked(owner_.singleStep_);
    txtIncrease_->setText(Toolbox37::cp1252::ToQString(owner_.increase_));
    txtReduce_->setText(Toolbox37::cp1252::ToQString(owner_.reduce_));
  }

  // Tells a real answer from an exec that ended without one; ShowOnScreen clears it before each
  // showing.
  bool answered = false;

 protected:
  // The close box and Esc: as "&Cancel Test".
  void reject() override {
    // QDialog's own reject is not called: hiding the window, as TakeAnswer does, already ends
    // exec.
    Toolbox37::ui::Guard([this] { owner_.TakeAnswer(frm_DebugOptions::kCloseBox); });
  }

 private:
  QGroupBox* BuildGroup(DebugOptionGroup group) {
    const GroupDesign& design = Design()[group];
    auto* frame = new QGroupBox(design.frameCaption);
    frame->setObjectName(QString("fra") + design.controlName);
    auto* layout = new QGridLayout(frame);  // the percentage boxes line up in their own column
    layout->setColumnStretch(3, 1);
    auto* buttons = new QButtonGroup(frame);
    groups_[group] = buttons;
    for (int i = 0; i < static_cast<int>(design.captions.size()); ++i) {
      auto* option = new QRadioButton(design.captions[i]);
      option->setObjectName(IndexedName(design.controlName, i));
      buttons->addButton(option, i);
      // Delay options 2 and 3 share their row with a percentage box in column 1 and a "%" in
      // column 2. Every other option spans all four columns.
      if (group == dbg_Delays_ && i >= 2) {
        layout->addWidget(option, i, 0);
        layout->addWidget(PercentBox(i == 2), i, 1);
        layout->addWidget(new QLabel("%"), i, 2);
      } else {
        layout->addWidget(option, i, 0, 1, 4);
      }
    }
    // A change reports two buttons: going from 0 to 2 signals 0 off and 2 on. Only the one
    // switched on is stored, so the result does not depend on the order of the signals.
    connect(buttons, &QButtonGroup::idToggled, this, [this, group](int id, bool on) {
      if (on) owner_.selected_[group] = id;
    });
    return frame;
  }

  // The percentage box beside an option.
  QLineEdit* PercentBox(bool increase) {
    auto* box = new QLineEdit;
    box->setObjectName(increase ? "txtIncreaseValue" : "txtReduceValue");
    box->setFixedWidth(box->fontMetrics().horizontalAdvance("00000") + 12);
    box->setAlignment(Qt::AlignRight);
    // The text is stored as typed, on every change; nothing here converts it to a number.
    connect(box, &QLineEdit::textChanged, this, Toolbox37::ui::Handler([this, increase](const QString& text) {
              (increase ? owner_.increase_ : owner_.reduce_) = Toolbox37::cp1252::FromQString(text);
            }));
    (increase ? txtIncrease_ : txtReduce_) = box;
    return box;
  }

  QWidget* BuildWarning() {
    auto* frame = new QGroupBox;
    frame->setObjectName("fraWarning");
    auto* row = new QHBoxLayout(frame);
    auto* picture = new QLabel;
    picture->setObjectName("imgExclamation");
    int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(size, size));
    picture->setAlignment(Qt::AlignTop);
    auto* text = new QLabel("Be extremely careful when using these options with powered container-units.");
    text->setObjectName("lblWarning");
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    row->addWidget(picture);
    row->addWidget(text, 1);
    return frame;
  }

  // The owner holds this window in its last member, so the window is destroyed before the state it
  // refers to.
  frm_DebugOptions& owner_;
  std::array<QButtonGroup*, 4> groups_{};
  QCheckBox* chkSingleStep_ = nullptr;
  QLineEdit* txtIncrease_ = nullptr;
  QLineEdit* txtReduce_ = nullptr;
};

// Constructor and destructor are defined here because the header only declares DebugOptionsWindow,
// and unique_ptr needs the complete type to delete it.
frm_DebugOptions::frm_DebugOptions() = default;
frm_DebugOptions::~frm_DebugOptions() = default;

int32_t frm_DebugOptions::OptionCount(DebugOptionGroup group) {
  if (group < dbg_ForceTestResult_ || group > dbg_ControllerModel_)
    Toolbox37::RaisePlatform(Toolbox37::errInvalidPropertyValue, "frm_DebugOptions");
  return static_cast<int32_t>(Design()[group].captions.size());
}

int32_t frm_DebugOptions::SelectedOption(DebugOptionGroup group) {
  // Without this call a group outside the enumeration would index past selected_.
  OptionCount(group);  // checks the group
  return selected_[group];
}

void frm_DebugOptions::SelectOption(DebugOptionGroup group, int32_t index) {
  // The delays group has four buttons, so 0 to 3 pass and 4 raises. A wrong group raises the same
  // error, through OptionCount or at once when the index is negative.
  if (index < 0 || index >= OptionCount(group))
    Toolbox37::RaisePlatform(Toolbox37::errInvalidPropertyValue, "frm_DebugOptions");
  selected_[group] = index;
  // Before the first showing there is no window to refresh; ShowOnScreen loads the state then.
  if (window_) window_->Load();
}

void frm_DebugOptions::SingleStepExcution(bool value) {
  singleStep_ = value;
  if (window_) window_->Load();
}

void frm_DebugOptions::txtIncreaseValue(const std::string& value) {
  increase_ = value;
  if (window_) window_->Load();
}

void frm_DebugOptions::txtReduceValue(const std::string& value) {
  reduce_ = value;
  if (window_) window_->Load();
}

void frm_DebugOptions::cmdUserResponse_Click(int32_t Index) {
  // The answer is taken first, so whatever the pumped messages run already finds the flag set and
  // the window hidden.
  TakeAnswer(Index);
  Toolbox37::hooks::PumpMessages();
}

void frm_DebugOptions::cmdSetToDefaults_Click() {
  for (auto group : {dbg_ForceTestResult_, dbg_Delays_, dbg_UserResponse_, dbg_ControllerModel_}) selected_[group] = 0;
  singleStep_ = false;
  if (window_) window_->Load();
}

QDialog* frm_DebugOptions::Window() const { return window_.get(); }

frm_DebugOptions::Responder frm_DebugOptions::SetResponder(Responder responder) {
  // Returns the previous responder, so that a caller can put it back afterwards.
  return std::exchange(OwnResponder(), std::move(responder));
}

void frm_DebugOptions::TakeAnswer(int32_t answer) {
  // Anything but 0 cancels: 1 from the button and -1 from the close box both set the flag, and 0
  // clears one left by an earlier showing.
  cancelPressed_ = answer != kTestWithOptions;
  if (window_) {
    window_->answered = true;
    window_->hide();
  }
}

void frm_DebugOptions::Show_() {
  // This class's own responder goes before the common one, and either of them keeps the window
  // from being built.
  if (OwnResponder()) {
    TakeAnswer(OwnResponder()(*this));
  } else if (const WindowResponder& common = InstalledWindowResponder()) {
    TakeAnswer(common(WindowShowing{kWindowName, kCaption}));
  } else if (!Toolbox37::ui::HaveApplication()) {
    TakeAnswer(kCloseBox);  // no screen to ask on: the run is not started
  } else {
    ShowOnScreen();
  }
}

void frm_DebugOptions::ShowOnScreen() {
  if (!window_) window_ = std::make_unique<DebugOptionsWindow>(*this);
  // A second Show_ while the window is up is refused here, before it can reset answered or start a
  // nested exec.
  if (window_->isVisible()) Toolbox37::RaisePlatform(Toolbox37::errFormAlreadyDisplayed, "Show_");
  window_->Load();
  window_->answered = false;
  // The size must be settled before centring, as the position depends on it.
  window_->adjustSize();
  Toolbox37::ui::PlaceCentred(window_.get(), Toolbox37::ui::ActiveWindow());
  window_->exec();
  if (!window_->answered) TakeAnswer(kCloseBox);  // the event loop was ended from outside
}

}  // namespace RZ5KTest
