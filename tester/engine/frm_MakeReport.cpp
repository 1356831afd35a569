// The problem checklist (frm_MakeReport).
#include "tester/engine/frm_MakeReport.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

#include "tester/common/Prompts.h"
#include "tester/common/TesterUtl.h"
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

constexpr const char* kWindowName = "frm_MakeReport";
constexpr const char* kOtherItem = "'Other' problem";

// One responder serves all checklist objects. It is a function-local static, so it exists from the
// first call on, whichever of SetResponder and Show_ comes first.
frm_MakeReport::Responder& ChecklistResponder() {
  static frm_MakeReport::Responder responder;
  return responder;
}

void Refuse(const std::string& text) {
  Utl().Snd()->Bip(3);
  Toolbox37::hooks::MsgBox(text, Toolbox37::hooks::mbOKOnly | Toolbox37::hooks::mbExclamation, "Error - Make Report");
}

}  // namespace

// The view of one showing. It keeps no marks or texts of its own: each control passes the
// operator's action to the owner, which stores it and calls ShowMark or ShowOther to bring the
// controls in line. The owner must therefore outlive the window.
class MakeReportWindow : public QDialog {
 public:
  explicit MakeReportWindow(frm_MakeReport& owner) : owner_(owner) {
    setObjectName(kWindowName);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    QWidget* header = nullptr;
    lblText = detail::HeaderPanel("", "lblText", header);
    lblText->setWordWrap(true);

    lstProblems = new QListWidget;
    lstProblems->setObjectName("lstProblems");
    connect(lstProblems, &QListWidget::itemChanged, this, Toolbox37::ui::Handler([this](QListWidgetItem* item) {
              // Load and ShowMark set check states from code, which also emits itemChanged.
              // Without this return those settings would go back to the owner as operator actions
              // and raise ItemClick.
              if (loading_) return;
              owner_.lstProblems_ItemCheck(lstProblems->row(item), item->checkState() == Qt::Checked);
            }));
    chkOther = new QCheckBox("Other");
    chkOther->setObjectName("chkOther");
    // The clicked signal is not emitted by setChecked, so ShowOther can set the box without a
    // loading_ test here.
    connect(chkOther, &QCheckBox::clicked, this,
            Toolbox37::ui::Handler([this](bool on) { owner_.chkOther_Click(on); }));
    txtOther = new QPlainTextEdit;
    txtOther->setObjectName("txtOther");
    txtOther->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtOther->setTabChangesFocus(true);
    txtOther->setFixedHeight(txtOther->fontMetrics().lineSpacing() * 3 + 12);
    Toolbox37::ui::InstallCp1252KeyCheck(txtOther);  // the text goes into the report file
    connect(txtOther, &QPlainTextEdit::textChanged, this, Toolbox37::ui::Handler([this] {
              // The owner keeps the text with CR LF line ends, while the edit box uses a bare line
              // feed.
              if (!loading_)
                owner_.txtOther(
                    Toolbox37::cp1252::FromQString(txtOther->toPlainText().replace('\n', QStringLiteral("\r\n"))));
            }));

    auto* ok = new QPushButton("&OK");
    ok->setObjectName("cmdExitButton(0)");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, Toolbox37::ui::Handler([this] { owner_.cmdExitButton_Click(0); }));
    auto* cancel = new QPushButton("&Cancel");
    cancel->setObjectName("cmdExitButton(1)");
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, Toolbox37::ui::Handler([this] { owner_.cmdExitButton_Click(1); }));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(PlainLabel("Click 'OK' to proceed with error-registration.", "lblNote"), 1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* all = new QVBoxLayout(this);
    all->addWidget(header);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 4, 10, 4);
    body->addWidget(PlainLabel("Problem(s)", "lblProblems"));
    body->addWidget(lstProblems);
    body->addWidget(chkOther);
    body->addWidget(txtOther);
    all->addLayout(body);
    all->addLayout(buttons);
    setMinimumWidth(420);
  }

  void Load() {
    loading_ = true;
    setWindowTitle(Toolbox37::ui::DisplayText(owner_.caption_));
    lblText->setText(Toolbox37::ui::DisplayText(owner_.text_));
    lstProblems->clear();
    // Starts at 1 because item 0 is the "Other" check box; list row 0 therefore shows item 1.
    for (size_t i = 1; i < owner_.texts_.size(); ++i) {
      auto* item = new QListWidgetItem(Toolbox37::cp1252::ToQString(owner_.texts_[i]), lstProblems);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(owner_.marks_[i] ? Qt::Checked : Qt::Unchecked);
    }
    // A short list still reserves three rows: one item asks for the height of three, five items
    // for five.
    const int rows = std::max(lstProblems->count(), 3);
    lstProblems->setMinimumHeight(lstProblems->sizeHintForRow(0) * rows + 2 * lstProblems->frameWidth() + 4);
    ShowOther();
    loading_ = false;
  }

  void ShowOther() {
    const bool on = owner_.marks_.empty() ? false : bool(owner_.marks_[0]);
    chkOther->setChecked(on);
    txtOther->setEnabled(on);
    QPalette palette = txtOther->palette();
    palette.setColor(QPalette::Base, on ? palette.color(QPalette::Window).lighter(112) : palette.color(QPalette::Button));
    txtOther->setPalette(palette);
    const QString shown = Toolbox37::ui::DisplayText(owner_.otherBox_);
    // Typing comes back here through the owner's txtOther. Setting the same text again would move
    // the cursor to the start and emit textChanged at every keystroke, so the box is written only
    // when its text differs.
    if (txtOther->toPlainText() != shown) txtOther->setPlainText(shown);
  }

  // Brings the control of one item in line with its mark, with loading_ set so that the change is
  // not reported back. Item 3, for example, is list row 2.
  void ShowMark(int32_t item) {
    loading_ = true;
    if (item == 0)
      ShowOther();
    else if (QListWidgetItem* entry = lstProblems->item(item - 1))
      entry->setCheckState(owner_.marks_[static_cast<size_t>(item)] ? Qt::Checked : Qt::Unchecked);
    loading_ = false;
  }

  QLabel* lblText = nullptr;
  QListWidget* lstProblems = nullptr;
  QCheckBox* chkOther = nullptr;
  QPlainTextEdit* txtOther = nullptr;

 protected:
  // The close box (and Esc): Cancel.
  void reject() override {
    // The base class's reject is not called; the owner's Cancel path clears the marks and hides
    // the window, which ends exec.
    Toolbox37::ui::Guard([this] { owner_.cmdExitButton_Click(1); });
  }

 private:
  frm_MakeReport& owner_;
  bool loading_ = false;
};

