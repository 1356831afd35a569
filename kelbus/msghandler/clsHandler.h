// The Kelbus message handler: turns one request telegram into a complete exchange with one slave (header of the
// selected protocol, command with retries, polls for the reply, reply and length checks, extra tokens) and reports
// the outcome as a transmission status. The retry and token settings come from the host by SettingRequested.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kelbus/msghandler/Export.h"
#include "toolbox/core/Event.h"
#include "toolbox/core/Variant.h"

namespace Kelbus55 {
class clsDriver;
}

namespace Telh55 {

enum cmhe_MsgProtocol : int32_t {
  cmhe_MessageSystem_ = 0,
  cmhe_Ovisar_ = 1,
  cmhe_RZXLoader_ = 2,
  cmhe_Raw_ = 3,
};

// Offsets of the MessageSystem header (requests and replies) and of its data bytes.
enum cmhf_MSPBytes : int32_t {
  cmhf_MSP_MsgSizMS_ = 0,
  cmhf_MSP_MsgSizLS_ = 1,
  cmhf_MSP_TaskNo_ = 2,
  cmhf_MSP_OpCode_ = 3,
  cmhf_MSP_DstComp_ = 4,
  cmhf_MSP_DstTask_ = 5,
  cmhf_MSP_SrcComp_ = 6,
  cmhf_MSP_SrcTask_ = 7,
  cmhf_MSP_SubOpcode_ = 8,
  cmhf_MSP_Dummy_ = 9,
  cmhf_MSP_HeaderLen_ = 10,
  cmhf_MSP_Db00_ = 10, cmhf_MSP_Db01_ = 11, cmhf_MSP_Db02_ = 12, cmhf_MSP_Db03_ = 13, cmhf_MSP_Db04_ = 14,
  cmhf_MSP_Db05_ = 15, cmhf_MSP_Db06_ = 16, cmhf_MSP_Db07_ = 17, cmhf_MSP_Db08_ = 18, cmhf_MSP_Db09_ = 19,
  cmhf_MSP_Db10_ = 20, cmhf_MSP_Db11_ = 21, cmhf_MSP_Db12_ = 22, cmhf_MSP_Db13_ = 23, cmhf_MSP_Db14_ = 24,
  cmhf_MSP_Db15_ = 25, cmhf_MSP_Db16_ = 26, cmhf_MSP_Db17_ = 27, cmhf_MSP_Db18_ = 28, cmhf_MSP_Db19_ = 29,
  cmhf_MSP_Db20_ = 30, cmhf_MSP_Db21_ = 31, cmhf_MSP_Db22_ = 32, cmhf_MSP_Db23_ = 33, cmhf_MSP_Db24_ = 34,
  cmhf_MSP_Db25_ = 35, cmhf_MSP_Db26_ = 36, cmhf_MSP_Db27_ = 37, cmhf_MSP_Db28_ = 38, cmhf_MSP_Db29_ = 39,
  cmhf_MSP_Db30_ = 40, cmhf_MSP_Db31_ = 41, cmhf_MSP_Db32_ = 42, cmhf_MSP_Db33_ = 43, cmhf_MSP_Db34_ = 44,
  cmhf_MSP_Db35_ = 45, cmhf_MSP_Db36_ = 46, cmhf_MSP_Db37_ = 47, cmhf_MSP_Db38_ = 48, cmhf_MSP_Db39_ = 49,
  cmhf_MSP_Db40_ = 50, cmhf_MSP_Db41_ = 51, cmhf_MSP_Db42_ = 52, cmhf_MSP_Db43_ = 53, cmhf_MSP_Db44_ = 54,
  cmhf_MSP_Db45_ = 55, cmhf_MSP_Db46_ = 56, cmhf_MSP_Db47_ = 57, cmhf_MSP_Db48_ = 58, cmhf_MSP_Db49_ = 59,
  cmhf_MSP_Db50_ = 60, cmhf_MSP_Db51_ = 61, cmhf_MSP_Db52_ = 62, cmhf_MSP_Db53_ = 63, cmhf_MSP_Db54_ = 64,
  cmhf_MSP_Db55_ = 65, cmhf_MSP_Db56_ = 66, cmhf_MSP_Db57_ = 67, cmhf_MSP_Db58_ = 68, cmhf_MSP_Db59_ = 69,
  cmhf_MSP_Db60_ = 70, cmhf_MSP_Db61_ = 71, cmhf_MSP_Db62_ = 72, cmhf_MSP_Db63_ = 73, cmhf_MSP_Db64_ = 74,
  cmhf_MSP_Db65_ = 75, cmhf_MSP_Db66_ = 76, cmhf_MSP_Db67_ = 77, cmhf_MSP_Db68_ = 78, cmhf_MSP_Db69_ = 79,
  cmhf_MSP_Db70_ = 80, cmhf_MSP_Db71_ = 81, cmhf_MSP_Db72_ = 82, cmhf_MSP_Db73_ = 83, cmhf_MSP_Db74_ = 84,
  cmhf_MSP_Db75_ = 85, cmhf_MSP_Db76_ = 86, cmhf_MSP_Db77_ = 87, cmhf_MSP_Db78_ = 88, cmhf_MSP_Db79_ = 89,
  cmhf_MSP_Db80_ = 90, cmhf_MSP_Db81_ = 91, cmhf_MSP_Db82_ = 92, cmhf_MSP_Db83_ = 93, cmhf_MSP_Db84_ = 94,
  cmhf_MSP_Db85_ = 95, cmhf_MSP_Db86_ = 96, cmhf_MSP_Db87_ = 97, cmhf_MSP_Db88_ = 98, cmhf_MSP_Db89_ = 99,
  cmhf_MSP_Db90_ = 100, cmhf_MSP_Db91_ = 101, cmhf_MSP_Db92_ = 102, cmhf_MSP_Db93_ = 103, cmhf_MSP_Db94_ = 104,
  cmhf_MSP_Db95_ = 105, cmhf_MSP_Db96_ = 106, cmhf_MSP_Db97_ = 107, cmhf_MSP_Db98_ = 108, cmhf_MSP_Db99_ = 109,
  cmhf_MSP_Db100_ = 110, cmhf_MSP_Db101_ = 111, cmhf_MSP_Db102_ = 112, cmhf_MSP_Db103_ = 113, cmhf_MSP_Db104_ = 114,
  cmhf_MSP_Db105_ = 115, cmhf_MSP_Db106_ = 116, cmhf_MSP_Db107_ = 117, cmhf_MSP_Db108_ = 118, cmhf_MSP_Db109_ = 119,
  cmhf_MSP_Db110_ = 120, cmhf_MSP_Db111_ = 121, cmhf_MSP_Db112_ = 122, cmhf_MSP_Db113_ = 123, cmhf_MSP_Db114_ = 124,
  cmhf_MSP_Db115_ = 125, cmhf_MSP_Db116_ = 126, cmhf_MSP_Db117_ = 127, cmhf_MSP_Db118_ = 128, cmhf_MSP_Db119_ = 129,
  cmhf_MSP_Db120_ = 130, cmhf_MSP_Db121_ = 131, cmhf_MSP_Db122_ = 132, cmhf_MSP_Db123_ = 133, cmhf_MSP_Db124_ = 134,
  cmhf_MSP_Db125_ = 135, cmhf_MSP_Db126_ = 136, cmhf_MSP_Db127_ = 137,
};

// Offsets of the Ovisar header.
enum cmhg_OVPBytes : int32_t {
  cmhg_OVP_Opcode_ = 0,
  cmhg_OVP_HeaderLen_ = 1,
  cmhg_OVP_Db00_ = 1,
};

// Offsets of the RZX-Loader header.
enum cmhi_RLPBytes : int32_t {
  cmhi_RLP_Command_ = 0,
  cmhi_RLP_Flag_ = 1,
  cmhi_RLP_MessageLength_ = 2,
  cmhi_RLP_HeaderLen_ = 3,
};

// The result of MsgExecute: 0, the bus driver's codes 1 to 22, and the handler's own 122 and 123.
enum cmhb_TransmErrors : int32_t {
  cmhb_OK_ = 0,
  MsgErr_CommDeviceFault_ = 1,
  cmhb_ErrKelbus_CommDeviceFault_ = 1,
  cmhb_ErrKelbus_M2S_WaitTmO_AnswerBlock_ = 2,
  cmhb_ErrKelbus_M2S_RecvTmO_AnswerBlock_ = 3,
  cmhb_ErrKelbus_M2S_CRC8_ = 4,
  cmhb_ErrKelbus_M2S_Reject_ = 5,
  cmhb_ErrKelbus_M2S_WaitTmO_Acknowledge_ = 6,
  cmhb_ErrKelbus_M2S_RecvTmO_Acknowledge_ = 7,
  cmhb_ErrKelbus_M2S_NegAck_ = 8,
  cmhb_ErrKelbus_S2M_WaitTmO_AnswerBlock_ = 9,
  cmhb_ErrKelbus_S2M_RecvTmO_AnswerBlock_ = 10,
  cmhb_ErrKelbus_S2M_CRC8_ = 11,
  cmhb_ErrKelbus_S2M_Reject_ = 12,
  cmhb_ErrKelbus_S2M_WaitTmO_Message_ = 13,
  cmhb_ErrKelbus_S2M_RecvTmO_Message_ = 14,
  cmhb_ErrKelbus_S2M_CRC16_ = 15,
  cmhb_ErrKelbus_S2M_WaitTmO_BusFree_ = 16,
  cmhb_ErrKelbus_S2M_RecvTmO_BusFree_ = 17,
  cmhb_ErrKelbus_S2S_WaitTmO_SyncAndCallBlock_ = 18,
  cmhb_ErrKelbus_S2S_RecvTmO_SyncAndCallBlock_ = 19,
  cmhb_ErrKelbus_S2S_CycleDone_ = 20,
  cmhb_ErrKelbus_S2S_CycleFailWait_ = 21,
  cmhb_ErrKelbus_S2S_CycleFailRecv_ = 22,
  cmhb_ErrTelh_NotInitialized_ = 122,
  cmhb_ErrTelh_IncorrMessageLen_ = 123,
};

enum cmha_TransmStatus : int32_t {
  cmha_Online_ = 0,
  cmha_Offline_ = -1,
  cmha_Error_ = -2,
};

enum cmhd_MsgSettingsID : int32_t {
  cmhd_MsgSettingsID_First_ = 1,
  cmhd_SettingID_ErrorRtyMaxCnt_ = 1,
  cmhd_SettingID_CommandRejRtyMaxCnt_ = 2,
  cmhd_SettingID_CommandNoRespRtyMaxCnt_ = 3,
  cmhd_SettingID_TokenRejRtyMaxCnt_ = 4,
  cmhd_SettingID_TokenNoRespRtyMaxCnt_ = 5,
  cmhd_SettingID_NofPreTokens_ = 6,
  cmhd_SettingID_NofPostTokens_ = 7,
  cmhd_SettingID_NofErrTokens_ = 8,
  cmhd_MsgSettingsID_Last_ = 8,
};

enum cmhc_MsgInfoID : int32_t {
  cmhc_TransmOnlineCount_ = 0,
  cmhc_TransmErrorCount_ = 1,
  cmhc_TransmOfflineCount_ = 2,
  cmhc_SlaveAddress_ = 3,
  cmhc_ErrorValue_ = 4,
  cmhc_ErrorType_ = 5,
  cmhc_MessageOutput_ = 6,
  cmhc_MessageOutputCount_ = 7,
  cmhc_MessageInput_ = 8,
  cmhc_MessageInputCount_ = 9,
  cmhc_MessageInputCountExp_ = 10,
  cmhc_MessageInputDone_ = 11,
  cmhc_MessageProtocolDescription_ = 12,
  cmhc_DefaultSettings_ = 13,
  cmhc_SettingFile_ = 14,
};

class clsHandler;
class frmSetup;
namespace detail {
class HandlerBus;
// Runs the handler's exchanges on another bus than its driver (tests); Initialize and KelbusDriver_ bind the driver
// again.
TELH55_API void SetBus(clsHandler& handler, std::shared_ptr<HandlerBus> bus);
}  // namespace detail

class TELH55_API clsHandler {
 public:
  // The eight settings at their defaults; not initialised, no driver.
  clsHandler();
  ~clsHandler();
  clsHandler(const clsHandler&) = delete;
  clsHandler& operator=(const clsHandler&) = delete;

