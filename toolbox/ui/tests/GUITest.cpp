// GUI: the lazily created dialog objects and the Qt services it puts in place.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <memory>
#include <vector>

#include "toolbox/core/Bell.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/LibState.h"
#include "toolbox/ui/GUI.h"
#include "toolbox/ui/cls_frmUtil_About.h"
#include "toolbox/ui/cls_frmUtil_MsgDlg.h"
#include "toolbox/ui/cls_frmUtil_NeedleBar.h"

using namespace Toolbox37;

namespace {

// Records the boxes it is asked to show and answers with the default button.
struct Recorder {
  std::shared_ptr<std::vector<hooks::MsgBoxRequest>> boxes = std::make_shared<std::vector<hooks::MsgBoxRequest>>();
  int32_t operator()(const hooks::MsgBoxRequest& r) const {
    boxes->push_back(r);
    return hooks::DefaultAnswer(r.Style);
  }
};

class GUITest : public ::testing::Test {
 protected:
  void SetUp() override {
    detail::LibState::Get().ResetForTests();
    oldBox_ = hooks::SetMsgBoxHandler(recorder);
    oldPump_ = hooks::SetPumpHandler(nullptr);
    oldMeasure_ = hooks::SetTextMeasureHandler(nullptr);
  }
  void TearDown() override {
    hooks::SetMsgBoxHandler(oldBox_);
    hooks::SetPumpHandler(oldPump_);
    hooks::SetTextMeasureHandler(oldMeasure_);
    detail::LibState::Get().ResetForTests();
  }
  Recorder recorder;

 private:
  hooks::MsgBoxHandler oldBox_;
  std::function<void()> oldPump_;
  hooks::TextMeasureHandler oldMeasure_;
};

}  // namespace

TEST_F(GUITest, PropertiesAreCreatedOnFirstReadAndAfterAnEmptyAssignment) {
  GUI gui;
  auto first = gui.MessageDlg();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(gui.MessageDlg(), first);
  gui.MessageDlg(nullptr);
  auto second = gui.MessageDlg();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);  // `first` is still alive, so the address cannot be reused
  EXPECT_EQ(gui.MessageDlg(), second);
  // An assigned object is handed out as it is.
  gui.MessageDlg(first);
  EXPECT_EQ(gui.MessageDlg(), first);
  // Every property has its own object; another GUI has others.
  EXPECT_NE(gui.About(), nullptr);
  EXPECT_EQ(gui.About(), gui.About());
  EXPECT_NE(gui.NeedleBar(), nullptr);
  GUI other;
  EXPECT_NE(other.MessageDlg(), gui.MessageDlg());
  EXPECT_TRUE(recorder.boxes->empty());  // the build-version check passes
  ASSERT_NE(detail::LibState::Get().FrmMain(), nullptr);
}

TEST_F(GUITest, ConstructionPutsTheQtServicesInPlaceOfTheHeadlessOnes) {
  hooks::FontSpec font;
  font.Name = "DejaVu Sans";
  font.Size = 12;
  ASSERT_TRUE(hooks::IsHeadless(hooks::svcMeasure));
  ASSERT_TRUE(hooks::IsHeadless(hooks::svcPump));
  // Headless measuring counts characters only.
  EXPECT_DOUBLE_EQ(hooks::MeasureText(font, "iiii").Width, hooks::MeasureText(font, "WWWW").Width);

  GUI gui;
  EXPECT_FALSE(hooks::IsHeadless(hooks::svcMeasure));
  EXPECT_FALSE(hooks::IsHeadless(hooks::svcPump));
  const hooks::TextExtent narrow = hooks::MeasureText(font, "iiii");
  const hooks::TextExtent wide = hooks::MeasureText(font, "WWWW");
  EXPECT_GT(narrow.Width, 0);
  EXPECT_GT(wide.Width, narrow.Width * 1.5);
  EXPECT_GT(hooks::MeasureText(font, "WWWWWWWW").Width, wide.Width);
  EXPECT_GT(wide.Height, 0);
  // A larger font measures larger.
  hooks::FontSpec big = font;
  big.Size = 24;
  EXPECT_GT(hooks::MeasureText(big, "WWWW").Width, wide.Width * 1.5);
  // Pumping runs the pending events of the application.
  bool ran = false;
  QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { ran = true; }, Qt::QueuedConnection);
  hooks::PumpMessages();
  EXPECT_TRUE(ran);
  // The bell of a machine without a sound device is the window system's.
  EXPECT_TRUE(hooks::BellInstalled());
  // The busy pointer is the application's override cursor while it is shown.
  EXPECT_FALSE(hooks::IsHeadless(hooks::svcBusyCursor));
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  hooks::BusyCursor(true);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  hooks::BusyCursor(false);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(GUITest, HandlersInstalledBeforehandStay) {
  auto stillRecorder = [this] {
    auto current = hooks::SetMsgBoxHandler(recorder);
    return current.target<Recorder>() && current.target<Recorder>()->boxes == recorder.boxes;
  };
  // The recorder was installed before the GUI was made, and again by a host-style Install().
  GUI gui;
  ASSERT_TRUE(stillRecorder());
  ui::Install();
  ASSERT_TRUE(stillRecorder());
  EXPECT_EQ(hooks::MsgBox("Proceed?", hooks::mbYesNo | hooks::mbDefaultButton2, "Question"), hooks::mrNo);
  ASSERT_EQ(recorder.boxes->size(), 1u);
  EXPECT_EQ(recorder.boxes->at(0).Title, "Question");
  // Put back to the headless default, the box service is taken over by the next Install().
  auto previous = hooks::SetMsgBoxHandler(nullptr);
  ui::Install();
  EXPECT_FALSE(hooks::IsHeadless(hooks::svcMsgBox));
  hooks::SetMsgBoxHandler(previous);
}

TEST_F(GUITest, AWrongCaptionIsReportedByConstruction) {
  detail::LibState::Get().EnsureFrmMain().Caption = "Toolbox37 V3.07";
  GUI gui;
  ASSERT_EQ(recorder.boxes->size(), 1u);
  EXPECT_EQ(recorder.boxes->at(0).Title, "Program Error");
  EXPECT_NE(recorder.boxes->at(0).Text.find("Form-caption: Toolbox37 V3.07"), std::string::npos);
}
