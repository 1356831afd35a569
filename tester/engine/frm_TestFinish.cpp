// The report data form (frm_TestFinish).
#include "tester/engine/frm_TestFinish.h"

#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QValidator>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

#include "tester/common/Prompts.h"
#include "tester/common/TesterError.h"
#include "tester/common/TesterUtl.h"
#include "tester/engine/detail/ReportFields.h"
#include "tester/engine/detail/RunWindowParts.h"
#include "toolbox/core/Conversions.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Sound.h"
#include "toolbox/ui/ControlWidgets.h"
#include "toolbox/ui/DialogSupport.h"
#include "toolbox/ui/Handler.h"
#include "toolbox/ui/KeyPress.h"
#include "toolbox/ui/WindowRegistry.h"

namespace RZ5KTest {

using detail::PlainLabel;

namespace {

// Collects the operator's report data, checks it and keeps it readable after the window has gone.
// Show_ fills the text, enabled and star arrays, then lets a test responder, a common window
// responder or a real modal dialog act on them, whichever is found first. Every edit goes through
// Text, which stores it, rechecks its field and has the window redraw itself from those arrays.
// cmdButton_Click decides whether the showing may end, and Show_ ends as cancelled one that is
// still open. GetDataField_ then reads the same entries.
constexpr const char* kWindowName = "frm_TestFinish";
constexpr const char* kRequired = "<required>";
constexpr const char* kOptional = "<optional>";
// Indexed by the first four Box values, so the order must follow that enum. The lengths match the
// pieces Show_ cuts from a given ID: 4 and 4 for the device, 4 and 7 for the container.
constexpr std::array<int, 4> kIdMaxLength{4, 4, 4, 7};
constexpr std::array<const char*, frm_TestFinish::kBoxCount> kBoxNames{
    "txtDeviceID(0)", "txtDeviceID(1)", "txtContainerID(0)", "txtContainerID(1)",
    "txtOperatorName", "txtDealerName", "txtTestRemarks"};
constexpr std::array<const char*, frm_TestFinish::kStarCount> kStarNames{"imgDeviceIDStar", "imgContainerIDStar",
                                                                         "imgDealerNameStar"};

// One responder serves all instances. The reference lets SetResponder swap it in place, and an
// empty function means none is installed.
frm_TestFinish::Responder& FormResponder() {
  static frm_TestFinish::Responder responder;
  return responder;
}

bool IsBlank(const std::string& text) { return Toolbox37::detail::TrimSpaces(text).empty(); }

std::string Left(const std::string& text, size_t count) { return text.substr(0, std::min(count, text.size())); }
// The length test comes first because the subtraction would wrap round for a text shorter than
// count; such a text is returned whole.
std::string Right(const std::string& text, size_t count) {
  return text.size() <= count ? text : text.substr(text.size() - count);
}

void Beep() { Utl().Snd()->Bip(1); }

// The ID boxes' typing rule: the number boxes take digits and "."; the owner code box takes letters A-Z, lower
// case ones made upper case. A validator holds for typing, pasting through the context menu and dropping alike.
class IdBoxValidator : public QValidator {
 public:
  IdBoxValidator(bool ownerCode, QObject* parent) : QValidator(parent), ownerCode_(ownerCode) {}
  // Static, so that BoxKeys can apply the same rule to a key before it reaches the box. The
  // explicit ranges leave out accented letters, which a general letter test would let in.
  static bool Allowed(QChar c, bool ownerCode) {
    if (ownerCode) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return (c >= '0' && c <= '9') || c == '.';
  }
  // One refused character makes the whole input Invalid, so a dropped "AB1" is not trimmed to "AB"
  // in the owner code box. An empty box is Acceptable, which keeps deleting possible; completeness
  // is judged later by CheckField.
  State validate(QString& input, int&) const override {
    for (QChar& c : input) {
      if (!Allowed(c, ownerCode_)) return Invalid;
      if (ownerCode_) c = c.toUpper();
    }
    return Acceptable;
  }