  int32_t Setting(cmhd_MsgSettingsID SettingID_I) const;
  // A changed value must be confirmed by the host through SettingChanged, else 20000 "Event not confirmed!" and the
  // old value stays.
  void Setting(cmhd_MsgSettingsID SettingID_I, const Toolbox37::Variant& Value_I);

  // Binds the bus driver, keeps the setting file text, loads the eight settings from the host (SettingRequested) and
  // selects the MessageSystem protocol. Returns an empty value.
  Toolbox37::Variant Initialize(std::shared_ptr<Kelbus55::clsDriver> KelbusDriver_I,
                                const std::string& SettingFileInfo_I = "");

  // The error and the status of the last exchange; TransmStatus of an error code when one is given.
  cmhb_TransmErrors TransmError() const;
  cmha_TransmStatus TransmStatus(const Toolbox37::Variant& TransmError_I = Toolbox37::Variant::Missing()) const;

  // Runs one exchange and returns its code. The four arguments are milliseconds (0: not given): while a time-out
  // is given, rejected (or unanswered) polls are repeated until it has passed, with the delay between them,
  // instead of being counted against the retry settings.
  cmhb_TransmErrors MsgExecute(int32_t TokenRejectRetryTimeout_I = 0, int32_t TokenRejectRetryDelay_I = 0,
                               int32_t TokenNoResponseRetryTimeout_I = 0, int32_t TokenNoResponseRetryDelay_I = 0);

