// One telegram exchange against a scripted bus: headers, counters, retries, polls, reply and length checks,
// repetitions of the whole exchange, extra tokens, time-outs and the outcome.
#include <gtest/gtest.h>

#include "kelbus/msghandler/tests/HandlerTestSupport.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/tests/TestSupport.h"

namespace Telh55 {
namespace {

using testsupport::Answer;
using testsupport::Bytes;
using testsupport::NoExtraTokens;
using testsupport::Raw;
using testsupport::ScriptedHandler;
using testsupport::Stale;
using testsupport::Tok;
using Toolbox37::testsupport::ErrorOf;

// Places the clock's millisecond count so that it wraps at 2^32 in ms milliseconds (0: leaves it).
void WrapMsCountIn(Toolbox37::VirtualTimeSource& clock, uint32_t ms) {
  if (ms != 0) clock.SetMsOffset(0u - static_cast<uint32_t>(clock.Peek() / 1'000'000) - ms);
}

TEST(MsgExchange, RequestHeaderOfEachProtocol) {
  struct Case {
    cmhe_MsgProtocol protocol;
    int32_t telegram;
    Bytes written;  // the bytes the caller writes from offset 0
    Bytes sent;
  };
  // 0x7E: the master address, 5: the slave address, 1 and 1: the task counters of a first request.
  const Case cases[] = {
      {cmhe_MessageSystem_, 0x112, Bytes(10, 0xEE), {0x00, 0x0A, 1, 2, 5, 0x01, 0x7E, 1, 0x12, 0x00}},
      {cmhe_MessageSystem_,
       0x2A07,
       {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0x31, 0x32},
       {0x00, 0x0C, 1, 2, 5, 0x2A, 0x7E, 1, 0x07, 0x00, 0x31, 0x32}},
      {cmhe_Ovisar_, 0x45, {0xEE, 0x31, 0x32}, {0x45, 0x31, 0x32}},
      {cmhe_RZXLoader_, 0x99, {0xEE, 0x5A, 0xEE, 0x31}, {0x99, 0x5A, 0x04, 0x31}},
      {cmhe_Raw_, 0x99, {0xEE, 0x5A, 0xEE, 0x31}, {0xEE, 0x5A, 0xEE, 0x31}},
  };
  for (const Case& c : cases) {
    ScriptedHandler s(NoExtraTokens());
    clsHandler& h = s.handler;
    h.MsgProtocol(c.protocol);
    h.MsgTelegram(c.telegram);
    h.MsgOutputCount(static_cast<int32_t>(c.written.size()));
    for (size_t i = 0; i < c.written.size(); ++i) h.MsgOutput(static_cast<int32_t>(i), c.written[i]);
    h.MsgInputCountExp(0);
    EXPECT_EQ(h.MsgExecute(), cmhb_OK_) << c.protocol;
    ASSERT_EQ(s.bus->sent.size(), 1u);
    EXPECT_EQ(s.bus->sent[0], c.sent) << c.protocol;
    EXPECT_EQ(s.bus->trace, "C") << c.protocol;
  }
}

TEST(MsgExchange, TaskCountersRunFromOneTo255ThenZeroAndEveryRepeatedCommandGetsNewOnes) {
  ScriptedHandler s(NoExtraTokens());
  s.Telegram(0x112, {}, 0);
  for (int32_t i = 1; i <= 257; ++i) ASSERT_EQ(s.handler.MsgExecute(), cmhb_OK_);
  ASSERT_EQ(s.bus->sent.size(), 257u);
  for (size_t i : {0u, 1u, 254u, 255u, 256u}) {
    const int32_t expected = static_cast<int32_t>((i + 1) % 256);
    EXPECT_EQ(s.bus->sent[i][cmhf_MSP_TaskNo_], expected) << i;
    EXPECT_EQ(s.bus->sent[i][cmhf_MSP_SrcTask_], expected) << i;
  }

  // Two rejects: three commands in one call, each with the next counters.
  s.bus->sent.clear();
  s.bus->commands = {5, 5, 0};
  EXPECT_EQ(s.handler.MsgExecute(), cmhb_OK_);
  ASSERT_EQ(s.bus->sent.size(), 3u);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(s.bus->sent[i][cmhf_MSP_TaskNo_], 2 + i);
}

TEST(MsgExchange, CommandRetriesAsTheSettingsAllowWithOneTokenBeforeEach) {
  struct Case {
    std::deque<int32_t> commands;
    cmhb_TransmErrors result;
    std::string trace;  // default settings: one pre-token, one post- or error token
  };
  const Case cases[] = {
      {{5, 5, 5, 0}, cmhb_OK_, "TCTCTCTCT"},
      {{5, 5, 5, 5}, cmhb_ErrKelbus_M2S_Reject_, "TCTCTCTCT"},
      {{2}, cmhb_ErrKelbus_M2S_WaitTmO_AnswerBlock_, "TCT"},  // no-response retries: 0
      {{5, 8}, cmhb_ErrKelbus_M2S_NegAck_, "TCTCT"},           // other codes end at once
      {{3}, cmhb_ErrKelbus_M2S_RecvTmO_AnswerBlock_, "TCT"},
  };
  for (const Case& c : cases) {
    ScriptedHandler s;
    s.Telegram(0x112, {}, 0);
    s.bus->commands = c.commands;
    EXPECT_EQ(s.handler.MsgExecute(), c.result);
    EXPECT_EQ(s.bus->trace, c.trace);
  }

  // With one no-response retry a second silent command gives up.
  ScriptedHandler s({{cmhd_SettingID_CommandNoRespRtyMaxCnt_, 1}});
  s.Telegram(0x112, {}, 0);
  s.bus->commands = {2, 2, 0};
  EXPECT_EQ(s.handler.MsgExecute(), cmhb_ErrKelbus_M2S_WaitTmO_AnswerBlock_);
  EXPECT_EQ(s.bus->trace, "TCTCT");
}

TEST(MsgExchange, PollsUntilTheReplyComesAsTheTokenRetriesAllow) {
  struct Case {
    std::deque<testsupport::Token> tokens;
    cmhb_TransmErrors result;
    std::string trace;
  };
  const Case cases[] = {
      {{Answer(2)}, cmhb_OK_, "CT"},
      {{Tok(12), Tok(12), Tok(12), Answer(2)}, cmhb_OK_, "CTTTT"},
      {{Tok(12), Tok(12), Tok(12), Tok(12)}, cmhb_ErrKelbus_S2M_Reject_, "CTTTT"},
      {{Tok(9)}, cmhb_ErrKelbus_S2M_WaitTmO_AnswerBlock_, "CT"},
      {{Tok(12), Tok(15)}, cmhb_ErrKelbus_S2M_CRC16_, "CTT"},
      // Slave-to-slave exchanges are polled over without counting.
      {{Tok(20), Tok(21), Tok(22), Tok(20), Tok(12), Tok(12), Tok(12), Answer(2)}, cmhb_OK_, "CTTTTTTTT"},
  };
  for (const Case& c : cases) {
    ScriptedHandler s(NoExtraTokens());
    s.Telegram(0x0301, {}, 12);
    s.bus->tokens = c.tokens;
    EXPECT_EQ(s.handler.MsgExecute(), c.result) << c.trace;
    EXPECT_EQ(s.bus->trace, c.trace);
  }
}

TEST(MsgExchange, ReplyToAnotherRequestIsDroppedAndRestartsTheRejectCount) {
  ScriptedHandler s(NoExtraTokens());
  s.Telegram(0x0301, {0x01}, 13);
  // Three rejects use up the retries; the stale reply starts the count again.
  s.bus->tokens = {Tok(12), Tok(12), Tok(12), Stale(3), Tok(12), Tok(12), Tok(12), Answer(3)};
  EXPECT_EQ(s.handler.MsgExecute(), cmhb_OK_);
  EXPECT_EQ(s.bus->trace, "CTTTTTTTT");
  EXPECT_EQ(s.handler.MsgInputCount(), 13);
  EXPECT_EQ(s.handler.MsgInput(cmhf_MSP_Db00_), 0xA0);

  // The reply check covers counter A, the reply opcode and counter B.
  for (int32_t offset : {cmhf_MSP_TaskNo_, cmhf_MSP_OpCode_, cmhf_MSP_DstTask_}) {
    ScriptedHandler t(NoExtraTokens());
    t.Telegram(0x0301, {}, 10);
    t.handler.MsgExecute();  // makes the counters 1; the next request carries 2
    Bytes wrong{0, 10, 2, 3, 126, 2, 5, 3, 1, 0};
    wrong[offset] ^= 0x40;
    t.bus->trace.clear();
    t.bus->tokens = {Raw(wrong), Answer()};
    EXPECT_EQ(t.handler.MsgExecute(), cmhb_OK_) << offset;
    EXPECT_EQ(t.bus->trace, "CTT") << offset;
  }
}

TEST(MsgExchange, PollsThatNoRetryCountsAreBounded) {
  // A slave that keeps the bus busy with slave-to-slave exchanges, and one that keeps sending stale replies.
  struct Case {
    testsupport::Token token;
    cmhb_TransmErrors result;
  };
  const Case cases[] = {{Tok(20), cmhb_ErrKelbus_S2S_CycleDone_}, {Stale(), cmhb_ErrKelbus_S2M_Reject_}};
  // The millisecond count as it starts, and one that wraps at 2^32 during the exchange.
  for (uint32_t wrapInMs : {0u, 40u}) {
    for (const Case& c : cases) {
      ScriptedHandler s(NoExtraTokens());
      WrapMsCountIn(*s.clock, wrapInMs);
      s.Telegram(0x0301, {}, 10);
      s.bus->tokens.assign(1000, c.token);
      EXPECT_EQ(s.handler.MsgExecute(), c.result);
      EXPECT_EQ(s.bus->Count('T'), 101u);

      // With a time-out given, they also end when it has passed.
      s.bus->trace.clear();
      s.bus->cycleNs = 10'000'000;
      EXPECT_EQ(s.handler.MsgExecute(0, 0, 95, 0), c.result) << wrapInMs;
      EXPECT_EQ(s.bus->Count('T'), 10u) << wrapInMs;
    }
  }
}

TEST(MsgExchange, ReplyLengthMustMatchOrReachTheMinimum) {
  struct Case {
    int32_t exp;
    int32_t dataBytes;  // the reply has 10 more
    cmhb_TransmErrors result;
  };
  const Case cases[] = {
      {-20, 51, cmhb_OK_},  {-20, 10, cmhb_OK_}, {-20, 9, cmhb_ErrTelh_IncorrMessageLen_},
      {61, 51, cmhb_OK_},   {61, 52, cmhb_ErrTelh_IncorrMessageLen_}, {61, 50, cmhb_ErrTelh_IncorrMessageLen_},
      {10, 0, cmhb_OK_},    {-10, 0, cmhb_OK_},
  };
  for (const Case& c : cases) {
    ScriptedHandler s(NoExtraTokens());
    s.Telegram(0x0301, {}, c.exp);
    s.bus->tokens = {Answer(c.dataBytes)};
    EXPECT_EQ(s.handler.MsgExecute(), c.result) << c.exp << " " << c.dataBytes;
    EXPECT_EQ(s.handler.MsgInputCount(), 10 + c.dataBytes);
    EXPECT_EQ(s.bus->trace, "CT");
  }

  // A reply shorter than a header fails at once, without further polls.
  ScriptedHandler s(NoExtraTokens());
  s.Telegram(0x0301, {}, 10);
  s.bus->tokens = {Raw(Bytes(9, 0))};
  EXPECT_EQ(s.handler.MsgExecute(), cmhb_ErrTelh_IncorrMessageLen_);
  EXPECT_EQ(s.bus->trace, "CT");
}

TEST(MsgExchange, NoExpectedReplyMeansNoPollAndNoInput) {
  ScriptedHandler s;  // one pre- and one post-token
  s.Telegram(0x0301, {1, 2}, 10);
  s.bus->tokens = {Tok(12), Answer(1)};
  ASSERT_EQ(s.handler.MsgExecute(), cmhb_ErrTelh_IncorrMessageLen_);  // the pre-token took the reject
  ASSERT_EQ(s.handler.MsgInputCount(), 11);

  s.bus->trace.clear();
  s.handler.MsgInputCountExp(0);
  s.bus->tokens = {Tok(12), Answer(4), Answer(4)};
  EXPECT_EQ(s.handler.MsgExecute(), cmhb_OK_);
  EXPECT_EQ(s.bus->trace, "TCT");
  EXPECT_EQ(s.handler.MsgInputCount(), 0);
  EXPECT_FALSE(s.handler.Info(cmhc_MessageInputDone_).ToBool());
}

TEST(MsgExchange, PollOnlyExchangeSendsNoCommandAndChecksNoCounters) {
  ScriptedHandler s;
  int before = 0;
  s.handler.BeforeMsgExecute.Connect([&] { ++before; });
  s.handler.MsgOutputCount(0);
  s.handler.MsgInputCountExp(-10);
  s.bus->tokens = {Raw({0, 12, 77, 3, 126, 77, 5, 3, 1, 0, 0xA0, 0xA1})};
  EXPECT_EQ(s.handler.MsgExecute(), cmhb_OK_);
  EXPECT_EQ(s.bus->trace, "TT");  // the poll and the post-token: no pre-token
  EXPECT_EQ(before, 0);
  EXPECT_EQ(s.handler.MsgInput(cmhf_MSP_Db01_), 0xA1);
  EXPECT_TRUE(s.handler.Info(cmhc_MessageInputDone_).ToBool());
}

TEST(MsgExchange, RepliesOfTheOtherProtocols) {
  struct Case {
    cmhe_MsgProtocol protocol;
    int32_t telegram;
    Bytes reply;
    cmhb_TransmErrors result;
    std::string trace;
  };
  const Case cases[] = {
      {cmhe_Ovisar_, 0x45, {0x45, 1, 2}, cmhb_OK_, "CT"},
      {cmhe_Ovisar_, 0x45, {0x46, 1, 2}, cmhb_OK_, "CTT"},  // dropped; the second reply (below) answers
      {cmhe_Ovisar_, 0x60, {0x33, 1, 2}, cmhb_OK_, "CT"},   // opcodes from 0x60 on are not echoed
      {cmhe_RZXLoader_, 0x21, {0x21, 0, 3}, cmhb_OK_, "CT"},
      {cmhe_RZXLoader_, 0x21, {0x21, 0, 4}, cmhb_ErrTelh_IncorrMessageLen_, "CT"},  // says 4, has 3
      {cmhe_RZXLoader_, 0x21, {0x22, 0, 3}, cmhb_OK_, "CTT"},
      {cmhe_Raw_, 0x21, {0x99, 0x98, 0x97}, cmhb_OK_, "CT"},
  };
  for (const Case& c : cases) {
    ScriptedHandler s(NoExtraTokens());
    s.handler.MsgProtocol(c.protocol);
    s.handler.MsgTelegram(c.telegram);
    s.handler.MsgOutputCount(3);
    s.handler.MsgInputCountExp(3);
    Bytes second = c.reply;
    second[0] = static_cast<uint8_t>(c.telegram);
    s.bus->tokens = {Raw(c.reply), Raw(second)};
    EXPECT_EQ(s.handler.MsgExecute(), c.result) << c.protocol << " " << c.trace;
    EXPECT_EQ(s.bus->trace, c.trace) << c.protocol;
  }
}

TEST(MsgExchange, ErrorRetryRepeatsTheWholeExchangeWithoutResettingTheCounts) {
  ScriptedHandler s({{cmhd_SettingID_ErrorRtyMaxCnt_, 1}});
  int before = 0;
  s.handler.BeforeMsgExecute.Connect([&] { ++before; });
  s.Telegram(0x0301, {}, 10);
  // First attempt: two rejects, then a negative acknowledge. Second: two more rejects exceed the three allowed.
  s.bus->commands = {5, 5, 8, 5, 5};
  EXPECT_EQ(s.handler.MsgExecute(), cmhb_ErrKelbus_M2S_Reject_);
  // pre, C, T, C, T, C | retry token | pre, C, T, C | error token
  EXPECT_EQ(s.bus->trace, "TCTCTC" "T" "TCTC" "T");
  EXPECT_EQ(before, 2);

  // A failed attempt followed by a good one.
  s.bus->trace.clear();
  s.bus->commands = {8, 0};
  s.bus->tokens = {Tok(12), Tok(12), Tok(12), Answer()};  // pre, retry token, pre, poll
  EXPECT_EQ(s.handler.MsgExecute(), cmhb_OK_);
  EXPECT_EQ(s.bus->trace, "TC" "T" "TCT" "T");
}

TEST(MsgExchange, TimeOutsReplaceTheRetryCountsWhileTheyAreGiven) {
  struct Case {
    int32_t code;
    int32_t args[4];
    uint32_t wrapInMs = 0;
  };
  // A slave that rejects (or does not answer) every poll; 5 ms per cycle. The millisecond count as it starts, or
  // one that wraps at 2^32 during the exchange.
  const Case cases[] = {{12, {500, 50, 0, 0}}, {9, {0, 0, 500, 50}}, {12, {500, 50, 0, 0}, 300},
                        {9, {0, 0, 500, 50}, 300}};
  for (const Case& c : cases) {
    ScriptedHandler s(NoExtraTokens());
    WrapMsCountIn(*s.clock, c.wrapInMs);
    s.bus->cycleNs = 5'000'000;
    s.Telegram(0x0301, {}, 10);
    s.bus->tokens.assign(1000, Tok(c.code));
    const int64_t start = s.clock->Peek();
    EXPECT_EQ(s.handler.MsgExecute(c.args[0], c.args[1], c.args[2], c.args[3]), c.code);
    const int64_t elapsedMs = (s.clock->Peek() - start) / 1'000'000;
    // A poll every 55 to 56 ms (the delay waits whole milliseconds): the ninth or the tenth ends past 500 ms.
    EXPECT_GE(s.bus->Count('T'), 9u) << c.code << " " << c.wrapInMs;
    EXPECT_LE(s.bus->Count('T'), 10u) << c.code << " " << c.wrapInMs;
    EXPECT_GE(elapsedMs, 500);
    EXPECT_LT(elapsedMs, 560);
  }

  // Without a delay the polls follow each other; the time-out still ends them.
  ScriptedHandler s(NoExtraTokens());
  s.bus->cycleNs = 5'000'000;
  s.Telegram(0x0301, {}, 10);
  s.bus->tokens.assign(1000, Tok(12));
  EXPECT_EQ(s.handler.MsgExecute(100), cmhb_ErrKelbus_S2M_Reject_);
  EXPECT_EQ(s.bus->Count('T'), 20u);
}

TEST(MsgExchange, ClosedPortReturns122WithoutTouchingTheBus) {
  ScriptedHandler s({{cmhd_SettingID_ErrorRtyMaxCnt_, 2}});
  std::vector<std::tuple<cmha_TransmStatus, cmhb_TransmErrors, bool>> after;
  s.handler.AfterMsgExecute.Connect(
      [&](cmha_TransmStatus st, cmhb_TransmErrors e, bool changed) { after.emplace_back(st, e, changed); });
  s.bus->open = false;
  s.Telegram(0x0301, {}, 10);
  EXPECT_EQ(s.handler.MsgExecute(), cmhb_ErrTelh_NotInitialized_);
  EXPECT_EQ(s.bus->trace, "");
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0], std::make_tuple(cmha_Error_, cmhb_ErrTelh_NotInitialized_, true));
  EXPECT_EQ(s.handler.TransmErrorDescription(), "Message I/O handler not initialized");

