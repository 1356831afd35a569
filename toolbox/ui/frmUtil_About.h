// The about box's window object and its native window.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPointer>

#include <string>

#include "toolbox/core/Variant.h"
#include "toolbox/ui/cls_frmUtil_About.h"

// Pointers are all this header needs of these classes; the source file includes their full
// definitions.
class QPushButton;
class QTextEdit;

namespace Toolbox37 {

namespace ui {
class LineControl;
}

// The icon of the about box: reports clicks, double-clicks and presses.
class TOOLBOX37_API AboutIconLabel : public QLabel {
  Q_OBJECT

 public:
  explicit AboutIconLabel(QWidget* parent) : QLabel(parent) {}

 signals:
  void clicked();
  void doubleClicked();
  // button is 1 left, 2 right, 4 middle, or 0 for a press by key; shift adds 1 Shift, 2 Ctrl, 4
  // Alt; x and y are twips.
  void pressed(int16_t button, int16_t shift, float x, float y);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// Creates and places the controls; Show_ fills them and connects the icon. The controls are
// children of the dialog, so Qt deletes them with it.
class TOOLBOX37_API frmUtil_AboutView : public QDialog {
  Q_OBJECT

 public:
  frmUtil_AboutView();

  AboutIconLabel* picIcon;
  QLabel* lblTitle;
  QLabel* lbl_Text2;
  QTextEdit* txtInfo;
  ui::LineControl* Line1_1;
  ui::LineControl* Line1_0;
  QPushButton* cmdOK;
  QPushButton* cmdSysInfo;
  QLabel* lbl_Copyright;
};

class frmUtil_About : public QObject {
 public:
  explicit frmUtil_About(cls_frmUtil_About& owner) : owner_(owner) {}
  ~frmUtil_About() override;

  void Show_(AppObject* AppObject_I, const std::string& AppCaption_I, const Variant& AppIcon_I,
             int32_t CopyrightYear_I, const Variant& OptVerInfo_I);

  static cls_frmUtil_About::Responder& Responder();

 private:
  void Unload();

  // The public object that owns this one and raises the icon events; it must outlive this object.
  cls_frmUtil_About& owner_;
  // Turns null by itself if the window is destroyed elsewhere; also null between showings.
  QPointer<frmUtil_AboutView> view_;
  QDialog* modalView_ = nullptr;  // the view exec() runs for (ui::RunModal)
};

}  // namespace Toolbox37
