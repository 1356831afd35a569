// One message exchange: header, command with retries, polls for the reply, reply and length checks, repetitions
// of the whole exchange on errors, extra tokens, and the outcome.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "kelbus/msghandler/detail/HandlerState.h"
#include "kelbus/msghandler/detail/LibUtl.h"
#include "kelbus/msghandler/clsHandler.h"
#include "toolbox/core/Conversions.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Timer.h"

namespace Telh55 {

namespace {

// Polls that no retry setting counts (after a slave-to-slave exchange, after a reply to another request) end the
// exchange after this many in one attempt: more than any retry count of the setup window (0 to 99), so a slave that
// keeps the bus busy or keeps sending stale replies cannot hang the caller.
constexpr int32_t kMaxUncountedPolls = 100;

uint8_t headerByte(int64_t value) {
  if (value < 0 || value > 255) Toolbox37::RaisePlatform(Toolbox37::errOverflow, "clsHandler");
  return static_cast<uint8_t>(value);
}

uint32_t nowMs() { return Toolbox37::Clock().MsCount(); }

// Milliseconds since start on the wrapping 32-bit count.
int64_t elapsedMs(uint32_t start) { return static_cast<uint32_t>(nowMs() - start); }

class Exchange {
 public:
  Exchange(clsHandler& handler, clsHandler::Impl& h, int32_t rejectTimeout, int32_t rejectDelay,
           int32_t noResponseTimeout, int32_t noResponseDelay)
      : handler_(handler),
        h_(h),
        rejectTimeout_(rejectTimeout),
        rejectDelay_(rejectDelay),
        noResponseTimeout_(noResponseTimeout),
        noResponseDelay_(noResponseDelay) {}

  cmhb_TransmErrors run() {
    for (;;) {
      const cmhb_TransmErrors result = attempt();
      if (result == cmhb_OK_) {
        extraTokens(h_.settings[cmhd_SettingID_NofPostTokens_]);
        return result;
      }
      // A closed port gives no bus to retry on.
      if (result == cmhb_ErrTelh_NotInitialized_) return result;
      ++errorRetries_;
      if (errorRetries_ > h_.settings[cmhd_SettingID_ErrorRtyMaxCnt_]) {
        extraTokens(h_.settings[cmhd_SettingID_NofErrTokens_]);
        return result;
      }
      extraTokens(1);
    }
  }

 private:
  bool portOpen() { return h_.initialized && h_.bus && h_.bus->Open(); }

  // Tokens whose outcome is ignored and whose message is discarded; none while the port is closed.
  void extraTokens(int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
      if (!portOpen()) return;
      int32_t received = 0;
      h_.bus->TransmToken(h_.scratch, received);
    }
  }

  void buildHeader() {
    std::vector<uint8_t>& out = h_.out;
    switch (h_.protocol) {
      case cmhe_MessageSystem_:
        h_.counterA = (h_.counterA + 1) % 256;
        h_.counterB = (h_.counterB + 1) % 256;
        out[cmhf_MSP_MsgSizMS_] = 0;
        out[cmhf_MSP_MsgSizLS_] = headerByte(h_.outputCount);
        out[cmhf_MSP_TaskNo_] = static_cast<uint8_t>(h_.counterA);
        out[cmhf_MSP_OpCode_] = 2;
        out[cmhf_MSP_DstComp_] = headerByte(h_.bus->SlaveAddress());
        out[cmhf_MSP_DstTask_] = headerByte(h_.telegram / 256);
        out[cmhf_MSP_SrcComp_] = headerByte(h_.bus->MasterAddress());
        out[cmhf_MSP_SrcTask_] = static_cast<uint8_t>(h_.counterB);
        out[cmhf_MSP_SubOpcode_] = static_cast<uint8_t>(h_.telegram & 255);
        out[cmhf_MSP_Dummy_] = 0;
        break;
      case cmhe_Ovisar_:
        out[cmhg_OVP_Opcode_] = headerByte(h_.telegram);
        break;
      case cmhe_RZXLoader_:
        out[cmhi_RLP_Command_] = headerByte(h_.telegram);
        out[cmhi_RLP_MessageLength_] = headerByte(h_.outputCount);
        break;
      case cmhe_Raw_:
        break;
      default:
        Toolbox37::Raise(Toolbox37::LibError, "MsgExecute_", "SW-err");
    }
  }

