/*
 * Asks for a user name and a password and records whether they passed. Show_ takes either target
 * texts or a verifier of the caller, then runs a test's responder in a loop or the native window
 * modally. Both ways lead to OnOk or OnCancel; a wrong entry leaves the dialog open for another
 * try, and open_ tells whether it is still undecided. While a native window exists its boxes hold
 * the entries, otherwise the members do. When a showing ends, the targets and callbacks are
 * dropped and the target password is overwritten.
 */
#include "toolbox/ui/frmUtil_LoginDialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <string.h>  // explicit_bzero

#include <algorithm>
#include <climits>
#include <utility>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/ui/DialogSupport.h"
#include "toolbox/ui/Handler.h"
#include "toolbox/ui/WindowRegistry.h"

namespace Toolbox37 {

namespace {

// Bounds the loop in Show_: a responder that keeps giving wrong entries ends as a cancel instead
// of running forever.
constexpr int kMaxResponderAttempts = 1000;
constexpr int kWaitPollMs = 200;
// The password box's undo entries (one per typed character) that are overwritten in place when it is emptied.
constexpr int kUndoEntries = 1024;

// Overwrites a secret before its memory is given back.
void Wipe(std::string& s) {
  // explicit_bzero is used because the compiler may drop a plain memset on memory that is not read
  // again.
  if (!s.empty()) explicit_bzero(s.data(), s.size());
  s.clear();
}

// Overwrites the storage of the box's text where it lies, its unused part too.
void WipeBoxText(QLineEdit* box) {
  QString text = box->text();  // shares the box's storage
  // data_ptr() reaches the shared storage without detaching. A call that detaches, such as
  // QString::data(), would copy the text first and overwrite only the copy.
  QString::DataPointer& d = text.data_ptr();
  // Null when the text has no allocated storage, so there is nothing to overwrite.
  if (d.d_ptr())
    explicit_bzero(const_cast<char16_t*>(d.data()) - d.freeSpaceAtBegin(),
                   static_cast<size_t>(d.constAllocatedCapacity()) * sizeof(char16_t));
}

}  // namespace

// Walks the longer length to its end and collects the differences instead of stopping at the
// first, so the time taken does not tell where the texts part. "Ab" and "aB" are equal, and so are
// two empty texts.
bool detail::EqualIgnoringCaseConstantTime(const std::string& a, const std::string& b) {
  const size_t n = std::max(a.size(), b.size());
  // The shorter text is padded with 0 below, so one that differs only by a trailing zero byte
  // would match there; this flag keeps the two apart.
  unsigned diff = a.size() == b.size() ? 0u : 1u;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t x = i < a.size() ? cp1252::UpperChar(static_cast<uint8_t>(a[i])) : 0;
    const uint8_t y = i < b.size() ? cp1252::UpperChar(static_cast<uint8_t>(b[i])) : 0;
    diff |= static_cast<unsigned>(x ^ y);
  }
  return diff == 0;
}

// ---- the native window ----------------------------------------------------------------------------------

