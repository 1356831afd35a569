// The container controls Qt has no widget for: the picture box, the 3-D frame, the 3-D panel (a bevelled
// panel with a centred caption) and the tabbed dialog (whose Tab is the current page).
#pragma once

#include <QFrame>
#include <QGroupBox>
#include <QTabWidget>

#include "toolbox/core/Export.h"

namespace Toolbox37::ui {

class TOOLBOX37_API PictureBox : public QFrame {
  Q_OBJECT
 public:
  explicit PictureBox(QWidget* parent = nullptr);
};

class TOOLBOX37_API SSFrame : public QGroupBox {
  Q_OBJECT
 public:
  explicit SSFrame(QWidget* parent = nullptr) : QGroupBox(parent) {}
};

// Bevels: 0 none, 1 inset, 2 raised; the width in pixels.
class TOOLBOX37_API SSPanel : public QFrame {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_PROPERTY(int BevelOuter READ BevelOuter WRITE SetBevelOuter)
  Q_PROPERTY(int BevelInner READ BevelInner WRITE SetBevelInner)
  Q_PROPERTY(int BevelWidth READ BevelWidth WRITE SetBevelWidth)
 public:
  explicit SSPanel(QWidget* parent = nullptr);
  QString Caption() const { return caption_; }
  void SetCaption(const QString& value);
  int BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(int value);
  int BevelInner() const { return bevelInner_; }
  void SetBevelInner(int value);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int value);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
  int bevelOuter_ = 2;
  int bevelInner_ = 0;
  int bevelWidth_ = 1;
};

class TOOLBOX37_API SSTab : public QTabWidget {
  Q_OBJECT
  Q_PROPERTY(int Tab READ Tab WRITE SetTab)
  Q_PROPERTY(int Tabs READ count)
 public:
  explicit SSTab(QWidget* parent = nullptr) : QTabWidget(parent) {}
  int Tab() const { return currentIndex(); }
  void SetTab(int value) { setCurrentIndex(value); }
};

}  // namespace Toolbox37::ui