  // The text of TransmError_I, or of the last error when it is missing.
  std::string TransmErrorDescription(const Toolbox37::Variant& TransmError_I = Toolbox37::Variant::Missing()) const;

  // Telegram id: destination task in the high byte, operation in the low byte.
  void MsgTelegram(int32_t value);
  int32_t MsgTelegram() const;
  // Bytes of the request including its header (at most 255).
  void MsgOutputCount(int32_t value);
  int32_t MsgOutputCount() const;
  // Bytes received in the last reply.
  int32_t MsgInputCount() const;
  // Expected reply length including its header: positive exactly, negative at least its absolute value, 0 no reply.
  void MsgInputCountExp(int32_t value);
  int32_t MsgInputCountExp() const;
  // Any value is stored; one outside cmhe_MsgProtocol fails when a header is built.
  void MsgProtocol(cmhe_MsgProtocol value);
  cmhe_MsgProtocol MsgProtocol() const;
  // One byte of the output buffer (index 0 to 256; a value outside 0 to 255 is an overflow).
  void MsgOutput(int32_t ByteIdx_I, int32_t value);
  int32_t MsgOutput(int32_t ByteIdx_I) const;
  // One byte of the input buffer (index 0 to 256).
  int32_t MsgInput(int32_t ByteIdx_I) const;

