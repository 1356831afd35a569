// The option dialog's window object, its native window (built for each showing) and the layout arithmetic.
#pragma once

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <string>
#include <vector>

#include "toolbox/ui/cls_frmUtil_OptionDialog.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace Toolbox37 {

namespace detail {

// A control's rectangle in twips.
struct TwipsBox {
  double Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const TwipsBox&) const = default;
};
struct OptionDialogLayout {
  TwipsBox Icon, Text, List;
  std::vector<TwipsBox> Buttons;
  double ClientWidth = 0, ClientHeight = 0;
};
// Lays the dialog out from its design: the prompt's measured size, each caption's width measured with four
// blanks on either side, and the width the list needs to show its widest entry (twips). The list keeps its
// designed width unless an entry needs more.
TOOLBOX37_API OptionDialogLayout LayOutOptionDialog(bool withIcon, double textWidth, double textHeight,
                                                    const std::vector<double>& captionWidths,
                                                    double optionsWidth = 0);

}  // namespace detail

class TOOLBOX37_API frmUtil_OptionDialogView : public QDialog {
  Q_OBJECT

 public:
  explicit frmUtil_OptionDialogView(int buttons);

  QLabel* imgIcon;
  QLabel* lblText;
  QListWidget* lstOptions;
  std::vector<QPushButton*> cmdButton;
  QPushButton* Command1;

 signals:
  void buttonClicked(int index);
  void optionDoubleClicked();
  void frameClosed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 public:
  void reject() override;
};

class frmUtil_OptionDialog : public QObject {
 public:
  Variant Show_(int32_t Style_I, const std::string& Caption_I, int32_t Icon_I, const std::string& Text_I,
                const Variant& OptionList_I, const Variant& ButtonList_I);

  static cls_frmUtil_OptionDialog::Responder& Responder();

 private:
  void Click(int index);
  int32_t FirstSelected() const;
  void Unload();

  int32_t result_ = 0;
  QPointer<frmUtil_OptionDialogView> view_;
  QDialog* modalView_ = nullptr;  // the view exec() runs for (ui::RunModal)
};

namespace ui {
// Image 1..8 of the option dialog's image list (the four icons in two styles); nothing for 0; another number:
// error 35600 "Index out of bounds".
TOOLBOX37_API QPixmap OptionDialogIcon(int32_t index);
}  // namespace ui

}  // namespace Toolbox37
