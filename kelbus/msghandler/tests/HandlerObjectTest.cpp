// The handler object and Main: settings from the host, confirmed changes, status, error texts, Info, binding the
// driver, and the events Main passes on.
#include <gtest/gtest.h>

#include "kelbus/msghandler/Main.h"
#include "kelbus/msghandler/frmSetup.h"
#include "kelbus/msghandler/tests/HandlerTestSupport.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/tests/TestSupport.h"

namespace Telh55 {
namespace {

using testsupport::NoticeRecorder;
using testsupport::ScriptedHandler;
using Toolbox37::Variant;
using Toolbox37::testsupport::ErrorOf;

// Names in id order: kKeys[i] belongs to setting id i + 1, so id 6 is kKeys[5], "PreTokens". The
// load test holds the host's requests against this order, so a new name has to go in at the place
// of its id.
const char* const kKeys[] = {"ErrorRetryMaxCount",         "CommandRejectRetryMaxCount", "CommandNoResponseRetryMaxCount",
                             "TokenRejectRetryMaxCount",   "TokenNoResponseRetryMaxCount", "PreTokens",
                             "PostTokens",                 "ErrorTokens"};

TEST(MsgHandler, NewHandlerHasTheDefaultSettingsAndAnOnlineStatus) {
  clsHandler h;
  // Indexed by id - 1, as the ids start at 1. The two reject limits (ids 2 and 4) start at 3, the
  // other retry limits at 0 and the three token counts at 1. Tests further down count cycles from
  // these numbers.
  const int32_t defaults[] = {0, 3, 0, 3, 0, 1, 1, 1};
  for (int32_t id = 1; id <= 8; ++id) {
    EXPECT_EQ(h.Setting(static_cast<cmhd_MsgSettingsID>(id)), defaults[id - 1]) << id;
    EXPECT_EQ(h.Info(cmhc_DefaultSettings_, id).ToLong(), defaults[id - 1]) << id;
  }
  EXPECT_EQ(h.TransmError(), cmhb_OK_);
  EXPECT_EQ(h.TransmStatus(), cmha_Online_);
  EXPECT_EQ(h.TransmErrorDescription(), "");
  EXPECT_EQ(h.Info(cmhc_TransmOnlineCount_).ToLong(), 0);
  EXPECT_EQ(h.Info(cmhc_MessageProtocolDescription_).ToString(), "MessageSystem");
}

// One load mixes a number, a numeric text, Null, a non-numeric text, a fraction and missing
// answers, to pin down what each of them leaves in the handler.
TEST(MsgHandler, SettingsLoadFromTheHost) {
  NoticeRecorder notices;
  clsHandler h;
  // Initialize has to put this back to MessageSystem. On a fresh handler the check at the end
  // would pass without any reset, because MessageSystem is also the starting value.
  h.MsgProtocol(cmhe_Raw_);
  std::vector<std::pair<int32_t, std::string>> requested;
  h.SettingRequested.Connect([&](cmhd_MsgSettingsID id, const std::string& name, Variant& v) {
    requested.push_back({id, name});
    switch (id) {
      case cmhd_SettingID_ErrorRtyMaxCnt_: v = Variant(int32_t{5}); break;
      case cmhd_SettingID_TokenRejRtyMaxCnt_: v = Variant("7"); break;
      case cmhd_SettingID_TokenNoRespRtyMaxCnt_: v = Variant::Null(); break;
      case cmhd_SettingID_NofPreTokens_: v = Variant("two"); break;
      case cmhd_SettingID_NofPostTokens_: v = Variant(2.5); break;
      default: break;  // unanswered: the holder keeps the previous answer
    }
  });
  h.Initialize(std::make_shared<Kelbus55::clsDriver>(), "app.ini");

  ASSERT_EQ(requested.size(), 8u);
  for (int32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(requested[i].first, i + 1);
    EXPECT_EQ(requested[i].second, kKeys[i]);
  }
  // Ids 2 and 3 are unanswered and repeat the 5 of id 1. Id 4 takes the text "7" as a number, id 5
  // ends at 0 after Null, and id 6 keeps its current 1 because "two" is not numeric. Id 7 stores
  // 2.5 as 2, and the unanswered id 8 repeats that answer and also ends at 2.
  const int32_t expected[] = {5, 5, 5, 7, 0, 1, 2, 2};
  for (int32_t id = 1; id <= 8; ++id) EXPECT_EQ(h.Setting(static_cast<cmhd_MsgSettingsID>(id)), expected[id - 1]) << id;
  // The bad text for PreTokens is the one answer that is reported. It does not stop the load
  // either: all eight requests were made and ids 7 and 8 still got their values.
  ASSERT_EQ(notices.boxes.size(), 1u);
  EXPECT_EQ(notices.boxes[0].Title, "Error - Loading MessageHandler Settings");
  EXPECT_EQ(notices.boxes[0].Text,
            "Non-numeric value loaded!\n\nSetting-name: PreTokens.\n\nContinueing with current value.");
  EXPECT_EQ(notices.boxes[0].Style, Toolbox37::hooks::mbCritical);
  EXPECT_EQ(notices.beeps, std::vector<int32_t>{1});
  EXPECT_EQ(h.MsgProtocol(), cmhe_MessageSystem_);
  EXPECT_EQ(h.Info(cmhc_SettingFile_).ToString(), "app.ini");

  // A host that answers only the first request gives every setting that value.
  clsHandler first;
  first.SettingRequested.Connect([](cmhd_MsgSettingsID id, const std::string&, Variant& v) {
    if (id == cmhd_SettingID_ErrorRtyMaxCnt_) v = Variant(int32_t{5});
  });
  // Loading the settings does not depend on a driver, so a null one is enough here.
  first.Initialize(nullptr);
  for (int32_t id = 1; id <= 8; ++id) EXPECT_EQ(first.Setting(static_cast<cmhd_MsgSettingsID>(id)), 5) << id;
}

// The carried-over answer needs an earlier one to repeat. With no answer to the very first request
// there is nothing to carry, so the load raises at id 1 and the remaining seven settings are not
// asked for.
TEST(MsgHandler, UnansweredLoadStopsAndLeavesTheHandlerUninitialised) {
  clsHandler h;
  int requests = 0;
  h.SettingRequested.Connect([&](cmhd_MsgSettingsID, const std::string&, Variant&) { ++requests; });
  Toolbox37::Error e = ErrorOf([&] { h.Initialize(std::make_shared<Kelbus55::clsDriver>()); });
  EXPECT_EQ(e.Number(), 20000);
  EXPECT_EQ(e.Source(), "clsHandler - zLoadsettings");
  EXPECT_EQ(e.Description(), "SettingRequested-event - No value returned!\n\nSetting-name: ErrorRetryMaxCount.");
  EXPECT_EQ(requests, 1);

  // Binding a driver is refused until a load has succeeded; the failed Initialize above does not
  // count as one.
  e = ErrorOf([&] { h.KelbusDriver_(std::make_shared<Kelbus55::clsDriver>()); });
  EXPECT_EQ(e.Number(), 10000);
  EXPECT_EQ(e.Source(), "clsHandler - KelbusDriver_");
  EXPECT_EQ(e.Description(), "Handler not initialized");
  // Executing reports the same state through its return code, where binding the driver raises an
  // error.
  h.MsgOutputCount(10);
  EXPECT_EQ(h.MsgExecute(), cmhb_ErrTelh_NotInitialized_);
}

TEST(MsgHandler, ChangedSettingNeedsTheHostsConfirmation) {
  clsHandler h;
  bool confirm = false;
  std::vector<std::string> seen;
  // The handler is read back inside the event to show that it still holds the old value there: the
  // new value is stored after the host has confirmed, so a refusal has nothing to undo.
  h.SettingChanged.Connect([&](cmhd_MsgSettingsID id, const std::string& name, const Variant& v, bool& confirmed) {
    seen.push_back(name + "=" + v.ToString() + " was " + std::to_string(h.Setting(id)));
    confirmed = confirm;
  });

  Toolbox37::Error e = ErrorOf([&] { h.Setting(cmhd_SettingID_NofPreTokens_, int32_t{2}); });
  EXPECT_EQ(e.Number(), 20000);
  EXPECT_EQ(e.Source(), "clsHandler - Setting_");
  EXPECT_EQ(e.Description(), "Event not confirmed!");
  EXPECT_EQ(h.Setting(cmhd_SettingID_NofPreTokens_), 1);

  confirm = true;
  h.Setting(cmhd_SettingID_NofPreTokens_, int32_t{2});
  EXPECT_EQ(h.Setting(cmhd_SettingID_NofPreTokens_), 2);
  // Both entries say "was 1" because the refused first attempt left the setting unchanged.
  EXPECT_EQ(seen, (std::vector<std::string>{"PreTokens=2 was 1", "PreTokens=2 was 1"}));

  confirm = false;
  h.Setting(cmhd_SettingID_NofPreTokens_, Variant(2.0));  // equal: no event, nothing to confirm
  EXPECT_EQ(seen.size(), 2u);

  // The ids just below and just above the range 1 to 8. The write fails with 9 and not with the
  // 20000 of an unconfirmed change, although confirm is false here, so the id is checked before
  // the host is asked.
  for (int32_t id : {0, 9}) {
    EXPECT_EQ(ErrorOf([&] { h.Setting(static_cast<cmhd_MsgSettingsID>(id)); }).Number(), 9);
    EXPECT_EQ(ErrorOf([&] { h.Setting(static_cast<cmhd_MsgSettingsID>(id), int32_t{1}); }).Number(), 9);
  }
}

TEST(MsgHandler, NewSettingIsUsedByTheNextExchange) {
  ScriptedHandler s(testsupport::NoExtraTokens());
  // Without this confirmation both setting changes below would raise "Event not confirmed!".
  s.handler.SettingChanged.Connect(
      [](cmhd_MsgSettingsID, const std::string&, const Variant&, bool& confirmed) { confirmed = true; });
  s.Telegram(0x0301, {}, 0);
  s.handler.Setting(cmhd_SettingID_NofPreTokens_, int32_t{3});
  s.handler.Setting(cmhd_SettingID_CommandRejRtyMaxCnt_, int32_t{0});
  s.bus->commands = {5};
  EXPECT_EQ(s.handler.MsgExecute(), cmhb_ErrKelbus_M2S_Reject_);
  // Three pre-tokens, then one command. The token script is empty, so the bus rejects each
  // pre-token, and the command goes out all the same. Its reject (5) is final because the retry
  // limit is now 0; with the default of 3 more commands would follow. Error tokens are set to 0,
  // so nothing comes after the C.
  EXPECT_EQ(s.bus->trace, "TTTC");
}

TEST(MsgHandler, StatusAndDescriptionOfErrors) {
  clsHandler h;
  struct Case {
    int32_t error;
    cmha_TransmStatus status;
    std::string text;
  };
  // The two answer timeouts, 2 and 9, count as Offline. Every other non-zero code in the table is
  // an Error, including 18, whose text also speaks of a timeout. The unlisted 99 still gets a text
  // and the Error status.
  const Case cases[] = {
      {0, cmha_Online_, ""},
      {2, cmha_Offline_, "Timeout: M-S answer-block (wait)"},
      {9, cmha_Offline_, "Timeout: S-M answer-block (wait)"},
      {5, cmha_Error_, "Reject: M-S answer-block ( reject retry timeout )"},
      {12, cmha_Error_, "Reject: S-M answer-block ( reject retry timeout )"},
      {18, cmha_Error_, "Timeout: S-S sync/call-block"},
      {20, cmha_Error_, "Reject: S-S cycle done"},
      {122, cmha_Error_, "Message I/O handler not initialized"},
      {123, cmha_Error_, "Incorrect input message length"},
      {99, cmha_Error_, "Error: >>> Unknown <<<"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(h.TransmStatus(c.error), c.status) << c.error;
    EXPECT_EQ(h.TransmErrorDescription(c.error), c.text) << c.error;
  }
  EXPECT_EQ(h.TransmErrorDescription(Variant("12")), "Reject: S-M answer-block ( reject retry timeout )");

  // Without an argument: the last exchange.
  ScriptedHandler s(testsupport::NoExtraTokens());
  s.Telegram(0x0301, {}, 10);
  // Four rejects use up the default token limit of 3: the first attempt and three repeats. The
  // command before them succeeds, as its script is empty and the bus then returns 0.
  s.bus->tokens = {testsupport::Tok(12), testsupport::Tok(12), testsupport::Tok(12), testsupport::Tok(12)};
  ASSERT_EQ(s.handler.MsgExecute(), cmhb_ErrKelbus_S2M_Reject_);
  EXPECT_EQ(s.handler.TransmStatus(), cmha_Error_);
  EXPECT_EQ(s.handler.TransmErrorDescription(), "Reject: S-M answer-block ( reject retry timeout )");
}

TEST(MsgHandler, InfoSubjectsAndTheirErrors) {
  clsHandler h;
  // Values outside the known protocols, 7 and -1, are stored and read back unchanged; it is the
  // description that marks them as unknown.
  const std::pair<int32_t, std::string> protocols[] = {
      {0, "MessageSystem"}, {1, "Ovisar"}, {2, "RZX-Loader"}, {3, "Raw"}, {7, ">>> Unknown <<<"}, {-1, ">>> Unknown <<<"}};
  for (const auto& [value, text] : protocols) {
    h.MsgProtocol(static_cast<cmhe_MsgProtocol>(value));
    EXPECT_EQ(h.MsgProtocol(), value);
    EXPECT_EQ(h.Info(cmhc_MessageProtocolDescription_).ToString(), text);
  }
  EXPECT_EQ(h.Info(cmhc_MessageInputDone_).VarType(), Toolbox37::vbBoolean);
  EXPECT_EQ(h.Info(cmhc_SettingFile_).ToString(), "");

  // A missing index gives the same error as one outside 1 to 8.
  for (const Variant& index : {Variant(int32_t{0}), Variant(int32_t{9}), Variant::Missing()}) {
    Toolbox37::Error e = ErrorOf([&] { h.Info(cmhc_DefaultSettings_, index); });
    EXPECT_EQ(e.Number(), 10000);
    EXPECT_EQ(e.Source(), "clsHandler - Info");
    EXPECT_EQ(e.Description(), "Unknown index!");
  }
  for (int32_t subject : {-1, 15}) {
    Toolbox37::Error e = ErrorOf([&] { h.Info(static_cast<cmhc_MsgInfoID>(subject)); });
    EXPECT_EQ(e.Number(), 10000);
    EXPECT_EQ(e.Source(), "clsHandler - Info");
    EXPECT_EQ(e.Description(), "Unknown subject/item!");
  }
}

TEST(MsgHandler, ReplacingTheDriverAfterInitialize) {
  Toolbox37::ScopedClock clock(std::make_shared<Toolbox37::VirtualTimeSource>());
  clsHandler h;
  // The load raises when nobody answers the first request, so the settings have to be answered
  // before Initialize.
  testsupport::AnswerSettings(h);
  auto first = std::make_shared<Kelbus55::clsDriver>();
  first->SlaveAddress(3);
  h.Initialize(first);
  auto second = std::make_shared<Kelbus55::clsDriver>();
  second->SlaveAddress(9);
  h.KelbusDriver_(second);
  h.MsgOutputCount(10);
  EXPECT_EQ(h.MsgExecute(), cmhb_ErrTelh_NotInitialized_);  // neither port is open
  // The address comes from the second driver (9, not the 3 of the first), so the handler asks the
  // driver bound last.
  EXPECT_EQ(h.Info(cmhc_SlaveAddress_).ToLong(), 9);
}

TEST(MsgHandlerMain, PassesTheHandlersEventsOnWithTheSameArguments) {
  Toolbox37::ScopedClock clock(std::make_shared<Toolbox37::VirtualTimeSource>());
  Main m;
  std::shared_ptr<clsHandler> h = m.Handler();
  ASSERT_TRUE(h);
  ASSERT_TRUE(m.Setup());
  EXPECT_FALSE(m.Setup()->Visible());

  // Values written by the host reach the handler.
  m.SettingRequested.Connect([](cmhd_MsgSettingsID id, const std::string&, Variant& v) { v = Variant(id * 10); });
  h->Initialize(std::make_shared<Kelbus55::clsDriver>(), "tester.ini");
  // Id 8 was answered with 8 * 10.
  EXPECT_EQ(h->Setting(cmhd_SettingID_NofErrTokens_), 80);
  m.SettingChanged.Connect([](cmhd_MsgSettingsID, const std::string& name, const Variant&, bool& confirmed) {
    confirmed = name == "PostTokens";
  });
  h->Setting(cmhd_SettingID_NofPostTokens_, int32_t{4});
  EXPECT_EQ(h->Setting(cmhd_SettingID_NofPostTokens_), 4);
  EXPECT_EQ(ErrorOf([&] { h->Setting(cmhd_SettingID_NofPreTokens_, int32_t{4}); }).Description(), "Event not confirmed!");

  // AfterMsgExecute is passed on, BeforeMsgExecute is not.
  int before = 0;
  std::vector<std::tuple<cmha_TransmStatus, cmhb_TransmErrors, bool>> after;
  m.BeforeMsgExecute.Connect([&] { ++before; });
  m.AfterMsgExecute.Connect(
      [&](cmha_TransmStatus st, cmhb_TransmErrors e, bool changed) { after.emplace_back(st, e, changed); });
  auto bus = std::make_shared<testsupport::ScriptedBus>();
  // Comes after Initialize, which binds the driver; the scripted bus then stands in for it.
  detail::SetBus(*h, bus);
  h->MsgOutputCount(10);
  // No reply bytes are expected, so the exchange can succeed although the empty token script
  // answers every token with a reject.
  h->MsgInputCountExp(0);
  EXPECT_EQ(h->MsgExecute(), cmhb_OK_);
  EXPECT_EQ(before, 0);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0], std::make_tuple(cmha_Online_, cmhb_OK_, true));

