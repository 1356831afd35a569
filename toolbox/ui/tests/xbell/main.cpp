// The bell of a machine without a sound device, heard where the user hears it: the X server of a display of this
// test's own. Each beep of a counted beep must reach the server as a bell of its own, rung through the window
// system's bell that the library installs in a Qt program (QApplication::beep on the xcb platform).
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "toolbox/core/Bell.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/ToneSink.h"
#include "toolbox/core/clsUtil__Sound.h"
#include "toolbox/ui/GUI.h"
#include "toolbox/ui/tests/xbell/XDisplay.h"

namespace Toolbox37 {
namespace {

// A bound for a test that fails (no bell comes), not a timing: on a loaded machine the bells come much sooner.
constexpr int kLimitMs = 60000;

TEST(XBell, EachBeepOfACountedBeepRingsTheXServersBellOnce) {
  testsupport::XvfbServer server;
  if (!server.Running()) GTEST_SKIP() << "No X display of the test's own: " << server.Failure();
  testsupport::XBellListener listener(server.Display());
  ASSERT_EQ(listener.Failure(), "");
  ASSERT_EQ(listener.Count(), 0);

  qputenv("DISPLAY", QByteArray::fromStdString(server.Display()));
  qputenv("QT_QPA_PLATFORM", "xcb");
  int argc = 1;
  char name[] = "toolbox_xbell_tests";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  ASSERT_FALSE(hooks::BellInstalled());
  ui::Install();
  ASSERT_TRUE(hooks::BellInstalled());

  // The spacing between the bells runs on the virtual clock: the test counts bells, it does not time them.
  ScopedClock clock(std::make_shared<VirtualTimeSource>(0, 0));
  sound::ScopedSink noDevice(sound::detail::SystemSinkFor("toolbox37-no-such-playback-device"));
  clsUtil__Sound snd(detail::InternalAccess::Key());
  int expected = 0;
  for (int beeps : {1, 2, 3}) {
    snd.Bip(beeps);
    expected += beeps;
    EXPECT_EQ(listener.WaitForCount(expected, kLimitMs), expected) << beeps << " beeps";
  }
  sound::Sink().StandardBeep();
  ++expected;
  EXPECT_EQ(listener.WaitForCount(expected, kLimitMs), expected) << "the standard beep";
  EXPECT_EQ(listener.Count(), expected) << "no bell more than asked for";
  hooks::SetBellHandler(nullptr);
}

}  // namespace
}  // namespace Toolbox37

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
