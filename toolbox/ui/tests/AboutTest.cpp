// The about box: its information text, its showings, the icon's events and the keys that close it; and the
// window-system parts of the system services (menu arrays, form hooks, system colours).
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include "UiTest.h"
#include "toolbox/core/tests/TestSupport.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/LibState.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Registry.h"
#include "toolbox/core/clsUtil__System.h"
#include "toolbox/ui/QtMenuArray.h"
#include "toolbox/ui/Twips.h"
#include "toolbox/ui/cls_frmUtil_About.h"

using namespace Toolbox37;

namespace {

// An application object with version texts.
struct TextApp : SimpleAppObject {
  // The fixed name "Client" must match the file that the showing test creates, and the fixed title
  // is what the caption "  About Client Title" is built from.
  TextApp(std::string path, int32_t major, int32_t minor, int32_t revision)
      : SimpleAppObject(std::move(path), "Client", "Client Title", major, minor, revision) {}
  std::string FileDescription() const override { return texts[0]; }
  std::string Comments() const override { return texts[1]; }
  std::string ProductName() const override { return texts[2]; }
  std::string CompanyName() const override { return texts[3]; }
  std::string LegalCopyright() const override { return texts[4]; }
  std::string LegalTrademarks() const override { return texts[5]; }
  std::string texts[6];
};

// Splits at CR LF and keeps empty pieces: n line ends give n + 1 entries, and an empty text gives
// one empty entry. A line end after the last line would therefore show up as an extra empty entry
// and fail the comparisons.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
    out.push_back(text.substr(start, at - start));
  out.push_back(text.substr(start));
  return out;
}

const std::string kDashes(160, '-');

class AboutTest : public uitest::UiTest {
 protected:
  // A failed ASSERT in SetUp() makes gtest skip the test body, so no test runs without its
  // temporary folder.
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(dir.isValid());
  }
  // The responder outlives a test, while the lambdas the tests install capture their locals by
  // reference. It is therefore dropped here, which also lets the next test open the real window.
  void TearDown() override {
    cls_frmUtil_About::SetResponder(nullptr);
    UiTest::TearDown();
  }
  QTemporaryDir dir;
};

}  // namespace

