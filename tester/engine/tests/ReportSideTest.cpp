// The report side of the run control: status display, controller display, general information, report data
// confirmation with the automatic save, the report toolbar's actions, the log details and the keyboard/display
// report. The operator is scripted; the controller is the simulated one on the virtual clock.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "sim/RecordingSink.h"
#include "tester/engine/cls_TestLog.h"
#include "tester/engine/cls_Test_Main.h"
#include "tester/engine/frm_MakeReport.h"
#include "tester/engine/frm_TestFinish.h"
#include "tester/engine/frm_TestLogDetails.h"
#include "tester/engine/tests/EngineTestSupport.h"
#include "tester/testsupport/Fakes.h"
#include "tester/testsupport/ScriptedOperator.h"
#include "tester/testsupport/SimBench.h"
#include "toolbox/core/ToneSink.h"

namespace RZ5KTest::testsupport {

// Reaches the run control's private report steps and its controller information.
class ReportSideProbe {
 public:
  // Keeps a reference and owns nothing, so the run control has to outlive the probe. The fixture
  // declares ctm_ ahead of probe_ for that reason.
  explicit ReportSideProbe(cls_Test_Main& ctm) : ctm_(ctm) {}
  // Status 0 announces a running test and status 1 a finished one. Status 1 reads the result from
  // the type's log, so that log must have been finished first.
  void ShowTestStatus(int32_t status, int32_t type) { ctm_.zShowTestStatus(status, type); }
  void ShowResultOnControllerLcd(const std::string& text, int32_t type, int32_t code) {
    ctm_.zShowResultOnControllerLcd(text, type, code);
  }
  // The result tells whether the operator backed out: true after Cancel, false once the form was
  // confirmed. A failed save also gives false, so callers must look at the report path to learn
  // whether a file was written.
  bool ConfirmReportDataAndSave(int32_t type, const std::string& prefix, int32_t sound) {
    return ctm_.zConfirmReportDataAndSave(type, prefix, sound);
  }
  // The id goes straight into an array index without a range check. The tests use slot 5 for the
  // controller ID and slot 6 for the container ID.
  void Info(int32_t id, const std::string& text) { ctm_.controllerInfo_[static_cast<size_t>(id)] = text; }

 private:
  cls_Test_Main& ctm_;
};

namespace {

using Sink = sim::RecordingSink;

// What sounded, by name: "bip" (760 Hz), "notify", "ok" (two tones), "error".
std::vector<std::string> Sounds(const Sink& sink) {
  // Turns the recorded tones into names in the order they sounded and ignores their length. "ok"
  // is listed once, at its first tone. An unlisted frequency becomes a text such as "500 Hz", so
  // an unexpected tone makes the comparison fail instead of vanishing.
  std::vector<std::string> names;
  for (auto [frequency, ms] : sink.Tones()) {
    switch (frequency) {
      case 760: names.push_back("bip"); break;
      case 4000: names.push_back("notify"); break;
      case 1000: names.push_back("ok"); break;
      case 1500: break;  // the second tone of "ok"
      case 66: names.push_back("error"); break;
      default: names.push_back(std::to_string(frequency) + " Hz");
    }
  }
  return names;
}

// Shared bench for the tests below: a virtual clock, a recording sound sink, a fake application
// context, the simulated controller and the run control. A test usually finishes a log with Run(),
// queues the operator's answers, triggers a report step and then checks the log, the folders, the
// display, the sounds and the operator's transcript. Answers must be queued before the step that
// opens the form or box.
class ReportSideTest : public ::testing::Test {
 protected:
  ReportSideTest() {
    // The context receives plain pointers to fixture members. The constructor body runs after the
    // members are built, so the objects exist by now, and the pointers hold as long as the fixture
    // does.
    app_->tlg = &bench_.tlg;
    app_->ctm = &ctm_;
    app_->makeReportKeybDisp = &checklist_;
    // Two separate folders keep the automatic save apart from "Save Report As", so a test can tell
    // which of the two wrote a file.
    app_->settings.GeneralReportFolder = reports_.Path();
    app_->settings.DefaultSaveReportAsFolder = saveAs_.Path();
    app_->settings.DealerName = "Dealer & Co";
    app_->settings.DefaultOperatorName = "Op";
  }

  // A finished run of the type: one evaluation passed or failed.
  std::shared_ptr<cls_TestLog> Run(int32_t type, bool passed, int32_t finish = ctlb_Finished_) {
    // The log belongs to the run control and is shared, so the returned pointer shows what later
    // report steps write into it. Run() does not go through the status display, which means the
    // general information is still missing unless a test applies it.
    auto log = ctm_.GetTestLogObject_(type);
    log->SetFillerSource([] { return uint8_t{0x5A}; });  // the report text reads the same at every call
    log->New_();
    // Result 0 counts as passed and 1 as failed. This single evaluation decides the outcome of the
    // whole run.
    log->AddItem_("10001.0001", "Caption", "Description", "", passed ? 0 : 1, passed ? "" : "Too low", "", "", "",
                  "");
    log->Finish_(finish);
    return log;
  }

  // The operator's answer to the report data form: OK after typing the device ID (and a container ID when the
  // boxes are open), or Cancel.
  void AnswerForm(const std::string& deviceId0, const std::string& deviceId1, bool ok = true) {
    // The typing is queued here and runs later, when the form is answered. The IDs are captured by
    // value because this function has returned by then. Button 0 is OK and 1 is Cancel.
    operator_.Answer("frm_TestFinish", ok ? 0 : 1, [this, deviceId0, deviceId1] {
      frm_TestFinish& form = ctm_.TestFinish();
      // Closed boxes are skipped. With a known controller ID the form keeps its own default, and
      // the IDs passed to AnswerForm have no effect.
      if (form.BoxEnabled(frm_TestFinish::kDeviceID0)) {
        form.Text(frm_TestFinish::kDeviceID0, deviceId0);
        form.Text(frm_TestFinish::kDeviceID1, deviceId1);
      }
      if (form.BoxEnabled(frm_TestFinish::kContainerID0)) {
        // The two boxes are joined in the report, giving "ABCU1234565".
        form.Text(frm_TestFinish::kContainerID0, "ABCU");
        form.Text(frm_TestFinish::kContainerID1, "1234565");
      }
    });
  }