  // Sends the command, repeating it while the slave rejects it or gives no answer block, as the settings allow.
  cmhb_TransmErrors sendCommand() {
    for (;;) {
      buildHeader();
      const cmhb_TransmErrors e = h_.bus->TransmCommand(h_.out, h_.outputCount);
      if (e == cmhb_OK_) return e;
      if (e == cmhb_ErrKelbus_M2S_Reject_) {
        if (++commandRejects_ > h_.settings[cmhd_SettingID_CommandRejRtyMaxCnt_]) return e;
      } else if (e == cmhb_ErrKelbus_M2S_WaitTmO_AnswerBlock_) {
        if (++commandNoResponses_ > h_.settings[cmhd_SettingID_CommandNoRespRtyMaxCnt_]) return e;
      } else {
        return e;
      }
      extraTokens(1);
    }
  }

  enum class ReplyCheck { Answers, Other, BadLength };

  // Whether the reply answers the request.
  ReplyCheck checkReply() {
    const std::vector<uint8_t>& in = h_.in;
    const std::vector<uint8_t>& out = h_.out;
    switch (h_.protocol) {
      case cmhe_MessageSystem_:
        if (h_.inputCount < cmhf_MSP_HeaderLen_) return ReplyCheck::BadLength;
        if (h_.outputCount != 0 && (in[cmhf_MSP_TaskNo_] != h_.counterA || in[cmhf_MSP_OpCode_] != 3 ||
                                    in[cmhf_MSP_DstTask_] != h_.counterB))
          return ReplyCheck::Other;
        return ReplyCheck::Answers;
      case cmhe_Ovisar_:
        if (h_.outputCount != 0 && out[cmhg_OVP_Opcode_] < 0x60 && in[cmhg_OVP_Opcode_] != out[cmhg_OVP_Opcode_])
          return ReplyCheck::Other;
        return ReplyCheck::Answers;
      case cmhe_RZXLoader_:
        if (h_.inputCount < in[cmhi_RLP_MessageLength_]) return ReplyCheck::BadLength;
        if (in[cmhi_RLP_Command_] != out[cmhi_RLP_Command_]) return ReplyCheck::Other;
        return ReplyCheck::Answers;
      case cmhe_Raw_:
        return ReplyCheck::Answers;
      default:
        Toolbox37::hooks::MsgBox("SW-err", Toolbox37::hooks::mbOKOnly, "MsgExecute_");
        return ReplyCheck::Answers;
    }
  }

  bool lengthOk() const {
    const int64_t expected = h_.inputCountExp;
    if (expected >= 0) return h_.inputCount == expected;
    return h_.inputCount >= -expected;
  }

  // A poll that no retry setting counts may follow while the bound and the longest time-out given allow it.
  bool mayPollUncounted() {
    if (++uncountedPolls_ > kMaxUncountedPolls) return false;
    const int32_t timeout = std::max(rejectTimeout_, noResponseTimeout_);
    return timeout <= 0 || elapsedMs(pollStart_) < timeout;
  }

  // A rejected or unanswered poll: repeated until the time-out (when given) has passed, else as often as the
  // retry setting allows.
  bool mayPollAgain(int32_t& count, int32_t timeout, int32_t delay, int32_t maxCount) {
    ++count;
    if (timeout != 0) {
      if (delay != 0) detail::LibraryUtl().Tmr()->Delay(static_cast<float>(delay) / 1000.0f);
      return elapsedMs(pollStart_) < timeout;
    }
    return count <= maxCount;
  }

