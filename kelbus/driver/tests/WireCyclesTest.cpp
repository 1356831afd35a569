// The command and token cycles against a scripted line: the blocks they send, the receives they ask for, and the
// code of every failing step.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "kelbus/driver/WireCycles.h"
#include "sim/kelbus/BusSim.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/tests/TestSupport.h"

namespace Kelbus55::detail {
namespace {

using Bytes = std::vector<uint8_t>;
using KelbusSim::WithCrc16;

// Stands in for the transmission line under RunCommandCycle and RunTokenCycle, so that a test
// drives a whole cycle from a queue of canned receive results. The cycle calls in through
// LineAccess; the struct logs the order of the calls, the blocks sent and the parameters of the
// receives, and hands back the next answer. A test fills answers, and failSend where a send is to
// fail, before the cycle runs and reads the logs afterwards. The logs are not cleared between
// cycles, so a line that gets as far as sending serves one cycle.
struct ScriptedLine : LineAccess {
  struct Answer {
    ReceiveStatus status;
    // Not compared with the n of the receive: the status alone tells the cycle whether the block
    // was complete, so a row must keep the two consistent itself.
    Bytes bytes;
  };
  std::deque<Answer> answers;  // consumed by ReceiveBytes in order
  std::vector<std::string> events;
  std::vector<std::pair<int32_t, Bytes>> sent;
  struct ReceiveCall {
    int32_t n, first, rest;
  };
  std::vector<ReceiveCall> receives;
  int failSend = -1;  // the index of the send that fails with 1

