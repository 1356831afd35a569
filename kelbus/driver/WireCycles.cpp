/*
 * Runs the two bus cycles as a chain of sends and receives on a LineAccess. Both flush the input,
 * build the call block and go through callAndAnswer, which sends it and takes the slave's two-byte
 * answer. The command cycle then sends its message and waits for the acknowledge, while the token
 * cycle uses the answer byte to choose between a message of known length and an exchange that a
 * slave opens. A step that gives a nonzero error ends the cycle at once, so later steps can rely
 * on the bytes of the earlier ones.
 */
#include "kelbus/driver/WireCycles.h"

#include <algorithm>

#include "toolbox/core/Conversions.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/clsUtil__Math.h"

namespace Kelbus55::detail {

namespace {

constexpr const char* kSource = "Kelbus55";
constexpr uint8_t kAcknowledge = 0x0F;
// The master's answer to a slave that opens an exchange with the master: it accepts the call.
constexpr uint8_t kAcceptBytes[2] = {0xFF, 0x94};

Toolbox37::clsUtil__Math& Math() { return Toolbox37::detail::Internal<Toolbox37::clsUtil__Math>(); }

uint8_t ToByte(int64_t value) { return Toolbox37::detail::CheckedByte(value, kSource); }

bool isTrue(int32_t setting) { return setting != 0; }


// The answer block [A, CRC8(A)] is intact.
bool answerCrcOk(const SettingValues& s, const RxBuffer& buffer, const char* swErrorNo) {
  std::vector<uint8_t> a{buffer[0]};
  return KelbusCrc8(s[cdrb_CRCScheme_], a, 1, swErrorNo) == buffer[1];
}

// The call block [address, length, CRC8].
std::vector<uint8_t> callBlock(const SettingValues& s, uint8_t address, uint8_t length, const char* swErrorNo) {
  std::vector<uint8_t> call{address, length, 0};
  // The zero in the third place is overwritten here; the checksum covers only the address and the
  // length.
  call[2] = KelbusCrc8(s[cdrb_CRCScheme_], call, 2, swErrorNo);
  return call;
}

cdrd_TransmError Send(LineAccess& line, int32_t mode, const uint8_t* bytes, int32_t count) {
  return line.SendBytes(mode, bytes, count);
}

// The pause Tss, then SYNC and the call block.
cdrd_TransmError sendCallBlock(LineAccess& line, const std::vector<uint8_t>& call) {
  line.WaitStartSync();
  return Send(line, kSendWithSync, call.data(), static_cast<int32_t>(call.size()));
}

// Receives n bytes: 0 when all came, else `none` (no byte came) or `incomplete` (not all).
cdrd_TransmError Receive(LineAccess& line, int32_t n, RxBuffer& buffer, int32_t& count, int32_t first, int32_t rest,
                         cdrd_TransmError none, cdrd_TransmError incomplete) {
  switch (line.ReceiveBytes(n, buffer, count, first, rest)) {
    case RecvNoByte: return none;
    case RecvIncomplete: return incomplete;
    case RecvComplete: break;
  }
  return kTransmOk;
}

// The codes of the answer-block step of one kind of cycle.
struct AnswerCodes {
  cdrd_TransmError waitTimeout, receiveTimeout, crc, reject;
};
constexpr AnswerCodes kCommandAnswer{cdrd_M2S_WaitTmO_AnswerBlock_, cdrd_M2S_RecvTmO_AnswerBlock_, cdrd_M2S_CRC8_,
                                     cdrd_M2S_Reject_};
constexpr AnswerCodes kTokenAnswer{cdrd_S2M_WaitTmO_AnswerBlock_, cdrd_S2M_RecvTmO_AnswerBlock_, cdrd_S2M_CRC8_,
                                   cdrd_S2M_Reject_};

// The step both cycles start with: SYNC and the call block, then the slave's answer block [answer, CRC8] within
// `answerMax` CP; its CRC8 is checked when the settings ask; an answer byte 0 is the slave's reject.
cdrd_TransmError callAndAnswer(LineAccess& line, const SettingValues& s, const std::vector<uint8_t>& call,
                               int32_t answerMax, const AnswerCodes& codes, const char* swErrorNo, RxBuffer& buffer,
                               int32_t& count) {
  if (cdrd_TransmError e = sendCallBlock(line, call)) return e;
  if (cdrd_TransmError e = Receive(line, 2, buffer, count, answerMax, 0, codes.waitTimeout, codes.receiveTimeout))
    return e;
  // Tested before the reject, so with CRC checking on, a damaged block that starts with 0 is
  // reported as a CRC error and not as a reject.
  if (isTrue(s[cdrb_CheckCRC_]) && !answerCrcOk(s, buffer, swErrorNo)) return codes.crc;
  if (buffer[0] == 0) return codes.reject;
  return kTransmOk;
}

}  // namespace

LineAccess::~LineAccess() = default;

uint8_t KelbusCrc8(int32_t scheme, const std::vector<uint8_t>& bytes, int32_t n, const char* swErrorNo) {
  switch (scheme) {
    case cdrj_Standard_:
      return static_cast<uint8_t>(Math().CRC8(bytes, n));
    case cdrj_RZX_Controller_:
      return static_cast<uint8_t>(Math().CRC8_RZX(bytes, n));
    default:
      // The calls in the two cycles pass different numbers, so the text tells which of them met
      // the unknown scheme.
      Toolbox37::Raise(Toolbox37::LibError, "", std::string("SW Error: ") + swErrorNo);
  }
}

uint8_t AddressByte(int32_t slave, bool message) {
  // Slave 5 gives 11 for a message and 10 for a token. The sum is formed in 64 bits, so a huge
  // slave number reaches the range check of ToByte instead of overflowing first; 127 is the
  // highest slave that fits.
  return ToByte(2 * static_cast<int64_t>(slave) + (message ? 1 : 0));
}

uint8_t LengthByte(int32_t n) {
  // The lowest bit tells the two ranges apart: 100 becomes 200 (even), 130 becomes 5 (odd). A
  // negative n stays negative and 256 gives 257, so both fail in ToByte.
  if (n < 128) return ToByte(2 * static_cast<int64_t>(n));
  return ToByte(2 * (static_cast<int64_t>(n) - 128) + 1);
}

int32_t LengthOfLengthByte(uint8_t lengthByte) {
  // Reverses LengthByte: 200 gives 100, and 5 gives 4 / 2 + 128 = 130.
  return (lengthByte % 2 == 0) ? lengthByte / 2 : (lengthByte - 1) / 2 + 128;
}

// Here odd stands for the short lengths, the opposite of the length byte: 7 gives 3, 6 gives 131.
// The values 0 and 1 never get here from the token cycle, which takes them as a reject and as the
// opening of an exchange.
int32_t LengthOfAnswerByte(uint8_t answer) { return (answer % 2 == 1) ? (answer - 1) / 2 : answer / 2 + 128; }

cdrd_TransmError RunCommandCycle(LineAccess& line, const SettingValues& s, int32_t slave, std::vector<uint8_t>& bytes,
                                 int32_t n) {
  line.FlushInput();
  const std::vector<uint8_t> call = callBlock(s, AddressByte(slave, true), LengthByte(n), "191721");

  int32_t crc16 = Math().CRC16Fast(bytes, n);
  // The caller's vector needs two spare elements behind the message for the CRC16. LengthByte has
  // already refused an n outside 0 to 255, so the cast cannot wrap, and nothing has been sent yet
  // when this raises.
  if (bytes.size() < static_cast<size_t>(n) + 2) Toolbox37::RaisePlatform(Toolbox37::errSubscriptOutOfRange, kSource);
  // High byte first: a CRC16 of 0x1234 is sent as 0x12, 0x34. RunTokenCycle reads the received one
  // in the same order.
  bytes[n] = static_cast<uint8_t>(crc16 >> 8);
  bytes[n + 1] = static_cast<uint8_t>(crc16 & 0xFF);

  RxBuffer buffer{};
  int32_t received = 0;
  if (cdrd_TransmError e =
          callAndAnswer(line, s, call, s[cdrb_TanswermaxCmd_], kCommandAnswer, "192302", buffer, received))
    return e;

  if (cdrd_TransmError e = Send(line, kSendPlain, bytes.data(), n + 2)) return e;

  if (cdrd_TransmError e = Receive(line, 1, buffer, received, s[cdrb_Tackmax_], 0, cdrd_M2S_WaitTmO_Acknowledge_,
                                   cdrd_M2S_RecvTmO_Acknowledge_))
    return e;
  return buffer[0] == kAcknowledge ? kTransmOk : cdrd_M2S_NegAck_;
}

cdrd_TransmError RunTokenCycle(LineAccess& line, const SettingValues& s, int32_t slave, std::vector<uint8_t>& rx,
                               int32_t& received) {
  received = 0;
  line.FlushInput();
  const std::vector<uint8_t> call = callBlock(s, AddressByte(slave, false), 0, "190901");

  RxBuffer buffer{};
  int32_t count = 0;
  if (cdrd_TransmError e = callAndAnswer(line, s, call, s[cdrb_TanswermaxTok_], kTokenAnswer, "191342", buffer, count))
    return e;
  // Kept apart because the next receive into buffer overwrites the answer block.
  const uint8_t answer = buffer[0];

  const uint8_t ack = kAcknowledge;
  if (cdrd_TransmError e = Send(line, kSendPlain, &ack, 1)) return e;

  int32_t n = 0;
  if (answer == 1) {
    // A slave opens an exchange: its SYNC and call block follow (their CRC8 is not checked).
    if (cdrd_TransmError e = Receive(line, 5, buffer, count, s[cdrb_Tslavesyncmax_], 0,
                                     cdrd_S2S_WaitTmO_SyncAndCallBlock_, cdrd_S2S_RecvTmO_SyncAndCallBlock_))
      return e;
    n = LengthOfLengthByte(buffer[3]);
    // The five bytes are two of SYNC, then address, length and CRC8, so the address is at index 2.
    // Master address 126 is matched by 253, the address byte of a message to it. For any other
    // address the master only listens: 2 bytes of answer block, n + 2 of message with CRC16, one
    // acknowledge and one bus-free make n + 6.
    if (buffer[2] != 2 * static_cast<int64_t>(s[cdrb_MasterAddress_]) + 1) {
      // Between two slaves: listen to the rest of their exchange (answer block, message, acknowledge, bus-free).
      if (cdrd_TransmError e = Receive(line, n + 6, buffer, count, s[cdrb_TanswermaxCmd_], 3 * (n + 6) + 31,
                                       cdrd_S2S_CycleFailWait_, cdrd_S2S_CycleFailRecv_))
        return e;
      line.StartFreePause();
      line.FinishFreePause();
      return cdrd_S2S_CycleDone_;
    }
    if (cdrd_TransmError e = Send(line, kSendPlain, kAcceptBytes, 2)) return e;
  } else {
    n = LengthOfAnswerByte(answer);
  }

  if (cdrd_TransmError e = Receive(line, n + 2, buffer, count, s[cdrb_Tmessagemax_], 0, cdrd_S2M_WaitTmO_Message_,
                                   cdrd_S2M_RecvTmO_Message_))
    return e;
  // The message is acknowledged before its CRC16 is checked.
  if (cdrd_TransmError e = Send(line, kSendPlain, &ack, 1)) return e;

  // rx is not resized. Both length codings end at 255, so a vector of that size holds whatever can
  // arrive.
  if (rx.size() < static_cast<size_t>(n)) Toolbox37::RaisePlatform(Toolbox37::errSubscriptOutOfRange, kSource);
  std::copy(buffer.begin(), buffer.begin() + n, rx.begin());
  received = n;

  // A separate buffer, since the message and its CRC16 in the first one are still needed for the
  // check below.
  RxBuffer busFree{};
  if (cdrd_TransmError e = Receive(line, 1, busFree, count, s[cdrb_Tbusfreemax_], 0, cdrd_S2M_WaitTmO_BusFree_,
                                   cdrd_S2M_RecvTmO_BusFree_)) {
    // The bytes are already in rx by now; the zero length tells the caller not to use them.
    received = 0;
    return e;
  }

  // Started before the CRC16 is computed, so that the check runs within the pause. Both ways out
  // below must finish it before they return.
  line.StartFreePause();
  if (isTrue(s[cdrb_CheckCRC_])) {
    std::vector<uint8_t> message(buffer.begin(), buffer.begin() + n);
    if (Math().CRC16Fast(message, n) != buffer[n] * 256 + buffer[n + 1]) {
      line.FinishFreePause();
      received = 0;
      return cdrd_S2M_CRC16_;
    }
  }
  line.FinishFreePause();
  return kTransmOk;
}

}  // namespace Kelbus55::detail
