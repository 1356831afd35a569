// The login dialog's window object and its native window (kept, only hidden, between showings).
#pragma once

#include <QDialog>
#include <QPointer>

#include <string>

#include "toolbox/ui/cls_frmUtil_LoginDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace Toolbox37 {

class TOOLBOX37_API frmUtil_LoginDialogView : public QDialog {
  Q_OBJECT

 public:
  frmUtil_LoginDialogView();

  QLabel* lbl_Text0;
  QLabel* lbl_Text1;
  QLineEdit* txtUserName;
  QLineEdit* txtPassword;
  QPushButton* cmdOK;
  QPushButton* cmdCancel;
  QTimer* tmrRunOnce;
  QLabel* lblWait;   // the remaining seconds of a wait
  QTimer* tmrWait;   // follows a wait to its end

 signals:
  void okClicked();
  void cancelled();  // Cancel, Esc or a close through the window frame
  void waitTick();

 public slots:
  // The one-shot timer's handler: the focus goes to the password box.
  void tmrRunOnce_Timer();
  // The wait timer's handler: the remaining seconds are asked again.
  void tmrWait_Timer();

 public:
  void reject() override;
};

class frmUtil_LoginDialog : public QObject {
 public:
  frmUtil_LoginDialog();
  ~frmUtil_LoginDialog() override;

  std::string UserName_() const;
  bool Passed_() const { return passed_; }
  std::string Password_() const;
  void Show_(const std::string& Caption_I, const std::string& DefaultUserName_I, const std::string& TargetUserName_I,
             const std::string& TargetPassword_I, cls_frmUtil_LoginDialog::Verifier verifier,
             cls_frmUtil_LoginDialog::Wait wait = nullptr);

  static cls_frmUtil_LoginDialog::Responder& Responder();

 private:
  void SetTexts(const std::string& userName, const std::string& password);
  void OnOk();
  void OnCancel();
  void Hide();
  void ForgetTargets();
  void EmptyPasswordBox();
  void UpdateWait();

  QPointer<frmUtil_LoginDialogView> view_;
  bool open_ = false;
  bool passed_ = false;
  std::string title_;
  std::string targetUserName_;
  std::string targetPassword_;
  cls_frmUtil_LoginDialog::Verifier verifier_;
  cls_frmUtil_LoginDialog::Wait wait_;
  int waitSeconds_ = 0;  // OK is disabled while not 0
  // The boxes' texts when there is no window (a responder answers).
  std::string userName_;
  std::string password_;
};

}  // namespace Toolbox37