  void FlushInput() override { events.push_back("flush"); }
  void WaitStartSync() override { events.push_back("tss"); }
  cdrd_TransmError SendBytes(int32_t mode, const uint8_t* bytes, int32_t count) override {
    events.push_back("send");
    sent.push_back({mode, Bytes(bytes, bytes + count)});
    // The block is recorded before the failure is decided, so a failed send counts in sent too.
    // Indices start at 0: failSend = 1 makes the second send return the fault, and -1 matches no
    // send.
    return static_cast<int>(sent.size()) - 1 == failSend ? cdrd_CommDeviceFault_ : kTransmOk;
  }
  // An empty queue plays a silent slave: RecvNoByte comes back with buffer and received untouched.
  // The copy has no bound of its own, so a scripted answer must fit into the RxBuffer.
  ReceiveStatus ReceiveBytes(int32_t n, RxBuffer& buffer, int32_t& received, int32_t first, int32_t rest) override {
    events.push_back("recv");
    receives.push_back({n, first, rest});
    if (answers.empty()) return RecvNoByte;
    Answer a = answers.front();
    answers.pop_front();
    std::copy(a.bytes.begin(), a.bytes.end(), buffer.begin());
    received = static_cast<int32_t>(a.bytes.size());
    return a.status;
  }
  void StartFreePause() override { events.push_back("tfr+"); }
  void FinishFreePause() override { events.push_back("tfr-"); }
};

// Positions are the cdrb_ setting ids, so the order matters. Expected values further down rest on
// these numbers: 11 is the first time-out asked for the answer block, and the master address 126
// makes 253 the call byte that names the master.
SettingValues Defaults() { return {0, 0, -1, 11, 11, 11, 11, 11, 11, 2, 1, 1, 1, 9, 126, 2, 0, 0}; }

// 0xFF accepts and 0x94 is its CRC8; the same answer with 0x95 must end in cdrd_M2S_CRC8_.
const ScriptedLine::Answer kAccept{RecvComplete, {0xFF, 0x94}};
const ScriptedLine::Answer kAck{RecvComplete, {0x0F}};

TEST(WireCycles, CommandOfTenBytesSendsCallBlockThenMessageWithItsCrc16) {
  // A command's call block and CRC16 are expected to be the same bytes in both schemes, unlike the
  // token call block, whose check byte is 0x21 in one and 0xA1 in the other.
  for (int32_t scheme : {0, 1}) {
    ScriptedLine line;
    line.answers = {kAccept, kAck};
    SettingValues s = Defaults();
    s[cdrb_CRCScheme_] = scheme;
    // Two bytes beyond the ten of the message are room for the CRC16. The cycle writes it into the
    // caller's array, so the 0xEE fillers must be gone afterwards.
    Bytes msg{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xEE, 0xEE};
    EXPECT_EQ(RunCommandCycle(line, s, 1, msg, 10), 0);
    EXPECT_EQ(line.events, (std::vector<std::string>{"flush", "tss", "send", "recv", "send", "recv"}));
    ASSERT_EQ(line.sent.size(), 2u);
    // Slave 1 is called with 2 x 1 + 1 = 0x03 for a command, the ten bytes are announced as 2 x 10
    // = 0x14, and 0x2F is the check byte.
    EXPECT_EQ(line.sent[0], (std::pair<int32_t, Bytes>{kSendWithSync, {0x03, 0x14, 0x2F}}));
    EXPECT_EQ(line.sent[1].first, kSendPlain);
    EXPECT_EQ(line.sent[1].second, WithCrc16({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(Bytes(msg.begin() + 10, msg.end()), Bytes(line.sent[1].second.begin() + 10, line.sent[1].second.end()));
    EXPECT_EQ(line.receives[0].n, 2);
    EXPECT_EQ(line.receives[0].first, 11);
    EXPECT_EQ(line.receives[0].rest, 0);
    EXPECT_EQ(line.receives[1].n, 1);
  }
}

TEST(WireCycles, CallBlockCodings) {
  // 200 bytes: length byte 0x91; no bytes: length 0 and only the CRC16 0x0000 is sent.
  ScriptedLine line;
  line.answers = {kAccept, kAck};
  Bytes big(202, 0x33);
  ASSERT_EQ(RunCommandCycle(line, Defaults(), 1, big, 200), 0);
  // Lengths from 128 up wrap into the odd codes: 2 x (200 - 128) + 1 = 145 = 0x91. Shorter ones
  // are simply doubled, as 127 gives 254.
  EXPECT_EQ(line.sent[0].second[1], 0x91);
  EXPECT_EQ(line.sent[1].second.size(), 202u);

  ScriptedLine empty;
  empty.answers = {kAccept, kAck};
  Bytes none(2, 0x77);
  ASSERT_EQ(RunCommandCycle(empty, Defaults(), 1, none, 0), 0);
  EXPECT_EQ(empty.sent[0].second[1], 0x00);
  EXPECT_EQ(empty.sent[1].second, (Bytes{0x00, 0x00}));

  EXPECT_EQ(LengthByte(127), 254);
  EXPECT_EQ(LengthByte(128), 1);
  EXPECT_EQ(LengthByte(255), 255);
  for (int32_t n = 0; n <= 255; ++n) EXPECT_EQ(LengthOfLengthByte(LengthByte(n)), n);
  // In the slave's answer byte the low bit works the other way round: odd 0x15 = 21 means 21 / 2 =
  // 10 bytes, even 0x02 means 1 + 128 = 129. A length of 128 would come out as 0x00, which the
  // cycles read as a reject.
  EXPECT_EQ(LengthOfAnswerByte(0x15), 10);
  EXPECT_EQ(LengthOfAnswerByte(0x02), 129);
  EXPECT_EQ(LengthOfAnswerByte(0xFF), 127);
  EXPECT_EQ(LengthOfAnswerByte(0xFE), 255);
}

TEST(WireCycles, TokenCallBlockInBothSchemes) {
  for (auto [scheme, crc] : {std::pair{0, 0x21}, std::pair{1, 0xA1}}) {
    ScriptedLine line;
    line.answers = {{RecvComplete, {0x00, 0x00}}};
    SettingValues s = Defaults();
    s[cdrb_CRCScheme_] = scheme;
    Bytes rx(258);
    // Starts at a value that no step sets, so the 0 expected below proves that a rejected token
    // clears the caller's count.
    int32_t count = 7;
    EXPECT_EQ(RunTokenCycle(line, s, 1, rx, count), cdrd_S2M_Reject_);
    EXPECT_EQ(line.sent[0], (std::pair<int32_t, Bytes>{kSendWithSync, {0x02, 0x00, static_cast<uint8_t>(crc)}}));
    EXPECT_EQ(count, 0);
  }
}

TEST(WireCycles, CommandCodeOfEveryFailingStep) {
  // The field sends includes the attempt that fails, because the scripted line records a block
  // before it returns the fault.
  struct Row {
    std::deque<ScriptedLine::Answer> answers;
    int failSend;
    cdrd_TransmError code;
    size_t sends;
  };
  // Ordered as the cycle runs: call block, answer block, message, acknowledge. A receive without a
  // byte gives the WaitTmO code, and a broken-off one gives RecvTmO even when its byte list is
  // empty.
  const std::vector<Row> rows = {
      {{}, 0, cdrd_CommDeviceFault_, 1},
      {{}, -1, cdrd_M2S_WaitTmO_AnswerBlock_, 1},
      {{{RecvIncomplete, {0xFF}}}, -1, cdrd_M2S_RecvTmO_AnswerBlock_, 1},
      {{{RecvComplete, {0xFF, 0x95}}}, -1, cdrd_M2S_CRC8_, 1},
      {{{RecvComplete, {0x00, 0x00}}}, -1, cdrd_M2S_Reject_, 1},
      {{kAccept}, 1, cdrd_CommDeviceFault_, 2},
      {{kAccept}, -1, cdrd_M2S_WaitTmO_Acknowledge_, 2},
      {{kAccept, {RecvIncomplete, {}}}, -1, cdrd_M2S_RecvTmO_Acknowledge_, 2},
      {{kAccept, {RecvComplete, {0xF0}}}, -1, cdrd_M2S_NegAck_, 2},
      // Any answer byte other than 0 accepts.
      {{{RecvComplete, {0x15, 0xEB}}, kAck}, -1, static_cast<cdrd_TransmError>(0), 2},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    ScriptedLine line;
    line.answers = rows[i].answers;
    line.failSend = rows[i].failSend;
    Bytes msg{0x10, 0x20, 0, 0};
    EXPECT_EQ(RunCommandCycle(line, Defaults(), 5, msg, 2), rows[i].code) << "row " << i;
    EXPECT_EQ(line.sent.size(), rows[i].sends) << "row " << i;
  }
}

TEST(WireCycles, TokenCodeOfEveryFailingStepAndNoCountOnError) {
  const Bytes message = WithCrc16({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  Bytes badCrc = message;
  badCrc.back() ^= 1;
  const ScriptedLine::Answer tenBytes{RecvComplete, {0x15, 0xEB}};
  const ScriptedLine::Answer busFree{RecvComplete, {0xFF}};
  // The answer 0x01 announces no message for the master but an exchange between slaves; the next
  // receive is then the other station's SYNC and call block.
  const ScriptedLine::Answer s2sAnswer{RecvComplete, {0x01, 0xD9}};
  struct Row {
    std::deque<ScriptedLine::Answer> answers;
    int failSend;
    cdrd_TransmError code;
  };
  // Send 0 is the call block and send 1 the acknowledge of the answer block. Send 2 is the
  // acknowledge of the message or, where the slave calls 253, the master's own accepting answer.
  // The bad CRC16 needs a bus-free byte behind it, since a cycle that lacks one ends in a bus-free
  // code first.
  const std::vector<Row> rows = {
      {{}, 0, cdrd_CommDeviceFault_},
      {{}, -1, cdrd_S2M_WaitTmO_AnswerBlock_},
      {{{RecvIncomplete, {0x15}}}, -1, cdrd_S2M_RecvTmO_AnswerBlock_},
      {{{RecvComplete, {0x15, 0xEC}}}, -1, cdrd_S2M_CRC8_},
      {{{RecvComplete, {0x00, 0x00}}}, -1, cdrd_S2M_Reject_},
      {{tenBytes}, 1, cdrd_CommDeviceFault_},
      {{tenBytes}, -1, cdrd_S2M_WaitTmO_Message_},
      {{tenBytes, {RecvIncomplete, {1, 2, 3}}}, -1, cdrd_S2M_RecvTmO_Message_},
      {{tenBytes, {RecvComplete, message}}, 2, cdrd_CommDeviceFault_},
      {{tenBytes, {RecvComplete, message}}, -1, cdrd_S2M_WaitTmO_BusFree_},
      {{tenBytes, {RecvComplete, message}, {RecvIncomplete, {}}}, -1, cdrd_S2M_RecvTmO_BusFree_},
      {{tenBytes, {RecvComplete, badCrc}, busFree}, -1, cdrd_S2M_CRC16_},
      {{s2sAnswer}, -1, cdrd_S2S_WaitTmO_SyncAndCallBlock_},
      {{s2sAnswer, {RecvIncomplete, {0, 0}}}, -1, cdrd_S2S_RecvTmO_SyncAndCallBlock_},
      {{s2sAnswer, {RecvComplete, {0, 0, 0x0B, 0x08, 0x00}}}, -1, cdrd_S2S_CycleFailWait_},
      {{s2sAnswer, {RecvComplete, {0, 0, 0x0B, 0x08, 0x00}}, {RecvIncomplete, {1}}}, -1, cdrd_S2S_CycleFailRecv_},
      {{s2sAnswer, {RecvComplete, {0, 0, 253, 0x08, 0x00}}}, 2, cdrd_CommDeviceFault_},
      {{tenBytes, {RecvComplete, message}, busFree}, -1, static_cast<cdrd_TransmError>(0)},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    ScriptedLine line;
    line.answers = rows[i].answers;
    line.failSend = rows[i].failSend;
    Bytes rx(258, 0);
    int32_t count = -1;
    EXPECT_EQ(RunTokenCycle(line, Defaults(), 5, rx, count), rows[i].code) << "row " << i;
    // Only the last row delivers a message, so 10 is expected there; in the others the initial -1
    // must have become 0.
    EXPECT_EQ(count, rows[i].code == 0 ? 10 : 0) << "row " << i;
  }
}

TEST(WireCycles, TokenMessageIsAcknowledgedBeforeItsCrc16IsChecked) {
  Bytes bad = WithCrc16({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  // Turns the fourth byte from 0x04 into 0x44 and leaves the CRC16 as it was. The same byte is
  // looked up in rx at the end.
  bad[3] ^= 0x40;
  ScriptedLine line;
  line.answers = {{RecvComplete, {0x15, 0xEB}}, {RecvComplete, bad}, {RecvComplete, {0x00}}};
  // Exactly the message length: the two CRC bytes that follow on the line must not be copied to
  // the caller, or this array would be too short.
  Bytes rx(10);
  int32_t count = 0;
  EXPECT_EQ(RunTokenCycle(line, Defaults(), 1, rx, count), cdrd_S2M_CRC16_);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(line.events, (std::vector<std::string>{"flush", "tss", "send", "recv", "send", "recv", "send", "recv",
                                                   "tfr+", "tfr-"}));
  EXPECT_EQ(line.sent[1].second, Bytes{0x0F});
  EXPECT_EQ(line.sent[2].second, Bytes{0x0F});
  // Message of 10 bytes and 2 CRC bytes within Tme, then the bus-free byte within Tbu.
  EXPECT_EQ(line.receives[1].n, 12);
  EXPECT_EQ(line.receives[2].n, 1);
  // The bytes were copied before the check.
  EXPECT_EQ(rx[3], bad[3]);
}

TEST(WireCycles, TokenAnnouncingTheLongestAndTheShortestMessages) {
  // Values on both sides of the coding's break: 0x03 and 0xFF are the odd codes for 1 and 127,
  // 0x02 and 0xFE the even ones for 129 and 255.
  for (auto [answer, n] : {std::pair<uint8_t, int32_t>{0x02, 129}, {0xFE, 255}, {0x03, 1}, {0xFF, 127}}) {
    Bytes message(static_cast<size_t>(n));
    // The factor 7 is odd, so the values do not repeat within 255 bytes, and a shifted or cut copy
    // would differ from the message.
    for (int32_t i = 0; i < n; ++i) message[i] = static_cast<uint8_t>(i * 7);
    ScriptedLine line;
    line.answers = {{RecvComplete, {answer, KelbusSim::Crc8(0, {answer})}}, {RecvComplete, WithCrc16(message)},
                    {RecvComplete, {0x00}}};
    Bytes rx(255);
    int32_t count = 0;
    EXPECT_EQ(RunTokenCycle(line, Defaults(), 3, rx, count), 0) << int(answer);
    EXPECT_EQ(count, n);
    EXPECT_EQ(line.receives[1].n, n + 2);
    EXPECT_EQ(Bytes(rx.begin(), rx.begin() + n), message);
  }
}

TEST(WireCycles, SlaveToSlaveExchanges) {
  // Between two slaves: the master listens to N + 6 bytes with the rest time-out 3(N + 6) + 31 CP, pauses Tfr.
  ScriptedLine listen;
  listen.answers = {{RecvComplete, {0x01, 0xD9}}, {RecvComplete, {0, 0, 0x0B, 0x08, 0x00}}, {RecvComplete, Bytes(10)}};
  Bytes rx(16);
  int32_t count = -1;
  EXPECT_EQ(RunTokenCycle(listen, Defaults(), 2, rx, count), cdrd_S2S_CycleDone_);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(listen.receives.size(), 3u);
  EXPECT_EQ(listen.receives[1].n, 5);
  EXPECT_EQ(listen.receives[1].first, 11);  // Tsy
  // N is 4, from the length byte 0x08. The ten bytes are the answer block (2), the message with
  // its CRC16 (4 + 2), the acknowledge and the bus-free byte; the time-out is 3 x 10 + 31 = 61.
  EXPECT_EQ(listen.receives[2].n, 10);
  EXPECT_EQ(listen.receives[2].rest, 61);
  EXPECT_EQ(listen.events.back(), "tfr-");

  // Addressed to the master (2 x 126 + 1 = 253): it accepts with 0xFF 0x94 and reads the message.
  const Bytes message = WithCrc16({9, 8, 7, 6});
  ScriptedLine toMaster;
  toMaster.answers = {{RecvComplete, {0x01, 0xD9}},
                      {RecvComplete, {0, 0, 253, 0x08, 0x00}},
                      {RecvComplete, message},
                      {RecvComplete, {0xFF}}};
  count = -1;
  EXPECT_EQ(RunTokenCycle(toMaster, Defaults(), 2, rx, count), 0);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(Bytes(rx.begin(), rx.begin() + 4), (Bytes{9, 8, 7, 6}));
  // Call block, acknowledge of the slave's answer, the accepting answer, acknowledge of the
  // message: one send more than a plain token cycle.
  ASSERT_EQ(toMaster.sent.size(), 4u);
  EXPECT_EQ(toMaster.sent[2], (std::pair<int32_t, Bytes>{kSendPlain, {0xFF, 0x94}}));
  EXPECT_EQ(toMaster.sent[3].second, Bytes{0x0F});
}

TEST(WireCycles, WithoutCrcChecksCorruptBlocksPass) {
  SettingValues s = Defaults();
  // Switches off both kinds of check: the wrong CRC8 of the answer blocks and the wrong CRC16 of
  // the message must pass alike.
  s[cdrb_CheckCRC_] = 0;
  ScriptedLine command;
  command.answers = {{RecvComplete, {0x33, 0x00}}, kAck};
  Bytes msg{1, 0, 0};
  EXPECT_EQ(RunCommandCycle(command, s, 1, msg, 1), 0);

  Bytes bad = WithCrc16({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  bad.back() ^= 0xFF;
  ScriptedLine token;
  token.answers = {{RecvComplete, {0x15, 0x00}}, {RecvComplete, bad}, {RecvComplete, {0x00}}};
  Bytes rx(10);
  int32_t count = 0;
  EXPECT_EQ(RunTokenCycle(token, s, 1, rx, count), 0);
  EXPECT_EQ(count, 10);
}

TEST(WireCycles, UnknownCrcSchemeRaisesTheSoftwareErrorOfTheCheckDue) {
  auto expectSwError = [](auto&& run, const std::string& text) {
    EXPECT_TRUE(Toolbox37::testsupport::Raises(run, 10000, "", text)) << text;
  };
  SettingValues s = Defaults();
  s[cdrb_CRCScheme_] = 2;
  Bytes msg{1, 0, 0};
  Bytes rx(10);
  int32_t count = 0;
  ScriptedLine a;
  expectSwError([&] { RunCommandCycle(a, s, 1, msg, 1); }, "SW Error: 191721");
  EXPECT_TRUE(a.sent.empty());
  ScriptedLine b;
  expectSwError([&] { RunTokenCycle(b, s, 1, rx, count); }, "SW Error: 190901");
  EXPECT_TRUE(b.sent.empty());

  // The checks of the answer blocks are due only after a call block went out in a valid scheme: switch the
  // scheme while the line answers.
  struct SwitchingLine : ScriptedLine {
    // Must point to the very object handed to the cycle, which then sees the new scheme when it
    // checks the answer.
    SettingValues* settings = nullptr;
    ReceiveStatus ReceiveBytes(int32_t n, RxBuffer& buffer, int32_t& received, int32_t first, int32_t rest) override {
      (*settings)[cdrb_CRCScheme_] = 7;
      return ScriptedLine::ReceiveBytes(n, buffer, received, first, rest);
    }
  };
  SettingValues t = Defaults();
  SwitchingLine c;
  c.settings = &t;
  c.answers = {kAccept};
  expectSwError([&] { RunCommandCycle(c, t, 1, msg, 1); }, "SW Error: 192302");
  // The first switching line left scheme 7 in t; without the reset the token cycle would already
  // fail on its call block.
  t = Defaults();
  SwitchingLine d;
  d.settings = &t;
  d.answers = {{RecvComplete, {0x15, 0xEB}}};
  expectSwError([&] { RunTokenCycle(d, t, 1, rx, count); }, "SW Error: 191342");
}

TEST(WireCycles, ArgumentsOutsideTheBlocksRaiseBeforeAnythingIsSent) {
  auto expectError = [](int32_t number, auto&& run) { EXPECT_TRUE(Toolbox37::testsupport::Raises(run, number)); };
  Bytes msg(300);
  ScriptedLine line;
  // Address 128 would need the call byte 2 x 128 + 1 = 257, and a length of 256 does not fit the
  // length byte either.
  expectError(Toolbox37::errOverflow, [&] { RunCommandCycle(line, Defaults(), 128, msg, 1); });
  expectError(Toolbox37::errOverflow, [&] { RunCommandCycle(line, Defaults(), 1, msg, 256); });
  expectError(Toolbox37::errOverflow, [&] { RunCommandCycle(line, Defaults(), -1, msg, 1); });
  // Ten message bytes need twelve places, because the CRC16 is appended in the same array.
  Bytes shortArray(11);
  expectError(Toolbox37::errSubscriptOutOfRange, [&] { RunCommandCycle(line, Defaults(), 1, shortArray, 10); });
  int32_t count = 0;
  expectError(Toolbox37::errOverflow, [&] { RunTokenCycle(line, Defaults(), 128, msg, count); });
  EXPECT_TRUE(line.sent.empty());

  // A receive array too short for the slave's message fails while copying.
  ScriptedLine token;
  // No bus-free byte is scripted, yet the subscript error is expected and not a bus-free time-out:
  // the copy comes before that receive.
  token.answers = {{RecvComplete, {0x15, 0xEB}}, {RecvComplete, WithCrc16(Bytes(10, 1))}};
  Bytes small(9);
  expectError(Toolbox37::errSubscriptOutOfRange, [&] { RunTokenCycle(token, Defaults(), 1, small, count); });
}

}  // namespace
}  // namespace Kelbus55::detail
