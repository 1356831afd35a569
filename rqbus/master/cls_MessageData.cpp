// cls_Message: the message data and the data protocols' headers, error flags and their texts, time-outs, response
// times and the debug text.
#include <cmath>
#include <cstdio>

#include "rqbus/frame/Main.h"
#include "rqbus/master/cls_Message.h"
#include "rqbus/master/detail/Library.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Format.h"

namespace RQBusM45 {

namespace {

using detail::kMasterError;

// Indexes run from 0 to 1024. Entry checks against this constant, not the array's own size, so it
// must change together with outputData_ and inputData_ in the class.
constexpr int32_t kDataEntries = 1025;

template <class Array>
auto& Entry(Array& data, int32_t index, const char* source) {
  if (index < 0 || index >= kDataEntries) Toolbox37::RaisePlatform(Toolbox37::errSubscriptOutOfRange, source);
  return data[static_cast<size_t>(index)];
}

// Characters of entries from..count - 1 (none when count is not above from).
template <class Array>
std::string EntriesText(const Array& data, int32_t from, int32_t count, const char* source) {
  std::string text;
  // The count may be larger than the arrays, as OutputDataCount stores any value; the loop then
  // raises at entry 1025 instead of reading on.
  for (int32_t i = from; i < count; ++i) {
    const int32_t value = Entry(data, i, source);
    // Entries are 32 bits wide and the OutputData setter takes any number, so a value that is no
    // byte raises here rather than being cut to its low 8 bits.
    if (value < 0 || value > 255) Toolbox37::RaisePlatform(Toolbox37::errInvalidProcedureCall, source);
    text.push_back(static_cast<char>(value));
  }
  return text;
}

std::string UpperHex(int64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
  return text;
}

std::string Plain(double value) { return Toolbox37::GeneralNumberText(value); }
std::string Fixed(double value, const char* pattern) { return Toolbox37::Format(Toolbox37::Variant(value), pattern); }

const char* DataProtocolText(int32_t value) {
  switch (value) {
    case cmeg_None_: return "None";
    case cmeg_Download_: return "Download";
    case cmeg_System_: return "System";
    case cmeg_PT_: return "PT";
    case cmeg_SW_: return "SW";
    default: return "???";
  }
}

const char* ExecuteOperationText(int32_t value) {
  switch (value) {
    case cmea_Command_: return "Command";
    case cmea_CommandWithAcknowledge_: return "CommandWithAcknowledge";
    case cmea_CommandAndReply_: return "CommandAndReply";
    case cmea_RequestAsyncMessage_: return "RequestAsyncMessage";
    default: return "???";
  }
}

const char* LineStatusText(int32_t value) {
  switch (value) {
    case cmeb_Online_: return "Online";
    case cmeb_Offline_: return "Offline";
    case cmeb_Error_: return "Error";
    default: return "???";
  }
}

struct FlagText {
  int32_t flag;
  const char* text;
};
// ErrorDescription walks this table from top to bottom, so its order is the order of the texts. A
// flag without an entry shows up there as a hexadecimal remainder.
constexpr FlagText kFlagTexts[] = {
    {cmec_Timeout_NoResponse_, "No response"},
    {cmec_Timeout_Rejected_, "Rejected"},
    {cmec_Error_BadInputDataCount_, "Bad input data count"},
    {cmec_Error_InvalidReply_, "Invalid reply"},
    {cmec_Error_BlockFramingError_, "Block framing error"},
    {cmec_Error_DataFormatError_, "Data format error"},
    {cmec_Error_InvalidFrameType_, "Invalid frame type"},
    {cmec_Error_DataOverrun_, "Data overrun"},
    {cmec_Error_BadCRC_, "Bab CRC"},
};

}  // namespace

void cls_Message::OutputDataSetString(const std::string& OutputData_I, int32_t IndexOffset_I) {
  // Entries below the offset stay as they are and count as data: "AB" at offset 2 writes 65 and 66
  // to entries 2 and 3 and sets the count to 4. An index outside the array raises with the count
  // unchanged. The uint8_t cast keeps characters above 127 positive, which OutputDataGetString
  // relies on.
  for (size_t i = 0; i < OutputData_I.size(); ++i)
    Entry(outputData_, IndexOffset_I + static_cast<int32_t>(i), "OutputDataSetString") =
        static_cast<uint8_t>(OutputData_I[i]);
  outputDataCount_ = static_cast<int32_t>(OutputData_I.size()) + IndexOffset_I;
}

std::string cls_Message::OutputDataGetString(int32_t IndexOffset_I) const {
  return EntriesText(outputData_, IndexOffset_I, outputDataCount_, "OutputDataGetString");
}

std::string cls_Message::InputDataGetString(int32_t IndexOffset_I) const {
  return EntriesText(inputData_, IndexOffset_I, inputDataCount_, "InputDataGetString");
}

int32_t cls_Message::OutputData(int32_t Index_I) const { return Entry(outputData_, Index_I, "OutputData"); }
// Leaves outputDataCount_ alone: the host must set the count itself, or BuildFrameData sends only
// the entries below the old one.
void cls_Message::OutputData(int32_t Index_I, int32_t value) { Entry(outputData_, Index_I, "OutputData") = value; }
int32_t cls_Message::InputData(int32_t Index_I) const { return Entry(inputData_, Index_I, "InputData"); }

namespace {

// Ties each id to one protocol and lets only known ids through, so the accessors can index
// outputHeader_ without a range check. cmeg_None_ has no header, hence no id fits it.
bool OutputHeaderFits(int32_t id, int32_t protocol) {
  switch (id) {
    case cmed_Download_CommandCode_: return protocol == cmeg_Download_;
    case cmed_System_CommandCode_: return protocol == cmeg_System_;
    case cmed_SW_CommandCode_:
    case cmed_SW_SubCommandCode_: return protocol == cmeg_SW_;
    case cmed_PT_CommandCode_: return protocol == cmeg_PT_;
    default: return false;
  }
}

bool InputHeaderFits(int32_t id, int32_t protocol) {
  switch (id) {
    case cmee_Download_CommandCode_: return protocol == cmeg_Download_;
    case cmee_System_CommandCode_: return protocol == cmeg_System_;
    case cmee_SW_CommandCode_:
    case cmee_SW_SubCommandCode_: return protocol == cmeg_SW_;
    case cmee_PT_SequenceNo_:
    case cmee_PT_ErrorCode_: return protocol == cmeg_PT_;
    default: return false;
  }
}

}  // namespace

int32_t cls_Message::OutputHeader(cmed_OutputHeaderParamID ParamID_I) const {
  if (!OutputHeaderFits(ParamID_I, dataProtocol_))
    Toolbox37::Raise(kMasterError, "OutputHeader", "Illegal OutputHeader parameter value!");
  return outputHeader_[static_cast<size_t>(ParamID_I)];
}

void cls_Message::OutputHeader(cmed_OutputHeaderParamID ParamID_I, int32_t value) {
  if (!OutputHeaderFits(ParamID_I, dataProtocol_))
    Toolbox37::Raise(kMasterError, "OutputHeader", "Illegal OutputHeader parameter value!");
  outputHeader_[static_cast<size_t>(ParamID_I)] = value;
}

int32_t cls_Message::InputHeader(cmee_InputHeaderParamID ParamID_I) const {
  if (!InputHeaderFits(ParamID_I, dataProtocol_))
    Toolbox37::Raise(kMasterError, "InputHeader", "Illegal InputHeader parameter value!");
  return inputHeader_[static_cast<size_t>(ParamID_I)];
}

void cls_Message::DataProtocol(cmeg_DataProtocolID value) {
  // The SW layouts exist, but the protocol is not admitted (as documented).
  if (value != cmeg_None_ && value != cmeg_Download_ && value != cmeg_System_ && value != cmeg_PT_)
    Toolbox37::Raise(kMasterError, "DataProtocol", "Illegal DataProtocol value!");
  dataProtocol_ = value;
}

int32_t cls_Message::Timeout(cmeh_TimeoutParamID ParamID_I) const {
  if (ParamID_I < 0 || ParamID_I > 3) Toolbox37::Raise(kMasterError, "Timeout", "Illegal parameter!");
  return static_cast<int32_t>(std::nearbyint(timeouts_[static_cast<size_t>(ParamID_I)]));
}

void cls_Message::Timeout(cmeh_TimeoutParamID ParamID_I, int32_t value) {
  if (ParamID_I < 0 || ParamID_I > 3) Toolbox37::Raise(kMasterError, "Timeout", "Illegal parameter!");
  timeouts_[static_cast<size_t>(ParamID_I)] = value;
}

// The CP forms convert at the time of the call, so a baud rate changed after the exchange changes
// them while the µs forms stay. At 19200 baud 5208.33 µs are 10 CP.
double cls_Message::ResponseTime(cmej_ResponseTimeParamID ParamID_I) const {
  switch (ParamID_I) {
    case cmej_ToAcknowledgeReceived_uSec_: return ackTimeUs_;
    case cmej_ToAcknowledgeReceived_CP_: return MicrosecondsToCharPeriods(ackTimeUs_);
    case cmej_ToReplyReceived_uSec_: return replyTimeUs_;
    case cmej_ToReplyReceived_CP_: return MicrosecondsToCharPeriods(replyTimeUs_);
    default: Toolbox37::Raise(Toolbox37::LibError, "ResponseTime", "Illegal ResponseTime parameter!");
  }
}

std::string cls_Message::ErrorDescription() const {
  if (errorFlags_ == cmec_OK_) return "OK";
  std::string text;
  // Widening through uint32_t keeps bit 31 from spreading into the upper half, where it would show
  // as extra F digits.
  int64_t rest = static_cast<uint32_t>(errorFlags_);
  for (const FlagText& f : kFlagTexts)
    if (rest & f.flag) {
      text += std::string(f.text) + ", ";
      rest &= ~static_cast<int64_t>(f.flag);
    }
  // Bits no table entry covers are shown together: a remainder of 3 gives Unknown (3h).
  if (rest != 0) text += "Unknown (" + UpperHex(rest) + "h)" + ", ";
  // Drops the last comma and blank. Flags other than cmec_OK_ have at least one bit set, so at
  // least one part was added and there is something to cut.
  text.resize(text.size() - 2);
  return text;
}

// The frame data of the request: the data protocol's header, then the output data (the PT sequence number is
// advanced first and wraps from 255 to 0).
void cls_Message::BuildFrameData() {
  // Every header but the empty one of cmeg_None_ starts with the protocol's id. With Download (1),
  // command 7 and output data 10, 20 the frame data become 1, 7, 10, 20 and the count 4.
  std::vector<int32_t> header;
  switch (dataProtocol_) {
    case cmeg_None_:
      break;
    case cmeg_Download_:
      header = {cmeg_Download_, outputHeader_[cmed_Download_CommandCode_]};
      break;
    case cmeg_System_:
      header = {cmeg_System_, outputHeader_[cmed_System_CommandCode_]};
      break;
    case cmeg_PT_:
      // The counter is a member and outlives the operation, so each request built gets the next
      // number; it starts at 0, so a new object sends 1 first.
      ptSequence_ = (ptSequence_ + 1) % 256;
      header = {cmeg_PT_, ptSequence_, outputHeader_[cmed_PT_CommandCode_]};
      break;
    case cmeg_SW_:
      header = {cmeg_SW_, outputHeader_[cmed_SW_CommandCode_], outputHeader_[cmed_SW_SubCommandCode_]};
      break;
    default:
      // Raised before the send buffer is touched; a protocol that was never set (0) ends up here.
      Toolbox37::Raise(kMasterError, "SendMessage", "SW-Err 102930");
  }
  auto& send = *Driver().Send();
  const auto headerCount = static_cast<int32_t>(header.size());
  for (int32_t i = 0; i < headerCount; ++i) send.Data(i, header[static_cast<size_t>(i)]);
  for (int32_t i = 0; i < outputDataCount_; ++i) send.Data(headerCount + i, OutputData(i));
  send.Count(headerCount + outputDataCount_);
}

// Takes the accepted reply apart by the data protocol: its header values, then the data behind them.
void cls_Message::TakeReply() {
  // Works on the receiver's current frame, so it must run only after that frame was found to be
  // the awaited reply, and once per frame because it ends by moving on.
  auto& receive = *Driver().Receive();
  int32_t headerCount = 0;
  switch (dataProtocol_) {
    case cmeg_Download_:
      inputHeader_[cmee_Download_CommandCode_] = receive.Data(1);
      headerCount = 2;
      break;
    case cmeg_System_:
      // Data(0) holds the protocol's id and is not kept: a System reply 2, 3, 8 leaves command 3
      // and the one data byte 8.
      inputHeader_[cmee_System_CommandCode_] = receive.Data(1);
      headerCount = 2;
      break;
    case cmeg_PT_:
      inputHeader_[cmee_PT_SequenceNo_] = receive.Data(1);
      inputHeader_[cmee_PT_ErrorCode_] = receive.Data(2);
      headerCount = 3;
      break;
    case cmeg_SW_:
      inputHeader_[cmee_SW_CommandCode_] = receive.Data(1);
      inputHeader_[cmee_SW_SubCommandCode_] = receive.Data(2);
      headerCount = 3;
      break;
    default:
      break;
  }
  // A reply shorter than its header gives a negative count, for instance 1 - 3 = -2 under PT. The
  // loop then copies nothing and InputDataGetString returns an empty text.
  inputDataCount_ = receive.Count() - headerCount;
  for (int32_t i = 0; i < inputDataCount_; ++i) inputData_[static_cast<size_t>(i)] = receive.Data(i + headerCount);
  // The data stay stored when the count is wrong, so the host can still look at them; 0 or less
  // turns the check off.
  if (inputDataCountExpected_ > 0 && inputDataCountExpected_ != inputDataCount_)
    SetErrorFlag(cmec_Error_BadInputDataCount_);
  inputLine_ = FrameLine(true);
  // The driver's error bits are scaled by one factor into the message's flags, so several at once
  // survive, as with a reply that has both a data format and a CRC error. This holds only while
  // the flags from cmec_Error_BlockFramingError_ on keep the order and spacing of the driver's
  // bits.
  if (receive.Error() != RQBDrv25::crea_OK_) SetErrorFlag(static_cast<int32_t>(receive.Error()) * cmec_Error_BlockFramingError_);
  // Comes last, because the data, the error and the frame's text are read from the receiver's
  // current frame.
  receive.Next_();
}

std::string cls_Message::xDebugInformation() const {
  // The line settings are read now, not remembered from the last exchange, so after a change of
  // baud rate the converted figures below are those of the new rate.
  const auto& comm = *Driver().Comm();
  const double ackCp = timeouts_[cmeh_WaitForAcknowledge_CharPeriods_];
  // Kept in ms and converted to µs so that it can be shown in CP too: 200 ms are 200000 usec, or
  // 384.0 CP at 19200 baud.
  const double replyUs = timeouts_[cmeh_WaitForReply_MilliSeconds_] * 1000.0;
  std::vector<std::string> lines = {
      "Comm. settings: COM-" + std::to_string(comm.Port()) + ", " + std::to_string(comm.BaudRate()) + " baud, " +
          (detail::PointToPointFlag() ? "point-to-point" : "multi-drop"),
      "Total operations (execute):       " + std::to_string(totalOperations_),
      "Operations with error(s):         " + std::to_string(errorOperations_),
      "Operations with async message(s): " + std::to_string(asyncOperations_),
      "Total async messages:             " + std::to_string(asyncMessageCount_),
      "To address:           " + std::to_string(toAddress_),
      "My address:           " + std::to_string(myAddress_),
      "Data protocol:        " + std::to_string(dataProtocol_) + " - " + DataProtocolText(dataProtocol_),
      "Execute operation:    " + std::to_string(executeOperation_) + " - " + ExecuteOperationText(executeOperation_),
      "Line status:          " + std::to_string(lineStatus_) + " - " + LineStatusText(lineStatus_),
      "Error flags:          " + UpperHex(static_cast<uint32_t>(errorFlags_)) + "h",
      "Error description:    " + ErrorDescription(),
  };
  if (!outputLine_.empty()) lines.push_back("Output message:       " + outputLine_);
  if (!inputLine_.empty()) lines.push_back("Input message:        " + inputLine_);
  if (replyTimeUs_ != 0)
    lines.push_back("Total reply time:     " + Fixed(replyTimeUs_, "0") + " usec = " +
                    Fixed(MicrosecondsToCharPeriods(replyTimeUs_), "0.0") + " CP");
  for (const std::string& line : asyncLines_) lines.push_back("Async message       : " + line);
  lines.push_back("Reject retry count:   " + std::to_string(rejectRetryCount_));
  lines.push_back("Timeout - Response:  " + Fixed(CharPeriodsToMicroseconds(ackCp), "0.0") + " usec = " +
                  Plain(ackCp) + " CP");
  lines.push_back("Timeout - Reply:     " + Plain(replyUs) + " usec = " +
                  Fixed(MicrosecondsToCharPeriods(replyUs), "0.0") + " CP");
  lines.push_back("Delay - Min time between execute statements normally:   " +
                  Plain(timeouts_[cmeh_MinTimeBetweenExecuteStatementsNormally_MilliSeconds_]) + " msec");
  lines.push_back("Delay - Min time between execute statements when error: " +
                  Plain(timeouts_[cmeh_MinTimeBetweenExecuteStatementsWhenError_MilliSeconds_]) + " msec");
  std::string text;
  // The last line gets its CR LF as well, so a reader can split or search the text by whole lines.
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace RQBusM45
