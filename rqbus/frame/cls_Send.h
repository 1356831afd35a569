// cls_Send: builds one frame from its fields and sends it. Data is sent only in frames of type 3 and 4.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "rqbus/frame/Export.h"
#include "rqbus/frame/PortLink.h"

namespace Toolbox37 {
class clsUtil__Math;
class clsUtil_PrecisionTimer;
}  // namespace Toolbox37

namespace RQBDrv25 {

class Main;

class RQBDRV25_API cls_Send {
 public:
  cls_Send();
  ~cls_Send();

  // Sends the frame: overflow (6) for a field or data value outside 0 to 255, subscript out of range (9) when
  // Count goes beyond the 1025 data entries; the port's errors pass. Then stores the frame's expected transfer
  // time, (characters x 10,000,000 + 2) / baud rate microseconds, and restarts the stopwatch.
  void Execute();
  // The stopwatch shows more than the expected transfer time of the last frame.
  bool Transferred();
  int32_t ToAddress() const { return toAddress_; }
  void ToAddress(int32_t value) { toAddress_ = value; }
  int32_t FromAddress() const { return fromAddress_; }
  void FromAddress(int32_t value) { fromAddress_ = value; }
  int32_t Count() const { return count_; }
  void Count(int32_t value) { count_ = value; }
  int32_t FrameType() const { return frameType_; }
  void FrameType(int32_t value) { frameType_ = value; }
  // Index 0 to 1024 (9 otherwise).
  int32_t Data(int32_t Index_I) const;
  void Data(int32_t Index_I, int32_t value);

  // The expected transfer time of the last frame in microseconds (0 before the first).
  double ExpectedTransferUs() const { return expectedUs_; }

 private:
  friend class Main;
  void SetPort(std::shared_ptr<PortLink> port, std::shared_ptr<Toolbox37::clsUtil__Math> math);

  std::shared_ptr<PortLink> port_;
  std::shared_ptr<Toolbox37::clsUtil__Math> math_;
  int32_t frameType_ = 0;
  int32_t toAddress_ = 0;
  int32_t fromAddress_ = 0;
  int32_t count_ = 0;
  std::array<int32_t, 1025> data_{};
  double expectedUs_ = 0;
  std::unique_ptr<Toolbox37::clsUtil_PrecisionTimer> stopwatch_;
};

}  // namespace RQBDrv25
