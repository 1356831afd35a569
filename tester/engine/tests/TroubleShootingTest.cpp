// The offline troubleshooting wizard: its item tree, the paths through it and their reports, the line-status ticks,
// and the window itself on the offscreen screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/RecordingSink.h"
#include "tester/common/TesterUtl.h"
#include "tester/engine/frm_TroubleShooting.h"
#include "tester/engine/tests/EngineTestSupport.h"
#include "tester/testsupport/ScriptedOperator.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/ToneSink.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Sound.h"
#include "toolbox/ui/ControlWidgets.h"
#include "toolbox/ui/DialogSupport.h"

namespace RZ5KTest::testsupport {
namespace {

using Toolbox37::hooks::mrNo;
using Toolbox37::hooks::mrYes;

// The keys of the item set, in the order they are added.
const std::vector<std::string> kKeys{"#0001", "#0002", "#0003", "#0006", "#0007", "#0012", "#0013",
                                     "#0014", "#0015", "#0024", "#0025", "#0026", "#0027", "#0028",
                                     "#0029", "#0031", "#0050", "#0051", "#0056", "#0057", "*ConfirmReport"};
// The four shapes an item can take. TheItemSetIsWhole switches on them to decide which colour,
// buttons, targets and flags an item must have.
enum class Kind { kQuestion, kConclusion, kToDo, kConfirmation };
// Expected kind of each key. The lookup uses at(), which throws for an absent key, so a key added
// to kKeys needs an entry here too.
const std::map<std::string, Kind> kKinds{
    {"#0001", Kind::kQuestion},   {"#0002", Kind::kConclusion}, {"#0003", Kind::kQuestion},
    {"#0006", Kind::kQuestion},   {"#0007", Kind::kQuestion},   {"#0012", Kind::kQuestion},
    {"#0013", Kind::kQuestion},   {"#0014", Kind::kQuestion},   {"#0015", Kind::kQuestion},
    {"#0024", Kind::kConclusion}, {"#0025", Kind::kQuestion},   {"#0026", Kind::kConclusion},
    {"#0027", Kind::kToDo},       {"#0028", Kind::kQuestion},   {"#0029", Kind::kToDo},
    {"#0031", Kind::kToDo},       {"#0050", Kind::kConclusion}, {"#0051", Kind::kToDo},
    {"#0056", Kind::kConclusion}, {"#0057", Kind::kToDo},       {"*ConfirmReport", Kind::kConfirmation}};

const std::string kCrLf = "\r\n";
// The question texts are compared character by character in the reports, so the CRLF pairs, the
// blank lines and the indent before "Note:" count.
const std::string k0014 =
    "Please check:\r\n\r\n1) Power switch is OK and set to ON. Yes/No?\r\n\r\n2) Low voltage AC supply (transformer) "
    "is verified OK. Yes/No?\r\n\r\n3) Fuse for low voltage AC supply (transformer) is verified OK. Yes/No?\r\n\r\n4) "
    "Main fuse(s) on controller verified OK. Yes/No?\r\n   Note: Not accessible on some controllers. In that case, "
    "ignore this item.\r\n\r\nCould you answer Yes to ALL?";
const std::string k0015 =
    "Please check:\r\n\r\n1) Power to container unit verified OK. Yes/No?\r\n\r\n2) Circuit breaker set to ON. "
    "Yes/No?\r\n\r\nCould you answer Yes to BOTH?";
const std::string k0028 =
    "Please check:\r\n\r\n1) Interconnecting cable P2 (37-pole sub-D) is verified OK. Yes/No?\r\n\r\n2) "
    "Interconnecting cable P2 (37-pole sub-D) is properly connected in both ends. Yes/No?\r\n\r\n3) Insertion test "
    "cable (37-pole sub-D) is verified OK. Yes/No?\r\n\r\n4) Insertion test cable (37-pole sub-D) is properly "
    "connected in both ends. Yes/No?\r\n\r\nCould you answer Yes to ALL?";
// Only the part of the item that goes into the report. On the screen a tip follows it, which the
// report leaves out.
const std::string kCheckLed = "Check controller:\r\nDoes the red reset-indicator LED blink?";
const std::string kCheckLight = "Check controller:\r\nIs there any light in LED display or text in LCD display?";
const std::string kCheckMrb = "Check MRB:\r\nIs there light in the red LED beside connector J15?";
const std::string kPowerSupply = "Conclusion:\r\nController faulty - Internal power supply probably defective.";

// Report block of one answered question: the text, a line such as ">>> No", then an empty line. A
// conclusion has no answer line and ends with a single CRLF, which is why the tests append kCrLf
// to it by hand.
std::string Answered(const std::string& text1, const std::string& answer) {
  return text1 + kCrLf + ">>> " + answer + kCrLf + kCrLf;
}

// Drives the wizard without a window: Show_ hands the wizard to the responder, which runs the
// script_ of the test. A script that returns while the showing is still open has the same effect
// as the close box.
class TroubleShootingTest : public ::testing::Test {
 protected:
  // The responder is shared by the whole class frm_TroubleShooting, so the one that was set before
  // is kept for the destructor. Reading script_ at call time lets a test change its script between
  // two showings.
  TroubleShootingTest() {
    old_ = frm_TroubleShooting::SetResponder([this](frm_TroubleShooting& w) {
      if (script_) script_(w);
    });
    // Each poll takes one queued status. With an empty queue the value passed in is left as it is,
    // so tests that tick must queue their statuses first.
    wizard_.GetTransmissionStatus.Connect([this](int32_t& status) {
      if (!statuses_.empty()) {
        status = statuses_.front();
        statuses_.pop_front();
      }
    });
  }
  // The installed responder captures this, so it has to be replaced before the members go. The
  // body of a destructor runs ahead of their destruction.
  ~TroubleShootingTest() override { frm_TroubleShooting::SetResponder(std::move(old_)); }

