// SSPanel: the 3-D panel control (a frame with a bevelled edge and its own background colour).
#pragma once

#include <QFrame>

#include <cstdint>

#include "toolbox/core/Export.h"

namespace Toolbox37::ui {

class TOOLBOX37_API SSPanel : public QFrame {
 public:
  explicit SSPanel(QWidget* parent = nullptr);
  // A colour value (0x00BBGGRR or a system colour 0x800000nn).
  void BackColor(int32_t color);
};

}  // namespace Toolbox37::ui
