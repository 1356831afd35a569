// The enumerations of the older all-in-one RQ-Bus master: the port class's (yrcom_*), the frame driver's frame types
// and transmission errors, and the message handler's message types, status and errors.
#pragma once

#include <cstdint>

namespace RQBusM221 {

// The port class passes these numbers to the serial control's handshaking as they are and casts
// them back on reading, so they must stay equal to the control's own codes.
enum yrcom_FlowControl : int32_t { None_ = 0, XonXoff_ = 1, CTSRTS_ = 2, XonXoffCTSRTS_ = 3 };
enum yrcom_InputMode : int32_t { Text_ = 0, Binary_ = 1 };
enum yrcom_LineMode : int32_t { RS232_ = 0, RS485_TxRTS_ = 1 };
// Each value is the rate itself, because the driver divides by it to get the length of a
// character.
enum yrcom_Baudrate : int32_t {
  n110_ = 110,
  n300_ = 300,
  n600_ = 600,
  n1200_ = 1200,
  n2400_ = 2400,
  n4800_ = 4800,
  n9600_ = 9600,
  n14400_ = 14400,
  n19200_ = 19200,
  n28800_ = 28800,
  n38400_ = 38400,
  n56000_ = 56000,
  n57600_ = 57600,
  n115200_ = 115200,
};
enum yrcom_ParityMode : int32_t { NoParity_ = 0, Odd_ = 1, Even_ = 2, Space_ = 3, Mark_ = 4 };
enum yrcom_Databits : int32_t { n4_ = 4, n5_ = 5, n6_ = 6, n7_ = 7, n8_ = 8 };
enum yrcom_Stopbits : int32_t { n1_ = 1, n2_ = 2 };

// The driver accepts received types as one range from rqft_RejectToken_ to rqft_Acknowledge_, so
// the order of these numbers decides what a receive lets through.
enum conRQBusFrameTypes : int32_t {
  rqft_Token_ = 1,
  rqft_RejectToken_ = 2,
  rqft_DataWithAck_ = 3,
  rqft_DataWithoutAck_ = 4,
  rqft_Acknowledge_ = 5,
  rqft_NotAcknowledge_ = 6,
};
enum conRQBusTransmErrors : int32_t {
  rqte_OK_ = 0,
  rqte_RecvNoResponse_ = 1,
  rqte_RecvTimeout_ = 2,
  rqte_RecvDataFormatError_ = 3,
  rqte_RecvCRCError_ = 4,
  rqte_HighestErrorNumber_ = 4,
};

enum conTelhMsgTypes : int32_t {
  mhmt_Command_WithAcknowledge_ = 1,
  mhmt_Command_WithoutAcknowledge_ = 2,
  mhmt_Reply_ = 3,
  mhmt_CommandAndReply_ = 4,
};
enum conTelhMsgStatus : int32_t { mhts_Online_ = 0, mhts_Offline_ = 1, mhts_CommandOnly_ = 2, mhts_Error_ = 3 };
// Values 0 to 4 match conRQBusTransmErrors number for number, since the handler casts the driver's
// error straight into this type. Errors found by the handler itself start at 5.
enum conTelhMsgErrors : int32_t {
  mhte_OK_ = 0,
  mhte_RecvNoResponse_ = 1,
  mhte_RecvTimeout_ = 2,
  mhte_RecvDataFormatError_ = 3,
  mhte_RecvCRCError_ = 4,
  mhte_RecvRejectTimeout_ = 5,
  mhte_RecvSrcDstError_ = 6,
  mhte_RecvBadFrameType_ = 7,
  mhte_RecvBufferOverflow_ = 8,
};

}  // namespace RQBusM221
