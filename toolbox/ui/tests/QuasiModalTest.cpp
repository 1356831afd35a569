/*
 * Shows the quasi-modal sample form and checks that its owner stays disabled while it is open,
 * although Show returns to the caller at once. The caller then loops on Visible, and each read
 * handles waiting events until the form has closed. Further tests call the timer slot directly,
 * nest one sample in another, and open a message box whose title comes from the client object in
 * LibState.
 */
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "UiTest.h"
#include "toolbox/core/AppObject.h"
#include "toolbox/core/LibState.h"
#include "toolbox/ui/cls_frmUtil_QuasiModal.h"

using namespace Toolbox37;
using uitest::Shown;

namespace {

class QuasiModalTest : public uitest::UiTest {
 protected:
  void TearDown() override {
    // The client object is global state, so without the reset its title would carry over into
    // later tests.
    detail::LibState::Get().ClientGlobalObject.reset();
    UiTest::TearDown();
  }
  // The visible samples, the newest last.
  static std::vector<QWidget*> Samples() {
    std::vector<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->objectName() == "frmUtil_QuasiModalForm") out.push_back(w);
    return out;
  }
  static QPushButton* Button(QWidget* v, const char* name) { return v->findChild<QPushButton*>(name); }
};

}  // namespace

TEST_F(QuasiModalTest, ShowDisablesTheOwnerUntilTheSampleCloses) {
  auto owner = uitest::ActiveOwner("owner");
  cls_frmUtil_QuasiModal sample;
  // The markup must come out letter for letter, which shows that the label does not read the text
  // as rich text.
  sample.Text("<i>plain</i>");
  sample.Show();
  QWidget* v = Shown("frmUtil_QuasiModalForm");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->windowTitle(), "Utility Sample: Floating, Quasi-Modal Form");
  EXPECT_EQ(Button(v, "cmdCancel")->text(), "Cancel");
  EXPECT_EQ(Button(v, "Command1")->text(), " Show MsgBox    ( modal )");  // wrapped only when painted
  EXPECT_EQ(Button(v, "Command2")->text(), "Show Another Quasi-modal Form");
  // The focus may be set through a proxy or by the tab order; either way Cancel has to come first.
  EXPECT_EQ(v->focusProxy() ? v->focusProxy() : v->nextInFocusChain(), Button(v, "cmdCancel"));
  EXPECT_EQ(v->findChild<QLabel*>("lblText")->text(), "<i>plain</i>");
  EXPECT_EQ(v->findChild<QLabel*>("lblText")->textFormat(), Qt::PlainText);
  EXPECT_FALSE(owner->isEnabled());
  EXPECT_TRUE(sample.Visible());
  // The caller's loop: each read pumps once.
  QTimer::singleShot(0, Button(v, "cmdCancel"), &QPushButton::click);
  int reads = 0;
  while (sample.Visible() && reads < 1000) ++reads;
  EXPECT_FALSE(sample.Visible());
  EXPECT_TRUE(owner->isEnabled());
  EXPECT_EQ(Shown("frmUtil_QuasiModalForm"), nullptr);  // a read after the close does not load it again
}

TEST_F(QuasiModalTest, EveryTickBeepsAndBringsTheSampleBack) {
  auto owner = uitest::ActiveOwner("owner");
  cls_frmUtil_QuasiModal sample;
  sample.Show();
  QWidget* v = Shown("frmUtil_QuasiModalForm");
  ASSERT_NE(v, nullptr);
  auto other = uitest::ActiveOwner("other");
  // If the sample were still active here, the tick below would have nothing to bring back and the
  // test would prove nothing.
  ASSERT_FALSE(v->isActiveWindow());
  sink->Clear();
  // Calling the slot by name gives a tick at once instead of waiting for the timer.
  QMetaObject::invokeMethod(v, "tmrMain_Timer");
  EXPECT_EQ(sink->Tones(), (std::vector<std::pair<int32_t, int32_t>>{{760, 13}}));
  EXPECT_TRUE(uitest::PumpUntil([&] { return v->isActiveWindow(); }));
  // The beep comes even when the sample is already in front.
  QMetaObject::invokeMethod(v, "tmrMain_Timer");
  EXPECT_EQ(sink->Tones().size(), 2u);
  // While disabled (by a nested sample) it stays where it is.
  v->setEnabled(false);
  other->activateWindow();
  QCoreApplication::processEvents();
  QMetaObject::invokeMethod(v, "tmrMain_Timer");
  QCoreApplication::processEvents();
  EXPECT_FALSE(v->isActiveWindow());
  // A button in a disabled window ignores click(), so the sample must be enabled before it can be
  // closed.
  v->setEnabled(true);
  Button(v, "cmdCancel")->click();
}

TEST_F(QuasiModalTest, NestedSamplesEnableTheirOwnersInOrder) {
  auto owner = uitest::ActiveOwner("owner");
  cls_frmUtil_QuasiModal sample;
  sample.Show();
  ASSERT_EQ(Samples().size(), 1u);
  QWidget* first = Samples()[0];
  // The nested sample takes the active window as its owner, so the first one has to be active
  // before the click.
  first->activateWindow();
  QCoreApplication::processEvents();
  Button(first, "Command2")->click();
  ASSERT_EQ(Samples().size(), 2u);
  // Picks whichever sample is not the first, so the order of the list does not matter.
  QWidget* second = Samples()[0] == first ? Samples()[1] : Samples()[0];
  EXPECT_FALSE(owner->isEnabled());
  EXPECT_FALSE(first->isEnabled());
  EXPECT_TRUE(second->isEnabled());
  Button(second, "cmdCancel")->click();
  // Closing the second sample frees only its own owner, the first; the outer owner waits for the
  // first to close.
  EXPECT_TRUE(first->isEnabled());
  EXPECT_FALSE(owner->isEnabled());
  Button(first, "cmdCancel")->click();
  EXPECT_TRUE(owner->isEnabled());
  EXPECT_FALSE(sample.Visible());
}

TEST_F(QuasiModalTest, ModalBoxWithTheClientsTitle) {
  // Set before the click, because the message box takes its title from this object.
  detail::LibState::Get().ClientGlobalObject =
      std::make_shared<SimpleClientGlobal>(std::make_shared<SimpleAppObject>("/opt/x", "X", "Client Title", 1, 0, 0));
  cls_frmUtil_QuasiModal sample;
  sample.Show();
  Button(Shown("frmUtil_QuasiModalForm"), "Command1")->click();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "Hi there");
  EXPECT_EQ(boxes[0].Title, "Client Title");
  EXPECT_EQ(boxes[0].Style, hooks::mbOKOnly);
  Button(Shown("frmUtil_QuasiModalForm"), "cmdCancel")->click();
}
