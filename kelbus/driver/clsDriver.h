// The Kelbus bus driver: the master station of the Kelbus. One call runs one bus cycle, a command (a message to a
// slave) or a token (a poll that lets a slave answer); bus problems come back as cdrd_TransmError codes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kelbus/driver/Export.h"
#include "toolbox/core/Event.h"
#include "toolbox/core/Variant.h"

namespace Kelbus55 {

enum cdri_LineMode : int32_t { cdri_RS485_ = 0, cdri_RS232_ = 1 };

enum cdrc_TransmType : int32_t { cdrc_Command_ = 1, cdrc_Token_ = 2 };

enum cdrj_CRCProtocol : int32_t { cdrj_Standard_ = 0, cdrj_RZX_Controller_ = 1 };

enum cdre_TransmErrorType : int32_t {
  cdre_NoError_ = 0,
  cdre_NoResponse_ = 23,
  cdre_Reject_ = 24,
  cdre_RealError_ = 25,
};

enum cdrb_SettingID : int32_t {
  cdrb_SettingID_First_ = 1,
  cdrb_UartBuff_ = 1,
  cdrb_CheckCRC_ = 2,
  cdrb_TanswermaxCmd_ = 3,
  cdrb_TanswermaxTok_ = 4,
  cdrb_Tackmax_ = 5,
  cdrb_Tmessagemax_ = 6,
  cdrb_Tslavesyncmax_ = 7,
  cdrb_Tbusfreemax_ = 8,
  cdrb_Tbytemax_ = 9,
  cdrb_Tstartsyncmin_ = 10,
  cdrb_Tdelaymin_ = 11,
  cdrb_Tstartmin_ = 12,
  cdrb_Tfreemin_ = 13,
  cdrb_MasterAddress_ = 14,
  cdrb_Stopbits_ = 15,
  cdrb_StopbitProlongationDelay_ = 16,
  cdrb_CRCScheme_ = 17,
  cdrb_SettingID_Last_ = 17,
};

// 0 means no error and has no enumerator.
enum cdrd_TransmError : int32_t {
  cdrd_TransmError_First_ = 1,
  cdrd_CommDeviceFault_ = 1,
  cdrd_M2S_WaitTmO_AnswerBlock_ = 2,
  cdrd_M2S_RecvTmO_AnswerBlock_ = 3,
  cdrd_M2S_CRC8_ = 4,
  cdrd_M2S_Reject_ = 5,
  cdrd_M2S_WaitTmO_Acknowledge_ = 6,
  cdrd_M2S_RecvTmO_Acknowledge_ = 7,
  cdrd_M2S_NegAck_ = 8,
  cdrd_S2M_WaitTmO_AnswerBlock_ = 9,
  cdrd_S2M_RecvTmO_AnswerBlock_ = 10,
  cdrd_S2M_CRC8_ = 11,
  cdrd_S2M_Reject_ = 12,
  cdrd_S2M_WaitTmO_Message_ = 13,
  cdrd_S2M_RecvTmO_Message_ = 14,
  cdrd_S2M_CRC16_ = 15,
  cdrd_S2M_WaitTmO_BusFree_ = 16,
  cdrd_S2M_RecvTmO_BusFree_ = 17,
  cdrd_S2S_WaitTmO_SyncAndCallBlock_ = 18,
  cdrd_S2S_RecvTmO_SyncAndCallBlock_ = 19,
  cdrd_S2S_CycleDone_ = 20,
  cdrd_S2S_CycleFailWait_ = 21,
  cdrd_S2S_CycleFailRecv_ = 22,
  cdrd_TransmError_Last = 22,
};

enum cdra_InfoID : int32_t {
  cdra_Transm_Type_ = 0,
  cdra_Transm_Address_ = 1,
  cdra_Transm_Error_ = 2,
  cdra_Transm_ErrorType_ = 3,
  cdra_Transm_Message_ = 4,
  cdra_Transm_MessageLen_ = 5,
  cdra_Transm_CommandCount_ = 6,
  cdra_Transm_TokenCount_ = 7,
  cdra_Transm_CommandOKCount_ = 8,
  cdra_Transm_TokenOKCount_ = 9,
  cdra_Transm_CommandErrorCount_ = 10,
  cdra_Transm_TokenErrorCount_ = 11,
  cdra_Transm_CommandRejectCount_ = 12,
  cdra_Transm_TokenRejectCount_ = 13,
  cdra_Transm_TokenSlaveSlaveCount_ = 14,
  cdra_Misc_TimerTicks_ = 15,
  cdra_Misc_UsesHiResTimer_ = 16,
  cdra_Misc_DefaultSettings_ = 17,
};

class CommLink;
class clsSetup;

class KELBUS55_API clsDriver {
 public:
  // Defaults of the settings table, line mode RS-485, com port and baud rate 0; the high-resolution-timer flag
  // is taken from the stopwatch.
  clsDriver();
  ~clsDriver();
  clsDriver(const clsDriver&) = delete;
  clsDriver& operator=(const clsDriver&) = delete;

