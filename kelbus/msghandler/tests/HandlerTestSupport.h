// Test support of the message handler: a scripted bus in place of the driver (codes and replies of every command
// and token in order, a trace of the cycles), and a handler bound to a scripted bus on a virtual clock.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kelbus/driver/clsDriver.h"
#include "kelbus/driver/tests/InProcessBench.h"
#include "kelbus/msghandler/HandlerBus.h"
#include "kelbus/msghandler/clsHandler.h"
#include "sim/controller/MessageLayer.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/TimeSource.h"

namespace Telh55::testsupport {

using Bytes = std::vector<uint8_t>;

// Records message boxes and beeps instead of showing them.
using Kelbus55::testsupport::NoticeRecorder;

// Writes a MessageSystem telegram with the data bytes given, expecting exp reply bytes.
inline void WriteTelegram(clsHandler& handler, int32_t telegram, const Bytes& data, int32_t exp) {
  handler.MsgTelegram(telegram);
  handler.MsgOutputCount(cmhf_MSP_HeaderLen_ + static_cast<int32_t>(data.size()));
  for (size_t i = 0; i < data.size(); ++i) handler.MsgOutput(cmhf_MSP_Db00_ + static_cast<int32_t>(i), data[i]);
  handler.MsgInputCountExp(exp);
}

// One scripted token: its code, and on 0 the message it brings.
struct Token {
  enum Kind { Code, Literal, Answer, Stale };
  Kind kind = Code;
  int32_t code = 0;
  Bytes bytes;     // Literal: the message
  int32_t k = 0;   // Answer, Stale: data bytes of a MessageSystem reply to the last command
};
inline Token Tok(int32_t code) { return {Token::Code, code, {}, 0}; }
inline Token Raw(Bytes bytes) { return {Token::Literal, 0, std::move(bytes), 0}; }
// The reply to the last command with k data bytes (0xA0, 0xA1, ...).
inline Token Answer(int32_t k = 0) { return {Token::Answer, 0, {}, k}; }
// The same with task counters that do not match the last command.
inline Token Stale(int32_t k = 0) { return {Token::Stale, 0, {}, k}; }

class ScriptedBus : public detail::HandlerBus {
 public:
  bool open = true;
  int32_t slave = 5;
  int32_t master = 126;
  // Codes of the next commands (0 once the script is used up).
  std::deque<int32_t> commands;
  // The next tokens (rejects once the script is used up).
  std::deque<Token> tokens;
  // "C" for every command, "T" for every token, in order.
  std::string trace;
  // The bytes of every command.
  std::vector<Bytes> sent;
  // The virtual clock advances this much during every cycle (0: not at all).
  std::shared_ptr<Toolbox37::VirtualTimeSource> clock;
  int64_t cycleNs = 0;
  // Runs after every cycle.
  std::function<void()> afterCycle;
  // A loop that would never end fails the test instead of hanging it.
  size_t maxCycles = 5000;

  bool Open() override { return open; }
  int32_t SlaveAddress() override { return slave; }
  int32_t MasterAddress() override { return master; }

  Telh55::cmhb_TransmErrors TransmCommand(Bytes& tx, int32_t n) override {
    trace += 'C';
    sent.emplace_back(tx.begin(), tx.begin() + n);
    int32_t code = 0;
    if (!commands.empty()) {
      code = commands.front();
      commands.pop_front();
    }
    Cycle();
    return static_cast<Telh55::cmhb_TransmErrors>(code);
  }

  Telh55::cmhb_TransmErrors TransmToken(Bytes& rx, int32_t& n) override {
    trace += 'T';
    n = 0;
    Token t = Tok(12);
    if (!tokens.empty()) {
      t = tokens.front();
      tokens.pop_front();
    }
    if (t.kind == Token::Answer || t.kind == Token::Stale) {
      ControllerSim::Request request = ControllerSim::MessageLayer::Parse(sent.back());
      Bytes data(t.k);
      for (int32_t i = 0; i < t.k; ++i) data[i] = static_cast<uint8_t>(0xA0 + i);
      t.bytes = ControllerSim::MessageLayer::Reply(request, slave, data);
      if (t.kind == Token::Stale) t.bytes = ControllerSim::MessageLayer::WithWrongCounters(t.bytes);
    }
    if (t.kind != Token::Code) {
      std::copy(t.bytes.begin(), t.bytes.end(), rx.begin());
      n = static_cast<int32_t>(t.bytes.size());
    }
    Cycle();
    return static_cast<Telh55::cmhb_TransmErrors>(t.code);
  }

  size_t Count(char c) const { return static_cast<size_t>(std::count(trace.begin(), trace.end(), c)); }

 private:
  void Cycle() {
    if (trace.size() > maxCycles) Toolbox37::Raise(Toolbox37::LibError, "ScriptedBus", "runaway exchange");
    if (clock) clock->Advance(cycleNs);
    if (afterCycle) afterCycle();
  }
};

// Answers SettingRequested from a table (ids missing from it get their defaults).
inline void AnswerSettings(clsHandler& handler, std::vector<std::pair<int32_t, int32_t>> values = {}) {
  clsHandler* h = &handler;
  handler.SettingRequested.Connect([values, h](cmhd_MsgSettingsID id, const std::string&, Toolbox37::Variant& v) {
    v = h->Info(cmhc_DefaultSettings_, id);
    for (const auto& [key, value] : values)
      if (key == id) v = value;
  });
}

// A handler initialised with the settings given (defaults otherwise) and running on a scripted bus, on a virtual
// clock that advances 1 µs at every reading.
struct ScriptedHandler {
  std::shared_ptr<Toolbox37::VirtualTimeSource> clock = std::make_shared<Toolbox37::VirtualTimeSource>(1'000'000'000, 1000);
  Toolbox37::ScopedClock scoped{clock};
  std::shared_ptr<ScriptedBus> bus = std::make_shared<ScriptedBus>();
  clsHandler handler;

  explicit ScriptedHandler(std::vector<std::pair<int32_t, int32_t>> settings = {}) {
    AnswerSettings(handler, std::move(settings));
    handler.Initialize(std::make_shared<Kelbus55::clsDriver>());
    detail::SetBus(handler, bus);
    bus->clock = clock;
  }

  void Telegram(int32_t telegram, const Bytes& data, int32_t exp) { WriteTelegram(handler, telegram, data, exp); }
};

// Settings that send no extra tokens, so the trace shows only the exchange itself.
inline std::vector<std::pair<int32_t, int32_t>> NoExtraTokens(std::vector<std::pair<int32_t, int32_t>> more = {}) {
  more.push_back({cmhd_SettingID_NofPreTokens_, 0});
  more.push_back({cmhd_SettingID_NofPostTokens_, 0});
  more.push_back({cmhd_SettingID_NofErrTokens_, 0});
  return more;
}

}  // namespace Telh55::testsupport
