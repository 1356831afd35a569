// The relay board's turn-on measurement on the program kelbus-sim, as an operator tries the tester by hand: the
// program started with the relay board of the test kit, its pseudo-terminal mapped as COM1 of the tester's bus stack,
// the real test language on the tester bench. Real threads and the real clock on both sides (the bench's virtual
// clock is put aside), so nothing here judges how long anything took beyond the item's own limits.
#include <gtest/gtest.h>

#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#include "kelbus/driver/DriverState.h"
#include "sim/TestPortMap.h"
#include "sim/ToolProcess.h"
#include "tester/sequences/RelayboardPowerSteps.h"
#include "tester/sequences/tests/JudgedPowerRun.h"
#include "tester/testsupport/PtyCommandSet.h"
#include "toolbox/core/TimeSource.h"

namespace RZ5KTest::testsupport {
namespace {

// The operator retries a failed turn-on measurement of phase relay 1: the sequence switches every output off for
// 5 s, in which the program is asked nothing, and measures again. The first measurement fails by a maximum no relay
// can meet; before Retry is pressed the maximum is set back, so the second measurement on the healthy board passes.
TEST(RelayboardOnKelbusSim, ARetriedTurnOnMeasurementPasses) {
  const std::string id = "21001.140407";
  JudgedPowerRun run;  // the bench's in-process controller stays idle: the command set below talks to the program
  run.SetParameter(id, "PhaseRelay1_TurnOnDelay_Max", "1");
  Toolbox37::ScopedClock realClock{std::make_shared<Toolbox37::RealTimeSource>()};

  // Both sides' time limits leave room for a loaded machine, which holds either process back now and then for
  // longer than a controller would take (seen: 60 to 215 ms): kelbus-sim gives a cycle up only after 2 s without
  // the master (100 ms by default, when one late message byte cost the cycle's acknowledge and so the item).
  sim::ToolProcess program("kelbus-sim", {"--model", "2", "--testkit", "relayboard", "--resync-ms", "2000"});
  const std::string device = program.FirstLine();
  ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;
  Kelbus55::detail::SetFixedReceiveTimerTicks(380000);
  sim::TestPortMap ports;
  ports.Serial(1, device);
  PtyCommandSet stack;
  // The tester's answer windows: about a second (2000 character periods) instead of the set-up's 99 (52 ms).
  for (int32_t setting = Kelbus55::cdrb_TanswermaxCmd_; setting <= Kelbus55::cdrb_Tbusfreemax_; ++setting)
    stack.driver->Setting(Kelbus55::cdrb_SettingID(setting), Toolbox37::Variant(int32_t{2000}));
  ASSERT_TRUE(stack.driver->Open_());
  stack.tlg.Config_ControllerModel_(2);
  run.bench.app->tlg = &stack.tlg;

  Toolbox37::clsUtil_IniFile& dataFile = *run.bench.app->dataFiles[2];
  run.bench.op.Answer("frm_UserResponse", frm_UserResponse::kRetry, [&dataFile, &id] {
    dataFile.PutValue("TestID:" + id, "PhaseRelay1_TurnOnDelay_Max", Toolbox37::Variant("13.5"));
  });
  run.Open();
  int32_t stepResult = -1;
  int32_t measurements = 0;
  do {
    MeasurePhaseRelayDelay(Toolbox37::Variant(std::stod(id)), "Test high power relays and voltage/current inputs", 3,
                           0, stepResult);
  } while (stepResult == 2 && ++measurements < 3);
  run.Close();

  EXPECT_EQ(stepResult, 0);
  EXPECT_EQ(run.Items(), (std::vector<std::string>{id, id}));
  EXPECT_EQ(run.Failed(), std::vector<std::string>{id});
  EXPECT_EQ(run.Execution(id, 0).str_UserResponse, "Retry");
  const cls_UDT_TestItem_Execution second = run.Execution(id, 1);
  EXPECT_EQ(second.str_TestValues.rfind("Turn-on delay (sec.): ", 0), 0u) << second.str_TestValues;
  EXPECT_NE(second.str_TestValues.find(" (6 - 13.5). "), std::string::npos) << second.str_TestValues;

  stack.driver->Open_(false);
  EXPECT_EQ(program.Wait(SIGTERM), 0);
}

}  // namespace
}  // namespace RZ5KTest::testsupport