  // Only while the port is closed; RS-485 needs a com port of 1 to 4.
  void LineMode(cdri_LineMode value);
  cdri_LineMode LineMode() const;
  // "RS485", "RS232" or "???".
  std::string xLineModeDescription() const;

  void SlaveAddress(int32_t value);
  int32_t SlaveAddress() const;

  // 1200, 2400, 4800, 9600, 14400, 19200, 28800, 38400, 57600, 115200 or 128000.
  void BaudRate(int32_t value);
  int32_t BaudRate() const;

  // The record of the last transmission, the counters, the timer ticks and the default settings.
  Toolbox37::Variant Info(cdra_InfoID InfoID_I,
                          const Toolbox37::Variant& Index_I = Toolbox37::Variant::Missing()) const;

  int32_t Setting(cdrb_SettingID SettingID_I) const;
  // Raises SettingChanged before a changed value is stored.
  void Setting(cdrb_SettingID SettingID_I, const Toolbox37::Variant& Value_I);

  // In RS-485 mode 1 to 4 (they select the UART); in RS-232 mode any number.
  void ComPort(int32_t value);
  int32_t ComPort() const;

  // True opens the port and calibrates the receive timer; false closes it.
  void Open_(bool value);
  bool Open_() const;

  // One token to Address_I (or to the slave address): true when the slave answered, rejected or opened a
  // slave-to-slave exchange.
  bool SlavePresent(const Toolbox37::Variant& Address_I = Toolbox37::Variant::Missing());

  // Runs the receive-timer calibration; returns an empty value.
  Toolbox37::Variant InitializeTimer();
  // Loads the 17 settings from the host (QuerySetting) and marks the driver initialised; returns an empty value.
  Toolbox37::Variant Initialize();

  // Sends TxBytes_I[0 .. NofTxBytes_I-1] to the slave; writes the message's CRC16 into elements NofTxBytes_I and
  // NofTxBytes_I + 1, so the array must hold two more elements.
  cdrd_TransmError TransmCommand(std::vector<uint8_t>& TxBytes_I, int32_t NofTxBytes_I);
  // Receives the slave's message into RxBytes_O from element 0 (the array must hold it) and its length into
  // NofRxBytes_O (0 on every error).
  cdrd_TransmError TransmToken(std::vector<uint8_t>& RxBytes_O, int32_t& NofRxBytes_O);

  cdrd_TransmError TransmError() const;
  cdre_TransmErrorType TransmErrorType() const;
  // The text of ErrorValue_I, or of the last error when it is missing.
  std::string TransmErrorDescription(const Toolbox37::Variant& ErrorValue_I = Toolbox37::Variant::Missing()) const;

  // After every command and token, with the cycle's error.
  Toolbox37::Event<cdrd_TransmError> AfterTransm;
  // Before a changed setting is stored; SettingName_I is the setting's key.
  Toolbox37::Event<cdrb_SettingID, const std::string&, const Toolbox37::Variant&> SettingChanged;
  // While Initialize runs, once per id 1..17; the host writes the value into Value_O.
  Toolbox37::Event<cdrb_SettingID, const std::string&, Toolbox37::Variant&> QuerySetting;

  // Library-internal members.
  // The serial communications control the driver sends and receives through; refused while the bound one is open.
  void ComControl_(std::shared_ptr<CommLink> control);
  std::shared_ptr<CommLink> ComControl_() const;
  // Binds the setup window and tells it its driver; the window follows every transmission after AfterTransm.
  void SetupWindow_(std::shared_ptr<clsSetup> window);

  struct Impl;

 private:
  std::unique_ptr<Impl> d_;
};

// The text and the type of a transmission error code.
KELBUS55_API std::string TransmErrorText(int32_t error);
KELBUS55_API cdre_TransmErrorType TransmErrorTypeOf(int32_t error);

}  // namespace Kelbus55
