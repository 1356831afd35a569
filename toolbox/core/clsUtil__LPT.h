// Parallel port registers through the port-I/O layer: standard bases, adapter detection (standard,
// bidirectional, EPP, ECP), the ECP extended control register, input direction, register and bit access, and
// whether the port exists as a device of the system.
#pragma once

#include <cstdint>

#include "toolbox/core/Helper.h"
#include "toolbox/core/Variant.h"

namespace Toolbox37 {

enum utl_AdapterType : int32_t { utl_TypeSPP_ = 1, utl_TypeBiDir_ = 2, utl_TypeEPP_ = 3, utl_TypeECP_ = 4 };

enum utl_ECPSubMode : int32_t {
  utl_SubmodeSPP_ = 0,
  utl_SubmodeBiDir_ = 1,
  utl_SubmodeSPPFIFO_ = 2,
  utl_SubmodeECP_ = 3,
  utl_SubmodeEPP_ = 4,
  utl_SubmodeReservedMode_ = 5,
  utl_SubmodeFIFOTest_ = 6,
  utl_SubmodeConfigMode_ = 7,
};

enum utl_CtrlRegBits : int32_t {
  utl_CtrlStrobe_ = 1,
  utl_CtrlAutoFeed_ = 2,
  utl_CtrlInitialize_ = 4,
  utl_CtrlSelectIn_ = 8,
  utl_CtrlIRQEnable_ = 16,
  utl_CtrlBiDirInpEnable_ = 32,
};

enum utl_StatRegBits : int32_t {
  utl_StatError_ = 8,
  utl_StatSelect_ = 16,
  utl_StatPaperEnd_ = 32,
  utl_StatAcknowledge_ = 64,
  utl_StatBusy_ = 128,
};

enum utl_LPTReg : int32_t { utl_DataReg_ = 0, utl_StatReg_ = 1, utl_CtrlReg_ = 2 };

class TOOLBOX37_API clsUtil__LPT {
 public:
  explicit clsUtil__LPT(HelperKey) {}

  // LPTNumber_I: 1 to 3 for the standard ports, 256 or above a base address.
  bool BiDirInputMode(int32_t LPTNumber_I, const Variant& InputMode_I = Variant::Missing());
  // utl_AdapterType, or 0 when no test succeeds.
  int32_t LPTAdapterType(int32_t LPTNumber_I);
  int32_t ECPGetSubMode(int32_t LPTNumber_I);
  void ECPSetSubMode(int32_t LPTNumber_I, int32_t SubMode_I);
  int32_t LPTStdIOBaseAddr(int32_t LPTNumber_I);
  bool ModeSPPAvailable(int32_t LPTNumber_I);
  bool ModeECPAvailable(int32_t LPTNumber_I);
  bool ModeEPPAvailable(int32_t LPTNumber_I);
  bool ModeBiDirAvailable(int32_t LPTNumber_I);
  // The device of LPT1-3 (port map) opens exclusively and is a parallel port.
  bool LPTPortAvailable(int32_t LPTNumber_I);
  int32_t LPTGetState(int32_t LPTNumber_I, int32_t LPTReg_I);
  void LPTSetState(int32_t LPTNumber_I, int32_t RegNo_I, int32_t State_I);
  int32_t LPTRead(int32_t LPTNumber_I, int32_t Reg);
  int32_t LPTReadBit(int32_t LPTNumber_I, int32_t LPTReg_I, int32_t BitMask_I);
  void LPTWrite(int32_t LPTNumber_I, int32_t LPTReg_I, int32_t BitValue_I);
  void LPTWriteBit(int32_t LPTNumber_I, int32_t LPTReg_I, int32_t BitMask_I, int32_t BitValue_I);

 private:
  int32_t Base(int32_t LPTNumber_I);
};

}  // namespace Toolbox37