 private:
  bool ownerCode_;
};

// Ctrl+V and refused characters beep in the ID boxes; entering a box selects its text.
class BoxKeys : public QObject {
 public:
  BoxKeys(bool idBox, bool ownerCode, QObject* parent) : QObject(parent), idBox_(idBox), ownerCode_(ownerCode) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) {
      // The selection waits for the next event loop round, since the box's own handling of the
      // same focus change or mouse click would otherwise undo it. The box is the timer's context,
      // so nothing runs if it is destroyed first.
      if (auto* line = qobject_cast<QLineEdit*>(watched)) QTimer::singleShot(0, line, &QLineEdit::selectAll);
      if (auto* text = qobject_cast<QPlainTextEdit*>(watched)) QTimer::singleShot(0, text, &QPlainTextEdit::selectAll);
    }
    if (!idBox_ || event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Paste)) {
      Beep();
      // Returning true swallows the key, so the box never sees it.
      return true;
    }
    const QString text = key->text();
    // Only single printable characters are judged. Arrows, Backspace, Tab and Enter carry no text
    // or a control character and must pass, or the box could not be edited or left by keyboard.
    if (text.size() == 1 && text[0].isPrint() && !IdBoxValidator::Allowed(text[0], ownerCode_)) {
      Beep();
      return true;
    }
    return false;
  }

 private:
  bool idBox_;
  bool ownerCode_;
};

QPixmap Dot(const QColor& colour) {
  QPixmap picture(16, 16);
  // A new pixmap has undefined content, so it is cleared before anything is drawn on it.
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(colour.darker(160));
  p.setBrush(colour);
  p.drawEllipse(QRectF(2, 2, 12, 12));
  return picture;
}

QPixmap StarPicture() {
  QPixmap picture(14, 14);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath star;
  // Ten corners alternate between radius 6.5 and 2.8 around the centre (7, 7), 36 degrees apart.
  // The start angle points upwards because y grows downwards: corner 0 is (7, 0.5), and corner 5,
  // an inner one, is (7, 9.8).
  for (int i = 0; i < 10; ++i) {
    const double radius = i % 2 == 0 ? 6.5 : 2.8;
    const double angle = -M_PI / 2 + i * M_PI / 5;
    const QPointF point(7 + radius * std::cos(angle), 7 + radius * std::sin(angle));
    if (i == 0)
      star.moveTo(point);
    else
      star.lineTo(point);
  }
  star.closeSubpath();
  p.setPen(QColor(160, 0, 0));
  p.setBrush(QColor(230, 0, 0));
  p.drawPath(star);
  return picture;
}

}  // namespace

