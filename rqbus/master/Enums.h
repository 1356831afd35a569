// The enumerations of the RQ-Bus master: message operations, data protocols, header and time-out ids, line status,
// frame types, error flags, and the line parameters of the setup object.
#pragma once

#include <cstdint>

namespace RQBusM45 {

// The first three send a frame and differ in what Execute waits for afterwards. The fourth sends
// nothing.
enum cmea_ExecuteOperation : int32_t {
  cmea_Command_ = 1,
  cmea_CommandWithAcknowledge_ = 2,
  cmea_CommandAndReply_ = 3,
  cmea_RequestAsyncMessage_ = 4,
};

// With cmeg_None_ a reply is accepted without comparing its first two data bytes with those of the
// command.
enum cmeg_DataProtocolID : int32_t {
  cmeg_None_ = -1,
  cmeg_Download_ = 1,
  cmeg_System_ = 2,
  cmeg_PT_ = 128,
  cmeg_SW_ = 130,
};

// Not interchangeable with the input ids below: 4 is the PT command code here and the PT sequence
// number there. The count must stay one above the last id.
enum cmed_OutputHeaderParamID : int32_t {
  cmed_Download_CommandCode_ = 0,
  cmed_System_CommandCode_ = 1,
  cmed_SW_CommandCode_ = 2,
  cmed_SW_SubCommandCode_ = 3,
  cmed_PT_CommandCode_ = 4,
  cmed_zMemberCount = 5,
};

enum cmee_InputHeaderParamID : int32_t {
  cmee_Download_CommandCode_ = 0,
  cmee_System_CommandCode_ = 1,
  cmee_SW_CommandCode_ = 2,
  cmee_SW_SubCommandCode_ = 3,
  cmee_PT_SequenceNo_ = 4,
  cmee_PT_ErrorCode_ = 5,
  cmee_zMemberCount = 6,
};

// The acknowledge time is in character periods, so it shrinks as the baud rate rises; the others
// are in milliseconds.
enum cmeh_TimeoutParamID : int32_t {
  cmeh_WaitForReply_MilliSeconds_ = 0,
  cmeh_WaitForAcknowledge_CharPeriods_ = 1,
  cmeh_MinTimeBetweenExecuteStatementsWhenError_MilliSeconds_ = 2,
  cmeh_MinTimeBetweenExecuteStatementsNormally_MilliSeconds_ = 3,
};

enum cmej_ResponseTimeParamID : int32_t {
  cmej_ToAcknowledgeReceived_uSec_ = 0,
  cmej_ToAcknowledgeReceived_CP_ = 1,
  cmej_ToReplyReceived_uSec_ = 2,
  cmej_ToReplyReceived_CP_ = 3,
};

// Execute sets 0 to 2 and leaves cmeb_Undefined_ aside.
enum cmeb_LineStatus : int32_t {
  cmeb_Undefined_ = -1,
  cmeb_Online_ = 0,
  cmeb_Offline_ = 1,
  cmeb_Error_ = 2,
};

// Received type numbers are cast to this type unchecked, so a value outside the list, such as 9,
// can occur.
enum cmei_FrameType : int32_t {
  cmei_Token_ = 1,
  cmei_RejectToken_ = 2,
  cmei_DataWithAcknowledge_ = 3,
  cmei_DataWithoutAcknowledge_ = 4,
  cmei_Acknowledge_ = 5,
  cmei_NotAcknowledge_ = 6,
};

// Bits; several may be set at once. 1 to 255 are the host's own flags (ErrorFeedback).
enum cmec_ErrorFlags : int32_t {
  // The ranges do not overlap: time-out 256 with host flag 3 gives 259.
  cmec_OK_ = 0,
  cmec_Timeout_NoResponse_ = 256,
  cmec_Timeout_Rejected_ = 512,
  cmec_Error_BadInputDataCount_ = 1024,
  cmec_Error_InvalidReply_ = 2048,
  cmec_Error_BlockFramingError_ = 4096,
  cmec_Error_DataFormatError_ = 8192,
  cmec_Error_InvalidFrameType_ = 16384,
  cmec_Error_DataOverrun_ = 32768,
  cmec_Error_BadCRC_ = 65536,
};

enum cmsa_LineMode : int32_t { cmsa_RS232_ = 0, cmsa_RS485_TxRTS_ = 1 };

enum cmsb_Baudrate : int32_t {
  cmsb_1200_ = 1200,
  cmsb_2400_ = 2400,
  cmsb_4800_ = 4800,
  cmsb_9600_ = 9600,
  cmsb_14400_ = 14400,
  cmsb_19200_ = 19200,
  cmsb_28800_ = 28800,
  cmsb_38400_ = 38400,
  cmsb_56000_ = 56000,
  cmsb_57600_ = 57600,
  cmsb_115200_ = 115200,
};

}  // namespace RQBusM45
