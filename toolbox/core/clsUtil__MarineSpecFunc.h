// clsUtil__MarineSpecFunc (Utl.Mar): freight-container identifications.
#pragma once

#include <string>

#include "toolbox/core/Helper.h"

namespace Toolbox37 {

class TOOLBOX37_API clsUtil__MarineSpecFunc {
 public:
  explicit clsUtil__MarineSpecFunc(HelperKey) {}

  // True for an 11-character identification (blanks around it ignored, case ignored) whose check digit is
  // right (ISO 6346); also for "QVRU" plus the last 7 characters of an 8-character controller ID.
  bool IsValidContainerID(const std::string& ContainerID_I, const std::string& ControllerIDforQVRUAccept_I = "");
};

}  // namespace Toolbox37