// The widgets for one showing. Apart from loading_ it keeps no state: the controls call the owner,
// and Load and ShowStars copy the owner's arrays back. The owner holds the window in window_, so
// the reference outlives it.
class TestFinishWindow : public QDialog {
 public:
  explicit TestFinishWindow(frm_TestFinish& owner) : owner_(owner) {
    setObjectName(kWindowName);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    QWidget* header = nullptr;
    detail::HeaderPanel("Please enter or confirm report-data in order to make a valid test-report.", "lblHeader",
                        header);

    // The index is the Box value throughout: 0 to 3 become restricted ID boxes, 4 and 5 plain
    // lines, and 6 the multi-line remarks.
    for (int i = 0; i < frm_TestFinish::kBoxCount; ++i) {
      QWidget* box = nullptr;
      if (i == frm_TestFinish::kTestRemarks) {
        auto* remarks = new QPlainTextEdit;
        remarks->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Without this, Tab would insert a tab character and the keyboard could not move on to the
        // buttons.
        remarks->setTabChangesFocus(true);
        remarks->setFixedHeight(remarks->fontMetrics().lineSpacing() * 4 + 12);
        connect(remarks, &QPlainTextEdit::textChanged, this, Toolbox37::ui::Handler([this, remarks] {
                  // Load writes into the box too, which fires this signal; passing that on would
                  // call Text and so Load again from inside Load.
                  if (loading_) return;
                  // A multi-line box's text has CR LF line ends.
                  owner_.Text(
                      frm_TestFinish::kTestRemarks,
                      Toolbox37::cp1252::FromQString(remarks->toPlainText().replace('\n', QStringLiteral("\r\n"))));
                }));
        box = remarks;
      } else {
        auto* line = new QLineEdit;
        const bool idBox = i <= frm_TestFinish::kContainerID1;
        if (idBox) {
          const bool ownerCode = i == frm_TestFinish::kContainerID0;
          line->setMaxLength(kIdMaxLength[static_cast<size_t>(i)]);
          line->setValidator(new IdBoxValidator(ownerCode, line));
          line->installEventFilter(new BoxKeys(true, ownerCode, line));
          // Room for one wide letter more than the limit, so a 7 character box is as wide as eight
          // W plus 12 pixels.
          line->setFixedWidth(line->fontMetrics().horizontalAdvance(QString(kIdMaxLength[static_cast<size_t>(i)] + 1, 'W')) + 12);
          // textEdited fires for the user's edits only, unlike textChanged, so filling the boxes
          // from Load does not move the focus.
          connect(line, &QLineEdit::textEdited, this, Toolbox37::ui::Handler([this, line, i] {
                    if (line->text().size() >= line->maxLength()) AdvanceFrom(i);
                  }));
        } else {
          line->installEventFilter(new BoxKeys(false, false, line));
        }
        connect(line, &QLineEdit::textChanged, this, Toolbox37::ui::Handler([this, i](const QString& text) {
                  if (!loading_) owner_.Text(static_cast<frm_TestFinish::Box>(i), Toolbox37::cp1252::FromQString(text));
                }));
        box = line;
      }
      if (i == frm_TestFinish::kTestRemarks) box->installEventFilter(new BoxKeys(false, false, box));
      // Operator, dealer and remarks go into the report file: what Windows-1252 cannot hold is refused as typed.
      if (i > frm_TestFinish::kContainerID1) Toolbox37::ui::InstallCp1252KeyCheck(box);
      box->setObjectName(kBoxNames[static_cast<size_t>(i)]);
      boxes[static_cast<size_t>(i)] = box;
    }
    const QPixmap star = StarPicture();
    for (int i = 0; i < frm_TestFinish::kStarCount; ++i) {
      auto* image = new QLabel;
      image->setObjectName(kStarNames[static_cast<size_t>(i)]);
      image->setPixmap(star);
      image->setFixedSize(star.size());
      QSizePolicy policy = image->sizePolicy();
      policy.setRetainSizeWhenHidden(true);  // a hidden star keeps its place, so the layout does not jump
      image->setSizePolicy(policy);
      stars[static_cast<size_t>(i)] = image;
    }

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setColumnStretch(2, 1);
    // Column 0 takes the label, columns 1 and 2 the boxes, column 3 the star. A single box
    // stretches over the row; a pair keeps its fixed widths and the trailing stretch holds it to
    // the left.
    auto row = [&](int r, const char* label, QWidget* first, QWidget* second, const char* joint, QLabel* starImage) {
      fields->addWidget(PlainLabel(label, QString("lblField(%1)").arg(r)), r, 0);
      auto* cells = new QHBoxLayout;
      cells->setSpacing(4);
      cells->addWidget(first, second ? 0 : 1);
      if (second) {
        if (joint) cells->addWidget(PlainLabel(joint, QString("lblJoint(%1)").arg(r)));
        cells->addWidget(second);
        cells->addStretch();
      }
      fields->addLayout(cells, r, 1, 1, 2);
      if (starImage) fields->addWidget(starImage, r, 3);
    };
    row(0, "Device ID:", boxes[0], boxes[1], "-", stars[0]);
    row(1, "Container ID:", boxes[2], boxes[3], nullptr, stars[1]);
    row(2, "Operator Name:", boxes[4], nullptr, nullptr, nullptr);
    row(3, "Dealer Name:", boxes[5], nullptr, nullptr, stars[2]);
    fields->addWidget(PlainLabel("Test Remarks:", "lblField(4)"), 4, 0, Qt::AlignTop);
    fields->addWidget(boxes[6], 4, 1, 1, 2);

    auto* ok = new QPushButton("&OK");
    ok->setObjectName("cmdButton(0)");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, Toolbox37::ui::Handler([this] { owner_.cmdButton_Click(0); }));
    auto* cancel = new QPushButton("&Cancel");
    cancel->setObjectName("cmdButton(1)");
    // Keeps Cancel from becoming the default button just by gaining the focus; OK stays the
    // default.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, Toolbox37::ui::Handler([this] { owner_.cmdButton_Click(1); }));
    buttons = {ok, cancel};
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(ok);
    buttonRow->addWidget(cancel);

    // Only prepared here; Show_ starts it, and only when a sound id was given.
    timer = new QTimer(this);
    timer->setObjectName("tmrRunOnce");
    timer->setSingleShot(true);
    timer->setInterval(Toolbox37::ui::DialogTimerInterval(1));
    connect(timer, &QTimer::timeout, this, Toolbox37::ui::Handler([this] { owner_.tmrRunOnce_Timer(); }));