  // A port that closes during an exchange gets no further tokens.
  ScriptedHandler t;
  t.bus->afterCycle = [&] { t.bus->open = t.bus->trace.size() < 2; };  // closes with the command
  t.Telegram(0x0301, {}, 10);
  t.bus->commands = {1};
  EXPECT_EQ(t.handler.MsgExecute(), MsgErr_CommDeviceFault_);
  EXPECT_EQ(t.bus->trace, "TC");

  // A handler that was never initialised has no port either.
  Toolbox37::ScopedClock clock(std::make_shared<Toolbox37::VirtualTimeSource>());
  clsHandler fresh;
  fresh.MsgOutputCount(10);
  EXPECT_EQ(fresh.MsgExecute(), cmhb_ErrTelh_NotInitialized_);
}

TEST(MsgExchange, AfterMsgExecuteReportsEveryOutcomeAndWhetherTheStatusChanged) {
  ScriptedHandler s(NoExtraTokens());
  std::vector<std::tuple<cmha_TransmStatus, cmhb_TransmErrors, bool>> after;
  s.handler.AfterMsgExecute.Connect([&](cmha_TransmStatus st, cmhb_TransmErrors e, bool changed) {
    after.emplace_back(st, e, changed);
    EXPECT_EQ(s.handler.TransmError(), e);  // already the result of this exchange
  });
  s.Telegram(0x0301, {}, 10);
  s.bus->tokens = {Answer(), Answer(), Tok(9), Tok(9), Tok(15), Answer()};
  for (int i = 0; i < 6; ++i) s.handler.MsgExecute();
  const std::vector<std::tuple<cmha_TransmStatus, cmhb_TransmErrors, bool>> expected = {
      {cmha_Online_, cmhb_OK_, true},
      {cmha_Online_, cmhb_OK_, false},
      {cmha_Offline_, cmhb_ErrKelbus_S2M_WaitTmO_AnswerBlock_, true},
      {cmha_Offline_, cmhb_ErrKelbus_S2M_WaitTmO_AnswerBlock_, false},
      {cmha_Error_, cmhb_ErrKelbus_S2M_CRC16_, true},
      {cmha_Online_, cmhb_OK_, true},
  };
  EXPECT_EQ(after, expected);
  EXPECT_EQ(s.handler.Info(cmhc_TransmOnlineCount_).ToLong(), 3);
  EXPECT_EQ(s.handler.Info(cmhc_TransmOfflineCount_).ToLong(), 2);
  EXPECT_EQ(s.handler.Info(cmhc_TransmErrorCount_).ToLong(), 1);
}

