// cls_Receive: collects the port's input, finds, checks and decodes one frame at a time. Line faults never raise:
// they show as bits of the delivered frame's error mask, or as a frame that never completes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "rqbus/frame/Enums.h"
#include "rqbus/frame/Export.h"
#include "rqbus/frame/PortLink.h"

namespace Toolbox37 {
class clsUtil__Math;
}

namespace RQBDrv25 {

namespace detail {
class FrameScanner;
}

class Main;

class RQBDRV25_API cls_Receive {
 public:
  cls_Receive();
  ~cls_Receive();

  // Empties the own and the port's receive buffer and releases the frame.
  void ClearAll();
  // Releases the held frame: the fields and the mask become 0, Data keeps its values.
  void Next_();
  // Takes the port's input; creb_DataAvailable_ while a frame is held (found now or earlier and not released),
  // else creb_ReceivingData_ when bytes arrived since the previous call, else creb_NoDataAvailable_.
  creb_Status Status();
  int32_t ToAddress() const { return toAddress_; }
  crea_ErrorMaskbits Error() const { return static_cast<crea_ErrorMaskbits>(mask_); }
  int32_t Count() const { return count_; }
  cmaa_FrameType FrameType() const { return static_cast<cmaa_FrameType>(frameType_); }
  int32_t FromAddress() const { return fromAddress_; }
  // Index 0 to 1024 (9 otherwise).
  int32_t Data(int32_t Index_I) const;

  // Bytes kept in the receive buffer (for tests and diagnostics).
  size_t BufferedBytes() const;

 private:
  friend class Main;
  void SetPort(std::shared_ptr<PortLink> port, std::shared_ptr<Toolbox37::clsUtil__Math> math);
  void Decode(const std::string& stuffed);

  std::shared_ptr<PortLink> port_;
  std::shared_ptr<Toolbox37::clsUtil__Math> math_;
  std::unique_ptr<detail::FrameScanner> scanner_;
  bool held_ = false;
  int32_t toAddress_ = 0;
  int32_t fromAddress_ = 0;
  int32_t frameType_ = 0;
  int32_t count_ = 0;
  int32_t mask_ = 0;
  std::array<int32_t, 1025> data_{};
};

}  // namespace RQBDrv25