  // Presses the buttons: 0 / 1 for cmdButton, 'B' for Back.
  static void Press(frm_TroubleShooting& w, const std::string& presses) {
    // On a question 0 is Yes and 1 is No; on a conclusion 0 is the only button; on the
    // confirmation 0 confirms and 1 rejects. Any character other than 'B' is taken as a digit.
    for (char c : presses) {
      if (c == 'B')
        w.cmdBack_Click();
      else
        w.cmdButton_Click(c - '0');
    }
  }
  // Index -1 gives the last item of the walked list, which is the one on the screen.
  std::string CurrentKey() const { return wizard_.WizardList->UserItem(-1)->Key; }

  frm_TroubleShooting wizard_;
  std::function<void(frm_TroubleShooting&)> script_;
  std::deque<int32_t> statuses_;
  frm_TroubleShooting::Responder old_;
  Toolbox37::ScopedClock clock_{std::make_shared<Toolbox37::VirtualTimeSource>()};
  // Declared ahead of sinkScope_, because members are initialised in declaration order and the
  // scope is built from this pointer.
  std::shared_ptr<sim::RecordingSink> sink_ = std::make_shared<sim::RecordingSink>();
  Toolbox37::sound::ScopedSink sinkScope_{sink_};
};

TEST_F(TroubleShootingTest, TheWorkedPathGivesItsReport) {
  script_ = [this](frm_TroubleShooting& w) {
    EXPECT_EQ(CurrentKey(), "#0001");
    EXPECT_EQ(w.txtText(), kCheckLed + "\r\n\r\n\r\nTip:\r\nReset-indicator LED is located on right side of the "
                                       "controller.");
    // No, No, No, Yes, Yes, Yes walks #0001, #0003, #0007, #0015, #0014, #0028 and ends on #0056.
    // Yes leads from n to 2n and No to 2n+1, except that #0015 Yes joins #0014.
    Press(w, "111000");
    EXPECT_EQ(CurrentKey(), "#0056");
    Press(w, "0");  // "&Make Report"
    EXPECT_EQ(CurrentKey(), "*ConfirmReport");
    EXPECT_EQ(w.ButtonCaption(0), "I &Confirm");
    EXPECT_EQ(w.ButtonCaption(1), "I &Reject");
    Press(w, "0");  // "I &Confirm"
    EXPECT_FALSE(w.Open());
  };
  wizard_.Show_();
  // Blocks follow the order of the walk, not of the keys, so #0015 stands before #0014. The
  // confirmation item adds nothing of its own.
  const std::string expected = Answered(kCheckLed, "No") + Answered(kCheckLight, "No") + Answered(kCheckMrb, "No") +
                               Answered(k0015, "Yes") + Answered(k0014, "Yes") + Answered(k0028, "Yes") +
                               kPowerSupply + kCrLf;
  EXPECT_EQ(wizard_.ReportText(), expected);
  EXPECT_FALSE(wizard_.CancelPressed_());
}

TEST_F(TroubleShootingTest, BackStepsBackAndALeftBranchLeavesTheReport) {
  script_ = [this](frm_TroubleShooting& w) {
    // Back on the first item has nowhere to go: the list keeps its one entry.
    Press(w, "B");
    EXPECT_EQ(w.WizardList->UserListCount(), 1);
    EXPECT_EQ(CurrentKey(), "#0001");
    Press(w, "1B");  // "#0001" No, back: the answer stays until answered again
    EXPECT_EQ(CurrentKey(), "#0001");
    // The old answer is still stored, yet the buttons are offered again, so the question can be
    // answered differently.
    EXPECT_EQ(w.WizardList->UserItem(-1)->UserResponse, "No");
    EXPECT_EQ(w.ButtonCaption(0), "&Yes");
    EXPECT_EQ(w.TextBackColor(), 0xC0FFFF);
    Press(w, "111");  // "#0001", "#0003", "#0007" No: "#0015"
    EXPECT_EQ(CurrentKey(), "#0015");
    // #0007 Yes gives 2 * 7 = 14. The new answer replaces the earlier No, and #0015, left by Back
    // before it was answered, drops out of the path.
    Press(w, "B0");  // back to "#0007", Yes: straight to "#0014"
    EXPECT_EQ(CurrentKey(), "#0014");
    Press(w, "000");  // "#0014" Yes, "#0028" Yes, "&Make Report"
    EXPECT_EQ(CurrentKey(), "*ConfirmReport");
    EXPECT_EQ(w.TextBackColor(), 0xDBFCFD);
    Press(w, "B");  // back to the conclusion, and the report made again
    EXPECT_EQ(CurrentKey(), "#0056");
    EXPECT_EQ(w.ButtonCaption(0), "&Make Report");
    EXPECT_FALSE(w.ButtonVisible(1));
    // The first press makes the report again, the second confirms it. Without the second the
    // showing would end with an empty text.
    Press(w, "00");
  };
  wizard_.Show_();
  // #0007 now counts as Yes and there is no block for #0015. Making the report twice must not
  // double its blocks either.
  EXPECT_EQ(wizard_.ReportText(), Answered(kCheckLed, "No") + Answered(kCheckLight, "No") +
                                      Answered(kCheckMrb, "Yes") + Answered(k0014, "Yes") + Answered(k0028, "Yes") +
                                      kPowerSupply + kCrLf);
}

TEST_F(TroubleShootingTest, EndingsWithoutAConfirmedReportGiveAnEmptyText) {
  // Traces: "10110" goes #0001 No, #0003 Yes, #0006 No, #0013 No to the to-do item #0027, whose OK
  // exits. "001" goes #0001 Yes to the conclusion #0002, makes the report and rejects it.
  const std::vector<std::pair<std::string, std::string>> endings{
      {"10110", "To do: #0003 Yes, #0006 No, #0013 No, OK"},
      {"001", "conclusion, Make Report, I Reject"},
      {"", "the close box (the showing left open)"},
  };
  for (const auto& [presses, what] : endings) {
    SCOPED_TRACE(what);
    // Holds a reference into endings, which outlives the Show_ below.
    script_ = [&keys = presses](frm_TroubleShooting& w) { Press(w, keys); };
    wizard_.Show_();
    EXPECT_EQ(wizard_.ReportText(), "");
    EXPECT_FALSE(wizard_.Open());
  }
  // Cancel on the confirmation: the report has been made by then, but without I Confirm it must
  // not come out.
  script_ = [](frm_TroubleShooting& w) {
    Press(w, "00");
    w.cmdCancel_Click();
  };
  wizard_.Show_();
  EXPECT_EQ(wizard_.ReportText(), "");
  // A new showing starts afresh: no answers left from before.
  script_ = [](frm_TroubleShooting& w) {
    // The script before answered #0001 with Yes, so an answer surviving in the definitions would
    // show up here.
    EXPECT_EQ(w.WizardList->DefinitionItem("#0001")->UserResponse, "");
    EXPECT_EQ(w.WizardList->UserListCount(), 1);
  };
  wizard_.Show_();
}

// Feeds one status per tick and checks what the window shows after each. The counts run on through
// the table, so the order of the rows matters.
TEST_F(TroubleShootingTest, TicksShowTheLineStatusAndCountTheOnlinePolls) {
  struct Tick {
    int32_t status;
    const char* caption;
    int32_t color;  // 0x00BBGGRR
    int32_t total, online;
    const char* attention;  // "" hidden
  };
  // Only status 0 raises the online count, while each tick raises the total. The shade alternates
  // between ticks: Online is 0x00C000 at tick 3 and 0x00FF00 at tick 4, Offline 0x0000FF at tick 5
  // and 0xC0C0FF at tick 6. The attention text appears with the first online poll and stays
  // through later offline ones.
  const std::vector<Tick> ticks{
      {-1, "Offline", 0x0000FF, 1, 0, ""},
      {-2, "Connecting...", 0x00C0C0, 2, 0, ""},
      {0, "Online", 0x00C000, 3, 1, "Controller has been online in 1 out of 3 transmissions"},
      {0, "Online", 0x00FF00, 4, 2, "Controller has been online in 2 out of 4 transmissions"},
      {-1, "Offline", 0x0000FF, 5, 2, "Controller has been online in 2 out of 5 transmissions"},
      {-1, "Offline", 0xC0C0FF, 6, 2, "Controller has been online in 2 out of 6 transmissions"},
  };
  script_ = [&](frm_TroubleShooting& w) {
    EXPECT_EQ(w.LineStatusCaption(), "-  -  -  -");
    // 5 is the value held before the first poll. It differs from the three line statuses -1, -2
    // and 0.
    EXPECT_EQ(w.CommStatus_(), 5);
    for (const Tick& t : ticks) {
      SCOPED_TRACE(t.total);
      // Queued just before its tick, so the handler finds exactly one entry and the queue is empty
      // again afterwards.
      statuses_.push_back(t.status);
      w.tmrTimer_Timer();
      EXPECT_EQ(w.LineStatusCaption(), t.caption);
      EXPECT_EQ(w.LineStatusBackColor(), t.color);
      EXPECT_EQ(w.CommStatus_(), t.status);
      EXPECT_EQ(w.TotalCount(), t.total);
      EXPECT_EQ(w.OnlineCount(), t.online);
      // Visibility follows from the table: a row without a text expects the attention frame
      // hidden.
      EXPECT_EQ(w.AttentionOnlineVisible(), std::string(t.attention) != "");
      EXPECT_EQ(w.AttentionOnlineText(), t.attention);
    }
  };
  wizard_.Show_();
  // The next showing starts the counts again.
  script_ = [](frm_TroubleShooting& w) {
    EXPECT_EQ(w.TotalCount(), 0);
    EXPECT_EQ(w.CommStatus_(), 5);
    EXPECT_FALSE(w.AttentionOnlineVisible());
  };
  wizard_.Show_();
}

TEST_F(TroubleShootingTest, AStatusOutsideTheThreeIsAnInternalError) {
  // 5, the value that stands for "not polled yet", has an error number of its own when a poll
  // delivers it. 3 gives the general one, as 7 does in the window test.
  for (auto [status, text] : {std::pair{3, "SW-Err 105732"}, std::pair{5, "SW-Err 105744"}}) {
    // The init-captures copy the pair, so the script does not depend on the loop variables. The
    // error is caught inside the script, which then returns with the showing still open.
    script_ = [&, status = status, text = text](frm_TroubleShooting& w) {
      statuses_.push_back(status);
      ExpectTesterError([&] { w.tmrTimer_Timer(); }, text, "");
    };
    wizard_.Show_();
  }
}

TEST_F(TroubleShootingTest, AControllerOnlineNowAndThenIsFlaggedBeforeTheReportIsConfirmed) {
  // The box uses bare line feeds where the report uses CRLF, and it gives the counts at the moment
  // of confirming: three polls, one of them online. The run of spaces is part of the compared
  // text.
  const std::string question =
      "Periodic offline error!\n\nController has been online in 1 out of 3 transmissions.\n\nPlease check cables and "
      "connectors thoroughly for loose connections before making a report.       \n\n\nPress 'Yes' to make report "
      "anyway.\nPress 'No' to continue troubleshooting (RECOMMENDED).\n\n";
  ScriptedOperator op;
  // Answers are used up in order: No for the first press of I Confirm, Yes for the second.
  op.Answer("Attention", mrNo).Answer("Attention", mrYes);
  script_ = [&](frm_TroubleShooting& w) {
    // Offline, then online: one of two polls by the time the report is made.
    statuses_ = {-1, 0};
    w.tmrTimer_Timer();
    w.tmrTimer_Timer();
    Press(w, "0");  // "#0001" Yes, then "&Make Report"
    Press(w, "0");
    statuses_ = {-1};
    w.tmrTimer_Timer();  // the counts after the report was made do not change it
    // Counted right before the press, so only the tones of the attention signal enter the
    // difference.
    const size_t tonesBefore = sink_->Tones().size();
    Press(w, "0");  // "I &Confirm": No keeps the confirmation on the screen
    EXPECT_TRUE(w.Open());
    EXPECT_EQ(CurrentKey(), "*ConfirmReport");
    // The signal has to sound three times. Integer division followed by multiplying back proves
    // the number divisible by 3: 6 tones give 2 and 3 * 2 = 6, but 7 also give 2 and fail. The
    // check for more than zero is needed because silence would pass the other one.
    const size_t onePlay = (sink_->Tones().size() - tonesBefore) / 3;
    EXPECT_GT(onePlay, 0u);
    EXPECT_EQ(sink_->Tones().size() - tonesBefore, 3 * onePlay);
    // The same question comes up again, is answered Yes this time, and the report is released.
    Press(w, "0");
  };
  wizard_.Show_();
  // The attention block keeps the counts from the moment the report was made, 1 out of 2, although
  // the question already says 1 out of 3.
  const std::string report = ">>> Attention <<<\r\nPeriodic offline error:\r\nController has been online in 1 out of 2 "
                             "transmissions.\r\n\r\n" +
                             Answered(kCheckLed, "Yes") + "Conclusion:\r\nController faulty - Resetting.\r\n";
  EXPECT_EQ(wizard_.ReportText(), report);
  // Must stop the test on a mismatch, as the next line indexes the transcript.
  ASSERT_EQ(op.Transcript().size(), 2u);
  EXPECT_EQ(op.Transcript()[0], "box Attention: " + question + " -> 7");

  // Online only after the report was made: no attention block, but still the question.
  op.Answer("Attention", mrYes);
  // The single poll is online and comes after Make Report. One online poll out of one is enough
  // for the question, but the finished report stays as it was.
  script_ = [&](frm_TroubleShooting& w) {
    Press(w, "00");
    statuses_ = {0};
    w.tmrTimer_Timer();
    Press(w, "0");
  };
  wizard_.Show_();
  EXPECT_EQ(wizard_.ReportText(), Answered(kCheckLed, "Yes") + "Conclusion:\r\nController faulty - Resetting.\r\n");
  // The transcript runs on over both showings: two boxes from the first, one from this.
  EXPECT_EQ(op.Transcript().size(), 3u);
}

// Checks the definitions without pressing a button: links, colours, captions and flags by rule,
// the full texts against a golden file.
TEST_F(TroubleShootingTest, TheItemSetIsWhole) {
  std::string snapshot;
  script_ = [&](frm_TroubleShooting& w) {
    // A failing ASSERT leaves only the lambda, not the test. The snapshot then stays empty and the
    // golden comparison below reports a difference too.
    ASSERT_EQ(w.WizardList->DefinitionListCount(), static_cast<int32_t>(kKeys.size()));
    // Targets that end the showing instead of naming another item. Only items with Finish set may
    // use them, and those items may use nothing else.
    const std::vector<std::string> commands{"*Exit", "*ReportConfirmed", "*ReportRejected"};
    for (const std::string& key : kKeys) {
      SCOPED_TRACE(key);
      const auto item = w.WizardList->DefinitionItem(key);
      EXPECT_EQ(item->Key, key);
      EXPECT_EQ(item->Text1.find('*'), std::string::npos);
      EXPECT_EQ(item->UserResponse, "");
      const std::vector<std::string> targets{item->Button1_KeyNext, item->Button2_KeyNext};
      for (size_t i = 0; i < targets.size(); ++i) {
        // A button without a caption is not offered, so its target is not checked. Conclusions and
        // to-do items have no second button.
        if ((i == 0 ? item->Button1_Text : item->Button2_Text).empty()) continue;
        if (item->Finish)
          EXPECT_NE(std::find(commands.begin(), commands.end(), targets[i]), commands.end()) << targets[i];
        else
          EXPECT_NO_THROW(w.WizardList->DefinitionItem(targets[i])) << targets[i];
      }
      switch (kKinds.at(key)) {
        case Kind::kQuestion: {
          EXPECT_EQ(item->BackColor, 0xC0FFFF);
          EXPECT_EQ(item->Button1_Text + "/" + item->Button2_Text, "&Yes/&No");
          EXPECT_TRUE(item->ApplyUserResponse);
          EXPECT_FALSE(item->Finish);
          // The yes-child is 2n and the no-child 2n+1, except "#0015" Yes, which joins "#0014".
          const int n = std::stoi(key.substr(1));
          // Pads to four digits: 28 becomes "#0028". It holds for numbers up to 9999, since the
          // pad length is unsigned; the largest formed here is 2 * 28 + 1 = 57.
          auto keyOf = [](int k) { return "#" + std::string(4 - std::to_string(k).size(), '0') + std::to_string(k); };
          // By the rule #0015 Yes would lead to #0030, which is not in the set.
          EXPECT_EQ(item->Button1_KeyNext, key == "#0015" ? "#0014" : keyOf(2 * n));
          EXPECT_EQ(item->Button2_KeyNext, keyOf(2 * n + 1));
          break;
        }
        case Kind::kConclusion:
          EXPECT_EQ(item->BackColor, 0xFFFFC0);
          EXPECT_EQ(item->Button1_Text + ">" + item->Button1_KeyNext, "&Make Report>*ConfirmReport");
          EXPECT_EQ(item->Button2_Text, "");
          EXPECT_FALSE(item->ApplyUserResponse || item->Finish);
          // 13 is the length of "Conclusion:" plus CRLF.
          EXPECT_EQ(item->Text1.substr(0, 13), "Conclusion:\r\n");
          break;
        case Kind::kToDo:
          EXPECT_EQ(item->BackColor, 0xFFFFC0);
          EXPECT_EQ(item->Button1_Text + ">" + item->Button1_KeyNext, "&OK>*Exit");
          EXPECT_EQ(item->Button2_Text, "");
          EXPECT_TRUE(item->Finish && !item->ApplyUserResponse);
          EXPECT_EQ(item->Text1.substr(0, 7), "To do:\r");
          break;
        case Kind::kConfirmation:
          EXPECT_EQ(item->BackColor, 0xDBFCFD);
          EXPECT_EQ(item->Button1_Text + ">" + item->Button1_KeyNext + " " + item->Button2_Text + ">" +
                        item->Button2_KeyNext,
                    "I &Confirm>*ReportConfirmed I &Reject>*ReportRejected");
          EXPECT_TRUE(item->Finish && !item->ApplyUserResponse);
          // 36 dashes, the 8 characters of " Report ", 36 dashes and CRLF make 82. The text has to
          // end with this line; a shorter text makes substr throw.
          EXPECT_EQ(item->Text1.substr(item->Text1.size() - 82),
                    std::string(36, '-') + " Report " + std::string(36, '-') + "\r\n");
          break;
      }
      // Items are written in the order of kKeys, so reordering that list changes the golden text.
      // Text2 is checked nowhere else in this loop.
      snapshot += "[" + key + "]\r\nText1:\r\n" + item->Text1 + "\r\nText2:\r\n" + item->Text2 + "\r\n\r\n";
    }
  };
  wizard_.Show_();
  ExpectSameAsGolden(snapshot, "troubleshooting_items.txt");
}

// ---- the window ----

class TroubleShootingWindowTest : public ::testing::Test {
 protected:
  // An hour in milliseconds: the dialog's timer is active but does not fire during a test. Ticks
  // come only from the test itself, which makes the number of polls predictable.
  TroubleShootingWindowTest() { Toolbox37::ui::SetDialogTimerIntervalOverride(3'600'000); }
  ~TroubleShootingWindowTest() override { Toolbox37::ui::SetDialogTimerIntervalOverride(0); }

