// A bus driver wired to simulated slaves in-process, on a virtual clock: every cycle runs exactly and at once.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kelbus/driver/DriverState.h"
#include "kelbus/driver/clsDriver.h"
#include "sim/kelbus/BusSim.h"
#include "sim/kelbus/InProcessLink.h"
#include "toolbox/core/BipRequest.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/TimeSource.h"

namespace Kelbus55::testsupport {

// Records message boxes and beeps instead of showing them (the count of every Bip request; all of them sound the
// stored tone).
struct NoticeRecorder {
  std::vector<Toolbox37::hooks::MsgBoxRequest> boxes;
  std::vector<int32_t> beeps;
  Toolbox37::hooks::MsgBoxHandler previous;
  Toolbox37::detail::BipObserver previousBip;
  NoticeRecorder() {
    previous = Toolbox37::hooks::SetMsgBoxHandler([this](const Toolbox37::hooks::MsgBoxRequest& r) {
      boxes.push_back(r);
      return Toolbox37::hooks::DefaultAnswer(r.Style);
    });
    previousBip = Toolbox37::detail::SetBipObserver([this](int16_t n, int32_t duration) {
      EXPECT_EQ(duration, 0) << "a Bip that stores a tone instead of sounding";
      beeps.push_back(n);
    });
  }
  ~NoticeRecorder() {
    Toolbox37::hooks::SetMsgBoxHandler(previous);
    Toolbox37::detail::SetBipObserver(previousBip);
  }
  NoticeRecorder(const NoticeRecorder&) = delete;
  NoticeRecorder& operator=(const NoticeRecorder&) = delete;
};

// Answers QuerySetting from a table (defaults for ids not in it).
inline void AnswerSettings(clsDriver& driver, std::map<int32_t, Toolbox37::Variant> values = {}) {
  clsDriver* d = &driver;
  driver.QuerySetting.Connect([values, d](cdrb_SettingID id, const std::string&, Toolbox37::Variant& v) {
    auto it = values.find(id);
    v = it != values.end() ? it->second : d->Info(cdra_Misc_DefaultSettings_, id);
  });
}

struct InProcessBench {
  std::shared_ptr<Toolbox37::VirtualTimeSource> clock =
      std::make_shared<Toolbox37::VirtualTimeSource>(1'000'000'000, 100);
  Toolbox37::ScopedClock scoped{clock};
  NoticeRecorder notices;
  KelbusSim::BusSim sim;
  std::shared_ptr<KelbusSim::InProcessLink> link = std::make_shared<KelbusSim::InProcessLink>(sim);
  clsDriver driver;

  explicit InProcessBench(std::map<int32_t, Toolbox37::Variant> settings = {}, int32_t slave = 1) {
    detail::SetFixedReceiveTimerTicks(1000);
    sim.AddSlave(slave);
    driver.ComControl_(link);
    AnswerSettings(driver, std::move(settings));
    driver.Initialize();
    driver.LineMode(cdri_RS232_);
    driver.BaudRate(19200);
    driver.ComPort(1);
    driver.SlaveAddress(slave);
    driver.Open_(true);
  }
  ~InProcessBench() { detail::SetFixedReceiveTimerTicks(0); }

  int64_t Now() { return clock->Peek(); }
};

}  // namespace Kelbus55::testsupport