// Constructor and destructor are defined here because the unique_ptr member needs the complete
// MakeReportWindow to delete it.
frm_MakeReport::frm_MakeReport() = default;
frm_MakeReport::~frm_MakeReport() = default;

QDialog* frm_MakeReport::Window() const { return window_.get(); }

frm_MakeReport::Responder frm_MakeReport::SetResponder(Responder responder) {
  // Hands back the previous responder, so a test can restore it afterwards.
  return std::exchange(ChecklistResponder(), std::move(responder));
}

size_t frm_MakeReport::CheckedIndex(int32_t index) const {
  if (index < 0 || index >= ItemCount_()) Toolbox37::RaisePlatform(Toolbox37::errSubscriptOutOfRange, "frm_MakeReport");
  return static_cast<size_t>(index);
}

bool frm_MakeReport::ItemChecked_(int32_t Index_I) const { return marks_[CheckedIndex(Index_I)]; }
std::string frm_MakeReport::ItemText_(int32_t Index_I) const { return texts_[CheckedIndex(Index_I)]; }
// The text counts only while item 0 is marked; Cancel clears the marks and so hides any text as
// well.
std::string frm_MakeReport::OtherText_() const { return !marks_.empty() && marks_[0] ? otherText_ : std::string(); }

// The mark is stored and shown before ItemClick is raised, so a handler already reads the new
// state. The event takes a reference; the local copy keeps a handler's change to it from reaching
// the caller.
void frm_MakeReport::Mark(int32_t item, bool checked) {
  marks_[CheckedIndex(item)] = checked;
  if (window_) window_->ShowMark(item);
  int32_t index = item;
  ItemClick.Raise(index);
}

void frm_MakeReport::lstProblems_ItemCheck(int32_t Index, bool checked) { Mark(Index + 1, checked); }
void frm_MakeReport::chkOther_Click(bool checked) { Mark(0, checked); }

void frm_MakeReport::txtOther(const std::string& text) {
  otherBox_ = text;
  if (window_) window_->ShowOther();
}

// Resets the state of the previous showing, then lets the first available party answer: the
// checklist responder, the common window responder, or the real window. Marks and texts stay
// readable after the return, until the next showing.
void frm_MakeReport::Show_(const std::string& Caption_I, const std::string& Text_I,
                           const std::vector<std::string>& ListItems_I) {
  caption_ = Caption_I;
  text_ = Text_I;
  // The "Other" entry goes in first, so two list items give three entries, with the caller's at 1
  // and 2; marks_ gets the same size.
  texts_.assign(1, kOtherItem);
  texts_.insert(texts_.end(), ListItems_I.begin(), ListItems_I.end());
  marks_.assign(texts_.size(), false);
  otherBox_.clear();
  otherText_.clear();
  cancelPressed_ = false;
  open_ = true;
  if (ChecklistResponder()) {
    ChecklistResponder()(*this);
  } else if (const WindowResponder& common = InstalledWindowResponder()) {
    // An answer of 0 presses OK, which is refused while no item is marked. The refusal leaves
    // open_ set, and the showing then ends as Cancel below.
    cmdExitButton_Click(common(WindowShowing{kWindowName, Caption_I}) == 0 ? 0 : 1);
  } else if (Toolbox37::ui::HaveApplication()) {
    detail::RunWindowModally<MakeReportWindow>(window_, *this);
  }
  if (open_) Unload(true);  // closed some other way (or no screen to ask on)
  // The window is destroyed only here, after exec has returned, and not in Unload, which may run
  // inside one of the window's own signal handlers.
  window_.reset();
  Toolbox37::hooks::PumpMessages();
}

// Cancel closes at once. OK closes only with at least one mark and, if "Other" is marked, a text
// that is not blank; a refusal leaves the window open with marks and typed text unchanged. Show_
// must have run before OK, since marks_[0] is read without a check.
void frm_MakeReport::cmdExitButton_Click(int32_t Index) {
  if (Index == 1) {
    Unload(true);
    return;
  }
  if (Index != 0) return;
  cancelPressed_ = false;
  if (marks_[0] && Toolbox37::detail::TrimSpaces(otherBox_).empty()) {
    Refuse("Description of 'other' problem missing!       ");
    return;
  }
  otherText_ = otherBox_;
  for (bool mark : marks_)
    if (mark) {
      Unload(false);
      return;
    }
  Refuse("No problems indicated!            ");
}

// Ends the showing. On Cancel the marks are set to false but keep their number, so ItemChecked_
// still answers for every item instead of raising 9. No ItemClick is raised for marks cleared this
// way. Hiding the window ends its modal loop.
void frm_MakeReport::Unload(bool cancelled) {
  if (cancelled) marks_.assign(marks_.size(), false);
  cancelPressed_ = cancelled;
  open_ = false;
  if (window_) window_->hide();
}

}  // namespace RZ5KTest