    auto* all = new QVBoxLayout(this);
    all->addWidget(header);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 6, 10, 6);
    body->addWidget(PlainLabel("Please confirm/enter report-data below in order to make a valid test-report.",
                               "lblBody"));
    body->addSpacing(6);
    body->addLayout(fields);
    all->addLayout(body);
    all->addLayout(buttonRow);
    setMinimumWidth(480);

    // This must follow the layout calls, because setTabOrder needs both widgets in the same
    // window. Round 0 pairs the first box with itself; each later round chains a box behind the
    // one before it.
    for (int i = 0; i < frm_TestFinish::kBoxCount; ++i)
      setTabOrder(i == 0 ? static_cast<QWidget*>(boxes[0]) : boxes[static_cast<size_t>(i - 1)],
                  boxes[static_cast<size_t>(i)]);
    setTabOrder(boxes[6], ok);
    setTabOrder(ok, cancel);
  }

  // Shows the owner's state.
  void Load() {
    // Silences the change handlers while the boxes are filled from the owner.
    loading_ = true;
    setWindowTitle(Toolbox37::ui::DisplayText(owner_.caption_));
    setWindowIcon(QIcon(Dot(owner_.icon_ == 1 ? QColor(0, 190, 0) : QColor(220, 0, 0))));
    for (int i = 0; i < frm_TestFinish::kBoxCount; ++i) {
      QWidget* box = boxes[static_cast<size_t>(i)];
      const QString text = Toolbox37::cp1252::ToQString(owner_.text_[static_cast<size_t>(i)]);
      if (auto* line = qobject_cast<QLineEdit*>(box)) {
        // Text calls Load after each typed character, and setText moves the cursor to the end.
        // Without the comparison, typing in the middle of a text would throw the cursor to the end
        // each time.
        if (line->text() != text) line->setText(text);
      } else if (auto* remarks = qobject_cast<QPlainTextEdit*>(box)) {
        // The stored remarks have CR LF line ends while the box reports plain line feeds, so the
        // display form is what gets compared. A needless setPlainText would also lose the cursor
        // and the undo history.
        const QString shown = Toolbox37::ui::DisplayText(owner_.text_[static_cast<size_t>(i)]);
        if (remarks->toPlainText() != shown) remarks->setPlainText(shown);
      }
      box->setEnabled(owner_.enabled_[static_cast<size_t>(i)]);
      // Only ID boxes can be locked. They turn grey but keep black text, so a given ID stays easy
      // to read.
      if (i <= frm_TestFinish::kContainerID1) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Base, owner_.enabled_[static_cast<size_t>(i)] ? Qt::white : QColor(224, 224, 224));
        palette.setColor(QPalette::Text, Qt::black);
        box->setPalette(palette);
      }
    }
    ShowStars();
    loading_ = false;
  }

  // Separate from Load so that a refused OK can refresh the stars without touching the texts.
  void ShowStars() {
    for (int i = 0; i < frm_TestFinish::kStarCount; ++i)
      stars[static_cast<size_t>(i)]->setVisible(owner_.star_[static_cast<size_t>(i)]);
  }

  // The focus moves on from a full ID box to the next enabled box in tab order.
  void AdvanceFrom(int index) {
    // Locked boxes are passed over: with the container boxes locked, a full second device box
    // leads straight to the operator name, box 4.
    for (int next = index + 1; next < frm_TestFinish::kBoxCount; ++next) {
      QWidget* box = boxes[static_cast<size_t>(next)];
      if (box->isEnabled()) {
        box->setFocus(Qt::TabFocusReason);
        return;
      }
    }
    buttons[0]->setFocus(Qt::TabFocusReason);
  }

  void FocusFirst() {
    // Trying the first box of each ID is enough, since both boxes of a pair are always locked or
    // opened together. The operator name is never locked, so the search finds a box.
    for (int i : {frm_TestFinish::kDeviceID0, frm_TestFinish::kContainerID0, frm_TestFinish::kOperatorName}) {
      if (boxes[static_cast<size_t>(i)]->isEnabled()) {
        boxes[static_cast<size_t>(i)]->setFocus(Qt::OtherFocusReason);
        return;
      }
    }
  }

  std::array<QWidget*, frm_TestFinish::kBoxCount> boxes{};
  std::array<QLabel*, frm_TestFinish::kStarCount> stars{};
  std::array<QPushButton*, 2> buttons{};
  QTimer* timer = nullptr;

 protected:
  // The close box (and Esc): Cancel.
  void reject() override {
    Toolbox37::ui::Guard([this] { owner_.cmdButton_Click(1); });
  }

 private:
  frm_TestFinish& owner_;
  bool loading_ = false;
};