TEST(MsgExchange, LastExchangeRecordAndBuffersThatAreNeverCleared) {
  ScriptedHandler s(NoExtraTokens());
  s.bus->slave = 17;
  s.Telegram(0x0301, {0x55}, 13);
  s.bus->tokens = {Answer(3)};
  ASSERT_EQ(s.handler.MsgExecute(), cmhb_OK_);
  EXPECT_EQ(s.handler.Info(cmhc_SlaveAddress_).ToLong(), 17);
  EXPECT_EQ(s.handler.Info(cmhc_ErrorValue_).ToLong(), 0);
  EXPECT_EQ(s.handler.Info(cmhc_ErrorType_).ToLong(), cmha_Online_);
  EXPECT_EQ(s.handler.Info(cmhc_MessageOutputCount_).ToLong(), 11);
  EXPECT_EQ(s.handler.Info(cmhc_MessageInputCount_).ToLong(), 13);
  EXPECT_EQ(s.handler.Info(cmhc_MessageInputCountExp_).ToLong(), 13);
  const Bytes out = s.handler.Info(cmhc_MessageOutput_).ToBytes();
  const Bytes in = s.handler.Info(cmhc_MessageInput_).ToBytes();
  ASSERT_EQ(out.size(), 257u);
  ASSERT_EQ(in.size(), 257u);
  EXPECT_EQ(out[cmhf_MSP_Db00_], 0x55);
  EXPECT_EQ(in[cmhf_MSP_Db02_], 0xA2);

  // A shorter reply leaves the later bytes of the longer one in the input buffer; a failed poll leaves the
  // whole reply, with MsgInputCount 0.
  s.handler.MsgInputCountExp(11);
  s.bus->tokens = {Answer(1)};
  ASSERT_EQ(s.handler.MsgExecute(), cmhb_OK_);
  EXPECT_EQ(s.handler.MsgInput(cmhf_MSP_Db00_), 0xA0);
  EXPECT_EQ(s.handler.MsgInput(cmhf_MSP_Db02_), 0xA2);
  s.bus->tokens = {Tok(9)};
  ASSERT_EQ(s.handler.MsgExecute(), cmhb_ErrKelbus_S2M_WaitTmO_AnswerBlock_);
  EXPECT_EQ(s.handler.MsgInputCount(), 0);
  EXPECT_EQ(s.handler.MsgInput(cmhf_MSP_Db00_), 0xA0);
  EXPECT_EQ(s.handler.Info(cmhc_ErrorType_).ToLong(), cmha_Offline_);
  EXPECT_EQ(s.handler.Info(cmhc_MessageInputCount_).ToLong(), 0);
}