frmUtil_LoginDialogView::frmUtil_LoginDialogView()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("frmUtil_LoginDialog");
  setWindowTitle("Login");
  setFixedSize(ui::PixelRect(0, 0, 4440, 1935).size());

  txtUserName = new QLineEdit(this);
  txtUserName->setObjectName("txtUserName");
  txtUserName->setGeometry(ui::PixelRect(1545, 225, 2325, 300));
  txtPassword = new QLineEdit(this);
  txtPassword->setObjectName("txtPassword");
  txtPassword->setEchoMode(QLineEdit::Password);
  // 42 is the character code of the asterisk, shown for each typed character.
  txtPassword->setStyleSheet("lineedit-password-character: 42");
  txtPassword->setGeometry(ui::PixelRect(1545, 660, 2325, 300));

  lbl_Text0 = new QLabel("&User Name:", this);
  lbl_Text0->setObjectName("lbl_Text(0)");
  lbl_Text0->setGeometry(ui::PixelRect(360, 255, 1080, 210));
  // Makes Alt+U, the label's mnemonic, move the focus to the box.
  lbl_Text0->setBuddy(txtUserName);
  lbl_Text1 = new QLabel("&Password:", this);
  lbl_Text1->setObjectName("lbl_Text(1)");
  lbl_Text1->setGeometry(ui::PixelRect(360, 675, 1080, 210));
  lbl_Text1->setBuddy(txtPassword);

  cmdOK = new QPushButton("&OK", this);
  cmdOK->setObjectName("cmdOK");
  cmdOK->setGeometry(ui::PixelRect(900, 1260, 1140, 360));
  cmdOK->setDefault(true);
  cmdCancel = new QPushButton("&Cancel", this);
  cmdCancel->setObjectName("cmdCancel");
  cmdCancel->setGeometry(ui::PixelRect(2400, 1260, 1140, 360));

  // Each call continues the chain of the one before it: OK, Cancel, user name, password.
  setTabOrder(cmdOK, cmdCancel);
  setTabOrder(cmdCancel, txtUserName);
  setTabOrder(txtUserName, txtPassword);

  // The buttons only emit signals and do not close the dialog. OnOk decides whether it closes,
  // which is how it can stay open after a wrong password.
  connect(cmdOK, &QPushButton::clicked, this, &frmUtil_LoginDialogView::okClicked);
  connect(cmdCancel, &QPushButton::clicked, this, &frmUtil_LoginDialogView::cancelled);

  tmrRunOnce = new QTimer(this);
  tmrRunOnce->setObjectName("tmrRunOnce");
  tmrRunOnce->setSingleShot(true);
  connect(tmrRunOnce, &QTimer::timeout, this, &frmUtil_LoginDialogView::tmrRunOnce_Timer);

  lblWait = new QLabel(this);
  lblWait->setObjectName("lblWait");
  lblWait->setGeometry(ui::PixelRect(1545, 990, 2325, 210));
  lblWait->hide();
  tmrWait = new QTimer(this);
  tmrWait->setObjectName("tmrWait");
  connect(tmrWait, &QTimer::timeout, this, &frmUtil_LoginDialogView::tmrWait_Timer);
}

void frmUtil_LoginDialogView::tmrRunOnce_Timer() {
  tmrRunOnce->stop();
  // Done from a timer, once the modal loop runs, so that typing starts in the password box and not
  // at the head of the tab order.
  txtPassword->setFocus();
}

void frmUtil_LoginDialogView::tmrWait_Timer() { emit waitTick(); }

// Esc (Cancel is the cancel button) and a close through the window frame.
void frmUtil_LoginDialogView::reject() { emit cancelled(); }

// ---- the window object ----------------------------------------------------------------------------------

frmUtil_LoginDialog::frmUtil_LoginDialog() {
  // Without an application object view_ stays null and the entries live in userName_ and password_
  // alone. Otherwise this one window serves every showing.
  if (!ui::HaveApplication()) return;
  auto* v = new frmUtil_LoginDialogView();
  view_ = v;
  connect(v, &frmUtil_LoginDialogView::okClicked, this, ui::Handler([this] { OnOk(); }));
  connect(v, &frmUtil_LoginDialogView::cancelled, this, ui::Handler([this] { OnCancel(); }));
  connect(v, &frmUtil_LoginDialogView::waitTick, this, ui::Handler([this] { UpdateWait(); }));
  EmptyPasswordBox();
}

frmUtil_LoginDialog::~frmUtil_LoginDialog() {
  ForgetTargets();
  Wipe(password_);
  if (view_ && QCoreApplication::instance()) {
    // The text is overwritten before the delete, which would otherwise give its memory back as it
    // is.
    EmptyPasswordBox();
    delete view_.data();
  }
}

cls_frmUtil_LoginDialog::Responder& frmUtil_LoginDialog::Responder() {
  static cls_frmUtil_LoginDialog::Responder r;
  return r;
}

std::string frmUtil_LoginDialog::UserName_() const {
  // The user types into the box, so it is asked first; userName_ holds only the text last set by
  // SetTexts.
  return view_ ? cp1252::FromQString(view_->txtUserName->text()) : userName_;
}

std::string frmUtil_LoginDialog::Password_() const {
  return view_ ? cp1252::FromQString(view_->txtPassword->text()) : password_;
}

void frmUtil_LoginDialog::SetTexts(const std::string& userName, const std::string& password) {
  userName_ = userName;
  if (view_) view_->txtUserName->setText(cp1252::ToQString(userName));
  // Comes before the assignment below because it wipes password_. For the same reason the password
  // passed in must not refer to password_ itself.
  EmptyPasswordBox();
  if (password.empty()) return;
  password_ = password;
  if (view_) view_->txtPassword->setText(cp1252::ToQString(password));
}