// Checks the text builder alone, without a window. Program time and uptime are passed in as
// arguments, so the expected lines don't depend on the machine.
TEST(AboutText, Lines) {
  TextApp app("/opt/client", 3, 5, 7);
  const std::string path = "/opt/client/";
  std::string name = "Name: Client  ( 2021-03-04 05:06:07 )";
  using L = std::vector<std::string>;
  // The minor version is padded to two digits, giving 3.05.7. The 7500 seconds are 125 minutes,
  // hence 2 hours 5 min, and no day part appears below one full day.
  EXPECT_EQ(Lines(detail::AboutInfoText(app, path, name, "", 7500)),
            (L{"Internal Version: 3.05.7", name, "Path: /opt/client/", kDashes,
               "Windows has been running in:  2 hours 5 min."}));
  EXPECT_EQ(Lines(detail::AboutInfoText(app, path, std::nullopt, "", 7500)).size(), 4u);  // no name line

  // Surrounding blanks are trimmed, so this appears as "File Description: Tool".
  app.texts[0] = " Tool ";
  app.texts[1] = "   ";  // blank: left out
  app.texts[2] = "Product";
  app.texts[3] = "Company";
  app.texts[4] = "(c) Company";
  app.texts[5] = "TM";
  // The description joins the block above the first dashes, the extra text gets a block of its
  // own, and the other texts follow in a third. 90061 seconds are 86400 + 3600 + 60 + 1: one day,
  // one hour, one minute, with the odd second dropped.
  EXPECT_EQ(Lines(detail::AboutInfoText(app, path, name, "Extra 1.2", 90061)),
            (L{"Internal Version: 3.05.7", name, "Path: /opt/client/", "File Description: Tool", kDashes, "Extra 1.2",
               kDashes, "Product Name: Product", "Company Name: Company", "Legal Copyright: (c) Company",
               "Legal Trademarks: TM", kDashes, "Windows has been running in:  1 days 1 hours 1 min."}));
  // The last line has no line end.
  EXPECT_NE(detail::AboutInfoText(app, path, name, "", 1).substr(0, 2), "\r\n");
  EXPECT_EQ(detail::AboutInfoText(app, path, name, "", 1).back(), '.');

  // Seconds are rounded to whole ones before hours and minutes are taken: 3599.4 becomes 3599 and
  // stays at 59 min. 86399.6 holds 0 full days and then rounds to 86400, whose 24 hours wrap to 0,
  // so the result is 0 hours 0 min and not 1 day.
  struct Uptime {
    double seconds;
    const char* text;
  } uptimes[] = {
      {0, "Windows has been running in:  0 hours 0 min."},
      {59.5, "Windows has been running in:  0 hours 1 min."},   // rounded half to even: 60
      {60.5, "Windows has been running in:  0 hours 1 min."},   // 60
      {3599.4, "Windows has been running in:  0 hours 59 min."},
      {2 * 86400 + 3 * 3600 + 4 * 60 + 5, "Windows has been running in:  2 days 3 hours 4 min."},
      {86399.6, "Windows has been running in:  0 hours 0 min."},  // the day is counted before rounding
  };
  for (const auto& u : uptimes)
    EXPECT_EQ(Lines(detail::AboutInfoText(app, path, name, "", u.seconds)).back(), u.text) << u.seconds;

  EXPECT_EQ(detail::AboutCopyrightLine(app, 2005), "Copyright \xA9 2005 Company");
  // A blank company also takes away the space in front of it, so the line ends with the year.
  app.texts[3] = " ";
  EXPECT_EQ(detail::AboutCopyrightLine(app, 2003), "Copyright \xA9 2003");
}

// With a responder installed the showing arrives as a plain AboutShowing value, so the texts can
// be compared without driving a modal window.
TEST_F(AboutTest, ShowingFillsTheWindow) {
  QFile exe(dir.path() + "/Client");
  ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
  // QFile sets a file time only while the file is open, so this has to come before close(). The
  // fixed time is the one expected in the name line.
  exe.setFileTime(QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7)), QFileDevice::FileModificationTime);
  exe.close();
  TextApp app(dir.path().toStdString(), 2, 10, 1);
  app.texts[3] = "Varnek";
  std::vector<AboutShowing> shown;
  cls_frmUtil_About::SetResponder([&](const AboutShowing& s) { shown.push_back(s); });
  cls_frmUtil_About about;
  // The caption comes from the application object's title, whereas the heading is the string
  // passed here.
  about.Show(&app, "My Client", Variant::Nothing(), 2004, Variant(std::string("Build 7")));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Caption, "  About Client Title");
  EXPECT_EQ(shown[0].Title, "My Client");
  EXPECT_EQ(shown[0].Copyright, "Copyright \xA9 2004 Varnek");
  EXPECT_FALSE(shown[0].HasIcon);
  const auto lines = Lines(shown[0].Info);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Internal Version: 2.10.1");
  EXPECT_EQ(lines[1], "Name: Client  ( 2021-03-04 05:06:07 )");
  EXPECT_EQ(lines[2], "Path: " + dir.path().toStdString() + "/");
  EXPECT_EQ(lines[3], kDashes);
  EXPECT_EQ(lines[4], "Build 7");

  // A program file that cannot be found drops the name line only; a picture is shown.
  QFile::remove(dir.path() + "/Client");
  about.Show(&app, "My Client", Variant::Object(std::make_shared<QPixmap>(16, 16)), 2004);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(shown[1].HasIcon);
  // With the name line gone the path moves up from index 2 to index 1.
  EXPECT_EQ(Lines(shown[1].Info)[1], "Path: " + dir.path().toStdString() + "/");

  // A value that is no picture is refused before anything is shown.
  for (const Variant& bad : {Variant(int32_t{5}), Variant(std::string("icon.png")),
                             Variant::Object(std::make_shared<std::string>("x"))}) {
    // The three values stand for a number, a file name given as text, and an object of a class
    // that is no picture. The count checked after the loop shows that none of them reached the
    // responder.
    EXPECT_EQ(testsupport::ErrorNumberOf([&] { about.Show(&app, "My Client", bad, 2004); }), errTypeMismatch);
  }
  EXPECT_EQ(shown.size(), 2u);
}

