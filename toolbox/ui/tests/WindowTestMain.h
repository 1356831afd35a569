// The main of a window test program: one QApplication (offscreen unless another platform is set) and a
// watchdog, so that no test waits for ever on a modal window it failed to answer: one left up for 30 s fails the
// running test and is hidden, which ends its showing.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

namespace Toolbox37::testsupport {

// Application: the program's own application class where a program has one.
template <class Application = QApplication>
int RunWindowTests(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  Application app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);

  QTimer watchdog;
  QPointer<QWidget> modal;
  QElapsedTimer since;
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    QWidget* now = QApplication::activeModalWidget();
    if (now != modal.data()) {
      modal = now;
      since.start();
    } else if (now && since.elapsed() > 30000) {
      ADD_FAILURE() << "a modal window was left unanswered: " << now->objectName().toStdString() << " \""
                    << now->windowTitle().toStdString() << "\"";
      now->hide();
      modal = nullptr;
    }
  });
  watchdog.start(250);

  return RUN_ALL_TESTS();
}

}  // namespace Toolbox37::testsupport
