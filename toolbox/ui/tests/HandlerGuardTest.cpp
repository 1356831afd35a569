// What a program's handler on a window raises (a menu item's Click, a key handler) is handed to the error
// reporter where Qt calls the handler: it never crosses Qt's own frames.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/ui/Handler.h"
#include "toolbox/ui/KeyPress.h"
#include "toolbox/ui/QtMenuArray.h"

namespace Toolbox37 {
namespace {

class ReporterScope {
 public:
  ReporterScope()
      : old_(hooks::SetHandlerErrorReporter([this](std::exception_ptr caught) {
          try {
            std::rethrow_exception(caught);
          } catch (const Error& e) {
            reported.push_back(e.Source() + ": " + e.Description());
          } catch (...) {
            reported.push_back("?");
          }
        })) {}
  ~ReporterScope() { hooks::SetHandlerErrorReporter(old_); }
  std::vector<std::string> reported;

 private:
  hooks::HandlerErrorReporter old_;
};

TEST(HandlerGuard, AnErrorOutOfAMenuItemOrAKeyHandlerGoesToTheReporterAndTheProgramGoesOn) {
  ReporterScope reporter;
  QWidget form;
  auto* box = new QLineEdit(&form);
  QMenu menu;
  QAction* first = menu.addAction("Document");
  ui::QtMenuArray docs(&menu, first, "mnuDoc");
  int clicks = 0;
  docs.Click.Connect([&](int16_t) {
    ++clicks;
    Raise(UsageError, "mnuDoc_Click", "Refused");
  });
  new ui::KeyPressFilter(box, [](int16_t& ascii) {
    if (ascii == 'x') Raise(UsageError, "txtBox_KeyPress", "Refused");
  });
  form.show();
  box->setFocus();

  first->trigger();
  first->trigger();
  QTest::keyClicks(box, "axb");

  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(reporter.reported, (std::vector<std::string>{"mnuDoc_Click: Refused", "mnuDoc_Click: Refused",
                                                          "txtBox_KeyPress: Refused"}));
  EXPECT_EQ(box->text(), "ab") << "the key whose handler raised is not typed; the next one is";
}

// Counts the places where `part` stands in `text`.
size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A program without a reporter of its own and the headless box service (both put back at the end), and a menu item
// whose handler raises.
struct WithoutAReporter {
  WithoutAReporter() {
    QObject::connect(item, &QAction::triggered, &menu,
                     ui::Handler([] { Raise(UsageError, "mnuDoc_Click", "Refused"); }));
  }
  ~WithoutAReporter() {
    hooks::SetHandlerErrorReporter(reporter);
    hooks::SetMsgBoxHandler(box);
  }
  hooks::HandlerErrorReporter reporter = hooks::SetHandlerErrorReporter(nullptr);
  hooks::MsgBoxHandler box = hooks::SetMsgBoxHandler(nullptr);
  QMenu menu;
  QAction* item = menu.addAction("Document");
};

// A program that set no reporter of its own (a host of the library's windows): the error is printed and shown in a
// box of the message box service, one box at a time; the headless service, which only prints, shows none.
TEST(HandlerGuard, WithoutAReporterAnErrorIsPrintedAndShownInOneBoxAtATime) {
  WithoutAReporter scene;
  QAction* item = scene.item;
  std::vector<hooks::MsgBoxRequest> boxes;
  hooks::SetMsgBoxHandler([&](const hooks::MsgBoxRequest& r) {
    boxes.push_back(r);
    if (boxes.size() == 1) item->trigger();  // the next error while the box is up
    return hooks::mrOK;
  });
  testing::internal::CaptureStderr();
  item->trigger();
  std::string printed = testing::internal::GetCapturedStderr();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "Procedure:     mnuDoc_Click\nDescription:    Error " + std::to_string(UsageError) +
                               ": Refused");
  EXPECT_EQ(boxes[0].Title, QCoreApplication::applicationName().toStdString());
  EXPECT_EQ(boxes[0].Style, hooks::mbOKOnly | hooks::mbCritical);
  const std::string line = "Error in an event handler: mnuDoc_Click: Refused (" + std::to_string(UsageError) + ")\n";
  EXPECT_EQ(Occurrences(printed, line), 2u) << printed;

  hooks::SetMsgBoxHandler(nullptr);
  testing::internal::CaptureStderr();
  item->trigger();
  printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Occurrences(printed, "Refused"), 1u) << printed;
}

// A host may report errors from a thread of its own: such an error is printed, never shown, and it leaves the boxes of
// the application's thread alone (the flag of the box that is up belongs to that thread: under ThreadSanitizer no
// race is reported).
TEST(HandlerGuard, AnErrorReportedFromAnotherThreadIsPrintedOnlyAndTheApplicationsBoxesGoOn) {
  WithoutAReporter scene;
  QAction* item = scene.item;
  std::vector<std::string> boxes;
  hooks::SetMsgBoxHandler([&](const hooks::MsgBoxRequest& r) {
    boxes.push_back(r.Text);
    return hooks::mrOK;
  });
  constexpr int kFromTheWorker = 50;
  testing::internal::CaptureStderr();
  std::thread worker([] {
    for (int i = 0; i < kFromTheWorker; ++i)
      hooks::ReportHandlerError(std::make_exception_ptr(Error(UsageError, "worker", "Refused")));
  });
  for (int i = 0; i < 3; ++i) item->trigger();
  worker.join();
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(boxes, std::vector<std::string>(3, "Procedure:     mnuDoc_Click\nDescription:    Error " +
                                                   std::to_string(UsageError) + ": Refused"));
  EXPECT_EQ(Occurrences(printed, "Error in an event handler: worker: Refused"), size_t{kFromTheWorker}) << printed;
}

}  // namespace
}  // namespace Toolbox37
