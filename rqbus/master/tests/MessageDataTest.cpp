// The message data around Execute: request and reply layouts per data protocol, the header ids each protocol
// admits, the string accessors, the error texts, the time-out and response-time ids and the debug text.
#include <gtest/gtest.h>

#include "rqbus/master/tests/MasterBench.h"
#include "toolbox/core/Format.h"
#include "toolbox/core/tests/TestSupport.h"

namespace {

using namespace RQBusM45;
using RqbusSim::Bytes;
using testsupport::MasterBench;
using Toolbox37::testsupport::Raises;

// One exchange per protocol, each on a fresh bench so that no header, sequence number or input
// entry carries over. The request is checked as the slave saw it, the reply through the master's
// accessors.
TEST(MessageLayout, RequestAndReplyPerProtocol) {
  struct Case {
    cmeg_DataProtocolID protocol;
    // cmed_zMemberCount marks the protocol without a header; the loop then neither writes nor
    // reads a header value.
    cmed_OutputHeaderParamID headerId;
    Bytes request;  // with output data 10, 20
    Bytes reply;
    std::vector<std::pair<cmee_InputHeaderParamID, int32_t>> inputHeader;
    Bytes input;
  };
  // Except under cmeg_None_, the first byte is the protocol's number, followed by the header and
  // then the data. Download sends 1, command code 7, then 10 and 20. PT puts a sequence number
  // before the command code, and its reply has an error code in third place: 128, 1, 0xE1 is
  // header, and 5, 6 become input entries 0 and 1.
  const Case cases[] = {
      {cmeg_None_, cmed_zMemberCount, {10, 20}, {5, 6, 7}, {}, {5, 6, 7}},
      {cmeg_Download_, cmed_Download_CommandCode_, {1, 7, 10, 20}, {1, 7, 5, 6}, {{cmee_Download_CommandCode_, 7}},
       {5, 6}},
      {cmeg_System_, cmed_System_CommandCode_, {2, 7, 10, 20}, {2, 7, 5}, {{cmee_System_CommandCode_, 7}}, {5}},
      {cmeg_PT_, cmed_PT_CommandCode_, {128, 1, 7, 10, 20}, {128, 1, 0xE1, 5, 6},
       {{cmee_PT_SequenceNo_, 1}, {cmee_PT_ErrorCode_, 0xE1}}, {5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.protocol);
    MasterBench b;
    b.msg.DataProtocol(c.protocol);
    // The protocol has to be set first, because it decides which header ids are admitted; a fresh
    // object admits none.
    if (c.headerId != cmed_zMemberCount) b.msg.OutputHeader(c.headerId, 7);
    b.msg.OutputData(0, 10), b.msg.OutputData(1, 20), b.msg.OutputDataCount(2);
    b.slave.QueueReply(5, c.reply);
    b.msg.Execute(cmea_CommandAndReply_);
    // Stops here on failure, since without a good reply the input checks below would read old or
    // empty data.
    ASSERT_EQ(b.msg.ErrorFlags(), cmec_OK_);
    // Comparing the whole list also proves that the request went out exactly once.
    EXPECT_EQ(b.MasterFrames(4), std::vector<Bytes>{c.request});
    EXPECT_EQ(b.InputBytes(), c.input);
    EXPECT_EQ(b.msg.InputDataCount(), static_cast<int32_t>(c.input.size()));
    for (const auto& [id, value] : c.inputHeader) EXPECT_EQ(b.msg.InputHeader(id), value) << id;
    if (c.headerId != cmed_zMemberCount) {
      EXPECT_EQ(b.msg.OutputHeader(c.headerId), 7);  // not changed by a reply
    }
  }
}

TEST(MessageLayout, ShorterReplyKeepsTheLaterEntries) {
  MasterBench b;
  b.msg.DataProtocol(cmeg_None_);
  b.slave.QueueReply(5, {1, 2, 3, 4});
  // Queued replies are used up in order, one for each Execute.
  b.slave.QueueReply(5, {9, 8, 7});
  b.msg.Execute(cmea_CommandAndReply_);
  b.msg.Execute(cmea_CommandAndReply_);
  EXPECT_EQ(b.InputBytes(), (Bytes{9, 8, 7}));
  // The second reply writes entries 0 to 2 and sets the count to 3, so entry 3 still holds the 4
  // of the first reply. Readers must stop at InputDataCount, as InputBytes does.
  EXPECT_EQ(b.msg.InputData(3), 4);
}

TEST(MessageLayout, ReplyShorterThanItsHeader) {
  MasterBench b;
  b.msg.DataProtocol(cmeg_PT_);
  // Five bytes less the three of the PT header leave two data entries, "AB"; an offset of 1 skips
  // the first of them.
  b.slave.QueueReply(5, {128, 1, 0, 'A', 'B'});
  b.msg.Execute(cmea_CommandAndReply_);
  EXPECT_EQ(b.msg.InputDataGetString(), "AB");
  EXPECT_EQ(b.msg.InputDataGetString(1), "B");
  // This reply ends before the error code. It is still accepted without an error flag, and the
  // sequence number it does contain is taken over.
  b.slave.QueueReply(5, {128, 2});
  b.msg.Execute(cmea_CommandAndReply_);
  EXPECT_EQ(b.msg.ErrorFlags(), cmec_OK_);
  // The count is the reply's length less the header's, here 2 - 3 = -1, so callers must expect a
  // negative count and not only 0. The string accessor returns an empty string for it.
  EXPECT_EQ(b.msg.InputDataCount(), -1);
  EXPECT_EQ(b.msg.InputDataGetString(), "");
  EXPECT_EQ(b.msg.InputHeader(cmee_PT_SequenceNo_), 2);
  EXPECT_EQ(b.msg.InputData(0), 'A');  // nothing copied
}

TEST(MessageLayout, PtSequenceWrapsAfter255) {
  MasterBench b;
  b.msg.DataProtocol(cmeg_PT_);
  for (int i = 0; i < 257; ++i) b.msg.Execute(cmea_Command_);
  std::vector<int> sequence;
  for (const Bytes& f : b.MasterFrames(4)) sequence.push_back(f.at(1));
  // Has to hold before sequence[256] is read. It also shows that every Execute sent one request
  // and that the trace kept them all.
  ASSERT_EQ(sequence.size(), 257u);
  EXPECT_EQ((std::vector<int>{sequence[0], sequence[1], sequence[254], sequence[255], sequence[256]}),
            (std::vector<int>{1, 2, 255, 0, 1}));
  MasterBench other;  // the counter is the object's own
  other.msg.DataProtocol(cmeg_PT_);
  other.msg.Execute(cmea_Command_);
  // The first object last sent 1 after its wrap, so a shared counter would give 2 here.
  EXPECT_EQ(other.MasterFrames(4).at(0).at(1), 1);
}

TEST(MessageHeaders, IdsEachProtocolAdmits) {
  // Output ids 0..5 and input ids 0..6 per protocol: 1 where the protocol admits the id.
  struct Case {
    int32_t protocol;
    std::vector<int> output, input;
  };
  // PT admits one output id, 4, but two input ids, 4 and 5. The row for protocol 0 is the state
  // before any protocol is chosen, and it admits nothing, just like cmeg_None_.
  const Case cases[] = {
      {0, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},        {cmeg_None_, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}},
      {cmeg_Download_, {1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0}}, {cmeg_System_, {0, 1, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0}},
      {cmeg_PT_, {0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.protocol);
    MasterBench b;
    // The setter refuses 0, so that case can only be tested by leaving the fresh object as it is.
    if (c.protocol != 0) b.msg.DataProtocol(static_cast<cmeg_DataProtocolID>(c.protocol));
    for (int id = 0; id < 6; ++id) {
      const auto oid = static_cast<cmed_OutputHeaderParamID>(id);
      if (c.output[static_cast<size_t>(id)]) {
        // The value differs per id and is never 0, so reading it back cannot succeed on an
        // untouched header.
        b.msg.OutputHeader(oid, 40 + id);
        EXPECT_EQ(b.msg.OutputHeader(oid), 40 + id);
      } else {
        EXPECT_TRUE(Raises([&] { b.msg.OutputHeader(oid, 1); }, 20000, std::nullopt,
                           "Illegal OutputHeader parameter value!"))
            << id;
        EXPECT_TRUE(Raises([&] { b.msg.OutputHeader(oid); }, 20000)) << id;
      }
    }
    // No reply has arrived yet, so the input ids that are admitted read 0.
    for (int id = 0; id < 7; ++id) {
      const auto iid = static_cast<cmee_InputHeaderParamID>(id);
      if (c.input[static_cast<size_t>(id)])
        EXPECT_EQ(b.msg.InputHeader(iid), 0);
      else
        EXPECT_TRUE(Raises([&] { b.msg.InputHeader(iid); }, 20000, std::nullopt, "Illegal InputHeader parameter value!"))
            << id;
    }
  }
}

TEST(MessageSettings, RefusedValues) {
  MasterBench b;
  for (const int32_t p : {0, 3, 129, 130})
    EXPECT_TRUE(Raises([&] { b.msg.DataProtocol(static_cast<cmeg_DataProtocolID>(p)); }, 20000, "DataProtocol",
                       "Illegal DataProtocol value!"))
        << p;
  // A refused value leaves the earlier setting in place.
  EXPECT_EQ(b.msg.DataProtocol(), 0);
  for (const int32_t id : {-1, 4}) {
    const auto tid = static_cast<cmeh_TimeoutParamID>(id);
    EXPECT_TRUE(Raises([&] { b.msg.Timeout(tid, 1); }, 20000, std::nullopt, "Illegal parameter!"));
    EXPECT_TRUE(Raises([&] { b.msg.Timeout(tid); }, 20000, std::nullopt, "Illegal parameter!"));
    // ResponseTime raises error 10000 for a bad id, while Timeout raises 20000.
    EXPECT_TRUE(Raises([&] { b.msg.ResponseTime(static_cast<cmej_ResponseTimeParamID>(id)); }, 10000, std::nullopt,
                       "Illegal ResponseTime parameter!"));
  }
  // These are the defaults, since the bench sets no time-outs and the writes above were refused:
  // 200 ms for the reply, 15 character periods for the acknowledge, and a pause of 20 ms after an
  // error but none normally.
  EXPECT_EQ((std::vector<int32_t>{b.msg.Timeout(cmeh_WaitForReply_MilliSeconds_),
                                  b.msg.Timeout(cmeh_WaitForAcknowledge_CharPeriods_),
                                  b.msg.Timeout(cmeh_MinTimeBetweenExecuteStatementsWhenError_MilliSeconds_),
                                  b.msg.Timeout(cmeh_MinTimeBetweenExecuteStatementsNormally_MilliSeconds_)}),
            (std::vector<int32_t>{200, 15, 20, 0}));
  for (const int32_t index : {-1, 1025}) {
    EXPECT_TRUE(Raises([&] { b.msg.OutputData(index, 1); }, 9));
    EXPECT_TRUE(Raises([&] { b.msg.OutputData(index); }, 9));
    EXPECT_TRUE(Raises([&] { b.msg.InputData(index); }, 9));
  }
  // The start index alone is not enough: "B" would land on 1025, which is refused above.
  EXPECT_TRUE(Raises([&] { b.msg.OutputDataSetString("AB", 1024); }, 9));
}

TEST(MessageData, StringsAtAnOffset) {
  MasterBench b;
  b.msg.OutputDataSetString("AB", 2);
  EXPECT_EQ(b.msg.OutputData(2), 65);
  EXPECT_EQ(b.msg.OutputData(3), 66);
  // The count becomes offset plus length, 2 + 2 = 4, so the untouched entries 0 and 1 belong to
  // the message too.
  EXPECT_EQ(b.msg.OutputDataCount(), 4);
  EXPECT_EQ(b.msg.OutputDataGetString(2), "AB");
  // The explicit length is needed because the text starts with two zero bytes, at which a plain
  // literal would end.
  EXPECT_EQ(b.msg.OutputDataGetString(), std::string("\0\0AB", 4));
  b.msg.OutputDataSetString("\xE9\x80");  // single-byte characters above 127 travel as their bytes
  EXPECT_EQ(b.msg.OutputData(0), 0xE9);
  // Writing at offset 0 shrinks the count from 4 to 2, so the old "AB" at entries 2 and 3 is no
  // longer sent.
  EXPECT_EQ(b.msg.OutputDataCount(), 2);
  b.msg.DataProtocol(cmeg_None_);
  b.msg.Execute(cmea_Command_);
  EXPECT_EQ(b.MasterFrames(4), (std::vector<Bytes>{{0xE9, 0x80}}));
}

TEST(MessageFlags, DescriptionTexts) {
  // Named bits give their texts, joined by commas; whatever remains is shown as one hexadecimal
  // number at the end. In the last case 0x201FF loses the named 0x100 and leaves 200FFh.
  const std::pair<int32_t, const char*> cases[] = {
      {0, "OK"},
      {256 + 5, "No response, Unknown (5h)"},
      {512 + 65536, "Rejected, Bab CRC"},
      {1024 | 2048 | 4096 | 8192 | 16384 | 32768,
       "Bad input data count, Invalid reply, Block framing error, Data format error, Invalid frame type, Data overrun"},
      {0x20000 | 0xFF | 256, "No response, Unknown (200FFh)"},
  };
  for (const auto& [flags, text] : cases) {
    MasterBench b;
    // The handler replaces whatever flags the exchange produced, so the slave's behaviour does not
    // matter here. The capture is written as flags = flags because C++17 does not let a lambda
    // capture a structured binding directly.
    b.msg.ErrorFeedback.Connect([flags = flags](cmec_ErrorFlags& f, int32_t&) { f = static_cast<cmec_ErrorFlags>(flags); });
    b.msg.Execute(cmea_RequestAsyncMessage_);
    EXPECT_EQ(b.msg.ErrorDescription(), text);
    EXPECT_EQ(b.msg.ErrorCount(), 0);  // flags a handler writes are not counted
  }
}

TEST(MessageDebug, FreshObjectAt19200) {
  MasterBench b;
  // A character period is 10 bits: 15 of them at 19200 baud last 15 * 1e7 / 19200 = 7812.5 µs, and
  // 200000 µs are 384.0 of them. The lines for output, input and async messages and for the reply
  // time are absent until there is something to show.
  EXPECT_EQ(b.msg.xDebugInformation(),
            "Comm. settings: COM-1, 19200 baud, multi-drop\r\n"
            "Total operations (execute):       0\r\n"
            "Operations with error(s):         0\r\n"
            "Operations with async message(s): 0\r\n"
            "Total async messages:             0\r\n"
            "To address:           5\r\n"
            "My address:           240\r\n"
            "Data protocol:        0 - ???\r\n"
            "Execute operation:    0 - ???\r\n"
            "Line status:          -1 - ???\r\n"
            "Error flags:          0h\r\n"
            "Error description:    OK\r\n"
            "Reject retry count:   0\r\n"
            "Timeout - Response:  7812.5 usec = 15 CP\r\n"
            "Timeout - Reply:     200000 usec = 384.0 CP\r\n"
            "Delay - Min time between execute statements normally:   0 msec\r\n"
            "Delay - Min time between execute statements when error: 20 msec\r\n");
}

TEST(MessageDebug, AfterAnExchange) {
  MasterBench b;
  b.setup.BaudRate(cmsb_1200_);
  b.setup.Port(3);
  // Master and slave must agree on this mode. The master's flag is shared by the whole library,
  // but constructing a Main clears it, so it does not carry over into the next test's bench.
  b.setup.PointToPoint(true);
  b.slave.PointToPoint(true);
  b.msg.DataProtocol(cmeg_Download_);
  // 0x1B is 27, the byte that also begins the frame marks 27, 2 and 27, 4 below; the debug text
  // must show it once, as plain data.
  b.msg.OutputHeader(cmed_Download_CommandCode_, 0x1B);
  b.msg.OutputDataSetString("Z");
  b.msg.Timeout(cmeh_WaitForAcknowledge_CharPeriods_, 7);
  b.msg.Timeout(cmeh_WaitForReply_MilliSeconds_, 2500);
  // Sent before Execute, so it is already on the line when the operation starts. It is still
  // counted as an async message and shown as 06.F0.09, without its two zero bytes, and it leaves
  // no flag in the final result.
  b.slave.SendAt({0xFF, 0xFF, 27, 2, 6, 240, 9, 0, 0, 27, 4}, b.clock->Peek());  // a damaged frame waits
  b.slave.QueueReply(5, {1, 0x1B, 0xC4});
  b.slave.ReplyDelayNs(123'456'789);
  // The bench's ErrorFeedback handler passes this on as the user value. A good exchange thereby
  // ends with flags 40h and line status Error.
  b.userFlags = 0x40;
  b.msg.Execute(cmea_CommandAndReply_);
  // The clock advances with each reading, so the exact figure depends on how often it is read. The
  // expected text is therefore built from the measured value, after a check that it is plausible.
  const double replyUs = b.msg.ResponseTime(cmej_ToReplyReceived_uSec_);
  // The reply came 123,456.789 µs after the request was out.
  ASSERT_NEAR(replyUs, 123456.789, 100);
  // At 1200 baud 7 character periods are 58333.3 µs and 2500 ms are 300.0 periods. The messages
  // are listed as type, receiver, sender, data, so 5 and F0 change places between output and
  // input.
  EXPECT_EQ(b.msg.xDebugInformation(),
            "Comm. settings: COM-3, 1200 baud, point-to-point\r\n"
            "Total operations (execute):       1\r\n"
            "Operations with error(s):         1\r\n"
            "Operations with async message(s): 1\r\n"
            "Total async messages:             1\r\n"
            "To address:           5\r\n"
            "My address:           240\r\n"
            "Data protocol:        1 - Download\r\n"
            "Execute operation:    3 - CommandAndReply\r\n"
            "Line status:          2 - Error\r\n"
            "Error flags:          40h\r\n"
            "Error description:    Unknown (40h)\r\n"
            "Output message:       04.05.F0.01.1B.5A\r\n"
            "Input message:        04.F0.05.01.1B.C4\r\n"
            "Total reply time:     " +
                Toolbox37::Format(Toolbox37::Variant(replyUs), "0") + " usec = " +
                Toolbox37::Format(Toolbox37::Variant(replyUs * 1200 / 1e7), "0.0") +
                " CP\r\n"
                "Async message       : 06.F0.09\r\n"
                "Reject retry count:   0\r\n"
                "Timeout - Response:  58333.3 usec = 7 CP\r\n"
                "Timeout - Reply:     2500000 usec = 300.0 CP\r\n"
                "Delay - Min time between execute statements normally:   0 msec\r\n"
                "Delay - Min time between execute statements when error: 20 msec\r\n");
}

}  // namespace
