// The text dialog's window object and its native window.
#pragma once

#include <QDialog>
#include <QPointer>

#include <optional>
#include <string>

#include "toolbox/core/Variant.h"
#include "toolbox/ui/DialogSupport.h"
#include "toolbox/ui/cls_frmUtil_TextDialog.h"

class QPushButton;
class QTextEdit;

namespace Toolbox37 {

class TOOLBOX37_API frmUtil_TextDialogView : public QDialog {
  Q_OBJECT

 public:
  frmUtil_TextDialogView();

  QTextEdit* rtbText;
  QPushButton* cmdButton;

 signals:
  void closeClicked();     // the Close button or Esc
  void closeRequested();   // a close through the window frame
  void shown();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 public:
  // QDialog turns Esc into a call of reject(), which is why the slot is overridden: the key can
  // then take the same way out as the Close button.
  void reject() override;
};

// A QObject without Q_OBJECT of its own: signals or slots added here would need the macro.
class frmUtil_TextDialog : public QObject, private ui::DialogWindow<frmUtil_TextDialogView> {
 public:
  frmUtil_TextDialog() = default;
  ~frmUtil_TextDialog() override;

  void AddLine_(const std::string& Text_I);
  void Show_(int32_t ShowStyle_I, const Variant& Caption_I, const Variant& Text_I);
  void TextBackColor_(int32_t value);
  void Text_(const std::string& value);
  void HeightPercent_(int32_t value);
  void Quit_();
  void WidthPercent_(int32_t value);
  void Caption_(const std::string& value);
  void Clear_();
  int16_t ButtonPressed_();

  // Static and returned by reference, so one responder serves all instances and assigning through
  // the result replaces it for all of them.
  static cls_frmUtil_TextDialog::Responder& Responder();

 private:
  struct Native {
    std::string Title;
    std::string Text;
  };
  Native& EnsureNative();
  void ApplySize(Qt::Orientation which);
  void Close(int16_t pressed);

  int32_t heightPercent_ = 40;
  int32_t widthPercent_ = 40;
  int16_t pressed_ = 0;
  int32_t style_ = ucModeless_;
  ui::DialogOwner owner_;
  // Holds no value at first, so code that reads Title or Text has to pass through EnsureNative()
  // before it dereferences this.
  std::optional<Native> native_;
};

}  // namespace Toolbox37
