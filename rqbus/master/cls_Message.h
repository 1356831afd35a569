// cls_Message: the bus master's message layer. One Execute is one complete exchange with one slave: the gap after
// the previous operation, the token to the master itself, the data frame, then the acknowledge wait or the polls
// for the reply. Frames that are not the awaited answer reach the host as asynchronous messages; bus faults become
// error flags and the line status, never errors.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rqbus/master/Enums.h"
#include "rqbus/master/Export.h"
#include "toolbox/core/Event.h"

namespace Toolbox37 {
class Collection;
class clsUtil_PrecisionTimer;
}  // namespace Toolbox37

namespace RQBDrv25 {
class Main;
}

namespace RQBusM45 {

class Main;

class RQBUSM45_API cls_Message {
 public:
  // MyAddress 240, time-outs 200 ms / 15 CP / 20 ms / 0 ms, line status undefined; raises 20000 when the library's
  // high-precision counter flag is not set; starts the gap stopwatch.
  cls_Message();
  ~cls_Message();
  cls_Message(const cls_Message&) = delete;
  cls_Message& operator=(const cls_Message&) = delete;

  // One operation; returns when it is complete. 10000 "Illegal MsgType!" for an operation outside 1 to 4,
  // 20000 "SW-Err 102930" without a valid data protocol, 20000 for a host's flag outside 1 to 255.
  void Execute(cmea_ExecuteOperation Operation_I);

  // Output data entries IndexOffset_I on = the characters' bytes; OutputDataCount = length + offset.
  void OutputDataSetString(const std::string& OutputData_I, int32_t IndexOffset_I = 0);
  std::string OutputDataGetString(int32_t IndexOffset_I = 0) const;
  std::string InputDataGetString(int32_t IndexOffset_I = 0) const;
  int32_t AsyncMessageCount() const { return asyncMessageCount_; }
  // Index 0 to 1024 (9 otherwise).
  int32_t OutputData(int32_t Index_I) const;
  void OutputData(int32_t Index_I, int32_t value);
  // The id must fit the data protocol (20000 "Illegal OutputHeader parameter value!").
  int32_t OutputHeader(cmed_OutputHeaderParamID ParamID_I) const;
  void OutputHeader(cmed_OutputHeaderParamID ParamID_I, int32_t value);
  cmea_ExecuteOperation ExecuteOperation() const { return executeOperation_; }
  std::string ErrorDescription() const;
  cmec_ErrorFlags ErrorFlags() const { return errorFlags_; }
  // 0 / 1: acknowledge time in µs / CP; 2 / 3: reply time in µs / CP (CP at the current baud rate).
  double ResponseTime(cmej_ResponseTimeParamID ParamID_I) const;
  int32_t ErrorCount() const { return errorCount_; }
  int32_t InputData(int32_t Index_I) const;
  // The id must fit the data protocol (20000 "Illegal InputHeader parameter value!").
  int32_t InputHeader(cmee_InputHeaderParamID ParamID_I) const;
  // Data bytes of the last accepted reply after its header (negative for a reply shorter than its header).
  int32_t InputDataCount() const { return inputDataCount_; }
  // Greater than 0: the reply must carry exactly this many data bytes (else flag 1024).
  int32_t InputDataCountExpected() const { return inputDataCountExpected_; }
  void InputDataCountExpected(int32_t value) { inputDataCountExpected_ = value; }
  int32_t OutputDataCount() const { return outputDataCount_; }
  void OutputDataCount(int32_t value) { outputDataCount_ = value; }
  cmeb_LineStatus LineStatus() const { return lineStatus_; }
  int32_t MyAddress() const { return myAddress_; }
  void MyAddress(int32_t value) { myAddress_ = value; }
  // Accepts None, Download, System and PT (20000 "Illegal DataProtocol value!"); 0 until set.
  cmeg_DataProtocolID DataProtocol() const { return dataProtocol_; }
  void DataProtocol(cmeg_DataProtocolID value);
  // Ids 0 to 3 (20000 "Illegal parameter!"); the value is kept as a double and read back rounded.
  int32_t Timeout(cmeh_TimeoutParamID ParamID_I) const;
  void Timeout(cmeh_TimeoutParamID ParamID_I, int32_t value);
  int32_t ToAddress() const { return toAddress_; }
  void ToAddress(int32_t value) { toAddress_ = value; }
  // The line settings, statistics, last exchange and time-outs as text (lines joined by CR LF).
  std::string xDebugInformation() const;