TEST_F(AboutTest, LibraryAboutThroughUtl) {
  std::vector<AboutShowing> shown;
  cls_frmUtil_About::SetResponder([&](const AboutShowing& s) { shown.push_back(s); });
  Utl utl;
  utl.About();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Caption, "  About Toolbox37");
  EXPECT_EQ(shown[0].Title, detail::LibState::Get().EnsureFrmMain().Caption);
  EXPECT_EQ(shown[0].Copyright, "Copyright \xA9 2003");
  const auto lines = Lines(shown[0].Info);
  EXPECT_EQ(lines[0], "Internal Version: " + utl.Version());
  // rfind with start position 0 is a prefix test; the rest of the line is the library file's own
  // time, which changes with each build.
  EXPECT_EQ(lines[1].rfind("Name: libToolbox37.so  ( ", 0), 0u) << lines[1];
  // The five are version, name, path, dashes and running time.
  EXPECT_EQ(lines.size(), 5u);  // no version texts, no extra text
}

// No responder is installed here, so Show() opens the real window and returns once it is closed.
// The steps that act on the window must therefore be queued before the call.
TEST_F(AboutTest, WindowIconEventsAndClosingKeys) {
  // Fixes the scale, so that the mouse positions below convert to the same twips on any screen.
  ui::SetTwipsPerPixelOverride(15);
  TextApp app(dir.path().toStdString(), 1, 0, 0);
  cls_frmUtil_About about;
  std::vector<std::string> events;
  about.IconClick.Connect([&] { events.push_back("click"); });
  about.IconDblClick.Connect([&] { events.push_back("dblclick"); });
  about.IconMouseDown.Connect([&](int16_t& b, int16_t& s, float& x, float& y) {
    events.push_back("down " + std::to_string(b) + " " + std::to_string(s) + " " + std::to_string(int(x)) + " " +
                     std::to_string(int(y)));
  });
  // An ASSERT inside the lambda leaves the lambda and not the test, so this flag proves that the
  // steps ran to their end.
  bool checked = false;
  uitest::Later([&] {
    QWidget* v = uitest::Shown("frmUtil_About");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->windowTitle(), "  About Client Title");
    for (const char* name : {"picIcon", "lblTitle", "lbl_Text(2)", "txtInfo", "Line1(1)", "Line1(0)", "cmdOK",
                             "cmdSysInfo", "lbl_Copyright"})
      EXPECT_NE(v->findChild<QWidget*>(name), nullptr) << name;
    EXPECT_TRUE(v->findChild<QTextEdit*>("txtInfo")->isReadOnly());
    EXPECT_EQ(v->findChild<QPushButton*>("cmdSysInfo")->text(), "&System Info...");
    auto* icon = v->findChild<QWidget*>("picIcon");
    QTest::mouseClick(icon, Qt::LeftButton, Qt::ControlModifier, QPoint(2, 3));
    QTest::mousePress(icon, Qt::RightButton, Qt::ShiftModifier | Qt::AltModifier, QPoint(10, 20));
    QTest::mouseRelease(icon, Qt::RightButton, Qt::ShiftModifier | Qt::AltModifier, QPoint(10, 20));
    // How many presses and clicks this adds is left open: the checks look for "dblclick" anywhere
    // in the list and count the two key events from its end.
    QTest::mouseDClick(icon, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    // From the keyboard: Return or Space on the focused icon with modifiers held is a press of button 0.
    QTest::keyClick(icon, Qt::Key_Space, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    QTest::keyClick(icon, Qt::Key_Return, Qt::ShiftModifier | Qt::ControlModifier);
    checked = true;
    // Must come last: Return without modifiers closes the window, and v is not to be used after
    // that.
    QTest::keyClick(v, Qt::Key_Return);
  });
  about.Show(&app, "Client", Variant::Empty(), 2004);
  EXPECT_TRUE(checked);
  EXPECT_EQ(uitest::Shown("frmUtil_About"), nullptr);
  ASSERT_GE(events.size(), 5u);
  // The left button is 1 and Ctrl is 2; pixel (2, 3) times 15 gives 30 and 45.
  EXPECT_EQ(events[0], "down 1 2 30 45");  // twips at 15 per pixel
  EXPECT_EQ(events[1], "click");
  // The right button is 2, and Shift 1 plus Alt 4 make 5; pixel (10, 20) gives 150 and 300.
  EXPECT_EQ(events[2], "down 2 5 150 300");
  EXPECT_EQ(events[3], "click");
  EXPECT_NE(std::find(events.begin(), events.end(), "dblclick"), events.end());
  ASSERT_GE(events.size(), 2u);
  // Shift 1, Ctrl 2 and Alt 4 add up to 7, and Shift with Ctrl to 3. A key press reports position
  // 0, 0.
  EXPECT_EQ(events[events.size() - 2], "down 0 7 0 0");
  EXPECT_EQ(events.back(), "down 0 3 0 0");

  // Esc closes it too; the window is built anew for every showing.
  bool escaped = false;
  uitest::Later([&] {
    QWidget* v = uitest::Shown("frmUtil_About");
    ASSERT_NE(v, nullptr);
    escaped = true;
    QTest::keyClick(v, Qt::Key_Escape);
  });
  // A QIcon is accepted as a picture like a QPixmap, even one that holds no image.
  about.Show(&app, "Client", Variant::Object(std::make_shared<QIcon>()), 2004);
  EXPECT_TRUE(escaped);
  EXPECT_EQ(uitest::Shown("frmUtil_About"), nullptr);
  ui::SetTwipsPerPixelOverride(0);
}

TEST_F(AboutTest, SystemInfoButton) {
  // Points the registry at a folder inside the temporary one, so the lookup for the system
  // information program finds no entry and the button ends in the message box.
  detail::SetRegistryFolder(dir.path().toStdString() + "/registry");  // nothing registered
  TextApp app(dir.path().toStdString(), 1, 0, 0);
  cls_frmUtil_About about;
  uitest::Later([&] {
    QWidget* v = uitest::Shown("frmUtil_About");
    ASSERT_NE(v, nullptr);
    v->findChild<QPushButton*>("cmdSysInfo")->click();
    v->findChild<QPushButton*>("cmdOK")->click();
  });
  about.Show(&app, "Client", Variant::Empty(), 2004);
  // Reset before the first ASSERT, which would leave the test early and keep the folder set for
  // later ones.
  detail::SetRegistryFolder("");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "System Information Is Unavailable At This Time");
  EXPECT_EQ(uitest::Shown("frmUtil_About"), nullptr);
}

