/*
 * Checks a Windows-style API wrapper that runs on Qt widgets. The tests build widgets, turn them
 * into integer handles with ui::HandleOf, pass those to the wrapper and compare its answers with
 * what Qt reports. Text answers are compared in full or by fragments, including where they are cut
 * to a buffer's length. One test starts copies of a small client program to see its path from
 * inside, and the last covers the conversion between twips, pixels and points, whose override is
 * global and has to be reset.
 */
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <unistd.h>

#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>

#include "UiTest.h"
#include "sim/ProgramCopy.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/clsUtil__WinApi.h"
#include "toolbox/ui/Twips.h"
#include "toolbox/ui/WindowRegistry.h"

using namespace Toolbox37;

namespace {

// Upper case without prefix or padding. The cast prints negative values as 32-bit two's
// complement, so -1 gives FFFFFFFF; eight digits and the terminator fit the buffer.
std::string Hex(int32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", static_cast<uint32_t>(v));
  return buf;
}

// A window class whose name is longer than the class-name buffers.
class AnExtraordinarilyLongWindowClassNameThatGoesOnAndOnWellBeyondTheHundredCharactersOfTheShortBufferOfTheWrapper
    : public QWidget {
  Q_OBJECT
};

class WinApiTest : public uitest::UiTest {
 protected:
  clsUtil__WinApi& api = detail::Internal<clsUtil__WinApi>();
};

}  // namespace

TEST_F(WinApiTest, HandlesAreStableAndDieWithTheirWidgets) {
  auto a = std::make_unique<QWidget>();
  QWidget b;
  int32_t ha = ui::HandleOf(a.get());
  EXPECT_NE(ha, 0);
  EXPECT_EQ(ui::HandleOf(a.get()), ha);
  EXPECT_NE(ui::HandleOf(&b), ha);
  EXPECT_EQ(ui::WidgetOf(ha), a.get());
  // A null widget gives 0, and no live widget here gets that value, so 0 can stand for "no
  // window".
  EXPECT_EQ(ui::HandleOf(nullptr), 0);
  EXPECT_EQ(ui::WidgetOf(api.API_GetDesktopWindow()), nullptr);
  // Deleting the widget must also retire its handle: later calls with the old number answer null,
  // false or 0 instead of reaching a destroyed object.
  a.reset();
  EXPECT_EQ(ui::WidgetOf(ha), nullptr);
  EXPECT_FALSE(api.API_IsWindowVisible(ha));
  EXPECT_EQ(api.API_GetProcessID(ha), 0);
  EXPECT_EQ(api.API_GetProcessID(ui::HandleOf(&b)), static_cast<int32_t>(getpid()));
}

TEST_F(WinApiTest, GeneralWindowInformation) {
  QWidget dialog;
  dialog.setWindowTitle("Settings");
  // Created before the button so that the button is the second child, which is where the window ID
  // &H2 expected below comes from.
  auto* label = new QLabel("Name", &dialog);
  auto* button = new QPushButton("&Apply", &dialog);
  int32_t hd = ui::HandleOf(&dialog), hb = ui::HandleOf(button);
  (void)label;
  std::string exe = api.API_GetModuleFileName();
  std::string style = Hex(static_cast<int32_t>(dialog.windowFlags().toInt()));
  EXPECT_EQ(api.Spy_GeneralWindowInformation(hd),
            "Window Handle: &H" + Hex(hd) + "\nWindow Text: Settings\nWindow Class Name: QWidget\nWindow Style: &H" +
                style +
                "\nWindow ID Number: <none>\nParent Window Handle: <none>\nParent Window Text : <none>\n"
                "Parent Window Class Name: <none>\nModule: " +
                exe.substr(0, 99));
  std::string info = api.Spy_GeneralWindowInformation(hb);
  EXPECT_NE(info.find("\nWindow Text: &Apply\nWindow Class Name: QPushButton\n"), std::string::npos) << info;
  EXPECT_NE(info.find("\nWindow ID Number: &H2\nParent Window Handle: &H" + Hex(hd) +
                      "\nParent Window Text: Settings\nParent Window Class Name: QWidget\n"),
            std::string::npos)
      << info;
  // A handle that is no window of this process: nothing to read, no module.
  EXPECT_NE(api.Spy_GeneralWindowInformation(12345).find("\nWindow Text: \n"), std::string::npos);
  // "\nModule: " is nine characters long, so finding it as the last nine proves that no path
  // follows.
  EXPECT_EQ(api.Spy_GeneralWindowInformation(12345).substr(api.Spy_GeneralWindowInformation(12345).size() - 9),
            "\nModule: ");
}

