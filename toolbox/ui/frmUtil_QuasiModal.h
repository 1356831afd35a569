// The quasi-modal sample's window object and its native window.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>

#include "toolbox/ui/DialogSupport.h"
#include "toolbox/ui/cls_frmUtil_QuasiModal.h"

// Declares the sample's native window, which reports its timer ticks and its closing as signals,
// and the window object that listens to them. The object holds the text and the owner and builds
// the native window again when it is needed after a close.
class QLabel;
class QPushButton;
class QTimer;

namespace Toolbox37 {

class TOOLBOX37_API frmUtil_QuasiModalForm : public QWidget {
  Q_OBJECT

 public:
  frmUtil_QuasiModalForm();

  QLabel* lblText;
  QPushButton* cmdCancel;
  QPushButton* Command1;
  QPushButton* Command2;
  QTimer* tmrMain;

 signals:
  void closed();
  void timerTick();

 public slots:
  // The timer's handler (tests call it to run one tick).
  void tmrMain_Timer();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
};

class frmUtil_QuasiModal : public QObject {
 public:
  frmUtil_QuasiModal();
  ~frmUtil_QuasiModal() override;

  void Show_();
  bool Visible_();
  void Text_(const std::string& value);

  static cls_frmUtil_QuasiModal::Responder& Responder();

 private:
  void EnsureView();
  void OnTick();
  void OnClosed();

  ui::DialogOwner owner_;
  // A guarded pointer, since the window deletes itself on close and not through this object.
  QPointer<frmUtil_QuasiModalForm> view_;
  std::string text_ = "-  -  -  -  -  -  -  -  -  -  -  -  -";
  // Empty until Command2 is first clicked.
  std::unique_ptr<cls_frmUtil_QuasiModal> another_;
};

}  // namespace Toolbox37
