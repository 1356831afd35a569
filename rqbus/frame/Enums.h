// The enumerations of the frame driver.
#pragma once

#include <cstdint>

namespace RQBDrv25 {

enum cmaa_FrameType : int32_t {
  cmaa_Token_ = 1,
  cmaa_RejectToken_ = 2,
  cmaa_DataWithAcknowledge_ = 3,
  cmaa_DataWithoutAcknowledge_ = 4,
  cmaa_Acknowledge_ = 5,
  cmaa_NotAcknowledge_ = 6,
};
enum cdra_LineMode : int32_t { cdra_RS232_ = 0, cdra_RS485_TxRTS_ = 1 };
enum cdrb_Baudrate : int32_t {
  cdrb_110_ = 110,
  cdrb_300_ = 300,
  cdrb_600_ = 600,
  cdrb_1200_ = 1200,
  cdrb_2400_ = 2400,
  cdrb_4800_ = 4800,
  cdrb_9600_ = 9600,
  cdrb_14400_ = 14400,
  cdrb_19200_ = 19200,
  cdrb_28800_ = 28800,
  cdrb_38400_ = 38400,
  cdrb_56000_ = 56000,
  cdrb_57600_ = 57600,
  cdrb_115200_ = 115200,
};
// Bits of a received frame's error mask (the receiver never sets the block-framing bit).
enum crea_ErrorMaskbits : int32_t {
  crea_OK_ = 0,
  crea_BlockFramingError_ = 1,
  crea_DataFormatError_ = 2,
  crea_InvalidFrameType_ = 4,
  crea_DataOverrun_ = 8,
  crea_BadCRC_ = 16,
  crea_zHigestErrorNumber_ = 31,
};
enum creb_Status : int32_t { creb_NoDataAvailable_ = 0, creb_ReceivingData_ = 1, creb_DataAvailable_ = 2 };

}  // namespace RQBDrv25