TEST_F(WinApiTest, ChildWindowDictionaryIsSharedAndRefilled) {
  QWidget top, other, empty;
  auto* panel = new QWidget(&top);
  auto* inner = new QPushButton("x", panel);
  auto* second = new QLabel("y", &top);
  auto* owned = new QWidget(&top, Qt::Dialog);  // an owned window, not a child
  (void)owned;
  auto* lone = new QLabel("z", &other);

  auto dict = api.ChildWindowDict(ui::HandleOf(&top));
  ASSERT_EQ(dict->Count(), 3);
  // Keys count from 1 in depth-first order: the panel, then the button inside it, then the panel's
  // sibling.
  EXPECT_EQ(dict->Item(Variant(1)), Variant(ui::HandleOf(panel)));
  EXPECT_EQ(dict->Item(Variant(2)), Variant(ui::HandleOf(inner)));
  EXPECT_EQ(dict->Item(Variant(3)), Variant(ui::HandleOf(second)));

  auto again = api.ChildWindowDict(ui::HandleOf(&other));
  EXPECT_EQ(again, dict);  // one dictionary: the earlier result now shows the other window's children
  ASSERT_EQ(dict->Count(), 1);
  EXPECT_EQ(dict->Item(Variant(1)), Variant(ui::HandleOf(lone)));
  // A window without children gives an empty dictionary, not a null one.
  EXPECT_EQ(api.ChildWindowDict(ui::HandleOf(&empty))->Count(), 0);
  EXPECT_TRUE(api.Spy_FindWindow(ui::HandleOf(&top)).IsEmpty());
}

TEST_F(WinApiTest, WindowTreeText) {
  QWidget top;
  top.setWindowTitle("Spy Top");
  auto* panel = new QWidget(&top);
  new QPushButton("Deep", panel);
  new QLabel("Side", &top);
  std::string text = api.Spy_WindowNamesAndClasses();
  // rfind with position 0 can match only at the start, so this checks that the text begins with a
  // line break.
  EXPECT_EQ(text.rfind("\n", 0), 0u);
  // Two dots for each level, then title and class; an untitled panel leaves just the blank before
  // its class. None of these widgets was shown, so hidden windows are listed too.
  EXPECT_NE(text.find("\nSpy Top (QWidget)\n.. (QWidget)\n....Deep (QPushButton)\n..Side (QLabel)"), std::string::npos)
      << text;
}

TEST_F(WinApiTest, RunningProcessesListThisProgram) {
  std::string text = api.Spy_RunningProcesses();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text[0], '\n');
  std::string exe = api.API_GetModuleFileName();
  std::string name = exe.substr(exe.find_last_of('/') + 1);
  // The process ID is printed in hexadecimal with a trailing h: 4660 would appear as "( 1234h )".
  EXPECT_NE(text.find("\n" + name + " ( " + Hex(getpid()) + "h )"), std::string::npos);
  EXPECT_EQ(name, "toolbox_ui_tests");
}

// The program's own file is its path exactly as text, or nothing where the path has no Windows-1252 form (as a failed
// call gives, never a look-alike with "?").
TEST_F(WinApiTest, TheModuleNameIsThePathExactlyOrNothing) {
  struct Case {
    std::string folder;  // as the system names it
    std::string module;  // API_GetModuleFileName below the test's folder; empty: none
  };
  const std::string program = std::filesystem::path(TOOLBOX_MODULE_NAME_CLIENT).filename().string();
  // Folders are given in UTF-8 and results in Windows-1252: C3 BC becomes FC and C3 A9 becomes E9,
  // while the Greek letter CE A9 has no such form. The literals are split before "f" because it
  // would otherwise be read as another digit of the hex escape.
  const Case cases[] = {
      {"pr\xC3\xBC" "f", "pr\xFC" "f/bin/" + program},
      {"r\xC3\xA9glages", "r\xE9glages/bin/" + program},
      {"\xCE\xA9pfx", ""},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string root = dir.path().toStdString();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    // The name depends on where the running program lies, so each case needs its own copy in its
    // own folder.
    const std::string copy = sim::CopyProgramUnder(TOOLBOX_MODULE_NAME_CLIENT, root + "/" + c.folder);
    QProcess run;
    // Only standard output is captured for the comparison; the client's error output goes straight
    // to that of the test.
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(QString::fromUtf8(copy.c_str()), {});
    ASSERT_TRUE(run.waitForStarted(60000)) << copy;
    ASSERT_TRUE(run.waitForFinished(300000)) << "the program did not end";
    const std::string out = run.readAllStandardOutput().toStdString();
    // The client prints the line break in any case, so a path without a Windows-1252 form shows up
    // as a lone "\n".
    EXPECT_EQ(out, (c.module.empty() ? "" : root + "/" + c.module) + "\n");
  }
  std::filesystem::remove_all(root);
}