  static QPushButton* Button(const char* name) {
    QDialog* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    return w ? w->findChild<QPushButton*>(name) : nullptr;
  }
  frm_TroubleShooting wizard_;
};

TEST_F(TroubleShootingWindowTest, TheOperatorWalksAPathOnTheScreen) {
  int32_t polls = 0;
  wizard_.GetTransmissionStatus.Connect([&](int32_t& status) {
    ++polls;
    status = -1;
  });
  std::vector<std::string> seen;
  // Queued before Show_, because Show_ does not return while the dialog is open. The dialog's
  // event loop then runs the lambda.
  QTimer::singleShot(0, [&] {
    QDialog* w = wizard_.Window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), "frm_TroubleShooting");
    EXPECT_EQ(w->windowTitle(), "Offline Troubleshooting");
    auto* timer = w->findChild<QTimer*>("tmrTimer");
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    // QTimer::timeout is a private signal that other code cannot emit, hence the call by name. The
    // direct connection runs the tick before the next line, so the caption can be checked at once.
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
    auto* status = w->findChild<Toolbox37::ui::SSPanel*>("pnlLineStatus");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->Caption(), "Offline");
    auto* text = w->findChild<QPlainTextEdit*>("txtText");
    ASSERT_NE(text, nullptr);
    // Three texts are collected: the first question, the one after No, and the one after Back.
    seen.push_back(text->toPlainText().toStdString());
    EXPECT_TRUE(w->findChild<QFrame*>("fraAttentionOnline")->isHidden());
    w->findChild<QPushButton*>("cmdButton(1)")->click();  // "#0001" No
    seen.push_back(text->toPlainText().toStdString());
    w->findChild<QPushButton*>("cmdBack")->click();
    seen.push_back(text->toPlainText().toStdString());
    w->findChild<QPushButton*>("cmdButton(0)")->click();  // Yes: the conclusion, one button
    EXPECT_TRUE(w->findChild<QPushButton*>("cmdButton(1)")->isHidden());
    EXPECT_EQ(w->findChild<QPushButton*>("cmdButton(0)")->text(), "&Make Report");
    // The same button serves both steps: its first click makes the report, the next one confirms
    // it, and that lets Show_ return.
    w->findChild<QPushButton*>("cmdButton(0)")->click();
    w->findChild<QPushButton*>("cmdButton(0)")->click();  // I Confirm
  });
  wizard_.Show_();
  EXPECT_EQ(wizard_.Window(), nullptr);
  // Just the tick fired by hand, so opening the window does not poll by itself.
  EXPECT_EQ(polls, 1);
  ASSERT_EQ(seen.size(), 3u);
  // The edit returns each CRLF as one line feed: 18 characters for the first line and 39 for the
  // question make 57. The tip that follows is cut off.
  EXPECT_EQ(seen[0].substr(0, 57), "Check controller:\nDoes the red reset-indicator LED blink?");
  EXPECT_EQ(seen[1].substr(0, 18), "Check controller:\n");
  // Both questions begin with "Check controller:", so the prefix alone would not prove that the
  // text changed.
  EXPECT_NE(seen[1], seen[0]);
  EXPECT_EQ(seen[2], seen[0]);
  // The only poll was offline, so there is neither an attention block nor a question box to
  // answer.
  EXPECT_EQ(wizard_.ReportText(), Answered(kCheckLed, "Yes") + "Conclusion:\r\nController faulty - Resetting.\r\n");
}

TEST_F(TroubleShootingWindowTest, TheCloseBoxEndsWithoutAReportAndAnErrorOfATickIsRaisedByShow) {
  QTimer::singleShot(0, [&] { wizard_.Window()->close(); });
  wizard_.Show_();
  EXPECT_EQ(wizard_.ReportText(), "");

  wizard_.GetTransmissionStatus.Connect([](int32_t& status) { status = 7; });
  // The tick fails inside the dialog's event loop, yet the error has to reach the caller of Show_,
  // with the window already gone.
  QTimer::singleShot(0, [&] {
    QMetaObject::invokeMethod(wizard_.Window()->findChild<QTimer*>("tmrTimer"), "timeout", Qt::DirectConnection);
  });
  ExpectTesterError([&] { wizard_.Show_(); }, "SW-Err 105732", "");
  EXPECT_EQ(wizard_.Window(), nullptr);
}

}  // namespace
}  // namespace RZ5KTest::testsupport
