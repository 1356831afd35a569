// What escapes an event handler (a timer's, a button's) is caught at Qt's event dispatch by the program's
// application object, shown in the error box with number, source and description, and the program goes on.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "tester/shell/ShellApplication.h"
#include "tester/testsupport/ScriptedOperator.h"
#include "toolbox/core/Error.h"
#include "toolbox/ui/Handler.h"

namespace RZ5KTest {
namespace {

const std::string kTitle = "RZ-5000 Tester";

TEST(HandlerErrors, AnErrorOutOfATimerIsShownAndTheEventLoopGoesOn) {
  ASSERT_NE(dynamic_cast<ShellApplication*>(QCoreApplication::instance()), nullptr);
  struct Case {
    const char* what;
    std::function<void()> fail;
    std::string box;
  };
  const std::vector<Case> cases = {
      {"the program's error", [] { Toolbox37::Raise(8015, "frm__Main.tmrMain_Timer", "Could not set comm state"); },
       "Procedure:     frm__Main.tmrMain_Timer\nDescription:    Error 8015: Could not set comm state"},
      {"out of memory", [] { throw std::bad_alloc(); }, "Procedure:     RZ5KTest\nDescription:    Error 7: Out of memory"},
      {"another exception", [] { throw std::runtime_error("stray"); },
       "Procedure:     RZ5KTest\nDescription:    Error 10000: stray"},
      {"no exception class", [] { throw 42; }, "Procedure:     RZ5KTest\nDescription:    Error 10000: Unknown error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::ScriptedOperator op;
    op.Answer(kTitle, Toolbox37::hooks::mrOK);
    bool later = false;
    QTimer::singleShot(0, c.fail);
    QTimer::singleShot(0, [&] { later = true; });
    for (int i = 0; i < 100 && !later; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(later) << "the next event was handled";
    EXPECT_EQ(op.Transcript(), std::vector<std::string>{"box " + kTitle + ": " + c.box + " -> 1"});
  }
}

// A click handler connected as the program connects its handlers: its error is caught before Qt's frames (which
// have no clean-ups; under the leak checker nothing they hold is lost) and shown in the same box.
TEST(HandlerErrors, AnErrorOutOfAClickIsShownOnce) {
  QPushButton button("Test");
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, Toolbox37::ui::Handler([&] {
                     ++clicks;
                     Toolbox37::Raise(Toolbox37::UsageError, "cmdTest_Click", "Refused");
                   }));
  button.show();
  testsupport::ScriptedOperator op;
  op.Answer(kTitle, Toolbox37::hooks::mrOK).Answer(kTitle, Toolbox37::hooks::mrOK);
  QTest::mouseClick(&button, Qt::LeftButton);
  QTest::mouseClick(&button, Qt::LeftButton);  // still answering
  EXPECT_EQ(clicks, 2);
  ASSERT_EQ(op.Transcript().size(), 2u);
  EXPECT_EQ(op.Transcript()[0],
            "box " + kTitle + ": Procedure:     cmdTest_Click\nDescription:    Error 20000: Refused -> 1");
}

}  // namespace
}  // namespace RZ5KTest