// Empties the password box and leaves no copy of its text behind: the text's storage is overwritten where it lies,
// the undo entries that hold the typed characters are overwritten in place by harmless ones, and the box gets
// storage for its longest text at once, so that typing never moves the text (a moved text would leave a copy in
// memory given back). Only more than kUndoEntries edits in one showing outgrow the undo entries kept in place.
void frmUtil_LoginDialog::EmptyPasswordBox() {
  Wipe(password_);
  if (!view_) return;
  QLineEdit* box = view_->txtPassword;
  // Must come before setText, which replaces the storage that still holds the typed text.
  WipeBoxText(box);
  box->setText(QString());  // drops the undo entries, keeps their storage
  box->insert(QString(kUndoEntries, QChar(u'*')));
  QString storage;
  // With Qt's default limit of 32767 characters, two bytes each, this reserves about 64 KB.
  storage.reserve(box->maxLength());
  box->setText(storage);
}

// Ends what one showing was given: the target password is overwritten and the callbacks are
// released, along with whatever they captured. The destructor calls this too, perhaps after the
// application object has gone, hence the test before the controls are touched.
void frmUtil_LoginDialog::ForgetTargets() {
  Wipe(targetPassword_);
  targetUserName_.clear();
  verifier_ = nullptr;
  wait_ = nullptr;
  waitSeconds_ = 0;
  if (view_ && QCoreApplication::instance()) {
    view_->tmrWait->stop();
    view_->lblWait->hide();
    view_->cmdOK->setEnabled(true);
  }
}

// Asks the caller's wait: while it runs OK is disabled and the remaining seconds are shown.
void frmUtil_LoginDialog::UpdateWait() {
  const int64_t ns = wait_ ? wait_() : 0;
  constexpr int64_t kSecond = 1'000'000'000;
  // Rounds up, so that 0 is never shown while time remains: 1 ns and exactly one second give 1,
  // one second and 1 ns give 2. Subtracting first avoids an overflow for very large waits, and the
  // limit keeps the result within int.
  waitSeconds_ = ns > 0 ? static_cast<int>(std::min<int64_t>((ns - 1) / kSecond + 1, INT_MAX)) : 0;
  // The seconds are stored before this return because OnOk and the responder loop need them
  // without a window too.
  if (!view_) return;
  view_->cmdOK->setEnabled(waitSeconds_ == 0);
  view_->lblWait->setText(waitSeconds_ ? QString("Try again in %1 s.").arg(waitSeconds_) : QString());
  view_->lblWait->setVisible(waitSeconds_ != 0);
  if (waitSeconds_ == 0) view_->tmrWait->stop();
  else if (!view_->tmrWait->isActive()) view_->tmrWait->start(ui::DialogTimerInterval(kWaitPollMs));
}

void frmUtil_LoginDialog::Show_(const std::string& Caption_I, const std::string& DefaultUserName_I,
                                const std::string& TargetUserName_I, const std::string& TargetPassword_I,
                                cls_frmUtil_LoginDialog::Verifier verifier, cls_frmUtil_LoginDialog::Wait wait) {
  // Both tests come before any change, so a refused call leaves the entries and the result of the
  // last showing as they were.
  if (view_ && view_->isVisible()) RaisePlatform(errFormAlreadyDisplayed, "Show_");
  if (!view_ && !Responder()) Raise(LibError, "Show_", "No window system: the dialog cannot be shown.");
  title_ = Caption_I;
  if (view_) view_->setWindowTitle(cp1252::ToQString(Caption_I));
  SetTexts(DefaultUserName_I, "");
  passed_ = false;
  targetUserName_ = TargetUserName_I;
  targetPassword_ = TargetPassword_I;
  verifier_ = std::move(verifier);
  wait_ = std::move(wait);
  // Remembered here because ForgetTargets clears verifier_ before the last line asks for it.
  const bool verified = static_cast<bool>(verifier_);
  open_ = true;
  UpdateWait();

  if (Responder()) {
    for (int attempt = 0; open_ && attempt < kMaxResponderAttempts; ++attempt) {
      // Asked again for each attempt, so that the responder is told the seconds remaining now.
      UpdateWait();
      LoginEntry entry = Responder()(LoginShowing{Caption_I, DefaultUserName_I, waitSeconds_});
      SetTexts(entry.UserName, entry.Password);
      Wipe(entry.Password);
      if (entry.Ok) OnOk();
      else OnCancel();
    }
    if (open_) OnCancel();
  } else {
    frmUtil_LoginDialogView* v = view_;
    QWidget* owner = ui::ActiveWindow();
    // Keeps the dialog from being made its own owner.
    if (owner == v) owner = nullptr;
    v->setWindowModality(Qt::ApplicationModal);
    ui::SetTransientOwner(v, owner);
    ui::PlaceCentred(v, owner);
    // Started before exec(), which returns only when the dialog is hidden; the timer fires inside
    // that loop.
    v->tmrRunOnce->start(ui::DialogTimerInterval(1));
    v->exec();
    v->tmrRunOnce->stop();
    if (open_) OnCancel();  // the loop was ended from outside
  }
  ForgetTargets();
  // After a showing with a verifier the password is emptied even on success. After one with target
  // texts, an accepted password stays readable through Password().
  if (verified) SetTexts(UserName_(), "");
}