  // Counts, the last exchange record, the protocol text, the default settings and the setting file text.
  Toolbox37::Variant Info(cmhc_MsgInfoID SubjectItem_I,
                          const Toolbox37::Variant& Index_I = Toolbox37::Variant::Missing()) const;

  // At the start of every attempt that sends a command.
  Toolbox37::Event<> BeforeMsgExecute;
  // Once at the end of every MsgExecute: status, error, and whether the status differs from the previous one.
  Toolbox37::Event<cmha_TransmStatus, cmhb_TransmErrors, bool> AfterMsgExecute;
  // Before a changed setting is stored; the host sets EventConfirmed_O to accept it.
  Toolbox37::Event<cmhd_MsgSettingsID, const std::string&, const Toolbox37::Variant&, bool&> SettingChanged;
  // While Initialize runs, once per id 1..8; the host writes the value into Value_O.
  Toolbox37::Event<cmhd_MsgSettingsID, const std::string&, Toolbox37::Variant&> SettingRequested;

  // Library-internal members.
  // Binds the setup window and tells it its handler; the window's after-exchange routine runs after every exchange.
  void SetupWindow_(std::shared_ptr<frmSetup> window);
  // Replaces the driver; before Initialize it raises 10000 "Handler not initialized".
  void KelbusDriver_(std::shared_ptr<Kelbus55::clsDriver> value);

  struct Impl;

 private:
  friend void detail::SetBus(clsHandler& handler, std::shared_ptr<detail::HandlerBus> bus);
  std::unique_ptr<Impl> d_;
};

// The status of an error code: 0 online; 2 and 9 (no answer block) offline; every other code error.
TELH55_API cmha_TransmStatus StatusOfError(int32_t error);

}  // namespace Telh55