frm_TestFinish::frm_TestFinish() { enabled_.fill(true); }
// Defined here because the unique_ptr needs the complete TestFinishWindow to delete it, and the
// header only declares that class.
frm_TestFinish::~frm_TestFinish() = default;

QDialog* frm_TestFinish::Window() const { return window_.get(); }

// Hands back the previous responder, so a caller can put it back afterwards.
frm_TestFinish::Responder frm_TestFinish::SetResponder(Responder responder) {
  return std::exchange(FormResponder(), std::move(responder));
}

// Joins without a separator: the check gets "05120034" where GetDataField_ returns "0512-0034".
std::string frm_TestFinish::Joined(Box first, Box second) const { return text_[first] + text_[second]; }

void frm_TestFinish::Text(Box box, const std::string& text) {
  if (box < 0 || box >= kBoxCount) Toolbox37::RaisePlatform(Toolbox37::errSubscriptOutOfRange, "Text");
  // Stored before the switch, because CheckField reads the entry from text_ and not from the
  // argument.
  text_[box] = text;
  switch (box) {
    case kDeviceID0:
    case kDeviceID1: CheckField(0); break;
    case kContainerID0:
    case kContainerID1: CheckField(1); break;
    case kOperatorName: CheckField(2); break;
    case kDealerName: CheckField(3); break;
    default: break;
  }
  if (window_) window_->Load();
}

// Returns true for a valid field and sets its star to the opposite in the same expression: a valid
// ID gives star false and result true. The operator name has no star and always passes.
bool frm_TestFinish::CheckField(int32_t FieldID_I) {
  switch (FieldID_I) {
    case 0: return !(star_[kDeviceIDStar] = !detail::IsValidDeviceID(Joined(kDeviceID0, kDeviceID1)));
    case 1: return !(star_[kContainerIDStar] = !detail::IsValidContainerID(Joined(kContainerID0, kContainerID1)));
    case 2: return true;
    case 3: return !(star_[kDealerNameStar] = !detail::IsValidDealerName(text_[kDealerName]));
    default: RaiseSwErr("105551");
  }
}

void frm_TestFinish::CheckAll() {
  for (int32_t field = 0; field <= 3; ++field) CheckField(field);
}