TEST_F(WinApiTest, EnableVisibleActiveAndFocus) {
  auto w = uitest::ActiveOwner("active");
  auto* edit = new QPushButton("b", w.get());
  edit->show();
  int32_t h = ui::HandleOf(w.get());
  EXPECT_TRUE(api.API_IsWindowVisible(h));
  // The return value is the state before the call: 0 when the window was enabled, nonzero when it
  // was disabled.
  EXPECT_EQ(api.API_EnableWindow(h, false), 0);  // was enabled
  EXPECT_FALSE(api.API_IsWindowEnabled(h));
  // The button was never disabled itself; it follows its parent.
  EXPECT_FALSE(api.API_IsWindowEnabled(ui::HandleOf(edit)));
  EXPECT_NE(api.API_EnableWindow(h, false), 0);  // was disabled
  EXPECT_NE(api.API_EnableWindow(h, true), 0);
  EXPECT_TRUE(api.API_IsWindowEnabled(h));

  EXPECT_EQ(api.API_GetActiveWindow(), h);
  auto other = std::make_unique<QWidget>();
  other->show();
  EXPECT_EQ(api.API_SetActiveWindow(ui::HandleOf(other.get())), h);
  // A change of activation may need the event loop, so this polls instead of checking once.
  EXPECT_TRUE(uitest::PumpUntil([&] { return api.API_GetActiveWindow() == ui::HandleOf(other.get()); }));

  api.API_SetFocus(h);
  api.API_SetActiveWindow(h);
  // The window has to be active again first, since focusWidget reports a widget only within the
  // active window.
  uitest::PumpUntil([&] { return QApplication::activeWindow() == w.get(); });
  api.API_SetFocus(ui::HandleOf(edit));
  EXPECT_EQ(QApplication::focusWidget(), edit);
  // SetFocus returns the handle that had the focus before, here the button.
  EXPECT_EQ(api.API_SetFocus(h), ui::HandleOf(edit));
}

TEST_F(WinApiTest, ClassNamesTextsAndLookups) {
  AnExtraordinarilyLongWindowClassNameThatGoesOnAndOnWellBeyondTheHundredCharactersOfTheShortBufferOfTheWrapper w;
  w.setWindowTitle(QString(300, 'T'));
  int32_t h = ui::HandleOf(&w);
  std::string full = w.metaObject()->className();
  // Makes sure that the name really exceeds the buffer; a shorter one would let the truncation
  // check below prove nothing.
  ASSERT_GT(full.size(), 100u);
  EXPECT_EQ(api.API_GetClassName(h), full);
  // 99 characters remain of a 100-character buffer once the terminator is counted;
  // API_GetClassName above returns the same name uncut.
  EXPECT_EQ(api.API_GetWindowClassName(h), full.substr(0, 99));
  EXPECT_EQ(api.API_GetWindowText(h), std::string(254, 'T'));
  EXPECT_EQ(api.API_GetWindowStyle(h), static_cast<int32_t>(w.windowFlags().toInt()));
  EXPECT_EQ(api.WindowCollection(), nullptr);

  EXPECT_NE(api.API_GetWindowHandle(static_cast<int32_t>(getpid())), 0);
  // A process ID other than this program's own finds no window.
  EXPECT_EQ(api.API_GetWindowHandle(static_cast<int32_t>(getpid()) + 1), 0);

  QCursor::setPos(10, 20);
  int32_t x = 0, y = 0;
  api.API_GetMouseCursorPosition(x, y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);

  auto shown = uitest::ActiveOwner("at a point");
  QPoint inside = shown->mapToGlobal(QPoint(5, 5));
  EXPECT_EQ(api.API_GetWindowHandleFromPointXY(inside.x(), inside.y()), ui::HandleOf(shown.get()));
}

TEST(Twips, ConversionAndOverride) {
  // The offscreen screen has 96 dpi: 15 twips per pixel.
  EXPECT_DOUBLE_EQ(ui::TwipsPerPixelX(), 15.0);
  EXPECT_EQ(ui::ToPixelsX(1440), 96);
  // 1215 / 15 = 81.
  EXPECT_EQ(ui::ToPixelsY(1215), 81);
  EXPECT_DOUBLE_EQ(ui::ToTwipsX(10), 150.0);
  EXPECT_EQ(ui::PointsToPixels(8.25), 11);  // font sizes: a point is 20 twips
  EXPECT_DOUBLE_EQ(ui::PixelsToPoints(11), 8.25);
  ui::SetTwipsPerPixelOverride(12);  // 120 dpi
  EXPECT_EQ(ui::ToPixelsX(1440), 120);
  EXPECT_DOUBLE_EQ(ui::ToTwipsY(10), 120.0);
  EXPECT_EQ(ui::PointsToPixels(10), 17);  // 16.7 pixels, rounded
  EXPECT_DOUBLE_EQ(ui::PixelsToPoints(17), 10.2);
  // 0 removes the override. It applies to the whole process, so leaving 12 in place would change
  // the results of later tests.
  ui::SetTwipsPerPixelOverride(0);
  EXPECT_DOUBLE_EQ(ui::TwipsPerPixelY(), 15.0);
}

#include "WinApiTest.moc"
