/*
 * Checks the service members and the driver removal against a scripted service database, so that
 * no real service is touched. The fixture swaps in the fake database, a recorder for started
 * programs, a message box recorder, a tone sink and a virtual clock, and puts the shared state
 * back afterwards. The plain ServiceLayer tests run without the fixture and so see the platform's
 * own layer and its helper functions. Throughout, the action members of clsUtil__SystemNT return
 * an error flag, so EXPECT_FALSE means success.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "BoxRecorder.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/LibState.h"
#include "toolbox/core/TimeSource.h"
#include "sim/RecordingSink.h"
#include "toolbox/core/ToneSink.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__System.h"
#include "toolbox/core/clsUtil__SystemNT.h"

using namespace Toolbox37;

namespace {

// A service database with scripted answers.
struct FakeServices : detail::ServiceManager {
  std::map<std::string, Status> services;
  std::vector<Status> statusScript;  // answers of QueryStatus after a start, in turn (the last one stays)
  // Position in statusScript. It keeps counting across calls, so a test has to set it to 0 along
  // with a new script, or the first answers would be skipped.
  size_t statusReads = 0;
  bool refuseDelete = false, fileExists = false, fileDeletes = true;
  std::vector<std::string> calls;
  std::string createdGroup;

  bool Create(const std::string& name, const std::string&, const std::string&, const std::string& group, int32_t,
              int32_t, int32_t, int32_t) override {
    calls.push_back("create " + name);
    createdGroup = group;
    services[name] = {cpud_Stopped_, 0};
    return true;
  }
  bool QueryConfig(const std::string& name, typ_ServiceConfigValue& config) override {
    if (!services.count(name)) return false;
    config.str_DisplayName = "Display " + name;
    return true;
  }
  bool QueryStatus(const std::string& name, Status& status) override {
    if (!services.count(name)) return false;
    // A script takes precedence over the stored state for a known name; without one, the state in
    // `services` is reported.
    if (!statusScript.empty()) {
      // The index is held at the last entry: a script of three is read as 0, 1, 2, 2, 2 and so on,
      // which lets one pending entry stand for a service that stays pending.
      status = statusScript[std::min(statusReads++, statusScript.size() - 1)];
      return true;
    }
    status = services[name];
    return true;
  }
  bool Delete(const std::string& name) override {
    calls.push_back("delete " + name);
    // A refused deletion leaves the entry in place, because erase is not reached. Deleting an
    // unknown name erases nothing and fails as well.
    return !refuseDelete && services.erase(name) == 1;
  }
  bool Stop(const std::string& name, Status& status) override {
    // The count check has to come first, as operator[] would add an entry for an unknown name.
    if (!services.count(name) || services[name].CurrentState == cpud_Stopped_) return false;
    // Only the reported status changes; the stored state stays as it was, so a running service
    // still reads as running afterwards.
    status = {cpud_StopPending_, 0};
    return true;
  }
  bool Start(const std::string& name) override {
    calls.push_back("start " + name);
    // Starting does not change the stored state either. What a caller sees next comes from
    // statusScript.
    return services.count(name) == 1;
  }
  bool DriverFileExists() override { return fileExists; }
  bool DeleteDriverFile() override {
    calls.push_back("delete file");
    return fileDeletes;
  }
};

// The members are built before SetUp runs, so the clock and the tone sink are already in force
// when SetUp swaps the manager and the backend. TearDown has to put both back, since they are set
// outside the fixture and would otherwise reach into later tests.
class SystemNTTest : public ::testing::Test {
 protected:
  void SetUp() override {
    detail::LibState::Get().ResetForTests();
    oldManager_ = detail::SetServiceManager(services);
    detail::SystemBackend b;
    // Records the program and its first argument and reports success with 0; nothing is started.
    // The lambda holds the fixture, so the backend must be replaced before the fixture goes away.
    b.Run = [this](const std::string& p, const std::vector<std::string>& a, std::string*) {
      runs.push_back(p + (a.empty() ? "" : " " + a[0]));
      return 0;
    };
    oldBackend_ = detail::SetSystemBackend(b);
  }
  void TearDown() override {
    detail::SetServiceManager(oldManager_);
    detail::SetSystemBackend(oldBackend_);
    detail::LibState::Get().ResetForTests();
  }
  std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
  clsUtil__SystemNT& nt = detail::Internal<clsUtil__SystemNT>();
  testsupport::BoxRecorder boxes;
  std::shared_ptr<sim::RecordingSink> sink = std::make_shared<sim::RecordingSink>();
  std::shared_ptr<VirtualTimeSource> clock = std::make_shared<VirtualTimeSource>(0, 1000);
  std::vector<std::string> runs;

 private:
  std::shared_ptr<detail::ServiceManager> oldManager_;
  detail::SystemBackend oldBackend_;
  // Members are built in the order of declaration, so this has to stay below `clock`, and
  // scopedSink_ below `sink`; otherwise they would receive pointers not yet built.
  ScopedClock scopedClock_{clock};
  sound::ScopedSink scopedSink_{sink};
};

}  // namespace

// Without the fixture no fake manager is installed. Queries then return values marked as not
// valid, with state 0 and empty texts, instead of raising an error.
TEST(ServiceLayer, ThisSystemHasNoServices) {
  clsUtil__SystemNT& nt = detail::Internal<clsUtil__SystemNT>();
  typ_ServiceStatusValue status = nt.GetServiceStatus("DLPortIO");
  EXPECT_FALSE(status.bln_ValidData);
  EXPECT_EQ(status.udc_CurrentState, 0);
  typ_ServiceConfigValue config = nt.GetServiceConfig("DLPortIO");
  EXPECT_FALSE(config.bln_ValidData);
  EXPECT_EQ(config.str_BinaryPathName, "");
  // Every action fails (the error flag is True).
  EXPECT_TRUE(nt.CreateService("DLPortIO", "Port I/O", "/usr/lib/Drivers/DLPortIO.SYS"));
  EXPECT_TRUE(nt.StartService("DLPortIO"));
  EXPECT_TRUE(nt.StopService("DLPortIO"));
  EXPECT_TRUE(nt.RemoveService("DLPortIO"));
}

// The wait is a tenth of the hint, held between 1000 and 10000 ms: 15000 gives 1500, 200000 would
// give 20000 and is cut to 10000, and 9999, 0 and -5 are raised to 1000.
TEST(ServiceLayer, StartPendingWaits) {
  struct Case {
    int32_t hint, wait;
  } cases[] = {{30000, 3000}, {0, 1000}, {200000, 10000}, {15000, 1500}, {9999, 1000}, {-5, 1000}};
  for (const auto& c : cases) EXPECT_EQ(detail::StartPendingWaitMs(c.hint), c.wait) << c.hint;
}

// User id 0 is enough without a group. Other users need a group named exactly "sudo" or "wheel"; a
// longer name such as "sudoers" or another case such as "Sudo" does not count.
TEST(ServiceLayer, Administrators) {
  struct Case {
    uint32_t uid;
    std::vector<std::string> groups;
    bool admin;
  } cases[] = {
      {0, {}, true},
      {1000, {"users", "sudo"}, true},
      {1000, {"wheel"}, true},
      {1000, {"users", "adm", "sudoers", "Sudo"}, false},
      {1000, {}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(detail::IsAdministrator(c.uid, c.groups), c.admin) << c.uid;
  // Root is always an administrator.
  if (geteuid() == 0) {
    EXPECT_TRUE(detail::Internal<clsUtil__SystemNT>().IsAdmin());
  }
}

TEST_F(SystemNTTest, ServiceMembersOnTheLayer) {
  EXPECT_FALSE(nt.CreateService("Svc", "Service", "/opt/svc", "   "));
  EXPECT_EQ(services->createdGroup, "");  // a group of blanks is no group
  // Blanks around the group name are trimmed before it reaches the manager.
  EXPECT_FALSE(nt.CreateService("Svc2", "Service", "/opt/svc", " Grp "));
  EXPECT_EQ(services->createdGroup, "Grp");
  EXPECT_TRUE(nt.GetServiceConfig("Svc").bln_ValidData);
  EXPECT_EQ(nt.GetServiceConfig("Svc").str_DisplayName, "Display Svc");

  // States outside 1..7 read as unknown.
  services->services["Odd"] = {9, 0};
  EXPECT_EQ(nt.GetServiceStatus("Odd").udc_CurrentState, cpud_UnknownState_);
  EXPECT_EQ(nt.GetServiceStatus("Svc").udc_CurrentState, cpud_Stopped_);
  EXPECT_TRUE(nt.GetServiceStatus("Svc").bln_ValidData);

  // Stopping a stopped service is refused; a running one stops.
  EXPECT_TRUE(nt.StopService("Svc"));
  // The state is set by hand because the fake's Start would not make the service run.
  services->services["Svc"].CurrentState = cpud_Running_;
  EXPECT_FALSE(nt.StopService("Svc"));
  EXPECT_FALSE(nt.RemoveService("Svc"));
  // The first removal erased the entry, so the second finds no service and reports failure.
  EXPECT_TRUE(nt.RemoveService("Svc"));
}

TEST_F(SystemNTTest, StartWaitsWhileStartPending) {
  services->services["Drv"] = {cpud_Stopped_, 0};
  // Starts at once: no wait.
  services->statusScript = {{cpud_Running_, 0}};
  int64_t t0 = clock->NowNs();
  EXPECT_FALSE(nt.StartService("Drv"));
  // The clock is virtual, so this limit of 0.1 s shows that not even the shortest pending wait of
  // 1 s took place.
  EXPECT_LT(clock->NowNs() - t0, 100'000'000);
  // Pending twice with a hint of 30 s: two waits of 3 s, then running.
  services->statusReads = 0;
  services->statusScript = {{cpud_StartPending_, 30000}, {cpud_StartPending_, 30000}, {cpud_Running_, 0}};
  t0 = clock->NowNs();
  EXPECT_FALSE(nt.StartService("Drv"));
  const int64_t waited = clock->NowNs() - t0;
  // A hint of 30000 ms gives waits of 3000 ms, and two pending answers add up to 6 s. The upper
  // limit below leaves less than one further wait, so a third would be noticed.
  EXPECT_GE(waited, 6'000'000'000);
  EXPECT_LT(waited, 6'100'000'000);
  // Ends stopped: failed. Stays pending: given up after a minute.
  services->statusReads = 0;
  services->statusScript = {{cpud_StartPending_, 0}, {cpud_Stopped_, 0}};
  // The pending answer with hint 0 costs the minimum wait of 1 s; the stopped state read after it
  // ends the start as failed.
  EXPECT_TRUE(nt.StartService("Drv"));
  services->statusReads = 0;
  services->statusScript = {{cpud_StartPending_, 200000}};
  t0 = clock->NowNs();
  EXPECT_TRUE(nt.StartService("Drv"));
  EXPECT_GE(clock->NowNs() - t0, 60'000'000'000);
  // The hint of 200000 is cut to waits of 10 s. The limit of 60 s may be passed by one such wait,
  // hence the bound of 71 s rather than 60.
  EXPECT_LT(clock->NowNs() - t0, 71'000'000'000);
}

TEST_F(SystemNTTest, RemovingTheDriverFindsNothingInstalled) {
  // Replaces the fake for this test only; TearDown installs the manager saved in SetUp.
  detail::SetServiceManager(nullptr);  // this system's layer
  Utl utl;
  boxes.answers = {hooks::mrYes};
  utl.xRemovePortIOSysDriver();
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[0].Title, "Warning - Remove Port I/O SYS Driver");
  EXPECT_EQ(boxes.boxes[0].Text,
            "This will remove the port-I/O SYS driver service and the driver file will be deleted!\n\n"
            "All applications using this driver will not be able to access hardware ports afterwards.\n\n"
            "Do you want to continue?");
  EXPECT_EQ(boxes.boxes[0].Style, hooks::mbYesNo | hooks::mbExclamation | hooks::mbDefaultButton2);
  EXPECT_EQ(boxes.boxes[1].Title, "Notice - Remove Port I/O SYS Driver");
  EXPECT_EQ(boxes.boxes[1].Text, "There was no port-I/O SYS driver service to remove!");
  EXPECT_EQ(boxes.boxes[1].Style, hooks::mbOKOnly | hooks::mbInformation);
  EXPECT_EQ(sink->Tones().size(), 5u);  // 1 by the member, 3 before the question, 1 before the notice

  // No (the default) ends it after the question.
  boxes.boxes.clear();
  utl.xRemovePortIOSysDriver();
  EXPECT_EQ(boxes.boxes.size(), 1u);
  // `runs` is not cleared between the two calls, so this covers both: neither finding nothing nor
  // answering No starts the logoff program.
  EXPECT_TRUE(runs.empty());
}

TEST_F(SystemNTTest, RemovalOutcomes) {
  ::setenv("XDG_SESSION_ID", "s1", 1);
  struct Case {
    bool installed, refuseDelete, fileExists, fileDeletes;
    std::vector<int32_t> answers;
    std::vector<std::string> titles;
    std::vector<std::string> runs;
  } cases[] = {
      // Removed: the restart question; Yes logs the user off.
      {true, false, false, true, {hooks::mrYes, hooks::mrYes},
       {"Warning - Remove Port I/O SYS Driver", "Notice - Remove Port I/O SYS Driver"}, {"loginctl terminate-session"}},
      {true, false, false, true, {hooks::mrYes, hooks::mrNo},
       {"Warning - Remove Port I/O SYS Driver", "Notice - Remove Port I/O SYS Driver"}, {}},
      // Refused by the service manager.
      {true, true, false, true, {hooks::mrYes},
       {"Warning - Remove Port I/O SYS Driver", "Error - Remove Port I/O SYS Driver"}, {}},
      // A driver file that cannot be deleted is told; the removal goes on.
      {false, false, true, false, {hooks::mrYes},
       {"Warning - Remove Port I/O SYS Driver", "Error - Remove Port I/O SYS Driver",
        "Notice - Remove Port I/O SYS Driver"},
       {}},
  };
  // The cases share one fixture, so the services, switches, boxes, answers and runs are set anew
  // in each round; leftovers would show up in the next comparison.
  for (const auto& c : cases) {
    services->services.clear();
    if (c.installed) services->services["DLPortIO"] = {cpud_Running_, 0};
    services->refuseDelete = c.refuseDelete;
    services->fileExists = c.fileExists;
    services->fileDeletes = c.fileDeletes;
    boxes.boxes.clear();
    boxes.answers.assign(c.answers.begin(), c.answers.end());
    runs.clear();
    // In the last case no service is installed but the file exists, so the file error is followed
    // by the closing notice instead of ending the removal. A refusal by the service manager, in
    // contrast, ends it with the error box and no restart question.
    detail::RemovePortIODriverService();
    std::vector<std::string> titles;
    for (const auto& b : boxes.boxes) titles.push_back(b.Title);
    EXPECT_EQ(titles, c.titles);
    // The recorder keeps just the first argument, so the expected entry ends at
    // "terminate-session" without the session id.
    EXPECT_EQ(runs, c.runs);
  }
  ::unsetenv("XDG_SESSION_ID");
  // The boxes still hold those of the last case, whose second box is the one about the file that
  // could not be deleted. Adding a case at the end of the table would break this check.
  EXPECT_EQ(boxes.boxes[1].Text, "Could not delete the port-I/O SYS driver file!\n\n/usr/lib/Drivers/DLPortIO.SYS");
}
