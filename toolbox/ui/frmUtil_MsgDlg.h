// The message dialog's window object (the settings that outlive a window) and its native window.
#pragma once

#include <QDialog>
#include <QPointer>

#include <array>
#include <optional>
#include <string>

#include "toolbox/core/Variant.h"
#include "toolbox/ui/DialogSupport.h"
#include "toolbox/ui/MsgDlgLayout.h"
#include "toolbox/ui/cls_frmUtil_MsgDlg.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace Toolbox37 {

// The native window, built from the design; it only reports what happens in it.
class TOOLBOX37_API frmUtil_MsgDlgView : public QDialog {
  Q_OBJECT

 public:
  frmUtil_MsgDlgView();

  QLabel* lblText;
  QLabel* imgPicture;
  std::array<QLabel*, 11> imgIcon{};  // 0..10, hidden
  std::array<QPushButton*, 7> cmdButton{};  // 1..6
  QPushButton* cmdDetails;
  QPlainTextEdit* txtDetails;
  QWidget* picTimeout;
  QLabel* Image1;
  QLabel* lblTimeout;
  QTimer* tmrTimer;

  int TimeoutShown() const { return timeoutShown_; }
  void SetTimeoutShown(int n);

 signals:
  void buttonClicked(int index);
  void escapePressed();
  void activated();
  void closeRequested();
  void timerTick();

 public slots:
  // The count-down timer's handler (tests call it to step the count-down).
  void tmrTimer_Timer();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 public:
  // A close through the window frame (and nothing else: Esc is handled above).
  void reject() override;

 private:
  int timeoutShown_ = 0;
};

class frmUtil_MsgDlg : public QObject, private ui::DialogWindow<frmUtil_MsgDlgView> {
 public:
  frmUtil_MsgDlg();
  ~frmUtil_MsgDlg() override;

  int16_t ButtonPressed_();
  void Buttons_(const Variant& Button1_I, const std::string& Button2_I, const std::string& Button3_I,
                const std::string& Button4_I, const std::string& Button5_I, const std::string& Button6_I);
  void CancelButton_(int16_t value);
  void TimeoutButton_(int16_t value) { timeoutButton_ = value; }
  void Icon_(const Variant& value) { icon_ = value; }
  void Show_(int32_t Style_I, const Variant& Caption_I, int32_t Icon_I, const Variant& Text_I, int32_t Buttons_I,
             const std::optional<std::string>& Details_I);
  void Details_(const std::string& value);
  void Quit_();
  void Text_(const std::string& value);
  void Caption_(const std::string& value);
  void DefaultButton_(int16_t value) { default_ = value; }
  void Timeout_(int16_t value) { timeout_ = value; }

  static cls_frmUtil_MsgDlg::Responder& Responder();
  // Reads of ButtonPressed a responder's quasi-modal answer is held back for.
  static int32_t& QuasiModalHold();

 private:
  void ResetDialogState();
  void ArrangeButtons();
  void CountdownStep();
  void Click(int index);
  void OnEscape();
  void OnActivated();
  void OnFrameClose();
  void OnDetails();
  void CloseView();
  // The picture for the icon setting and whether one is shown.
  bool Picture(QPixmap& out) const;
  MsgDlgShowing Showing(int32_t style) const;
  // What was written into the native window; without a QApplication it exists without widgets.
  struct Native {
    Native() {}  // user-provided, so the optional below can make one while this class is still incomplete
    std::string Title = "- - -";
    std::string Text = "-  -  -  -  -  -  -  -  -  -  -  -  -  -";
    std::array<std::string, 7> Captions{"", "OK", "", "", "", "", ""};  // 1..6
    std::string Details;
    bool KeyPreview = true;
  };
  Native& EnsureNative();
  void SetTitle(const std::string& title);
  void SetCaption(int index, const std::string& caption);
  std::optional<Native> native_;

  int16_t pressed_ = 0;
  int16_t heldAnswer_ = 0;  // a responder's quasi-modal answer while heldReads_ > 0
  int32_t heldReads_ = 0;
  int16_t count_ = 1;
  int16_t default_ = 1;
  Variant icon_;
  int16_t cancel_ = 0;
  int16_t timeout_ = 0;
  int16_t timeoutButton_ = 0;
  bool quasiModal_ = false;
  ui::DialogOwner owner_;
  ui::MsgDlgConstants constants_;
  int32_t buttonTop_ = 0;
  int32_t clientWidth_ = 0;
};

}  // namespace Toolbox37