  // Once per frame that is not the awaited answer (the collection holds its data bytes).
  Toolbox37::Event<int32_t, int32_t, cmei_FrameType, std::shared_ptr<Toolbox37::Collection>> AsyncMessage;
  // After the waiting frames were collected, before anything is sent.
  Toolbox37::Event<> BeforeMessageExecute;
  // After the exchange: the message's own error flags, and the host's flags (1 to 255) to add.
  Toolbox37::Event<cmec_ErrorFlags&, int32_t&> ErrorFeedback;
  // Last: the new and the previous line status.
  Toolbox37::Event<cmeb_LineStatus, cmeb_LineStatus> AfterMessageExecute;

 private:
  friend class Main;
  // Hands over the frame driver the message works on (kept alive, not owned by the message's design).
  void SetDriver(std::shared_ptr<RQBDrv25::Main> driver);

  RQBDrv25::Main& Driver() const;
  double CharPeriodsToMicroseconds(double cp) const;
  double MicrosecondsToCharPeriods(double us) const;
  double WindowUs() const;
  // The limit of a whole reply (or acknowledge) wait: Timeout id 0, raised to 5 windows.
  double LimitUs() const;
  void WaitForGap();
  void ResetExecuteData();
  void SetErrorFlag(int32_t flag);
  void SendToken();
  void SendMessage(cmea_ExecuteOperation operation);
  void BuildFrameData();
  void WaitForAcknowledge();
  void WaitForReply();
  void TakeReply();
  bool AcceptedReply() const;
  void CollectAsyncMessage();
  std::string FrameLine(bool received) const;

  std::shared_ptr<RQBDrv25::Main> driver_;
  int32_t myAddress_ = 240;
  int32_t toAddress_ = 0;
  cmea_ExecuteOperation executeOperation_ = static_cast<cmea_ExecuteOperation>(0);
  cmec_ErrorFlags errorFlags_ = cmec_OK_;
  int32_t errorCount_ = 0;
  cmeb_LineStatus lineStatus_ = cmeb_Undefined_;
  cmeb_LineStatus lastLineStatus_ = cmeb_Undefined_;
  std::array<double, 4> timeouts_{200, 15, 20, 0};
  std::unique_ptr<Toolbox37::clsUtil_PrecisionTimer> gapWatch_;
  std::unique_ptr<Toolbox37::clsUtil_PrecisionTimer> responseWatch_;
  std::unique_ptr<Toolbox37::clsUtil_PrecisionTimer> replyLimitWatch_;
  std::unique_ptr<Toolbox37::clsUtil_PrecisionTimer> replyWatch_;
  int32_t rejectRetryCount_ = 0;
  int32_t ptSequence_ = 0;

  cmeg_DataProtocolID dataProtocol_ = static_cast<cmeg_DataProtocolID>(0);
  std::array<int32_t, 1025> outputData_{};
  int32_t outputDataCount_ = 0;
  std::array<int32_t, cmed_zMemberCount> outputHeader_{};
  std::array<int32_t, 1025> inputData_{};
  int32_t inputDataCount_ = 0;
  int32_t inputDataCountExpected_ = 0;
  std::array<int32_t, cmee_zMemberCount> inputHeader_{};
  double ackTimeUs_ = 0;
  double replyTimeUs_ = 0;

  int32_t totalOperations_ = 0;
  int32_t errorOperations_ = 0;
  int32_t asyncOperations_ = 0;
  int32_t asyncMessageCount_ = 0;
  std::string outputLine_;
  std::string inputLine_;
  std::vector<std::string> asyncLines_;
};

}  // namespace RQBusM45
