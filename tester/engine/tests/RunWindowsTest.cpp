// The run windows on the offscreen screen: the failed-test dialog, the progress window and the relay board
// pre-test dialogs, answered as an operator would (keys, clicks, the close box) or by their responders.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/RecordingSink.h"
#include "tester/engine/WarningSound.h"
#include "tester/engine/frm_MRBSelect.h"
#include "tester/engine/frm_TestProgress.h"
#include "tester/engine/frm_UserResponse.h"
#include "tester/engine/frm_WarningHighPower.h"
#include "tester/common/TesterUtl.h"
#include "toolbox/core/AppObject.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/LibState.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/ToneSink.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Sound.h"
#include "toolbox/core/tests/FileTestSupport.h"
#include "toolbox/ui/Twips.h"
#include "toolbox/ui/WindowRegistry.h"

namespace RZ5KTest::testsupport {
namespace {

using Toolbox37::ui::ToPixelsX;
using Toolbox37::ui::ToPixelsY;

// Runs `act` once a modal window is up and its one-shot timer (if any) has run.
void WhenModal(std::function<void(QWidget*)> act) {
  // Call this before the call that shows the dialog: showing blocks in the modal loop, and that
  // loop is what runs this timer. The timer lives on the heap because it outlasts this function.
  // `act` has to close the window, or the blocked call never returns.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || !w->isVisible()) return;
    // An active tmrRunOnce means the window's start-up work is still to come. Waiting for it lets
    // WarningHighPowerTest compare the recorded sounds as soon as `act` starts.
    if (auto* once = w->findChild<QTimer*>("tmrRunOnce"); once && once->isActive()) return;
    // Stopped before `act`, so events processed inside `act` can't start it a second time.
    // deleteLater is used because this lambda belongs to the timer and is still running.
    poll->stop();
    poll->deleteLater();
    act(w);
  });
  poll->start(10);
}

