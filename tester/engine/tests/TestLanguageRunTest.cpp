// The test language's run frame, test items, "TSysErr.log", outputs and expected inputs, against the real command
// set on the simulated controller.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tester/engine/cls_TestDataFileHandler.h"
#include "tester/engine/cls_TestLog.h"
#include "tester/engine/frm_UserResponse.h"
#include "tester/engine/tests/EngineTestSupport.h"
#include "tester/testsupport/TesterBench.h"
#include "toolbox/core/clsUtil_IniFile.h"

namespace RZ5KTest::testsupport {
namespace {

using Toolbox37::Variant;

// Telegram code that SetDigitalOut_ depends on; overriding it in the simulator is how a test makes
// the output transmission fail.
constexpr int32_t kDigitalOutputTelegram = 0x0508;

// Execution records are read by a zero-based position, hence the count less one. This reads the
// standard controller log, so it fits runs opened with test type 0. At least one item must have
// been evaluated: with an empty log the position is -1, which GetItem_Execution_ refuses with a
// subscript error.
std::shared_ptr<cls_UDT_TestItem_Execution> LastRecord(TesterBench& b) {
  auto& log = *b.ctm.TestLog_InUnitTest_Controller_Std;
  return log.GetItem_Execution_(log.ItemCount_Execution_() - 1);
}

// ---- run frame ----

TEST(TestLanguageRun, TheStoredItemCountIsTheProgressMaximumAndTheRunStoresItsOwn) {
  // One finished item out of the maximum gives the percentage: 1 of 4 is 25, 1 of the fallback 10
  // is 10, and 1 of 8 is 12.5, which is shown as 12.
  struct Row {
    std::optional<double> stored;  // the shell's value for "UniqueTests_Count"
    int32_t percentAfterOneItem;
  };
  // The shell's rule gives 10 for a value outside 1..99999; the language itself raises 0 or less to 1.
  for (const Row& row : {Row{{}, 10}, Row{4, 25}, Row{0, 10}, Row{8, 12}}) {
    TesterBench b;
    // Without a stored value the parameter stays absent, so the first row tests the fallback for a
    // missing entry and the third row the one for a value out of range.
    if (row.stored) b.app->parameters["In-UnitTest_Controller"]["UniqueTests_Count"] = Variant(*row.stored);
    b.tl.InitializeTest_(0, "CTL-20020429-00", "Controller In-Unit test");
    EXPECT_TRUE(b.ctm.TestProgress().Shown());
    EXPECT_EQ(b.ctm.TestProgress().Text(), "Testing Controller...");
    // One New_ followed by one evaluation makes one counted item, which is both the progress step
    // and the count stored at the end.
    b.tl.New_(Variant(1.0), "One", "", "", 3, "", "");
    b.tl.EvaluateCondition_(false, "", "", 0);
    EXPECT_EQ(b.ctm.TestProgress().Percent(), row.percentAfterOneItem);
    b.tl.SetAllDone_(false);
    // The run's own count replaces the shell's estimate: a stored 4 or 8 becomes 1, because a
    // single item was evaluated.
    EXPECT_EQ(b.app->parameters["In-UnitTest_Controller"]["UniqueTests_Count"].ToLong(), 1);
    b.tl.TerminateTest_();
    EXPECT_FALSE(b.ctm.TestProgress().Shown());
  }
}

TEST(TestLanguageRun, AShellAnsweringZeroOrLessGivesAMaximumOfOne) {
  for (int32_t answer : {0, -5}) {
    TesterBench b;
    std::vector<std::string> asked;
    // The bench's own handler has to go first, otherwise it would answer the same event beside the
    // one connected here.
    b.tl.GetTestParameter.DisconnectAll();
    b.tl.GetTestParameter.Connect([&](const std::string& type, const std::string& device, const std::string& name,
                                      Variant& value, bool& confirmed) {
      // The arguments are recorded before they are overwritten, so the text shows what the
      // language passes in: a value of 0 and an unconfirmed flag.
      asked.push_back(type + "|" + device + "|" + name + "|" + value.ToString() + "|" + (confirmed ? "T" : "F"));
      value = Variant(answer);
      confirmed = true;
    });
    // Bench mode has to be set before the run starts, since InitializeTest_ raises the event; it
    // turns the type name into "BenchTest", while test type 2 selects "Relayboard".
    b.app->settings.BenchTestMode = true;
    b.tl.InitializeTest_(2, "", "");
    EXPECT_EQ(asked, std::vector<std::string>{"BenchTest|Relayboard|UniqueTests_Count|0|F"});
    b.tl.New_(Variant(1.0), "One", "", "", 3, "", "");
    b.tl.EvaluateCondition_(false, "", "", 0);
    // Both answers are raised to 1, so the first item already completes the progress: 1 of 1 is
    // 100 percent.
    EXPECT_EQ(b.ctm.TestProgress().Percent(), 100);
  }
}

TEST(TestLanguageRun, UnconfirmedEventsAreRefused) {
  TesterBench b;
  // With no handler connected, nobody sets the confirmed flag, and the language treats that as a
  // refusal.
  b.tl.GetTestParameter.DisconnectAll();
  b.tl.SaveTestParameter.DisconnectAll();
  ExpectTesterError([&] { b.tl.InitializeTest_(0, "", ""); }, "Event not confirmed!", "zSystem");
  // The log and the data file session were opened, the progress window not shown.
  auto& log = *b.ctm.TestLog_InUnitTest_Controller_Std;
  // AddItem_ raises an error on a log that is not open, so its success here proves that the log
  // was opened before the event was refused.
  log.AddItem_("1", "c", "d", "", 0, "", "", "", "", "");
  EXPECT_EQ(log.ItemCount_Execution_(), 1);
  EXPECT_FALSE(b.ctm.TestProgress().Shown());
  // The stamp equals the bench clock's starting time, which shows that the data file was loaded
  // before the error.
  EXPECT_EQ(b.app->dataFiles[0]->GetValue("General", "LastLoaded").ToString(), "2009-06-04 16:13:22");
}

// The closing order is SetAllDone_ first, then TerminateTest_. The test breaks that order, then
// fails SetAllDone_ for want of a handler, and finally closes properly, checking after the first
// and last step what reached the disk.
TEST(TestLanguageRun, SetAllDoneAndTerminateCloseTheRun) {
  TesterBench b;
  const std::string dataFile = b.supportFolder + "/IUT_Ctl.dat";
  // The bytes are taken before the run starts, so the later comparison detects a save by a refused
  // TerminateTest_.
  const std::string shipped = filetest::ReadBytes(dataFile);
  b.tl.InitializeTest_(0, "", "");
  b.tl.New_(Variant(20508.1359), "Item", "", "", 3, "", "");
  b.tl.EvaluateCondition_(false, "", "", 0);
  // Not finished: refused, and the data file is not saved.
  ExpectTesterError([&] { b.tl.TerminateTest_(); }, "Test ended incorrectly!", "zSystem");
  EXPECT_EQ(filetest::ReadBytes(dataFile), shipped);

  // SetAllDone_(false) needs a confirmed save of the item count, so removing the handlers is
  // enough to make it raise.
  b.tl.SaveTestParameter.DisconnectAll();
  ExpectTesterError([&] { b.tl.SetAllDone_(false); }, "Event not comfirmed!", "SetAllDone_");
  EXPECT_EQ(b.ctm.TestLog_InUnitTest_Controller_Std->Finish_(), 1);
  b.tl.SetAllDone_(true);  // no count stored, no event needed
  b.tl.TerminateTest_();
  // TerminateTest_ writes the data file: the section of the evaluated item and the save time
  // appear on disk after it has succeeded.
  EXPECT_NE(filetest::ReadBytes(dataFile).find("[TestID:20508.1359]"), std::string::npos);
  EXPECT_NE(filetest::ReadBytes(dataFile).find("LastSaved= 2009-06-04 16:13:22"), std::string::npos);
}

TEST(TestLanguageRun, TestIDsAreGeneralNumberTextsAndTheDataFileReplacesTexts) {
  TesterBench b;
  auto ini = b.app->dataFiles[0];
  ini->ErrorBehavior(Toolbox37::INI_NoUserNotificationButContinue_);
  ini->Load();
  ini->PutValue("TestID:20508.1359", "TestCaption", "Caption from the file");
  ini->PutValue("TestID:20508.1359", "ErrorAdvice", "Advice from the file");
  ini->PutValue("TestID:20508.1359", "LastAccessed", "");
  // The texts must be on disk before InitializeTest_, because the run loads the data file when it
  // starts.
  ini->Save();

  b.tl.InitializeTest_(0, "", "");
  struct Row {
    Variant id;
    const char* text;
  };
  // A TestID is turned into a general number text: trailing zeros vanish, leading spaces are
  // dropped, and 0.1 + 0.2, which a double holds as slightly more than 0.3, still becomes "0.3".
  // Log records and data file sections are found by this text, so a change of format would detach
  // items from their stored entries.
  for (const Row& row : {Row{Variant(20508.1359), "20508.1359"}, Row{Variant(20508.135900), "20508.1359"},
                         Row{Variant(0.1 + 0.2), "0.3"}, Row{Variant(std::string("  12.5")), "12.5"},
                         Row{Variant(int32_t{42}), "42"}}) {
    b.tl.New_(row.id, "Caption", "", "", 8, "", "");
    EXPECT_EQ(b.tl.CurrentTestID(), row.text);
  }
  // New_ passes "Caption" and no advice, yet the record shows both texts of section
  // "TestID:20508.1359": entries in the data file take precedence over the arguments.
  b.tl.New_(Variant(20508.1359), "Caption", "", "", 9, "", "");
  b.tl.EvaluateCondition_(true, "", "", 0);
  EXPECT_EQ(LastRecord(b)->str_TestCaption, "Caption from the file");
  EXPECT_EQ(LastRecord(b)->str_ErrorAdvice, "Advice from the file");
}

TEST(TestLanguageRun, NotificationsCollectInTheReportNotes) {
  TesterBench b;
  b.tl.InitializeTest_(2, "", "");
  // Each note goes into item 0 of the report data of the current run's log, which joins several
  // texts with an empty line between them.
  b.tl.AddNotification("Main relay board: old model");
  b.tl.AddNotification("Bench test");
  EXPECT_EQ(b.ctm.TestLog_InUnitTest_Relayboard->ReportData_(rdi_Notes_),
            "Main relay board: old model\r\n\r\nBench test");
}

TEST(TestLanguageRun, TheWarningBannerSoundsOnlyWhenShown) {
  TesterBench b;
  b.tl.InitializeTest_(2, "", "");
  // Sounds made while the run was starting are discarded, so the count that follows belongs to the
  // banner alone.
  b.sounds->Clear();
  b.tl.ShowWarning_(true);
  EXPECT_TRUE(b.ctm.TestProgress().WarningShown());
  const size_t heard = b.sounds->Events().size();
  EXPECT_GT(heard, 0u);
  b.tl.ShowWarning_(false);
  EXPECT_FALSE(b.ctm.TestProgress().WarningShown());
  // An unchanged total shows that hiding the banner adds no sound.
  EXPECT_EQ(b.sounds->Events().size(), heard);
}

// ---- "TSysErr.log" ----

TEST(TestSystemErrorLog, OneHeaderPerProgramRunThenTimeLines) {
  TesterBench b;
  b.tl.InitializeTest_(0, "", "");
  b.tl.AddTestSystemError("first");
  // Three seconds pass between the entries: the second line gets the new time, but the header
  // keeps the time of the first entry and is not repeated.
  b.wallTime = Toolbox37::Date::FromParts(2009, 6, 4, 16, 13, 25);
  b.tl.AddTestSystemError("second");
  EXPECT_EQ(filetest::ReadBytes(b.LogPath()),
            "\r\n[2009-06-04 16:13:22 Controller/In-Unit Test]\r\n16:13:22= first\r\n16:13:25= second\r\n");
  EXPECT_TRUE(b.tl.TestSystemErrorLogged());

  // The flag survives the run: the next run's first item is result 3 although it passes.
  b.tl.SetAllDone_(true);
  b.tl.TerminateTest_();
  // The same language object starts a run of another test type, so a flag kept per run would be
  // lost here.
  b.tl.InitializeTest_(1, "", "");
  b.tl.New_(Variant(1.0), "Item", "", "", 7, "", "");
  // The answer is queued first because the evaluation itself opens the dialog and waits for a
  // response.
  b.op.Answer("frm_UserResponse", frm_UserResponse::kEnd);
  // A false condition means no error and would give result 0; the flag left from the previous run
  // turns it into 3.
  b.tl.EvaluateCondition_(false, "", "", 0);
  EXPECT_EQ(b.tl.Result_(), 3);
  EXPECT_EQ(b.ctm.UserResponse().LastShowing().ButtonsEnabledMask, 1);
}

TEST(TestSystemErrorLog, AMissingFileIsNotCreatedAndLeavesTheFlag) {
  TesterBench b;
  b.tl.InitializeTest_(0, "", "");
  // The file is removed after the run has started, so the failure arises in the logging call
  // itself.
  std::filesystem::remove(b.LogPath());
  // The second call must fail exactly like the first: a failed attempt neither creates the file
  // nor counts as a written header.
  for (int call = 0; call < 2; ++call)
    ExpectTesterError([&] { b.tl.AddTestSystemError("lost"); }, "Could not log testsystem-error (53)!",
                      "AddTestSystemError");
  EXPECT_FALSE(std::filesystem::exists(b.LogPath()));
  EXPECT_FALSE(b.tl.TestSystemErrorLogged());

  // A data file signal then ends with that error, unconfirmed.
  b.tl.New_(Variant(5.0), "Item", "", "", 3, "", "");
  auto ini = b.app->dataFiles[0];
  // The braces make the value unreadable as a number. Reading it makes the data handler log a
  // system error, so the missing log file surfaces as an error from GetTestParameter.
  ini->PutValue("TestID:5", "SRDelay", "}0.1{");
  ExpectTesterError([&] { b.tl.TestDataHandler().GetTestParameter("SRDelay", Variant(0.1)); },
                    "Could not log testsystem-error (53)!", "AddTestSystemError");

  // Once the file is back, the header comes with the next line.
  filetest::WriteBytes(b.LogPath(), "");
  b.tl.AddTestSystemError("back");
  EXPECT_EQ(filetest::ReadBytes(b.LogPath()), "\r\n[2009-06-04 16:13:22 Controller/In-Unit Test]\r\n16:13:22= back\r\n");
}

// A log in the file's place that is a FIFO or a link out of the folder is not written: the error is raised at once,
// and nothing outside the folder changes.
TEST(TestSystemErrorLog, AFifoOrALinkOutOfTheFolderIsNotWritten) {
  // Each case pairs the object put in the log's place with the error expected for it; the text
  // also selects how that object is created below.
  struct Case {
    const char* what;
    const char* error;
  };
  for (const Case c : {Case{"a FIFO", "Could not log testsystem-error (68)!"},
                       Case{"a link out of the folder", "Could not log testsystem-error (75)!"}}) {
    SCOPED_TRACE(c.what);
    TesterBench b;
    b.tl.InitializeTest_(0, "", "");
    // The name continues the support folder's own name, so the file lies beside the folder and not
    // in it.
    const std::string victim = b.supportFolder + "-victim.log";
    filetest::WriteBytes(victim, "victim");
    // The path must be free, because mkfifo and create_symlink both fail on an existing name.
    std::filesystem::remove(b.LogPath());
    // Opening a FIFO for writing normally blocks until a reader appears, and there is none here,
    // so a logger that simply opened the path would hang the test instead of failing it.
    if (std::string(c.what) == "a FIFO") ASSERT_EQ(::mkfifo(b.LogPath().c_str(), 0600), 0);
    else std::filesystem::create_symlink(victim, b.LogPath());
    ExpectTesterError([&] { b.tl.AddTestSystemError("lost"); }, c.error, "AddTestSystemError");
    // In the link case the unchanged content proves that the link was not followed.
    EXPECT_EQ(filetest::ReadBytes(victim), "victim");
    EXPECT_FALSE(b.tl.TestSystemErrorLogged());
  }
}

// A bad value does not stop the read itself. It is logged, the caller gets 0, and the raised flag
// then halts the item at its evaluation.
TEST(TestSystemErrorLog, BadDataInTheDataFileHaltsTheNextItem) {
  TesterBench b;
  b.tl.InitializeTest_(0, "", "");
  b.tl.New_(Variant(5.0), "Item", "", "", 7, "", "");
  // The value is put into the loaded data file object under the current item's section, so no save
  // or reload is needed.
  b.app->dataFiles[0]->PutValue("TestID:5", "SRDelay", "}0.1{");
  // The default of 0.1 applies to no value that is present but illegal: the caller receives 0.0.
  EXPECT_EQ(b.tl.TestDataHandler().GetTestParameter("SRDelay", Variant(0.1)).ToDouble(), 0.0);
  EXPECT_EQ(filetest::ReadBytes(b.LogPath()),
            "\r\n[2009-06-04 16:13:22 Controller/In-Unit Test]\r\n16:13:22= Illegal data retrieved for the key "
            "[TestID:5] SRDelay\r\n");

  b.op.Answer("frm_UserResponse", frm_UserResponse::kEnd);
  // The condition reports no error, so the halt and the result 3 come from the logged system error
  // alone.
  EXPECT_EQ(b.tl.EvaluateCondition_(false, "", "", 0), tlr_End_);
  EXPECT_EQ(b.tl.Result_(), 3);
  EXPECT_EQ(b.ctm.UserResponse().LastShowing().MainText, "Test Halted [5]:");
  EXPECT_EQ(b.ctm.TestLog_InUnitTest_Controller_Std->Finish_(), 1);
}

// ---- outputs ----

// The simulated controller's output ports 1, 3 and 7 (A0..A3 on port 1 bits 4..7, B0..B7 on port 7, HO3 on
// port 3 bit 3).
struct Ports {
  // The defaulted comparison covers all three ports, so an output left on at an unexpected port
  // fails the test as well.
  int port1, port3, port7;
  bool operator==(const Ports&) const = default;
};
// Lets a failed comparison print the port values; it stands in the namespace of Ports so that the
// test framework can find it.
std::ostream& operator<<(std::ostream& os, const Ports& p) {
  return os << "port1=" << p.port1 << " port3=" << p.port3 << " port7=" << p.port7;
}
// The state is copied at each call, so the result is a snapshot and has to be taken again after
// every telegram.
Ports PortsOf(TesterBench& b) {
  auto s = b.sim.ctl.State();
  return {s.ports[1], s.ports[3], s.ports[7]};
}

TEST(TestLanguageOutputs, KeepBitsDecideWhatStaysOnAfterTheEvaluation) {
  // A0 keep always, B0 keep if passed, B1 plain, B2 keep without on, HO3 plain.
  struct Row {
    int32_t result;
    Ports after;
  };
  // Result 0 is a pass and the one case in which B0 stays on (port 7 = 0x01); results 1, 2 and 3
  // are treated alike and leave just A0.
  for (const Row& row : {Row{0, {0x10, 0, 0x01}}, Row{1, {0x10, 0, 0}}, Row{2, {0x10, 0, 0}}, Row{3, {0x10, 0, 0}}}) {
    SCOPED_TRACE(row.result);
    TesterBench b;
    // Each argument adds up bits: 1 switches on, 2 keeps always, 4 keeps after a pass. So A0 = 3
    // is on and kept, B0 = 5 is on and kept if passed, and B2 = 2 has no on bit and stays off.
    // Before the evaluation port 1 is 0x10 (A0), port 3 is 0x08 (HO3) and port 7 is 0x03 (B0 and
    // B1).
    b.tl.SetDigitalOut_(3, 0, 0, 0, 5, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(PortsOf(b), (Ports{0x10, 0x08, 0x03}));
    for (int round = 0; round < 2; ++round) {  // the words stay: a retry applies the same rules
      b.sim.Clear();
      b.tl.zzSetDigOutToHarmlessState(row.result);
      // All outputs change together in a single telegram, not one by one.
      EXPECT_EQ(b.sim.Sent().size(), 1u);
      EXPECT_EQ(PortsOf(b), row.after);
    }
  }

  TesterBench b;
  b.tl.SetDigitalOut_(3, 0, 0, 0, 5, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  b.sim.Clear();
  // Result 4 is unknown and is refused before anything is sent, so the outputs keep their state.
  ExpectTesterError([&] { b.tl.zzSetDigOutToHarmlessState(4); }, "SW-Err 110101", "");
  EXPECT_TRUE(b.sim.Sent().empty());

  // Through an evaluation: a failed item keeps only A0.
  b.tl.InitializeTest_(0, "", "");
  b.tl.New_(Variant(1.0), "Item", "", "", 8, "", "");
  b.tl.SetDigitalOut_(3, 0, 0, 0, 5, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  // A true condition means a failed item, so B0, kept after a pass only, is switched off.
  b.tl.EvaluateCondition_(true, "", "", 0);
  EXPECT_EQ(PortsOf(b), (Ports{0x10, 0, 0}));
}

TEST(TestLanguageOutputs, BothKeepBitsAreRefusedAfterTheOutputsBeforeWereSet) {
  TesterBench b;
  b.sim.Clear();
  // The 7 for B0 is 1 + 2 + 4 and so asks for both keep rules at once.
  ExpectTesterError([&] { b.tl.SetDigitalOut_(1, 1, 0, 0, 7, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0); },
                    "Only one 'keep' option allowed!", "SetDigitalOut_");
  EXPECT_TRUE(b.sim.Sent().empty());
  // The arguments are worked through in order: A0 and A1 (0 and 1) already stand in the telegram
  // object when B0 (4) is refused, B1 (5) was never reached, and nothing was transmitted.
  EXPECT_TRUE(b.sim.tlg.Tlg_DigitalOutExternal_Value_(0));
  EXPECT_TRUE(b.sim.tlg.Tlg_DigitalOutExternal_Value_(1));
  EXPECT_FALSE(b.sim.tlg.Tlg_DigitalOutExternal_Value_(5));
}

TEST(TestLanguageOutputs, ATransmissionFailureIsNotRaised) {
  TesterBench b;
  b.sim.ctl.Override(kDigitalOutputTelegram, std::nullopt);
  b.tl.SetDigitalOut_(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  // The call returns normally and the failure shows up in the counters. The sum is tested, so
  // either counter may take it, but exactly one count is allowed.
  EXPECT_EQ(b.app->counters.Count(1) + b.app->counters.Count(2), 1);
}

// ---- expected inputs ----

// Controller raws for millivolt readings: raw x 5000 / 1023, rounded.
constexpr int32_t kRaw538mV = 110;
// For example 123 x 5000 / 1023 = 601.17, which reads as 601 mV.
constexpr int32_t kRaw601mV = 123;
constexpr int32_t kRaw293mV = 60;
constexpr int32_t kRaw342mV = 70;

// The channel is the position in the simulator's analog array, not an ain_ number: MUX1-1 is
// channel 15 and MUX2-3 is channel 9.
void SetAnalog(TesterBench& b, int32_t channel, int32_t raw) {
  b.sim.ctl.Edit([=](ControllerSim::ControllerState& s) { s.analog[static_cast<size_t>(channel)] = raw; });
}
// Input word 0 bit 8 is HI0 (a reply bit of 1 reads as active).
void SetHI0(TesterBench& b, bool active) {
  // Just bit 8 changes; the other inputs of the word keep their state.
  b.sim.ctl.Edit([=](ControllerSim::ControllerState& s) {
    s.inputs[0] = static_cast<uint16_t>(active ? s.inputs[0] | 0x100 : s.inputs[0] & ~0x100);
  });
}

struct Evaluated {
  int32_t result;
  std::string errorText, testValues;
};
// Evaluates what was declared before the call and returns the outcome from the newest log record.
// The caption is built from the id, so the same id always carries the same texts, as the log
// demands.
Evaluated EvaluateItem(TesterBench& b, double id) {
  b.tl.New_(Variant(id), "Item " + std::to_string(id), "", "", 8, "", "");
  b.tl.EvaluateExpected_(0.5f, 0);
  auto record = LastRecord(b);
  std::string error = record->str_ErrorDescription;
  // A passed item has its error text in the form "[ text ]". Two characters are cut at each end,
  // so callers compare the same text for passed and failed items: "[ X ]" has five characters and
  // leaves "X".
  if (b.tl.Result_() == 0 && error.size() > 4 && error.rfind("[ ", 0) == 0) error = error.substr(2, error.size() - 4);
  return {b.tl.Result_(), error, record->str_TestValues};
}

TEST(TestLanguageInputs, ComparisonTextsNameWhatWasComparedAndSingleLimitsStay) {
  TesterBench b;
  b.tl.InitializeTest_(0, "", "");
  SetAnalog(b, 0, kRaw538mV);
  SetAnalog(b, 15, kRaw293mV);  // MUX1-1
  SetAnalog(b, 9, kRaw342mV);   // MUX2-3
  SetHI0(b, true);

  // The three kinds of limits: a pair, an upper limit alone and a lower limit alone. The lower
  // limit of 342 equals the reading and still passes.
  b.tl.ExpectedAnalogIn_(ExpectedAnalog().Set(ain_AIN0, 520, 560).Set(ain_MUX1_1, {}, 300).Set(ain_MUX2_3, 342, {}));
  b.tl.ExpectedDigitalIn_(ExpectedDigital().Set(din_HI0, 1));
  Evaluated first = EvaluateItem(b, 1);
  EXPECT_EQ(first.result, 0);
  EXPECT_EQ(first.errorText, "Digital input error, Analog input error");
  EXPECT_EQ(first.testValues, "HI0= 1 (1), AIN0= 538 (520-560), MUX1-1= 293 (<=300), MUX2-3= 342 (>=342)");

  // The pair and the digital expectation were consumed; the single limits are judged again.
  SetAnalog(b, 15, kRaw342mV);
  // MUX1-1 now reads 342 against its remaining upper limit of 300 and fails, although nothing was
  // declared for this item.
  Evaluated second = EvaluateItem(b, 2);
  EXPECT_EQ(second.result, 1);
  EXPECT_EQ(second.errorText, "Analog input error");
  EXPECT_EQ(second.testValues, "MUX1-1= 342 (<=300), MUX2-3= 342 (>=342)");

  // A new declaration replaces every limit; a reading outside the pair fails.
  SetAnalog(b, 0, kRaw601mV);
  // Setting AIN0 alone also removes the limits of MUX1-1 and MUX2-3, which is why they are missing
  // from the values below.
  b.tl.ExpectedAnalogIn_(ExpectedAnalog().Set(ain_AIN0, 520, 560));
  b.tl.ExpectedDigitalIn_(ExpectedDigital().Set(din_HI0, 0));
  Evaluated third = EvaluateItem(b, 3);
  EXPECT_EQ(third.result, 1);
  EXPECT_EQ(third.testValues, "HI0= 1 (0), AIN0= 601 (520-560)");

  // Nothing expected: nothing compared.
  Evaluated fourth = EvaluateItem(b, 4);
  EXPECT_EQ(fourth.result, 0);
  EXPECT_EQ(fourth.errorText, "- - -");
  EXPECT_EQ(fourth.testValues, "- - -");
}

TEST(TestLanguageInputs, DigitalStatesAreTheNegatedCommandSetValuesAndTheItemsTextWins) {
  TesterBench b;
  b.tl.InitializeTest_(0, "", "");
  SetHI0(b, false);
  // D0 already matches in the simulator's initial state, so HI0 alone is wrong, and one mismatch
  // is enough to fail the item.
  b.tl.ExpectedDigitalIn_(ExpectedDigital().Set(din_D0, 1).Set(din_HI0, 1));
  // The text given to New_ replaces the generated "Digital input error" in the record.
  b.tl.New_(Variant(1.0), "Item", "", "", 8, "Relay K3 does not switch", "");
  b.tl.EvaluateExpected_(0, 0);
  EXPECT_EQ(b.tl.Result_(), 1);
  EXPECT_EQ(LastRecord(b)->str_TestValues, "D0= 1 (1), HI0= 0 (1)");
  EXPECT_EQ(LastRecord(b)->str_ErrorDescription, "Relay K3 does not switch");
}

TEST(TestLanguageInputs, LimitsAreInclusiveAndPT100ReadsTemperatures) {
  TesterBench b;
  b.tl.InitializeTest_(0, "", "");
  SetAnalog(b, 0, kRaw538mV);
  SetAnalog(b, 22, 25274);  // the first entry of the model's temperature table: -100 degC
  // Temperatures are in hundredths of a degree, so -100 degC reads as -10000 and meets its lower
  // limit exactly. The upper limit of 4000.4 is shown rounded to 4000.
  b.tl.ExpectedAnalogIn_(ExpectedAnalog().Set(ain_AIN0, 538, 538).Set(ain_PT100_1, -10000, 4000.4));
  Evaluated e = EvaluateItem(b, 1);
  EXPECT_EQ(e.result, 0);
  EXPECT_EQ(e.testValues, "AIN0= 538 (538-538), PT100-1= -10000 (-10000-4000)");
}

TEST(TestLanguageInputs, ShowAnalogListsEveryRow) {
  TesterBench b;
  b.tl.ExpectedAnalogIn_(ExpectedAnalog().Set(ain_AIN1, 1.5, {}).Set(ain_PT100_4, {}, 300));
  std::string shown;
  // The handler captures the text and answers at once, so no real message box appears; the
  // previous handler is put back after the call.
  auto old = Toolbox37::hooks::SetMsgBoxHandler([&](const Toolbox37::hooks::MsgBoxRequest& box) {
    shown = box.Text;
    return 1;
  });
  b.tl.xShowAnalog();
  Toolbox37::hooks::SetMsgBoxHandler(old);
  std::string expected;
  // Each of the 26 rows reads "number: lower, upper", with nothing in place of a missing limit:
  // row 1 is "1: 1.5, " and row 25 is "25: , 300".
  for (int k = 0; k < 26; ++k)
    expected += std::to_string(k) + ": " + (k == 1 ? "1.5" : "") + ", " + (k == 25 ? "300" : "") + "\n";
  EXPECT_EQ(shown, expected);
}

}  // namespace
}  // namespace RZ5KTest::testsupport