TEST(MsgExchange, ValuesThatDoNotFitAHeaderByteOrABuffer) {
  ScriptedHandler s(NoExtraTokens());
  clsHandler& h = s.handler;
  struct Case {
    cmhe_MsgProtocol protocol;
    int32_t telegram;
    int32_t count;
  };
  const Case overflows[] = {
      {cmhe_MessageSystem_, 0x112, 256}, {cmhe_MessageSystem_, 0x10000, 10}, {cmhe_Ovisar_, 256, 1},
      {cmhe_RZXLoader_, 256, 3},         {cmhe_RZXLoader_, 1, 256},
  };
  int after = 0;
  h.AfterMsgExecute.Connect([&](cmha_TransmStatus, cmhb_TransmErrors, bool) { ++after; });
  for (const Case& c : overflows) {
    h.MsgProtocol(c.protocol);
    h.MsgTelegram(c.telegram);
    h.MsgOutputCount(c.count);
    h.MsgInputCountExp(0);
    EXPECT_EQ(ErrorOf([&] { h.MsgExecute(); }).Number(), Toolbox37::errOverflow) << c.protocol << " " << c.count;
  }
  EXPECT_EQ(after, 0);
  EXPECT_EQ(s.bus->Count('C'), 0u);

  // The largest telegram and message still fit.
  h.MsgProtocol(cmhe_MessageSystem_);
  h.MsgTelegram(0xFFFF);
  h.MsgOutputCount(255);
  h.MsgOutput(254, 0x77);
  EXPECT_EQ(h.MsgExecute(), cmhb_OK_);
  EXPECT_EQ(s.bus->sent.back().size(), 255u);
  EXPECT_EQ(s.bus->sent.back()[254], 0x77);

  for (int32_t index : {-1, 257}) {
    EXPECT_EQ(ErrorOf([&] { h.MsgOutput(index, 1); }).Number(), Toolbox37::errSubscriptOutOfRange);
    EXPECT_EQ(ErrorOf([&] { h.MsgOutput(index); }).Number(), Toolbox37::errSubscriptOutOfRange);
    EXPECT_EQ(ErrorOf([&] { h.MsgInput(index); }).Number(), Toolbox37::errSubscriptOutOfRange);
  }
  EXPECT_EQ(ErrorOf([&] { h.MsgOutput(256, 256); }).Number(), Toolbox37::errOverflow);
  h.MsgOutput(256, 255);
  EXPECT_EQ(h.MsgOutput(256), 255);
}