// The order matters: the texts must be set before CheckAll, and CheckAll must run before the stars
// decide which boxes to open. An ID marked as required starts empty and its argument is ignored;
// otherwise the given ID is shown in locked boxes.
void frm_TestFinish::Show_(int32_t Icon_I, const std::string& Caption_I, bool DeviceIDRequired_I,
                           bool ContainerIDRequired_I, const std::string& DeviceID_I,
                           const std::string& ContainerID_I, const std::string& DefaultOperatorName_I,
                           const std::string& DefaultDealerName_I, int32_t SoundID_I) {
  caption_ = Caption_I;
  enabled_.fill(true);
  for (Box box : {kDeviceID0, kDeviceID1}) enabled_[box] = DeviceIDRequired_I;
  for (Box box : {kContainerID0, kContainerID1}) enabled_[box] = ContainerIDRequired_I;
  if (DeviceIDRequired_I) {
    text_[kDeviceID0] = text_[kDeviceID1] = "";
  } else {
    // Taking both ends drops the hyphen: "0512-0034" becomes "0512" and "0034".
    text_[kDeviceID0] = Left(DeviceID_I, 4);
    text_[kDeviceID1] = Right(DeviceID_I, 4);
  }
  if (ContainerIDRequired_I) {
    text_[kContainerID0] = text_[kContainerID1] = "";
  } else {
    text_[kContainerID0] = Left(ContainerID_I, 4);
    text_[kContainerID1] = Right(ContainerID_I, 7);
  }
  // A blank default is replaced by a visible placeholder, which GetDataField_ turns back into an
  // empty string.
  text_[kOperatorName] = IsBlank(DefaultOperatorName_I) ? kOptional : DefaultOperatorName_I;
  text_[kDealerName] = IsBlank(DefaultDealerName_I) ? kRequired : DefaultDealerName_I;
  text_[kTestRemarks] = kOptional;
  CheckAll();
  // A given ID that fails its check could never be corrected in a locked box, and only Cancel would leave (the
  // report lost): its boxes are opened for the operator.
  if (star_[kDeviceIDStar]) enabled_[kDeviceID0] = enabled_[kDeviceID1] = true;
  if (star_[kContainerIDStar]) enabled_[kContainerID0] = enabled_[kContainerID1] = true;

  // Tested before open_ is set, so a refused icon leaves no showing to close, although the caption
  // and fields have already been replaced.
  if (Icon_I != 0 && Icon_I != 1) throw Toolbox37::Error(kTesterError, "", "Err: 131435");
  icon_ = Icon_I;
  soundId_ = SoundID_I;
  timerRunning_ = SoundID_I != 0;

  open_ = true;
  cancelPressed_ = false;
  if (FormResponder()) {
    // No window exists on this path and so no QTimer; the timer's work is done directly, before
    // the responder acts.
    if (timerRunning_) tmrRunOnce_Timer();
    FormResponder()(*this);
  } else if (const WindowResponder& common = InstalledWindowResponder()) {
    if (timerRunning_) tmrRunOnce_Timer();
    const int32_t answer = common(WindowShowing{kWindowName, Caption_I});
    // Answer 0 presses OK with the usual checks. If a field is invalid, the click reports it and
    // leaves open_ true, and the showing then ends as Cancel below.
    cmdButton_Click(answer == 0 ? 0 : 1);
  } else if (Toolbox37::ui::HaveApplication()) {
    // The timer belongs to the window, which is built inside this call, so it can only be started
    // from the callback.
    detail::RunWindowModally<TestFinishWindow>(window_, *this, [this](TestFinishWindow& window) {
      if (timerRunning_) window.timer->start();
    });
  }
  if (open_) Close(true);  // closed some other way (or no screen to ask on)
  // Only the widgets go; the entries stay in text_ for GetDataField_.
  window_.reset();
  Toolbox37::hooks::PumpMessages();
}

void frm_TestFinish::tmrRunOnce_Timer() {
  timerRunning_ = false;
  if (soundId_ != 0) Utl().Snd()->Play(soundId_);
  if (window_) window_->FocusFirst();
}

void frm_TestFinish::cmdButton_Click(int32_t Index) {
  if (Index == 1) {
    Close(true);
    return;
  }
  if (Index != 0) return;
  bool valid = true;
  // CheckField stands left of the && so that it runs for every field even after a failure. The
  // other way round, the first invalid field would stop the checks and later stars would be out of
  // date.
  for (int32_t field = 0; field <= 3; ++field) valid = CheckField(field) && valid;
  if (window_) window_->ShowStars();
  if (!valid) {
    Beep();
    Toolbox37::hooks::MsgBox(
        "Information missing or is incorrect in fields marked with a star!\nPlease enter correct information",
        Toolbox37::hooks::mbOKOnly | Toolbox37::hooks::mbExclamation, "Missing Information");
    // Returning without Close keeps the form open with its entries, ready to be corrected.
    return;
  }
  Close(false);
}

// Hides the window but does not destroy it, since this usually runs inside a handler of that very
// window; Show_ destroys it later.
void frm_TestFinish::Close(bool cancelled) {
  cancelPressed_ = cancelled;
  open_ = false;
  if (window_) window_->hide();
}

std::string frm_TestFinish::GetDataField_(int32_t FieldID_I) const {
  // Only an exact match counts as the placeholder; a text that merely contains it is returned
  // unchanged.
  auto unlessPlaceholder = [](const std::string& text, const char* placeholder) {
    return text == placeholder ? std::string() : text;
  };
  switch (FieldID_I) {
    case 0: return text_[kDeviceID0] + "-" + text_[kDeviceID1];
    case 1: return text_[kContainerID0] + text_[kContainerID1];
    case 2: return unlessPlaceholder(text_[kOperatorName], kOptional);
    case 3: return unlessPlaceholder(text_[kDealerName], kRequired);
    case 4: return unlessPlaceholder(text_[kTestRemarks], kOptional);
    default: RaiseSwErr("105543");
  }
}

}  // namespace RZ5KTest
