// The enumerations of the serial port control, and MainDecl, the member-less class that makes them visible to
// clients (the frame driver exposes one as CommCtrlDecl).
#pragma once

#include <cstdint>

#include "rqbus/port/Export.h"

namespace PortZ15 {

enum ccoa_FlowControl : int32_t { ccoa_None_ = 0, ccoa_XonXoff_ = 1, ccoa_CTSRTS_ = 2, ccoa_XonXoffCTSRTS_ = 3 };
enum ccob_InputMode : int32_t { ccob_Text_ = 0, ccob_Binary_ = 1 };
enum ccoc_LineMode : int32_t { ccoc_RS232_ = 0, ccoc_RS485_TxRTS_ = 1 };
enum ccod_Baudrate : int32_t {
  ccod_110_ = 110,
  ccod_300_ = 300,
  ccod_600_ = 600,
  ccod_1200_ = 1200,
  ccod_2400_ = 2400,
  ccod_4800_ = 4800,
  ccod_9600_ = 9600,
  ccod_14400_ = 14400,
  ccod_19200_ = 19200,
  ccod_28800_ = 28800,
  ccod_38400_ = 38400,
  ccod_56000_ = 56000,
  ccod_57600_ = 57600,
  ccod_115200_ = 115200,
  ccod_128000_ = 128000,
  ccod_256000_ = 256000,
};
enum ccoe_ParityMode : int32_t { ccoe_NoParity_ = 0, ccoe_Odd_ = 1, ccoe_Even_ = 2, ccoe_Space_ = 3, ccoe_Mark_ = 4 };
enum ccof_Databits : int32_t { ccof_4_ = 4, ccof_5_ = 5, ccof_6_ = 6, ccof_7_ = 7, ccof_8_ = 8 };
enum ccog_Stopbits : int32_t { ccog_1_ = 1, ccog_2_ = 2 };

class PORTZ15_API MainDecl {};

}  // namespace PortZ15