TEST(MsgExchange, UnknownProtocolAndFailingEventHandlers) {
  testsupport::NoticeRecorder notices;
  ScriptedHandler s(NoExtraTokens());
  clsHandler& h = s.handler;
  int after = 0;
  h.AfterMsgExecute.Connect([&](cmha_TransmStatus, cmhb_TransmErrors, bool) { ++after; });
  h.MsgProtocol(static_cast<cmhe_MsgProtocol>(7));
  h.MsgOutputCount(3);
  Toolbox37::Error e = ErrorOf([&] { h.MsgExecute(); });
  EXPECT_EQ(e.Number(), 10000);
  EXPECT_EQ(e.Source(), "MsgExecute_");
  EXPECT_EQ(e.Description(), "SW-err");
  EXPECT_EQ(after, 0);

  // Without output the reply cannot be checked: reported through the message hook, and the exchange goes on.
  h.MsgOutputCount(0);
  h.MsgInputCountExp(2);
  s.bus->tokens = {Raw({1, 2})};
  EXPECT_EQ(h.MsgExecute(), cmhb_OK_);
  ASSERT_EQ(notices.boxes.size(), 1u);
  EXPECT_EQ(notices.boxes[0].Text, "SW-err");
  EXPECT_EQ(notices.boxes[0].Title, "MsgExecute_");
  EXPECT_EQ(notices.boxes[0].Style, Toolbox37::hooks::mbOKOnly);
  EXPECT_EQ(after, 1);

  // An error raised by a host's handler passes through; AfterMsgExecute is not raised.
  h.MsgProtocol(cmhe_MessageSystem_);
  h.MsgOutputCount(10);
  h.BeforeMsgExecute.Connect([] { Toolbox37::Raise(20000, "host", "refused"); });
  EXPECT_EQ(ErrorOf([&] { h.MsgExecute(); }).Description(), "refused");
  EXPECT_EQ(after, 1);
}