  // The window's question for the setting file text is answered with the handler's.
  std::string text;
  // Raised by hand, as the window would do it when shown. Main fills in the text that was given to
  // Initialize.
  m.Setup()->SetupForm_()->QuerySettingFile.Raise(text);
  EXPECT_EQ(text, "tester.ini");
  EXPECT_EQ(m.Setup()->SetupForm_()->Handler_(), h.get());

  // A handler given to Main is followed from then on; the previous one no longer reaches the host.
  auto other = std::make_shared<clsHandler>();
  m.Handler(other);
  // The old handler still works on its own bus, but its AfterMsgExecute no longer arrives at Main,
  // so the list keeps its single entry.
  EXPECT_EQ(h->MsgExecute(), cmhb_OK_);
  EXPECT_EQ(after.size(), 1u);
  int requests = 0;
  // This connection just counts. The earlier one, which answers id * 10, is still attached to Main
  // and lets the load of the new handler run through all eight ids.
  m.SettingRequested.Connect([&](cmhd_MsgSettingsID, const std::string&, Variant&) { ++requests; });
  other->Initialize(nullptr, "other.ini");
  EXPECT_EQ(requests, 8);
  m.Setup()->SetupForm_()->QuerySettingFile.Raise(text);
  EXPECT_EQ(text, "other.ini");
}

}  // namespace
}  // namespace Telh55