  cmhb_TransmErrors Poll() {
    uncountedPolls_ = 0;
    for (;;) {
      const cmhb_TransmErrors e = h_.bus->TransmToken(h_.in, h_.inputCount);
      h_.inputDone = true;
      switch (e) {
        case cmhb_OK_:
          break;
        case cmhb_ErrKelbus_S2M_WaitTmO_AnswerBlock_:
          if (!mayPollAgain(tokenNoResponses_, noResponseTimeout_, noResponseDelay_,
                            h_.settings[cmhd_SettingID_TokenNoRespRtyMaxCnt_]))
            return e;
          continue;
        case cmhb_ErrKelbus_S2M_Reject_:
          if (!mayPollAgain(tokenRejects_, rejectTimeout_, rejectDelay_,
                            h_.settings[cmhd_SettingID_TokenRejRtyMaxCnt_]))
            return e;
          continue;
        case cmhb_ErrKelbus_S2S_CycleDone_:
        case cmhb_ErrKelbus_S2S_CycleFailWait_:
        case cmhb_ErrKelbus_S2S_CycleFailRecv_:
          if (!mayPollUncounted()) return e;
          continue;
        default:
          return e;
      }
      switch (checkReply()) {
        case ReplyCheck::BadLength:
          return cmhb_ErrTelh_IncorrMessageLen_;
        case ReplyCheck::Other:
          // A reply to another request: the slave is alive, the reply to this one is still to come.
          tokenRejects_ = 0;
          if (!mayPollUncounted()) return cmhb_ErrKelbus_S2M_Reject_;
          continue;
        case ReplyCheck::Answers:
          break;
      }
      return lengthOk() ? cmhb_OK_ : cmhb_ErrTelh_IncorrMessageLen_;
    }
  }

  cmhb_TransmErrors attempt() {
    h_.inputCount = 0;
    h_.inputDone = false;
    if (!portOpen()) return cmhb_ErrTelh_NotInitialized_;
    if (h_.outputCount != 0) {
      handler_.BeforeMsgExecute.Raise();
      extraTokens(h_.settings[cmhd_SettingID_NofPreTokens_]);
      if (const cmhb_TransmErrors e = sendCommand(); e != cmhb_OK_) return e;
      if (h_.inputCountExp == 0) {
        h_.inputCount = 0;
        return cmhb_OK_;
      }
    }
    pollStart_ = nowMs();
    return Poll();
  }

  clsHandler& handler_;
  clsHandler::Impl& h_;
  const int32_t rejectTimeout_, rejectDelay_, noResponseTimeout_, noResponseDelay_;
  // Counted over the whole call, also across repetitions of the exchange.
  int32_t commandRejects_ = 0, commandNoResponses_ = 0, tokenRejects_ = 0, tokenNoResponses_ = 0, errorRetries_ = 0;
  int32_t uncountedPolls_ = 0;
  uint32_t pollStart_ = 0;
};

void Count(int32_t& counter) { Toolbox37::detail::CountUp(counter, "clsHandler"); }

}  // namespace

cmhb_TransmErrors clsHandler::MsgExecute(int32_t TokenRejectRetryTimeout_I, int32_t TokenRejectRetryDelay_I,
                                         int32_t TokenNoResponseRetryTimeout_I, int32_t TokenNoResponseRetryDelay_I) {
  Impl& h = *d_;
  const cmhb_TransmErrors result = Exchange(*this, h, TokenRejectRetryTimeout_I, TokenRejectRetryDelay_I,
                                            TokenNoResponseRetryTimeout_I, TokenNoResponseRetryDelay_I)
                                       .run();

  h.error = result;
  h.status = StatusOfError(result);
  switch (h.status) {
    case cmha_Online_: Count(h.onlineCount); break;
    case cmha_Offline_: Count(h.offlineCount); break;
    default: Count(h.errorCount); break;
  }
  if (h.bus) h.last.slave = h.bus->SlaveAddress();
  h.last.out = h.out;
  h.last.in = h.in;
  h.last.outputCount = h.outputCount;
  h.last.inputCount = h.inputCount;
  h.last.inputCountExp = h.inputCountExp;

  const bool changed = !h.hasPrevious || h.previous != h.status;
  AfterMsgExecute.Raise(h.status, result, changed);
  if (h.window) h.window->AfterMsgExecute_();
  h.hasPrevious = true;
  h.previous = h.status;
  return result;
}

}  // namespace Telh55