// sendEvent delivers the press directly to `w` before returning, whichever widget has the focus.
// No release follows, so only handlers of the press are exercised.
void Key(QWidget* w, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

template <class T>
T* Find(QWidget* w, const char* name) {
  // EXPECT instead of ASSERT, since ASSERT can't be used in a function that returns a value. A
  // wrong name is reported with its text, and null goes back to the caller.
  T* found = w->findChild<T*>(name);
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// The program's wave resource, as the program's application object hands it out.
class WaveApp : public Toolbox37::SimpleAppObject {
 public:
  WaveApp() : SimpleAppObject("/tmp", "RZ5KTest", "RZ5KTest", 1, 0, 0) {}
  std::optional<std::vector<uint8_t>> Resource(std::string_view type, std::string_view id) const override {
    if (type == "wave" && id == "sound136") return WarningSoundWave();
    return std::nullopt;
  }
};

// Sounds are recorded on a virtual clock; the program's resources are the wave above.
class SoundFixture : public ::testing::Test {
 protected:
  SoundFixture() {
    // This is global library state, so it is set for each test and taken away again in the
    // destructor. The destructor sets null and does not bring back an earlier object.
    Toolbox37::detail::LibState::Get().ClientGlobalObject =
        std::make_shared<Toolbox37::SimpleClientGlobal>(std::make_shared<WaveApp>());
  }
  ~SoundFixture() override { Toolbox37::detail::LibState::Get().ClientGlobalObject = nullptr; }

  // The warning: the wave played asynchronously, then the attention pattern twice.
  static std::vector<std::string> Warning(size_t times) {
    // The expected tones come from playing the attention pattern itself into a separate recorder,
    // so no frequencies are written down here. The inner scope keeps them out of sink_. That
    // matters because C++ leaves open whether Heard() or Warning() runs first within one
    // EXPECT_EQ.
    auto reference = std::make_shared<sim::RecordingSink>();
    {
      Toolbox37::sound::ScopedSink inner(reference);
      Utl().Snd()->Play(Toolbox37::cmia_Attention_);
    }
    // These strings must be spelled exactly as Heard() spells them, as the two lists are compared
    // entry by entry.
    std::vector<std::string> one{"wave async " + std::to_string(WarningSoundWave().size())};
    for (int i = 0; i < 2; ++i)
      for (auto [f, ms] : reference->Tones()) one.push_back(std::to_string(f) + " Hz " + std::to_string(ms) + " ms");
    std::vector<std::string> all;
    for (size_t i = 0; i < times; ++i) all.insert(all.end(), one.begin(), one.end());
    return all;
  }
  // Turns the recorded events, in order, into the text form that Warning() builds, such as "wave
  // async N" with the byte count.
  std::vector<std::string> Heard() const {
    std::vector<std::string> heard;
    for (const auto& e : sink_->Events()) {
      // Bit 0 of the flags separates an asynchronous wave from a synchronous one. Whatever is
      // neither wave nor tone becomes "beep", which Warning() never lists, so a stray beep fails
      // the comparison.
      if (e.What == sim::RecordingSink::WaveEvent)
        heard.push_back(std::string("wave ") + ((e.Flags & 1) ? "async " : "sync ") + std::to_string(e.Bytes));
      else if (e.What == sim::RecordingSink::ToneEvent)
        heard.push_back(std::to_string(e.Frequency) + " Hz " + std::to_string(e.DurationMs) + " ms");
      else
        heard.push_back("beep");
    }
    return heard;
  }

  Toolbox37::ScopedClock clock_{std::make_shared<Toolbox37::VirtualTimeSource>()};
  // Must stay declared before sinkScope_: members are built in declaration order, and the scope
  // takes this pointer. On the way out the scope goes first.
  std::shared_ptr<sim::RecordingSink> sink_ = std::make_shared<sim::RecordingSink>();
  Toolbox37::sound::ScopedSink sinkScope_{sink_};
};

TEST(WarningSound, IsAPlayableWave) {
  Toolbox37::sound::WaveInfo info;
  // ASSERT, because the checks below would read an unfilled `info` if parsing failed.
  ASSERT_TRUE(Toolbox37::sound::ParseWave(WarningSoundWave(), info));
  EXPECT_EQ(info.FormatTag, 1);
  // The bounds are nanoseconds: longer than 0.3 s and shorter than 2 s.
  EXPECT_GT(info.DurationNs(), 300'000'000);
  EXPECT_LT(info.DurationNs(), 2'000'000'000);
}

// ---- failed-test dialog ---------------------------------------------------------------------------------

class UserResponseTest : public ::testing::Test {
 protected:
  // Fixes the scale at 15 twips per pixel, so layouts don't depend on the screen: 120 twips are 8
  // pixels, 300 are 20 and 540 are 36. The destructor sets 0 so the scale does not carry over into
  // other tests.
  UserResponseTest() { Toolbox37::ui::SetTwipsPerPixelOverride(15); }
  ~UserResponseTest() override { Toolbox37::ui::SetTwipsPerPixelOverride(0); }

  // Blocks until the dialog is answered, so queue the answer with WhenModal or set a responder
  // first. `main` comes last here, unlike in Show_, so tests can leave it at its default.
  void Show(int32_t mask, const std::string& sub1 = "Description", const std::string& sub2 = "Advice",
            const std::string& details = "", const std::string& main = "Test Failed [20508.1359]:") {
    dialog_.Show_("Test Failed", QIcon(), main, sub1, sub2, details, mask);
  }
  // `code` is both the button's index in its object name and the value ButtonPressed_ reports: 1
  // End, 2 Retry, 4 Continue, 8 Cancel.
  static QPushButton* Button(QWidget* w, int code) {
    return Find<QPushButton>(w, ("cmdUserButton(" + std::to_string(code) + ")").c_str());
  }

  frm_UserResponse dialog_;
};

TEST_F(UserResponseTest, MaskEnablesItsButtonsAndEnterPressesTheFirstOfRetryContinueEnd) {
  // defaultButton is the first enabled one in the order Retry, Continue, End. Mask 5 is 1 + 4, so
  // Retry is off and Continue (4) is the default; mask 1 leaves only End.
  struct Case {
    int32_t mask;
    bool end, retry, cont;
    int32_t defaultButton;
  };
  // One dialog for all: each showing takes its own mask (mask 5 after 3 makes Continue the default).
  const std::vector<Case> cases{{3, true, true, false, 2}, {5, true, false, true, 4}, {1, true, false, false, 1},
                                {7, true, true, true, 2},  {3, true, true, false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    // Capturing by reference works because Show() returns only after this has run, while `c` is
    // still alive.
    WhenModal([&](QWidget* w) {
      EXPECT_EQ(Button(w, 1)->isEnabled(), c.end);
      EXPECT_EQ(Button(w, 2)->isEnabled(), c.retry);
      EXPECT_EQ(Button(w, 4)->isEnabled(), c.cont);
      // Cancel is enabled although none of the masks contains 8.
      EXPECT_TRUE(Button(w, 8)->isEnabled());
      for (int code : {1, 2, 4, 8}) EXPECT_EQ(Button(w, code)->isDefault(), code == c.defaultButton) << code;
      // Return goes to the window and not to a button, so the result shows which button really
      // acts as the default.
      Key(w, Qt::Key_Return);
    });
    Show(c.mask);
    EXPECT_EQ(dialog_.ButtonPressed_(), c.defaultButton);
    EXPECT_EQ(dialog_.ButtonPressed_(), 0);  // reading resets
    // The window is hidden but kept: Window() is still dereferenced here, unlike in the MRB and
    // high power dialogs, where it is null after the answer.
    EXPECT_FALSE(dialog_.Window()->isVisible());
  }
}

TEST_F(UserResponseTest, EscAndTheCloseBoxGiveCancelWhateverTheMask) {
  const std::vector<std::function<void(QWidget*)>> closes{[](QWidget* w) { Key(w, Qt::Key_Escape); },
                                                          [](QWidget* w) { w->close(); }};
  for (size_t i = 0; i < closes.size(); ++i)
    for (int32_t mask : {1, 7}) {
      // In the trace, 0 stands for Esc and 1 for the close box.
      SCOPED_TRACE(std::to_string(i) + " mask " + std::to_string(mask));
      WhenModal(closes[i]);
      Show(mask);
      EXPECT_EQ(dialog_.ButtonPressed_(), frm_UserResponse::kCancel);
    }
}

TEST_F(UserResponseTest, MaskZeroShowsNothing) {
  // Being asked at all is the failure, so mask 0 has to return before the responder is consulted.
  // The 8 only lets a failing run finish.
  dialog_.SetResponder([](const frm_UserResponse&) -> int32_t {
    ADD_FAILURE() << "shown";
    return 8;
  });
  Show(0);
  // The responder is static and shared by all dialogs of this class, so it must not outlive the
  // test.
  frm_UserResponse::SetResponder(nullptr);
  EXPECT_EQ(dialog_.Window(), nullptr);
  EXPECT_EQ(dialog_.ButtonPressed_(), 0);
}

TEST_F(UserResponseTest, ResponderAnswersAndItsCloseBoxCountsAsCancel) {
  std::vector<int32_t> masks;
  auto old = frm_UserResponse::SetResponder([&](const frm_UserResponse& d) {
    masks.push_back(d.LastShowing().ButtonsEnabledMask);
    // The mask was pushed just before, so size 1 means the first showing. That one answers 4
    // (Continue); the second answers -1, which the dialog turns into 8 (Cancel).
    return masks.size() == 1 ? 4 : -1;
  });
  Show(5);
  EXPECT_EQ(dialog_.ButtonPressed_(), 4);
  Show(3);
  EXPECT_EQ(dialog_.ButtonPressed_(), 8);
  frm_UserResponse::SetResponder(old);
  EXPECT_EQ(masks, (std::vector<int32_t>{5, 3}));
  // A responder replaces the window entirely; none is ever created.
  EXPECT_EQ(dialog_.Window(), nullptr);
}

TEST_F(UserResponseTest, TextsStackAtTheirGapsAndAnAmpersandIsShownOnce) {
  // An empty description: the advice takes the first place, directly below the main text.
  WhenModal([](QWidget* w) {
    auto* main = Find<QLabel>(w, "lblMainText");
    auto* sub0 = Find<QLabel>(w, "lblSubText(0)");
    EXPECT_EQ(sub0->text(), "Fan & compressor: check fuse F1");
    EXPECT_EQ(Find<QLabel>(w, "lblSubText(1)")->text(), "");
    EXPECT_EQ(sub0->textFormat(), Qt::PlainText);
    // A QLabel treats "&" as a shortcut marker only when it has a buddy. Without one, the single
    // "&" in the text is painted as it stands.
    EXPECT_EQ(sub0->buddy(), nullptr);
    // QRect::bottom() is the last row inside the rectangle, so + 1 gives the first row below it.
    // The gap is then 120 twips, 8 pixels at this scale.
    EXPECT_EQ(sub0->y(), main->geometry().bottom() + 1 + ToPixelsY(120));
    // The buttons follow the last text that is filled, here the first place, with no room kept for
    // the empty second one.
    EXPECT_EQ(Button(w, 1)->y(), sub0->geometry().bottom() + 1 + ToPixelsY(300));
    Key(w, Qt::Key_Escape);
  });
  // Two blanks count as an empty description, which is why the advice moves up into lblSubText(0).
  Show(1, "  ", "Fan & compressor: check fuse F1");

  WhenModal([](QWidget* w) {
    auto* sub0 = Find<QLabel>(w, "lblSubText(0)");
    auto* sub1 = Find<QLabel>(w, "lblSubText(1)");
    // Between two filled texts the gap is 180 twips (12 pixels), wider than the 120 below the main
    // text.
    EXPECT_EQ(sub1->y(), sub0->geometry().bottom() + 1 + ToPixelsY(180));
    EXPECT_EQ(Button(w, 1)->y(), sub1->geometry().bottom() + 1 + ToPixelsY(300));
    Key(w, Qt::Key_Escape);
  });
  Show(1, "R&D", "A&&B");
}

TEST_F(UserResponseTest, DetailsCheckBoxGrowsAndShrinksTheWindow) {
  WhenModal([](QWidget* w) {
    auto* check = Find<QCheckBox>(w, "chkShowDetails");
    auto* details = Find<QPlainTextEdit>(w, "txtDetails");
    // With the details closed, the window ends 540 twips (36 pixels) below the buttons. The height
    // is worked out from the button's position, so it holds for texts of other heights too.
    const int closedHeight = Button(w, 1)->geometry().bottom() + 1 + ToPixelsY(540);
    EXPECT_TRUE(check->isVisible());
    EXPECT_FALSE(details->isVisible());
    EXPECT_EQ(w->height(), closedHeight);
    check->click();
    EXPECT_TRUE(details->isVisible());
    // The CR LF passed to Show() comes back as a plain line feed.
    EXPECT_EQ(details->toPlainText(), "line 1\nline 2");
    // Opened, the window ends 300 twips (20 pixels) below the details box instead.
    EXPECT_EQ(w->height(), details->geometry().bottom() + 1 + ToPixelsY(300));
    check->click();
    EXPECT_FALSE(details->isVisible());
    EXPECT_EQ(w->height(), closedHeight);
    check->click();  // left ticked for the next showing
    Key(w, Qt::Key_Escape);
  });
  Show(1, "Description", "Advice", "line 1\r\nline 2");

  // Without details the box stays hidden, even though the check box was left ticked.
  WhenModal([](QWidget* w) {
    EXPECT_FALSE(Find<QCheckBox>(w, "chkShowDetails")->isVisible());
    EXPECT_FALSE(Find<QPlainTextEdit>(w, "txtDetails")->isVisible());
    EXPECT_EQ(w->height(), Button(w, 1)->geometry().bottom() + 1 + ToPixelsY(540));
    Key(w, Qt::Key_Escape);
  });
  Show(1);
}

TEST_F(UserResponseTest, AWideTextWidensTheWindowAndRecentresTheButtons) {
  WhenModal([](QWidget* w) {
    // 7695 twips are 513 pixels, the width when the texts are short enough not to widen the
    // window.
    EXPECT_EQ(w->width(), ToPixelsX(7695));
    Key(w, Qt::Key_Escape);
  });
  Show(1);

  const std::string wide(150, 'W');
  WhenModal([](QWidget* w) {
    auto* sub0 = Find<QLabel>(w, "lblSubText(0)");
    // A text too wide for the normal window sets the width: its right edge plus 480 twips, 32
    // pixels.
    EXPECT_EQ(w->width(), sub0->geometry().right() + 1 + ToPixelsX(480));
    const int groupLeft = Find<QCheckBox>(w, "chkShowDetails")->x();
    const int groupRight = Find<QPlainTextEdit>(w, "txtDetails")->geometry().right() + 1;
    // The group runs from the check box's left edge to the details box's right edge. Whole-pixel
    // positions can put its centre slightly off, hence the tolerance of 1.
    EXPECT_NEAR((groupLeft + groupRight) / 2.0, w->width() / 2.0, 1.0);
    Key(w, Qt::Key_Escape);
  });
  Show(1, wide);
}

// ---- progress window ------------------------------------------------------------------------------------

TEST(TestProgressPercentage, RoundsHalfToEvenAndStopsAt100) {
  struct Case {
    int32_t value, minimum, maximum, percent;
  };
  // Halves go to the even number: 1 of 8 is 12.5 and gives 12, 3 of 8 is 37.5 and gives 38, 5 of 8
  // is 62.5 and gives 62. The minimum only narrows the span: 4 with 2..10 is 4 / 8, so 50. An
  // empty span (5..5) gives 0, and the largest int32 must end at 100 without overflowing.
  const std::vector<Case> cases{{3, 0, 10, 30}, {12, 0, 10, 100}, {1, 0, 8, 12},  {3, 0, 8, 38},
                                {5, 0, 8, 62},  {4, 2, 10, 50},   {7, 5, 5, 0},   {0, 0, 1, 0},
                                {2147483647, 0, 1, 100}};
  for (const Case& c : cases)
    EXPECT_EQ(frm_TestProgress::Percentage(c.value, c.minimum, c.maximum), c.percent)
        << c.value << " of " << c.minimum << ".." << c.maximum;
}

class TestProgressTest : public SoundFixture {
 protected:
  // Show_ disables the window that was active before it, so main_ is shown and made active here.
  // Tracking is installed before that.
  TestProgressTest() {
    Toolbox37::ui::InstallWindowTracking();
    main_.setObjectName("frmMain");
    main_.resize(400, 300);
    main_.show();
    QApplication::setActiveWindow(&main_);
  }
  // Runs while main_ still exists, so a test may end with the progress window up. Calling Quit_
  // when nothing is shown does no harm.
  ~TestProgressTest() override { progress_.Quit_(); }

  // Looked up afresh on each call, because Quit_ unloads the window and a stored pointer would
  // dangle.
  QProgressBar* Bar() { return Find<QProgressBar>(progress_.Window(), "pnlProgress"); }

  QWidget main_;
  frm_TestProgress progress_;
};

TEST_F(TestProgressTest, BarFollowsTheValuesOfARun) {
  // Unlike the dialogs, Show_ returns at once, so the test goes on to work with the open window.
  // The last three arguments are the percentage text, the minimum and the maximum.
  progress_.Show_(0, std::string("Controller Test"), std::string("Testing outputs"), true, 0, 10);
  ASSERT_NE(progress_.Window(), nullptr);
  EXPECT_EQ(progress_.Window()->windowTitle(), "Controller Test");
  EXPECT_EQ(Find<QLabel>(progress_.Window(), "lblText")->text(), "Testing outputs");
  EXPECT_TRUE(Bar()->isTextVisible());
  progress_.Value_(3);
  EXPECT_EQ(Bar()->value(), 30);
  progress_.Value_(12);
  EXPECT_EQ(Bar()->value(), 100);
  progress_.Quit_();

  // Every nullopt falls back to its default; only the maximum, 8, is given.
  progress_.Show_(0, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 8);
  EXPECT_FALSE(Bar()->isTextVisible());  // Quit_ put the settings back
  EXPECT_EQ(Find<QLabel>(progress_.Window(), "lblText")->text(), "Test in progress...");
  EXPECT_EQ(Bar()->value(), 0);
  progress_.Value_(1);
  EXPECT_EQ(Bar()->value(), 12);
  progress_.Value_(3);
  EXPECT_EQ(Bar()->value(), 38);
  EXPECT_EQ(progress_.Percent(), 38);
}

TEST_F(TestProgressTest, TheWindowActiveBeforeIsDisabledUntilQuit) {
  progress_.Quit_();  // never shown: nothing to undo
  EXPECT_TRUE(main_.isEnabled());

  progress_.Show_(0, std::string("Cables Test"));
  EXPECT_FALSE(main_.isEnabled());
  EXPECT_TRUE(progress_.Window()->isVisible());
  progress_.Quit_();
  EXPECT_TRUE(main_.isEnabled());
  EXPECT_EQ(progress_.Window(), nullptr);
  progress_.Quit_();  // twice
  EXPECT_TRUE(main_.isEnabled());
}

TEST_F(TestProgressTest, AnIllegalBarStyleShowsNothingAndDisablesNothing) {
  // The style has to be checked before anything else happens: after the error main_ is still
  // enabled and no window exists.
  EXPECT_TRUE(Toolbox37::testsupport::Raises([&] { progress_.Show_(1, std::string("Relay Board Test")); },
                                              Toolbox37::LibError, "Show_", "Illegal progressbar showstyle!"));
  EXPECT_TRUE(main_.isEnabled());
  EXPECT_EQ(progress_.Window(), nullptr);
  EXPECT_FALSE(progress_.Shown());
}

TEST_F(TestProgressTest, CancelIsSeenByButtonPressedAndNotResetByReading) {
  progress_.Show_(0);
  EXPECT_EQ(progress_.ButtonPressed_(), 0);
  auto* cancel = Find<QPushButton>(progress_.Window(), "cmdCancel");
  // A click waiting in the queue is seen by the next sampling.
  QTimer::singleShot(0, cancel, [cancel] { cancel->click(); });
  EXPECT_EQ(progress_.ButtonPressed_(), 1);
  EXPECT_EQ(progress_.ButtonPressed_(), 1);
  EXPECT_TRUE(progress_.Window()->isVisible());

  // Shown again without Quit_ in between; Show_ alone has to clear the earlier press.
  progress_.Show_(0);  // a new showing clears it
  EXPECT_EQ(progress_.ButtonPressed_(), 0);
  Key(progress_.Window(), Qt::Key_Escape);
  EXPECT_EQ(progress_.ButtonPressed_(), 1);
  progress_.Quit_();
  EXPECT_EQ(progress_.ButtonPressed_(), 0);

  // Close on Cancel: the window goes at once, the press stays seen.
  progress_.Show_(0, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, true);
  // The last argument of Show_, true, asks for closing on Cancel. The click unloads the window, so
  // no pointer into it may be used afterwards.
  Find<QPushButton>(progress_.Window(), "cmdCancel")->click();
  EXPECT_EQ(progress_.Window(), nullptr);
  EXPECT_TRUE(main_.isEnabled());
  // Closing by Cancel keeps the press, whereas Quit_ above cleared it. A test loop can therefore
  // still find out that it was cancelled.
  EXPECT_EQ(progress_.ButtonPressed_(), 1);
}

TEST_F(TestProgressTest, BannerSoundsEachTimeItIsShownAndKeepsTheLayout) {
  progress_.Show_(0, std::string("Relay Board Test"));
  const int plainHeight = progress_.Window()->height();
  auto* banner = Find<QWidget>(progress_.Window(), "pnl_Notification");
  auto* text = Find<QLabel>(progress_.Window(), "lblText");
  EXPECT_FALSE(banner->isVisible());

  progress_.ShowWarning_(true);
  EXPECT_TRUE(banner->isVisible());
  const int warningHeight = progress_.Window()->height();
  EXPECT_GT(text->y(), banner->geometry().bottom());
  // Showing a banner that is already up sounds the warning again but must not add its height a
  // second time.
  progress_.ShowWarning_(true);
  EXPECT_EQ(progress_.Window()->height(), warningHeight);
  EXPECT_EQ(Heard(), Warning(2));

  // Drops the two warnings already checked, so the list below covers only the hiding, which is
  // silent.
  sink_->Clear();
  progress_.ShowWarning_(false);
  EXPECT_FALSE(banner->isVisible());
  EXPECT_EQ(progress_.Window()->height(), plainHeight);
  EXPECT_TRUE(Heard().empty());

  progress_.ShowWarning_(true);
  progress_.Quit_();
  progress_.Show_(0);
  EXPECT_FALSE(progress_.WarningShown());  // Quit_ hid the banner
  EXPECT_FALSE(Find<QWidget>(progress_.Window(), "pnl_Notification")->isVisible());
}

TEST_F(TestProgressTest, NotMovableShowsTheCaptionInsideTheWindow) {
  progress_.Movable_(false);
  progress_.Show_(0, std::string("Controller Test"));
  auto* caption = Find<QLabel>(progress_.Window(), "lblCaption");
  EXPECT_TRUE(caption->isVisible());
  // The caption inside the window gets a trailing blank.
  EXPECT_EQ(caption->text(), "Controller Test ");
  EXPECT_EQ(progress_.Window()->windowTitle(), "");
  // This fixture sets no twips override, so the expected gap goes through ToPixelsY instead of a
  // fixed pixel count.
  EXPECT_EQ(Find<QLabel>(progress_.Window(), "lblText")->y(), caption->height() + ToPixelsY(360));
}

TEST_F(TestProgressTest, ResponderStandsForTheWindow) {
  auto old = frm_TestProgress::SetResponder([](const frm_TestProgress&) -> int16_t { return 1; });
  progress_.Show_(0, std::string("Cables Test"), std::nullopt, std::nullopt, std::nullopt, 4);
  // Put back before ButtonPressed_ is read, so the answer 1 must already belong to this showing.
  frm_TestProgress::SetResponder(old);
  EXPECT_EQ(progress_.Window(), nullptr);
  EXPECT_TRUE(main_.isEnabled());
  EXPECT_EQ(progress_.ButtonPressed_(), 1);
  // Values are still counted without a window: 1 of 4 is 25 percent.
  progress_.Value_(1);
  EXPECT_EQ(progress_.Percent(), 25);
}

// ---- pre-test dialogs -----------------------------------------------------------------------------------

class MRBSelectTest : public ::testing::Test {
 protected:
  MRBSelectTest() {
    // The handler is global and captures this fixture, so the destructor must put the old one back
    // before the members go away.
    oldBox_ = Toolbox37::hooks::SetMsgBoxHandler([this](const Toolbox37::hooks::MsgBoxRequest& r) {
      boxes_.push_back(r);
      // A box nobody planned for fails the test and is answered No, so the run goes on instead of
      // waiting for an operator.
      if (boxAnswers_.empty()) {
        ADD_FAILURE() << "unexpected box: " << r.Text;
        return int32_t{Toolbox37::hooks::mrNo};
      }
      // Answers are used up from the front, one for each box, in the order the test listed them.
      const int32_t answer = boxAnswers_.front();
      boxAnswers_.erase(boxAnswers_.begin());
      return answer;
    });
  }
  ~MRBSelectTest() override {
    Toolbox37::hooks::SetMsgBoxHandler(oldBox_);
    // Responders set by these tests capture their locals by reference, so none may stay behind.
    frm_MRBSelect::SetResponder(nullptr);
  }

  frm_MRBSelect select_;
  std::vector<Toolbox37::hooks::MsgBoxRequest> boxes_;
  std::vector<int32_t> boxAnswers_;
  Toolbox37::hooks::MsgBoxHandler oldBox_;
};

TEST_F(MRBSelectTest, OperatorChoicesGiveTheirResults) {
  struct Case {
    const char* name;
    std::function<void(frm_MRBSelect&)> act;
    int32_t result;
  };
  // Ticking one box clears the other, but clearing a box does not tick its neighbour. A choice
  // counts only with OK: Cancel, or a responder that returns without pressing a button, gives 0
  // even with box 1 ticked.
  const std::vector<Case> cases{
      {"box 1 then box 2, OK", [](frm_MRBSelect& s) { s.chkMRBModel(1, true); s.chkMRBModel(2, true);
         EXPECT_FALSE(s.chkMRBModel(1)); s.cmdOK_Click(); }, 2},
      {"box 1, OK", [](frm_MRBSelect& s) { s.chkMRBModel(1, true); s.cmdOK_Click(); }, 1},
      {"box 2 ticked and cleared, box 1, OK", [](frm_MRBSelect& s) { s.chkMRBModel(2, true);
         s.chkMRBModel(2, false); EXPECT_FALSE(s.chkMRBModel(1)); s.chkMRBModel(1, true); s.cmdOK_Click(); }, 1},
      {"box 1, Cancel", [](frm_MRBSelect& s) { s.chkMRBModel(1, true); s.cmdCancel_Click(); }, 0},
      {"box 1, closed otherwise", [](frm_MRBSelect& s) { s.chkMRBModel(1, true); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frm_MRBSelect::SetResponder([&](frm_MRBSelect& s) {
      // Every showing starts cleared, whatever the one before chose.
      EXPECT_FALSE(s.chkMRBModel(1));
      EXPECT_FALSE(s.chkMRBModel(2));
      c.act(s);
    });
    EXPECT_EQ(select_.Show_(), c.result);
    // Also holds for the last case, where the responder itself never closes the dialog.
    EXPECT_FALSE(select_.Open());
  }
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(MRBSelectTest, OkWithoutAModelAsksWhetherToCancelTheTest) {
  // The first OK is answered No and leaves the dialog open; the second is answered Yes and ends it
  // with 0, no model.
  boxAnswers_ = {Toolbox37::hooks::mrNo, Toolbox37::hooks::mrYes};
  frm_MRBSelect::SetResponder([](frm_MRBSelect& s) {
    s.cmdOK_Click();
    EXPECT_TRUE(s.Open());  // No: another choice
    s.cmdOK_Click();
    EXPECT_FALSE(s.Open());
  });
  EXPECT_EQ(select_.Show_(), 0);
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[0].Text, "No MRB model selected!        \n\nCancel test?");
  EXPECT_EQ(boxes_[0].Title, "MRB Model Select");
  // The second button of a Yes/No box is No, so a hasty Enter does not cancel the test.
  EXPECT_EQ(boxes_[0].Style,
            Toolbox37::hooks::mbYesNo | Toolbox37::hooks::mbQuestion | Toolbox37::hooks::mbDefaultButton2);
}

TEST_F(MRBSelectTest, WindowBoxesExcludeEachOtherAndTheCloseBoxGivesNoModel) {
  WhenModal([](QWidget* w) {
    EXPECT_EQ(w->windowTitle(), "MRB Model Select");
    auto* one = Find<QCheckBox>(w, "chkMRBModel(1)");
    auto* two = Find<QCheckBox>(w, "chkMRBModel(2)");
    EXPECT_EQ(one->text(), "RZV1500 / RZ-5000 up to     (but not including) HW rev. X");
    EXPECT_EQ(two->text(), "RZ-5000 HW rev. X and onwards ");
    one->click();
    two->click();
    EXPECT_FALSE(one->isChecked());
    EXPECT_TRUE(two->isChecked());
    Find<QPushButton>(w, "cmdOK")->click();
  });
  EXPECT_EQ(select_.Show_(), 2);
  EXPECT_EQ(select_.Window(), nullptr);  // unloaded when answered

  WhenModal([](QWidget* w) {
    // The window was unloaded after the first answer, and the tick on box 2 must not come back
    // with the new one.
    EXPECT_FALSE(Find<QCheckBox>(w, "chkMRBModel(2)")->isChecked());
    Find<QCheckBox>(w, "chkMRBModel(1)")->click();
    w->close();
  });
  // Box 1 was ticked, yet the close box still gives 0.
  EXPECT_EQ(select_.Show_(), 0);
}

class WarningHighPowerTest : public SoundFixture {
 protected:
  frm_WarningHighPower warning_;
};

TEST_F(WarningHighPowerTest, WarnsWithSoundAndTakesTheAnswer) {
  struct Case {
    const char* name;
    std::function<void(QWidget*)> answer;
    bool cancel;
  };
  // Continue comes again after Cancel to show that the cancel flag is not carried over from the
  // showing before.
  const std::vector<Case> cases{
      {"Continue", [](QWidget* w) { Find<QPushButton>(w, "cmdUserResponse(0)")->click(); }, false},
      {"Cancel", [](QWidget* w) { Find<QPushButton>(w, "cmdUserResponse(1)")->click(); }, true},
      {"Continue again", [](QWidget* w) { Find<QPushButton>(w, "cmdUserResponse(0)")->click(); }, false},
      {"close box", [](QWidget* w) { w->close(); }, true},
      {"Esc", [](QWidget* w) { Key(w, Qt::Key_Escape); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each showing must sound exactly one warning, so the previous one is dropped first.
    sink_->Clear();
    WhenModal([&](QWidget* w) {
      EXPECT_EQ(w->windowTitle(), "   ");
      EXPECT_EQ(Heard(), Warning(1));  // right after the window came up
      c.answer(w);
    });
    warning_.Show_();
    EXPECT_EQ(warning_.CancelActivated_(), c.cancel);
    EXPECT_EQ(warning_.Window(), nullptr);
  }
}

TEST_F(WarningHighPowerTest, AWaveThatCannotPlayStillLeavesTheAttentionPatterns) {
  Toolbox37::detail::LibState::Get().ClientGlobalObject = nullptr;  // no program resources at all
  auto old = frm_WarningHighPower::SetResponder([](frm_WarningHighPower& w) {
    // With a responder there is no window whose timer could fire, so the one-shot's work is called
    // by hand.
    w.tmrRunOnce_Timer();
    return frm_WarningHighPower::kCloseBox;
  });
  warning_.Show_();
  frm_WarningHighPower::SetResponder(old);
  EXPECT_TRUE(warning_.CancelActivated_());
  std::vector<std::string> expected = Warning(1);
  // The first entry is the wave, which can't be found without program resources. The two attention
  // patterns after it must still be heard.
  expected.erase(expected.begin());
  EXPECT_EQ(Heard(), expected);
}

}  // namespace
}  // namespace RZ5KTest::testsupport
