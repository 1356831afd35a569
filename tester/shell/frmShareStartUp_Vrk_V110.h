// frmShareStartUp_Vrk_V110: the start-up splash. It shows a picture, the program's title, version and revision
// (taken from the running program) and an optional line; it stays on screen at least the time Show_ names
// (measured on the time source, so midnight does not matter), can hold itself in front of the program's other
// windows and closes at a double-click.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

class QLabel;
class QTimer;

namespace RZ5KTest {

class frmShareStartUp_Vrk_V110 : public QWidget {
  Q_OBJECT

 public:
  frmShareStartUp_Vrk_V110();
  ~frmShareStartUp_Vrk_V110() override;

  std::string AppTitle_() const;
  // Major "." minor with two digits ("7.02").
  std::string AppVersion_() const;
  // Waits, pumping window events, until more than the minimum time since Show_ has passed, then closes the
  // window; returns at once when the splash was never shown.
  void Quit_();
  // Shows the window without blocking (it returns once the window is on the screen with its texts painted, or
  // after 2 s when the window system does not show it); Floating_I keeps it in front of the program's windows.
  void Show_(const std::string& OptionalText_I, float MinVisibleTime_I, bool Floating_I);

 public slots:
  void tmrFormFloat_Timer();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void CloseNow();
  // The window system shows the window (painting reaches the screen).
  bool IsExposed() const;

  QLabel* lblAppTitle_ = nullptr;
  QLabel* lblAppVersion_ = nullptr;
  QLabel* lblAppRevision_ = nullptr;
  QLabel* lblOptionalText_ = nullptr;
  QTimer* tmrFormFloat_ = nullptr;
  double minVisibleTime_ = 0;
  double shownAt_ = 0;
  bool shown_ = false;
};

}  // namespace RZ5KTest