TEST_F(AboutTest, MenuArrayOnAQtMenu) {
  QMenu menu;
  QAction* first = menu.addAction("Manual");
  menu.addSeparator();
  QAction* exit = menu.addAction("Exit");
  // The existing item becomes element 0 and is renamed to "mnuDoc(0)".
  ui::QtMenuArray docs(&menu, first, "mnuDoc");
  std::vector<int16_t> clicks;
  docs.Click.Connect([&](int16_t i) { clicks.push_back(i); });
  // Created out of order on purpose: element 1 must end up in front of element 3, and index 2
  // stays a gap.
  docs.Create(3);
  docs.Create(1);
  docs.Caption(3, "Third");
  docs.Caption(1, "Caf\xE9");
  EXPECT_EQ(docs.Indices(), (std::vector<int32_t>{0, 1, 3}));
  // The elements stay together, in index order, before the items that follow the array.
  const QList<QAction*> actions = menu.actions();
  // Three elements, the separator and Exit.
  ASSERT_EQ(actions.size(), 5);
  EXPECT_EQ(actions[0], first);
  EXPECT_EQ(actions[1]->objectName(), "mnuDoc(1)");
  EXPECT_EQ(actions[1]->text(), QString::fromUtf8("Caf\xC3\xA9"));
  EXPECT_EQ(actions[2]->objectName(), "mnuDoc(3)");
  EXPECT_EQ(actions[4], exit);
  EXPECT_EQ(first->objectName(), "mnuDoc(0)");
  docs.Visible(1, false);
  EXPECT_FALSE(actions[1]->isVisible());
  // Click carries the element's index, not its place in the menu: the third item reports 3.
  actions[2]->trigger();
  first->trigger();
  EXPECT_EQ(clicks, (std::vector<int16_t>{3, 0}));
  // Creating an index that exists and using one that doesn't raise different errors.
  EXPECT_EQ(testsupport::ErrorNumberOf([&] { docs.Create(1); }), errInvalidIndex);
  EXPECT_EQ(testsupport::ErrorNumberOf([&] { docs.Caption(2); }), errControlArrayElementMissing);
}

