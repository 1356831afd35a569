// What a program's handler on a window raises (a menu item's Click, a key handler) is handed to the error
// reporter where Qt calls the handler: it never crosses Qt's own frames.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QWidget>
#include <exception>
#include <string>
#include <vector>

#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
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

}  // namespace
}  // namespace Toolbox37
