// Shared set-up of the window tests: a virtual clock and a recording tone sink, dialog timers that never fire
// on their own (tests step them), recorded message boxes, and no window left visible afterwards.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "sim/RecordingSink.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/ToneSink.h"
#include "toolbox/ui/DialogSupport.h"
#include "toolbox/ui/GUI.h"

namespace uitest {

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Toolbox37::ui::Install();
    Toolbox37::ui::SetDialogTimerIntervalOverride(3600000);
    oldBox_ = Toolbox37::hooks::SetMsgBoxHandler([this](const Toolbox37::hooks::MsgBoxRequest& r) {
      boxes.push_back(r);
      return Toolbox37::hooks::DefaultAnswer(r.Style);
    });
  }
  void TearDown() override {
    Toolbox37::hooks::SetMsgBoxHandler(oldBox_);
    Toolbox37::ui::SetDialogTimerIntervalOverride(0);
    for (QWidget* w : QApplication::topLevelWidgets()) {
      w->setEnabled(true);
      w->hide();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  std::shared_ptr<Toolbox37::VirtualTimeSource> clock = std::make_shared<Toolbox37::VirtualTimeSource>(0, 1000);
  std::shared_ptr<sim::RecordingSink> sink = std::make_shared<sim::RecordingSink>();
  std::vector<Toolbox37::hooks::MsgBoxRequest> boxes;

 private:
  Toolbox37::ScopedClock scopedClock_{clock};
  Toolbox37::sound::ScopedSink scopedSink_{sink};
  Toolbox37::hooks::MsgBoxHandler oldBox_;
};

// The visible top-level window with that object name, or nullptr.
inline QWidget* Shown(const char* objectName) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == objectName) return w;
  return nullptr;
}

// Runs f once the event loop of a modal showing runs; a modal window f left open (a failed check) is hidden
// so that the showing ends instead of waiting forever.
inline void Later(std::function<void()> f) {
  QTimer::singleShot(0, [f = std::move(f)] {
    f();
    if (QWidget* modal = QApplication::activeModalWidget()) modal->hide();
  });
}

// A shown, active window that can own a quasi-modal dialog.
inline std::unique_ptr<QWidget> ActiveOwner(const char* title) {
  auto w = std::make_unique<QWidget>();
  w->setWindowTitle(title);
  w->resize(300, 200);
  w->show();
  w->activateWindow();
  QCoreApplication::processEvents();
  return w;
}

// Polls until pred holds (pumping messages), at most `rounds` times.
inline bool PumpUntil(const std::function<bool()>& pred, int rounds = 1000) {
  for (int i = 0; i < rounds; ++i) {
    if (pred()) return true;
    QCoreApplication::processEvents();
  }
  return pred();
}

}  // namespace uitest