TEST(MsgExchange, ExchangeThatAHostStartsInsideAnotherLeavesBothWhole) {
  // A host that runs a telegram from its BeforeMsgExecute handler: the inner exchange runs to its end, then the outer
  // one builds its header with the next counters and checks its reply against them.
  ScriptedHandler s(NoExtraTokens());
  clsHandler& h = s.handler;
  std::vector<cmhb_TransmErrors> inner;
  std::vector<std::tuple<cmha_TransmStatus, cmhb_TransmErrors, bool>> after;
  h.AfterMsgExecute.Connect(
      [&](cmha_TransmStatus st, cmhb_TransmErrors e, bool changed) { after.emplace_back(st, e, changed); });
  bool started = false;
  h.BeforeMsgExecute.Connect([&] {
    if (started) return;
    started = true;
    inner.push_back(h.MsgExecute());
  });
  s.Telegram(0x0301, {0x11}, 12);
  // The inner reply, the inner reply fetched again (counters 1: stale for the outer request), the outer reply.
  const Bytes innerReply{0, 12, 1, 3, 126, 1, 5, 3, 1, 0, 0xB0, 0xB1};
  s.bus->tokens = {Raw(innerReply), Raw(innerReply), Answer(2)};
  EXPECT_EQ(h.MsgExecute(), cmhb_OK_);
  EXPECT_EQ(inner, std::vector<cmhb_TransmErrors>{cmhb_OK_});
  EXPECT_EQ(s.bus->trace, "CTCTT");
  ASSERT_EQ(s.bus->sent.size(), 2u);
  EXPECT_EQ(s.bus->sent[0][cmhf_MSP_TaskNo_], 1);
  EXPECT_EQ(s.bus->sent[1][cmhf_MSP_TaskNo_], 2);
  EXPECT_EQ(s.bus->sent[1][cmhf_MSP_Db00_], 0x11);
  EXPECT_EQ(h.MsgInput(cmhf_MSP_TaskNo_), 2);
  EXPECT_EQ(h.MsgInput(cmhf_MSP_Db00_), 0xA0);
  EXPECT_EQ(after.size(), 2u);
  EXPECT_EQ(h.Info(cmhc_TransmOnlineCount_).ToLong(), 2);
}

}  // namespace
}  // namespace Telh55