TEST_F(AboutTest, FormHookOnAWindow) {
  QWidget form;
  QWidget* child = new QWidget(&form);
  SimpleAppObject app("/opt/app", "App", "App", 1, 0, 0);
  Utl utl;
  utl.Initialize_ComLibrary();
  clsUtil__System& sys = *utl.Syst();
  int seen = 0;
  auto proc = [&](QObject*, QEvent* e) {
    if (e->type() == QEvent::User) ++seen;
    return false;
  };
  EXPECT_EQ(testsupport::ErrorNumberOf([&] { sys.WinHook(&app, child, proc); }), errTypeMismatch);  // a control is no form
  EXPECT_NE(sys.WinHook(&app, &form, proc), 0);
  QEvent user(QEvent::User);
  // sendEvent delivers at once and leaves the event with the caller, so one stack object can be
  // sent twice and the counter checked on the next line.
  QCoreApplication::sendEvent(&form, &user);
  EXPECT_EQ(seen, 1);
  // Passing no procedure removes the hook and returns 0; the event sent next must leave the
  // counter at 1.
  EXPECT_EQ(sys.WinHook(&app, &form, nullptr), 0);
  QCoreApplication::sendEvent(&form, &user);
  EXPECT_EQ(seen, 1);
}

TEST_F(AboutTest, StandardColoursOnTheApplicationPalette) {
  // The palette belongs to the whole application, so it is kept here and put back at the end for
  // the tests that follow.
  const QPalette saved = QApplication::palette();
  QPalette odd = saved;
  odd.setColor(QPalette::Window, QColor(1, 2, 3));
  QApplication::setPalette(odd);
  Utl utl;
  utl.Initialize_ComLibrary();
  EXPECT_TRUE(utl.Syst()->SetStandardSystemColors());
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));  // index 0: 0xC0C0C0
  // The library's colours have blue in the high byte, so 0x800000 is a dark blue and not a dark
  // red.
  EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), QColor(0, 0, 0x80));    // index 13: 0x800000
  // Passing true brings back the palette found by the first call and returns false.
  EXPECT_FALSE(utl.Syst()->SetStandardSystemColors(true));
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(1, 2, 3));
  QApplication::setPalette(saved);
}