void frmUtil_LoginDialog::OnOk() {
  // The last tick may be up to one poll interval old, so the wait is asked again before the entry
  // is judged.
  UpdateWait();
  if (waitSeconds_) return;  // refused while the wait runs (OK is disabled)
  const std::string user = UserName_();
  std::string password = Password_();
  const char* failure = nullptr;
  if (verifier_) {  // no required user name
    passed_ = verifier_(user, password);
    failure = "Invalid password!";
  } else if (!targetPassword_.empty() && !targetUserName_.empty()) {
    // Both compared, whatever the first gives.
    const bool userOk = detail::EqualIgnoringCaseConstantTime(user, targetUserName_);
    const bool passwordOk = detail::EqualIgnoringCaseConstantTime(password, targetPassword_);
    passed_ = userOk && passwordOk;
    failure = "Invalid password and/or username!";
  } else if (!targetPassword_.empty()) {
    passed_ = detail::EqualIgnoringCaseConstantTime(password, targetPassword_);
    failure = "Invalid password!";
  }
  // Overwritten before the message box, which may stay open for long.
  Wipe(password);
  // failure is still null when there is neither a verifier nor a target password. Nothing was
  // compared then: the dialog closes and passed_ keeps the false set by Show_.
  if (!failure || passed_) {
    Hide();
    return;
  }
  hooks::MsgBox(std::string(failure) + "\n\nTry again.", hooks::mbOKOnly | hooks::mbExclamation, "Error - " + title_);
  if (view_) {
    // The refused password is selected, so the next character typed replaces it.
    view_->txtPassword->selectAll();
    view_->txtPassword->setFocus();
  }
  // The refused attempt may have started or lengthened the caller's wait; OK is then disabled at
  // once.
  UpdateWait();
}

// Keeps the user name but empties the password. Show_ also calls this when the window's loop or
// the responder loop ends undecided.
void frmUtil_LoginDialog::OnCancel() {
  SetTexts(UserName_(), "");
  passed_ = false;
  Hide();
}

void frmUtil_LoginDialog::Hide() {
  // Clearing open_ ends the responder loop, and hiding the window ends exec(), so one call serves
  // both ways.
  open_ = false;
  if (view_) view_->hide();
}

// ---- the public class -----------------------------------------------------------------------------------

cls_frmUtil_LoginDialog::cls_frmUtil_LoginDialog() : form_(std::make_unique<frmUtil_LoginDialog>()) {}
cls_frmUtil_LoginDialog::~cls_frmUtil_LoginDialog() = default;

std::string cls_frmUtil_LoginDialog::UserName() { return form_->UserName_(); }
bool cls_frmUtil_LoginDialog::Passed() { return form_->Passed_(); }
std::string cls_frmUtil_LoginDialog::Password() { return form_->Password_(); }

void cls_frmUtil_LoginDialog::Show(const std::string& Caption_I, const std::string& DefaultUserName_I,
                                   const std::string& TargetUserName_I, const std::string& TargetPassword_I) {
  // Without a verifier OnOk compares the entry with the target texts.
  form_->Show_(Caption_I, DefaultUserName_I, TargetUserName_I, TargetPassword_I, nullptr);
}

void cls_frmUtil_LoginDialog::Show(const std::string& Caption_I, const std::string& DefaultUserName_I,
                                   Verifier verifier, Wait wait) {
  // Refused here because Show_ takes an empty verifier to mean a showing with target texts.
  if (!verifier) RaisePlatform(errObjectNotSet, "Show");
  form_->Show_(Caption_I, DefaultUserName_I, "", "", std::move(verifier), std::move(wait));
}

cls_frmUtil_LoginDialog::Responder cls_frmUtil_LoginDialog::SetResponder(Responder responder) {
  // Hands back the previous responder, so that a test can restore it afterwards.
  return std::exchange(frmUtil_LoginDialog::Responder(), std::move(responder));
}

}  // namespace Toolbox37