  // Line n of the display's memory as the telegram with line number n wrote it.
  std::string DisplayLine(size_t n) {
    // A line takes 20 characters, so n = 1 covers positions 20 to 39. Both iterators come from the
    // one local value, as a range must not mix two separate State() results. n is not checked; the
    // tests use 0 to 3.
    const auto lcd = bench_.ctl.State().lcd;
    return std::string(lcd.begin() + static_cast<std::ptrdiff_t>(n * 20), lcd.begin() + static_cast<std::ptrdiff_t>(n * 20 + 20));
  }

  // "<unset>" keeps an item that was not written apart from one written as empty text. Several
  // tests depend on that difference, for example for the remarks and the report path.
  std::string Item(int32_t type, int32_t item) {
    return ctm_.GetTestLogObject_(type)->ReportData_(item).value_or("<unset>");
  }

  // Declaration order matters from here on. The clock, the sink and the context are installed
  // before the bench and the run control are constructed, and because members are destroyed in
  // reverse they are still in place while those two are torn down.
  std::shared_ptr<Toolbox37::VirtualTimeSource> clock_ = std::make_shared<Toolbox37::VirtualTimeSource>(1'000'000'000, 1000);
  Toolbox37::ScopedClock scopedClock_{clock_};
  std::shared_ptr<Sink> sink_ = std::make_shared<Sink>();
  Toolbox37::sound::ScopedSink scopedSink_{sink_};
  std::shared_ptr<FakeAppContext> app_ = std::make_shared<FakeAppContext>();
  ScopedAppContext scope_{app_};
  SimBench bench_;
  filetest::TempDir reports_;
  filetest::TempDir saveAs_;
  frm_MakeReport checklist_;
  cls_Test_Main ctm_;
  ReportSideProbe probe_{ctm_};
  ScriptedOperator operator_;
};

// The same device ID is confirmed three times, so the second and third save meet a name already in
// use and must count up from (2) instead of overwriting.
TEST_F(ReportSideTest, FailedRunsAreSavedUnderTheNextFreeNameWithTheReportBytes) {
  for (const char* expected :
       {"InUnit_Cont_1234-5678_F.txt", "InUnit_Cont_1234-5678_F(2).txt", "InUnit_Cont_1234-5678_F(3).txt"}) {
    auto log = Run(ctt_InUnitTest_Controller_, false);
    AnswerForm("1234", "5678");
    EXPECT_FALSE(probe_.ConfirmReportDataAndSave(ctt_InUnitTest_Controller_, "Test Finish - ", 1));
    const std::string path = reports_ / expected;
    EXPECT_EQ(Item(0, rdi_ReportPath_), path);
    // ReportText_() is called again after the save, so the comparison needs a text that repeats
    // exactly. The fixed filler source set in Run() provides that.
    EXPECT_EQ(filetest::ReadBytes(path), log->ReportText_());
    EXPECT_NE(log->ReportText_().find("1234-5678"), std::string::npos);
  }
  // Three files and nothing else: no report was replaced and no helper file was left behind.
  EXPECT_EQ(filetest::FolderEntries(reports_.Path()).size(), 3u);
  EXPECT_EQ(Item(0, rdi_DealerName_), "Dealer & Co");
  EXPECT_EQ(Item(0, rdi_OperatorName_), "Op");
  EXPECT_EQ(Item(0, rdi_ContainerID_), "ABCU1234565");
  EXPECT_EQ(Item(0, rdi_Remarks_), "");
}

TEST_F(ReportSideTest, DeviceIDsWithPathCharactersStayInsideTheReportFolder) {
  struct Case {
    std::string forcedId;  // the controller ID handed to the form (a development-mode ID)
    std::string name;
  };
  // The eight characters are split four and four, and characters unfit for a file name become an
  // underscore: "9/010001" gives "9/01" and "0001", hence "9_01-0001". In the second case the
  // literal is cut after \x01 because a hex escape would swallow the hex digits that follow it.
  const std::vector<Case> cases{{"9/010001", "InUnit_Cont_9_01-0001_F.txt"},
                                {std::string("1\x01") + "040001", "InUnit_Cont_1_04-0001_F.txt"},
                                {"0\\010001", "InUnit_Cont_0_01-0001_F.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run(ctt_InUnitTest_Controller_, false);
    // The ID reaches the form through the controller information, not by typing, so the box for it
    // stays closed and the form is simply confirmed.
    probe_.Info(5, c.forcedId);
    probe_.Info(6, "ABCU1234565");
    operator_.Answer("frm_TestFinish", 0);
    EXPECT_FALSE(probe_.ConfirmReportDataAndSave(ctt_InUnitTest_Controller_, "", 0));
    EXPECT_EQ(Item(0, rdi_ReportPath_), reports_ / c.name);
    EXPECT_TRUE(std::filesystem::exists(reports_ / c.name));
  }
  // One entry per case directly in the folder shows that a slash did not create a subfolder or
  // lead elsewhere.
  EXPECT_EQ(filetest::FolderEntries(reports_.Path()).size(), cases.size());
}

TEST_F(ReportSideTest, AFailedSaveShowsTheBoxAndLeavesTheReportPathUnset) {
  // A folder that does not exist fails for every user (root included).
  app_->settings.GeneralReportFolder = reports_ / "missing";
  Run(ctt_InUnitTest_Cables_, false);
  // The answers are queued in the order the windows appear: first the form, then the error box.
  operator_.Answer("frm_TestFinish", 0).Answer("Error - Save Report", Toolbox37::hooks::mrOK);
  EXPECT_FALSE(probe_.ConfirmReportDataAndSave(ctt_InUnitTest_Cables_, "", 0));
  EXPECT_EQ(Item(1, rdi_ReportPath_), "<unset>");
  // The confirmed data is written to the log before the save is attempted, so the device ID is
  // present although the path is not. "xxxx-xxxx" is the form's own default for cables.
  EXPECT_EQ(Item(1, rdi_DeviceID_), "xxxx-xxxx");
  ASSERT_EQ(operator_.Transcript().size(), 2u);
  EXPECT_EQ(operator_.Transcript()[1], "box Error - Save Report: Could not save report!\n\n\"Path not found\" -> 1");
  EXPECT_EQ(Sounds(*sink_), (std::vector<std::string>{"bip", "bip", "bip"}));
  // Confirmed data alone does not make the report complete; the status stays false after a failed
  // save.
  EXPECT_FALSE(ctm_.GetTestLogObject_(1)->ReportStatus_(1));

  // A folder without write permission refuses the file too (root may write anyway, so only for other users).
  if (::geteuid() != 0) {
    app_->settings.GeneralReportFolder = reports_.Path();
    // Mode 0555 takes away write permission for everyone. The chmod further down has to be
    // reached, since entries cannot be removed from a folder that is not writable; use no ASSERT
    // between the two.
    ASSERT_EQ(::chmod(reports_.Path().c_str(), 0555), 0);
    Run(ctt_InUnitTest_Cables_, false);
    operator_.Answer("frm_TestFinish", 0).Answer("Error - Save Report", Toolbox37::hooks::mrOK);
    probe_.ConfirmReportDataAndSave(ctt_InUnitTest_Cables_, "", 0);
    ::chmod(reports_.Path().c_str(), 0755);
    EXPECT_EQ(Item(1, rdi_ReportPath_), "<unset>");
    EXPECT_EQ(operator_.Transcript().back(),
              "box Error - Save Report: Could not save report!\n\n\"Permission denied\" -> 1");
  }
}

TEST_F(ReportSideTest, ACancelledFormWritesAndSavesNothing) {
  Run(ctt_InUnitTest_Relayboard_, false);
  AnswerForm("0512", "0001", false);
  // True stands for the cancelled form. The IDs typed into it must not reach the log, which the
  // next check confirms.
  EXPECT_TRUE(probe_.ConfirmReportDataAndSave(ctt_InUnitTest_Relayboard_, "", 0));
  EXPECT_EQ(Item(2, rdi_DeviceID_), "<unset>");
  EXPECT_TRUE(filetest::FolderEntries(reports_.Path()).empty());
}

// The form's defaults depend on the type. Controller reports take the ID from the controller and
// close that box, cables get the "xxxx" default with both boxes closed, and the relay board needs
// its ID typed. The container box is open for the other types because slot 6 is empty.
TEST_F(ReportSideTest, FormDefaultsFollowTheTestType) {
  probe_.Info(5, "05120001");
  probe_.Info(6, "");
  struct Row {
    int32_t type;
    bool passed;
    const char* caption;
    bool deviceOpen, containerOpen;
    const char* device0;
  };
  const std::vector<Row> rows{
      {0, false, "Test Finish - Controller Failed in In-Unit Test", false, true, "0512"},
      {1, true, "Test Finish - Cables Passed In-Unit Test", false, false, "xxxx"},
      {2, false, "Test Finish - Relayboard Failed in In-Unit Test", true, true, ""},
      {3, false, "Test Finish - Controller Failed in Manual Keyboard/Display Test", false, true, "0512"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    Run(row.type, row.passed);
    // The checks sit inside the responder and would silently be skipped if the form did not open.
    // This flag turns that case into a failure.
    bool seen = false;
    // Replaces the current responder and keeps the previous one. The lambda refers to locals of
    // this loop pass, so the old responder must be put back before the pass ends.
    auto old = frm_TestFinish::SetResponder([&](frm_TestFinish& form) {
      seen = true;
      EXPECT_EQ(form.Caption(), row.caption);
      EXPECT_EQ(form.Icon(), row.passed ? 1 : 0);
      EXPECT_EQ(form.BoxEnabled(frm_TestFinish::kDeviceID0), row.deviceOpen);
      EXPECT_EQ(form.BoxEnabled(frm_TestFinish::kContainerID0), row.containerOpen);
      EXPECT_EQ(form.Text(frm_TestFinish::kDeviceID0), row.device0);
      EXPECT_EQ(form.Text(frm_TestFinish::kDealerName), "Dealer & Co");
      // Button 1 cancels, so the loop saves no files and the call below returns true.
      form.cmdButton_Click(1);
    });
    EXPECT_TRUE(probe_.ConfirmReportDataAndSave(row.type, "Test Finish - ", 0));
    frm_TestFinish::SetResponder(old);
    EXPECT_TRUE(seen);
  }
  // Type 5 is not a known test type and is refused with an error instead of falling back to a
  // default form.
  ExpectTesterError([&] { probe_.ConfirmReportDataAndSave(5, "", 0); }, "SW-Err 215833", "");
}

TEST_F(ReportSideTest, ReportFileNamesByTypeAndResult) {
  const std::vector<std::tuple<int32_t, bool, std::string>> rows{
      {0, false, "InUnit_Cont_0512-0001_F.txt"}, {4, true, "InUnit_Cont_0512-0001_P.txt"},
      {1, true, "InUnit_Cbl_0512-0001_P.txt"},   {2, false, "InUnit_MRB_0512-0001_F.txt"},
      {3, false, "Manual_Keyb-Disp_0512-0001_F.txt"}};
  for (const auto& [type, passed, name] : rows) {
    auto log = Run(type, passed);
    // Without a device ID the name has nothing between the underscores. The expected text is cut
    // at its first '0': "InUnit_Cont_0512-0001_F.txt" gives "InUnit_Cont_", and with the ending
    // "InUnit_Cont__F.txt". A new row therefore must not have a '0' before its ID.
    EXPECT_EQ(ctm_.GetDefaultReportFileName_(type), name.substr(0, name.find('0')) + (passed ? "_P.txt" : "_F.txt"));
    // The call with two arguments writes the item; with one argument it reads it.
    log->ReportData_(rdi_DeviceID_, std::string("0512-0001"));
    EXPECT_EQ(ctm_.GetDefaultReportFileName_(type), name);
  }
  ExpectTesterError([&] { ctm_.GetDefaultReportFileName_(5); }, "SW-Err 215132", "");
}

TEST_F(ReportSideTest, GeneralInformationFromTheControllerAndTheSettings) {
  probe_.Info(0, "RZ-5000 Std");
  probe_.Info(1, "Info one");
  // Slots 2, 3 and 8 hold a blank or nothing. The expected table shows placeholders such as "N/A"
  // and "?" for absent values, not empty text.
  probe_.Info(2, " ");
  probe_.Info(4, "5A");
  probe_.Info(3, "");
  probe_.Info(5, "05120001");
  probe_.Info(7, "T 1.2");
  probe_.Info(8, "");
  // With both switches on the run mode reads "3". Further down development mode is off while bench
  // test mode stays on, and it reads "1".
  app_->settings.DevelopmentMode = true;
  app_->settings.BenchTestMode = true;
  Run(ctt_InUnitTest_Controller_, true);
  ctm_.zApplyGeneralInformationToTestLog(ctt_InUnitTest_Controller_);
  const std::vector<std::pair<int32_t, std::string>> expected{
      {rdi_TestType_, "Bench Test"},         {rdi_DeviceType_, "Controller - RZ-5000 Std"},
      {rdi_RunMode_, "3"},                   {rdi_Testware_, "RZ-5000 Tester V7.2.135"},
      {rdi_ControllerModel_, "RZ-5000 Std"}, {rdi_ControllerInfo_, "Info one"},
      {rdi_ControllerID_, "05120001"},       {rdi_ControllerType_, "? (5A)"},
      {rdi_HardwareRevisionMask_, "N/A"},    {rdi_TestwareRelease_, "T 1.2"},
      {rdi_ApplicationRelease_, "N/A"},      {rdi_Notes_, ""}};
  for (const auto& [item, text] : expected) EXPECT_EQ(Item(0, item), text) << item;

  // Cables get no model text; the relay board report warns while controller or cables have not passed.
  app_->settings.DevelopmentMode = false;
  Run(ctt_InUnitTest_Cables_, true);
  ctm_.zApplyGeneralInformationToTestLog(ctt_InUnitTest_Cables_);
  EXPECT_EQ(Item(1, rdi_DeviceType_), "Cables");
  EXPECT_EQ(Item(1, rdi_RunMode_), "1");
  // Starts a cables log without finishing it, so the cables no longer count as passed. The
  // controller log still holds the passed run from above, which is why the warning names the
  // cables alone.
  ctm_.TestLog_InUnitTest_Cables->New_();
  Run(ctt_InUnitTest_Relayboard_, true);
  ctm_.zApplyGeneralInformationToTestLog(ctt_InUnitTest_Relayboard_);
  EXPECT_EQ(Item(2, rdi_Notes_), "WARNING - REPORT NOT ACCEPTABLE FOR WARRANTY CLAIM!\n - Cables not tested or failed in test.");
  // Both passed: no warning.
  Run(ctt_InUnitTest_Cables_, true);
  Run(ctt_InUnitTest_Relayboard_, true);
  ctm_.zApplyGeneralInformationToTestLog(ctt_InUnitTest_Relayboard_);
  EXPECT_EQ(Item(2, rdi_Notes_), "");
}

// ---- status display and the controller's display ----

struct DisplayCode {
  // The code selects the LED pattern independently of the text, so text and code have to be passed
  // as a matching pair. Code 5 is not accepted.
  int32_t code;
  std::array<uint8_t, 5> leds;
};

TEST_F(ReportSideTest, ControllerDisplayLinesAndLedBytesOfEveryCode) {
  const std::vector<std::pair<std::string, DisplayCode>> rows{
      {"TEST RUNNING", {1, {0xFF, 0x90, 0x6B, 0x00, 0xFF}}},   {"TEST PASSED", {2, {0xE3, 0xA8, 0x55, 0x00, 0xFF}}},
      {"TEST FAILED", {3, {0xF1, 0xAF, 0x51, 0x00, 0xFF}}},    {"TEST CANCELLED", {4, {0xF9, 0xAC, 0x16, 0x40, 0xFF}}},
      {"RESULT PENDING", {6, {0xEB, 0xE8, 0xD6, 0x40, 0xFF}}}};
  for (const auto& [text, code] : rows) {
    SCOPED_TRACE(text);
    probe_.ShowResultOnControllerLcd(text, ctt_InUnitTest_Controller_, code.code);
    const auto state = bench_.ctl.State();
    EXPECT_EQ(state.backlight, 255);
    EXPECT_EQ(state.leds, code.leds);
  }
  // Sent again because the loop left "RESULT PENDING" on the display.
  probe_.ShowResultOnControllerLcd("TEST PASSED", ctt_InUnitTest_Controller_, 2);
  EXPECT_EQ(DisplayLine(0), "    TEST PASSED     ");  // 19 characters sent; the display keeps its 20th blank
  EXPECT_EQ(DisplayLine(1), std::string(20, '='));
  EXPECT_EQ(DisplayLine(2), "  Controller        ");
  EXPECT_EQ(DisplayLine(3), "  In-Unit Test      ");
  // The line 0 text as sent: 19 characters.
  bench_.Clear();
  probe_.ShowResultOnControllerLcd("TEST PASSED", ctt_InUnitTest_Controller_, 2);
  bool found = false;
  // The text sits at the end of the telegram, so the last 19 bytes are compared. The size test
  // comes first because stepping back 19 from the end of a shorter telegram would leave its range.
  for (const auto& request : bench_.Sent())
    if (request.data.size() > 19 && std::string(request.data.end() - 19, request.data.end()) == "    TEST PASSED    ")
      found = true;
  EXPECT_TRUE(found);

  ExpectTesterError([&] { probe_.ShowResultOnControllerLcd("X", 0, 5); }, "SW-Err 105903", "");
  // Centring uses 19 columns: one character leaves 18 blanks, 9 of them in front. The error for
  // the bad code comes after the text was sent, so a refused call still changes the display.
  EXPECT_EQ(DisplayLine(0).substr(0, 11), "         X ");  // the lines were written first
}

TEST_F(ReportSideTest, StatusDisplayOverFinishTypesTestTypesAndThePendingFlag) {
  probe_.Info(5, "05120001");
  probe_.Info(6, "ABCU1234565");
  struct Row {
    int32_t type;
    int32_t finish;
    bool passed;
    bool pending;
    // Index of the display panel in the main window. Types 0 and 4 are both controller runs and
    // share panel 0.
    int32_t panel;
    int32_t color;  // 0: not touched
    const char* caption;
    // Also serves as the expectation for the general information, since in these rows both appear
    // for the same outcomes.
    bool toolbar;
    int32_t ledFirst;  // first LED byte: E3 passed, F1 failed, F9 cancelled, EB pending
    std::vector<std::string> sounds;
    bool form;
  };
  // The pending flag turns the passed run of type 0 into "Result Pending". It does not hide the
  // failure of type 4, and it leaves the cables result alone. The report data form belongs to the
  // finished runs that failed.
  const std::vector<Row> rows{
      {0, 1, true, false, 0, 0x00FF00, "Passed", true, 0xE3, {"ok"}, false},
      {0, 1, false, false, 0, 0x0000FF, "Failed", true, 0xF1, {"error"}, true},  // the form's sound
      {0, 2, false, false, 0, 0x0080FF, "Cancelled", false, 0xF9, {"error"}, false},
      {0, 1, true, true, 0, 0xFFFF00, "Result Pending", false, 0xEB, {}, false},
      {4, 1, false, true, 0, 0x0000FF, "Failed", true, 0xF1, {"error"}, true},
      {1, 1, true, true, 1, 0x00FF00, "Passed", true, 0xE3, {"ok"}, false},
      {2, 2, false, false, 2, 0x0080FF, "Cancelled", false, 0xF9, {"error"}, false},
      {2, 1, false, false, 2, 0x0000FF, "Failed", true, 0xF1, {"error"}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.type) + "/" + std::to_string(row.finish) + (row.passed ? " passed" : "") +
                 (row.pending ? " pending" : ""));
    ctm_.PerformFairchildIssueTest = row.pending;
    auto log = Run(row.type, row.passed, row.finish);
    // Set to true beforehand, so an expected false proves that the toolbar was hidden and not just
    // left at its start value.
    app_->mainWindow.ReportToolbarShown[static_cast<size_t>(row.panel)] = true;
    // Drops the tones of the previous row, so the sound check sees this row alone.
    sink_->Clear();
    if (row.form) AnswerForm("0512", "0001");
    probe_.ShowTestStatus(1, row.type);
    EXPECT_EQ(app_->mainWindow.StatusColor[static_cast<size_t>(row.panel)], row.color);
    EXPECT_EQ(app_->mainWindow.StatusCaption[static_cast<size_t>(row.panel)], row.caption);
    EXPECT_EQ(app_->mainWindow.ReportToolbarShown[static_cast<size_t>(row.panel)], row.toolbar);
    EXPECT_EQ(bench_.ctl.State().leds[0], row.ledFirst);
    EXPECT_EQ(DisplayLine(2).substr(0, 12), row.type == 1 ? "  Cables    " : row.type == 2 ? "  Relayboard"
                                                                                                     : "  Controller");
    EXPECT_EQ(Sounds(*sink_), row.sounds);
    // The general information is written unless the run was cancelled or held as pending.
    EXPECT_EQ(log->ReportData_(rdi_TestType_).has_value(), row.toolbar);
    EXPECT_EQ(log->ReportData_(rdi_ReportPath_).has_value(), row.form);
  }
  // An answer left over would mean that a form expected by one of the rows did not open.
  EXPECT_EQ(operator_.Pending(), 0u);
}

TEST_F(ReportSideTest, RunningStateUnlessTheGateIssueTestIsPending) {
  for (int32_t type : {0, 1, 2}) {
    app_->mainWindow.ReportToolbarShown[static_cast<size_t>(type)] = true;
    ctm_.PerformFairchildIssueTest = true;
    bench_.Clear();
    probe_.ShowTestStatus(0, type);
    EXPECT_TRUE(bench_.Sent().empty());
    // A freshly built window face supplies the untouched caption. This works inside the loop
    // because each of the three types has its own panel, so an earlier pass has not changed this
    // one.
    EXPECT_EQ(app_->mainWindow.StatusCaption[static_cast<size_t>(type)], RecordingMainWindowFace().StatusCaption[static_cast<size_t>(type)]);
    EXPECT_TRUE(app_->mainWindow.ReportToolbarShown[static_cast<size_t>(type)]);
    EXPECT_TRUE(sink_->Tones().empty());

    ctm_.PerformFairchildIssueTest = false;
    probe_.ShowTestStatus(0, type);
    EXPECT_EQ(app_->mainWindow.StatusColor[static_cast<size_t>(type)], 0x00FFFF);
    EXPECT_EQ(app_->mainWindow.StatusCaption[static_cast<size_t>(type)], "Testing...");
    EXPECT_FALSE(app_->mainWindow.ReportToolbarShown[static_cast<size_t>(type)]);
    EXPECT_EQ(bench_.ctl.State().leds, (std::array<uint8_t, 5>{0xFF, 0x90, 0x6B, 0x00, 0xFF}));
    EXPECT_EQ(Sounds(*sink_), std::vector<std::string>{"notify"});
    // The next type begins by expecting silence, so the "notify" of this one has to go.
    sink_->Clear();
  }
}

TEST_F(ReportSideTest, StatusDisplayRefusals) {
  ExpectTesterError([&] { probe_.ShowTestStatus(0, 5); }, "SW-Err 094950", "");
  ExpectTesterError([&] { probe_.ShowTestStatus(2, 0); }, "SW-Err 200009", "");
  // The log is started but not finished. Asking for the end status then is an error, not a result.
  ctm_.TestLog_InUnitTest_Cables->New_();
  ExpectTesterError([&] { probe_.ShowTestStatus(1, 1); }, "Test ended incorrectly!", "zSystem");
}

// ---- report actions ----

TEST_F(ReportSideTest, ReportActionsBeforeAnyRunOnlySayNotAvailable) {
  // Action 0 saves, 1 prints and 2 views. The unknown action 7 gets the same note because
  // availability is checked before the action code; the error for a bad action appears below, once
  // a run exists.
  for (int32_t action : {0, 1, 2, 7}) {
    operator_.Answer("Note", Toolbox37::hooks::mrOK);
    ctm_.ReportAction_(action, ctt_InUnitTest_Controller_);
  }
  EXPECT_EQ(operator_.Transcript().back(), "box Note: Test report is not available! -> 1");
  Run(0, true);
  ExpectTesterError([&] { ctm_.ReportAction_(3, 0); }, "SW-Err 191547", "");
}

TEST_F(ReportSideTest, SaveAndPrintOfAnIncompleteReportAskForTheReportDataFirst) {
  Run(ctt_InUnitTest_Controller_, true);
  // Run() bypasses the status display, which would otherwise have written this information, so it
  // is applied by hand.
  ctm_.zApplyGeneralInformationToTestLog(0);
  // Cancel at the question: nothing else happens.
  operator_.Answer("Test Report", Toolbox37::hooks::mrCancel);
  ctm_.ReportAction_(1, 0);
  EXPECT_EQ(operator_.Transcript().back(),
            "box Test Report: You must confirm/enter report data before you can print a valid report!     \n\nPress "
            "'OK' to confirm/enter report data or press 'Cancel' to abort. -> 2");
  EXPECT_EQ(Sounds(*sink_), (std::vector<std::string>{"bip", "bip"}));
  // The preview may not exist yet, or exist without having shown anything. The empty test comes
  // first to protect the index.
  ASSERT_TRUE(app_->Previews.empty() || app_->Previews[0]->Shown.empty());
  // OK, then the form cancelled: still no preview.
  operator_.Answer("Test Report", Toolbox37::hooks::mrOK);
  AnswerForm("", "", false);
  ctm_.ReportAction_(1, 0);
  EXPECT_TRUE(app_->Previews.empty() || app_->Previews[0]->Shown.empty());
  // OK and the form confirmed: saved into the report folder, then the preview shows the report.
  operator_.Answer("Test Report", Toolbox37::hooks::mrOK);
  AnswerForm("0512", "0001");
  ctm_.ReportAction_(1, 0);
  ASSERT_EQ(app_->Previews.size(), 1u);
  ASSERT_EQ(app_->Previews[0]->Shown.size(), 1u);
  // The preview must show the report after the form's data went in, so it is compared with the
  // log's text as it stands now.
  EXPECT_EQ(app_->Previews[0]->Shown[0], ctm_.TestLog_InUnitTest_Controller_Std->ReportText_());
  EXPECT_EQ(filetest::FolderEntries(reports_.Path()), std::vector<std::string>{"InUnit_Cont_0512-0001_P.txt"});
  EXPECT_TRUE(ctm_.TestLog_InUnitTest_Controller_Std->ReportStatus_(1));
  // Complete now: printing again asks nothing.
  ctm_.ReportAction_(1, 0);
  // The same preview object is used again and its count rises to 2. No answer was queued, as a
  // complete report opens no question.
  EXPECT_EQ(app_->Previews[0]->Shown.size(), 2u);

  // Saving an incomplete cables report asks too, with "save".
  Run(ctt_InUnitTest_Cables_, true);
  operator_.Answer("Test Report", Toolbox37::hooks::mrCancel);
  ctm_.ReportAction_(0, 1);
  EXPECT_NE(operator_.Transcript().back().find("before you can save a valid report!"), std::string::npos);
  // Cancel at the question ends the action before the file dialog is requested.
  EXPECT_TRUE(app_->mainWindow.SaveRequests.empty());
}

TEST_F(ReportSideTest, ViewOfAnIncompleteReportAsksExceptForCables) {
  Run(ctt_InUnitTest_Controller_, true);
  // "No" skips the form and shows the report as it is, whereas "Cancel" further down leaves the
  // number of shown reports at 1.
  operator_.Answer("Test Report", Toolbox37::hooks::mrNo);
  ctm_.ReportAction_(2, 0);
  EXPECT_EQ(operator_.Transcript().back(),
            "box Test Report: Test report is not complete!\n\nPress 'Yes' to confirm/enter required report data or    "
            "    \npress 'No' to view current contents. -> 7");
  ASSERT_EQ(app_->Viewers.size(), 1u);
  ASSERT_EQ(app_->Viewers[0]->Shown.size(), 1u);
  EXPECT_TRUE(sink_->Tones().empty());  // no beeps before this question
  operator_.Answer("Test Report", Toolbox37::hooks::mrCancel);
  ctm_.ReportAction_(2, 0);
  EXPECT_EQ(app_->Viewers[0]->Shown.size(), 1u);
  operator_.Answer("Test Report", Toolbox37::hooks::mrYes);
  AnswerForm("0512", "0001");
  ctm_.ReportAction_(2, 0);
  ASSERT_EQ(app_->Viewers[0]->Shown.size(), 2u);
  // The text is built after the form closes, so the ID just typed already appears in the second
  // view.
  EXPECT_NE(app_->Viewers[0]->Shown[1].find("0512-0001"), std::string::npos);

  Run(ctt_InUnitTest_Cables_, true);
  ctm_.ReportAction_(2, 1);  // no question
  EXPECT_EQ(app_->Viewers[0]->Shown.size(), 3u);
}

class SaveAsTest : public ReportSideTest {
 protected:
  // Brings the controller report to its complete state, saved once in the report folder, so that
  // the save action goes straight to the file dialog.
  void SetUp() override {
    Run(ctt_InUnitTest_Controller_, false);
    ctm_.zApplyGeneralInformationToTestLog(0);
    AnswerForm("0512", "0001");
    probe_.ConfirmReportDataAndSave(0, "", 0);
    // A fatal failure in SetUp() keeps the test body from running, so the tests below can rely on
    // a complete report.
    ASSERT_TRUE(ctm_.TestLog_InUnitTest_Controller_Std->ReportStatus_(1));
    // Leaves only the sounds of the save dialog to be counted. The transcript is not cleared,
    // which is why the tests look at its last entry.
    sink_->Clear();
  }
  std::string Report() { return ctm_.TestLog_InUnitTest_Controller_Std->ReportText_(); }
};

TEST_F(SaveAsTest, TheDialogIsSetUpAndCancelReturnsQuietly) {
  // No SaveAnswer is set, and the dialog then counts as cancelled.
  ctm_.ReportAction_(0, 0);
  ASSERT_EQ(app_->mainWindow.SaveRequests.size(), 1u);
  const SaveFileRequest& request = app_->mainWindow.SaveRequests[0];
  EXPECT_EQ(request.InitialFolder, saveAs_.Path());
  // The suggestion carries no "(2)", although the automatic save already used this name in the
  // other folder.
  EXPECT_EQ(request.FileName, "InUnit_Cont_0512-0001_F.txt");
  EXPECT_EQ(request.DialogTitle, "Save Report As");
  EXPECT_EQ(request.DefaultExt, "txt");
  EXPECT_EQ(request.Filter, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
  EXPECT_TRUE(filetest::FolderEntries(saveAs_.Path()).empty());
}

TEST_F(SaveAsTest, ExistingFilesAreReplacedOnlyAfterYes) {
  const std::string target = saveAs_ / "report.txt";
  app_->mainWindow.SaveAnswer = target;
  ctm_.ReportAction_(0, 0);  // new file: no question
  EXPECT_EQ(filetest::ReadBytes(target), Report());

  // Different content makes it visible whether the file was replaced.
  filetest::WriteBytes(target, "old");
  operator_.Answer("Save Report As", Toolbox37::hooks::mrNo);
  ctm_.ReportAction_(0, 0);
  EXPECT_EQ(filetest::ReadBytes(target), "old");
  EXPECT_EQ(operator_.Transcript().back(), "box Save Report As: File does already exist!          \n\nOverwrite? -> 7");
  // The three beeps come from the overwrite question; the earlier save to a new name added none.
  EXPECT_EQ(Sounds(*sink_), (std::vector<std::string>{"bip", "bip", "bip"}));
  operator_.Answer("Save Report As", Toolbox37::hooks::mrYes);
  ctm_.ReportAction_(0, 0);
  EXPECT_EQ(filetest::ReadBytes(target), Report());
}

TEST_F(SaveAsTest, AWriteErrorIsShownAndTheOldFileStaysWhole) {
  const std::string target = saveAs_ / "locked.txt";
  filetest::WriteBytes(target, "old report");
  // Only the file is read-only; its folder stays writable. Replacing the file by a rename would
  // therefore succeed, while this test expects the write to be refused and the old content kept.
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  app_->mainWindow.SaveAnswer = target;
  operator_.Answer("Save Report As", Toolbox37::hooks::mrYes).Answer("Error - Save Report", Toolbox37::hooks::mrOK);
  // The failure has to end in a message box; an exception must not leave the action.
  EXPECT_NO_THROW(ctm_.ReportAction_(0, 0));
  EXPECT_EQ(operator_.Transcript().back(),
            "box Error - Save Report: Could not save report!\n\n\"Permission denied\" -> 1");
  EXPECT_EQ(filetest::ReadBytes(target), "old report");
  // A folder that does not exist.
  app_->mainWindow.SaveAnswer = saveAs_ / "gone/report.txt";
  // A single answer is enough here: the target does not exist, so no overwrite question comes
  // first.
  operator_.Answer("Error - Save Report", Toolbox37::hooks::mrOK);
  EXPECT_NO_THROW(ctm_.ReportAction_(0, 0));
  EXPECT_NE(operator_.Transcript().back().find("Could not save report!"), std::string::npos);
}

// ---- log details and the keyboard/display report ----

TEST_F(ReportSideTest, LogDetailsListEveryEvaluationInOrder) {
  auto log = ctm_.TestLog_InUnitTest_Cables;
  log->New_();
  // One evaluation for each result code, in the order of the texts expected below: 0 passed, 1
  // failed, 2 offline, 3 system error.
  const std::vector<int32_t> results{0, 1, 2, 3};
  for (size_t i = 0; i < results.size(); ++i)
    log->AddItem_("20001.0001", "Cable", "Continuity", "Details " + std::to_string(i), results[i], "Err", "Advice",
                  "Values", "Resp", "Misc " + std::to_string(i));
  log->Finish_(ctlb_Finished_);
  std::vector<std::vector<std::string>> rows;
  std::string copied;
  // Rows and clipboard text are copied out while the window is open, because closing it empties
  // the list.
  auto old = frm_TestLogDetails::SetResponder([&](frm_TestLogDetails& window) {
    rows = window.Rows();
    copied = window.ClipboardText();
  });
  ctm_.ShowTestLogDetails_(ctt_InUnitTest_Cables_);
  frm_TestLogDetails::SetResponder(old);
  ASSERT_EQ(rows.size(), 4u);
  const std::vector<std::string> resultTexts{"Passed", "Failed", "Offline", "System error"};
  for (size_t i = 0; i < rows.size(); ++i) {
    // The first column counts from 1. The columns do not follow the argument order of AddItem_:
    // the response moves up to the fourth column, ahead of the caption.
    EXPECT_EQ(rows[i], (std::vector<std::string>{std::to_string(i + 1), "20001.0001", resultTexts[i], "Resp", "Cable",
                                                 "Continuity", "Details " + std::to_string(i), "Err", "Advice",
                                                 "Values", "Misc " + std::to_string(i)}));
  }
  EXPECT_NE(copied.find("\r\nTest Log Details  -  In-Unit Test / Cables\r\n"), std::string::npos);
  EXPECT_TRUE(ctm_.TestLogDetailsDlg().Rows().empty());  // closing unloads it
}

TEST_F(ReportSideTest, KeyboardDisplayReportLogsTheTickedProblems) {
  probe_.Info(5, "05120001");
  probe_.Info(6, "ABCU1234565");
  app_->mainWindow.ReportToolbarShown[3] = true;
  // Cancelled: the log and toolbar stay as they are.
  auto old = frm_MakeReport::SetResponder([](frm_MakeReport& checklist) { checklist.cmdExitButton_Click(1); });
  ctm_.zMakeReport_KeybDisp();
  EXPECT_TRUE(app_->mainWindow.ReportToolbarShown[3]);
  // Cancelling the checklist must not finish the log, which still reports a test in progress.
  EXPECT_EQ(ctm_.TestLog_ManualTest_KeyboardDisplay->Finish_(), ctlb_TestInProgress_);

  frm_MakeReport::SetResponder([](frm_MakeReport& checklist) {
    EXPECT_EQ(checklist.ItemCount_(), 6);
    checklist.lstProblems_ItemCheck(1, true);  // "LCD test failed"
    checklist.lstProblems_ItemCheck(4, true);  // "Keyboard test failed"
    checklist.cmdExitButton_Click(0);
  });
  // Confirmed without typing: device and container ID come from slots 5 and 6 set at the top.
  operator_.Answer("frm_TestFinish", 0);
  ctm_.zMakeReport_KeybDisp();
  auto log = ctm_.TestLog_ManualTest_KeyboardDisplay;
  ASSERT_EQ(log->ItemCount_Execution_(), 2);
  // The test ID follows from the position in the list plus 2: entry 1 gives 0003 and entry 4 gives
  // 0006. Number 0001 belongs to "Other", as the second report shows, so reordering the list
  // changes the logged IDs.
  EXPECT_EQ(log->GetItem_Execution_(0)->str_TestID, "30210.0003");
  EXPECT_EQ(log->GetItem_Execution_(1)->str_TestID, "30210.0006");
  EXPECT_EQ(log->GetItem_Execution_(1)->str_TestCaption, "Manual keybord/display test");
  EXPECT_EQ(log->GetItem_Execution_(1)->str_TestDescription, "Error-option: Keyboard test failed");
  EXPECT_EQ(log->GetItem_Execution_(1)->str_ErrorDescription, "Operator selected: Keyboard test failed");
  EXPECT_EQ(log->GetItem_Execution_(1)->udc_TestResult, 1);
  EXPECT_EQ(log->Finish_(), ctlb_Finished_);
  EXPECT_TRUE(app_->mainWindow.ReportToolbarShown[3]);
  EXPECT_EQ(Item(3, rdi_TestType_), "Manual Keyboard/Display Test");
  EXPECT_TRUE(std::filesystem::exists(reports_ / "Manual_Keyb-Disp_0512-0001_F.txt"));

  // Only "Other", with its description.
  frm_MakeReport::SetResponder([](frm_MakeReport& checklist) {
    // The box is ticked before its text is entered, and the text then appears quoted in the error
    // description.
    checklist.chkOther_Click(true);
    checklist.txtOther("Key 5 sticks");
    checklist.cmdExitButton_Click(0);
  });
  operator_.Answer("frm_TestFinish", 0);
  ctm_.zMakeReport_KeybDisp();
  frm_MakeReport::SetResponder(old);
  // The log object is the same as before, so a count of 1 shows that the second report started a
  // new log instead of adding to the two earlier entries.
  ASSERT_EQ(log->ItemCount_Execution_(), 1);
  EXPECT_EQ(log->GetItem_Execution_(0)->str_TestID, "30210.0001");
  EXPECT_EQ(log->GetItem_Execution_(0)->str_ErrorDescription,
            "Operator selected: 'Other' problem => \"Key 5 sticks\"");
  // Device ID and result are the same as in the first report, so the name is taken and the file
  // gets "(2)".
  EXPECT_TRUE(std::filesystem::exists(reports_ / "Manual_Keyb-Disp_0512-0001_F(2).txt"));
}

}  // namespace
}  // namespace RZ5KTest::testsupport
