// A push button whose caption wraps at blanks onto further lines when it does not fit on one, as the
// platform's command buttons do; text() keeps the caption as given.
#pragma once

#include <QPushButton>

#include "toolbox/core/Export.h"

namespace Toolbox37::ui {

class TOOLBOX37_API WrapButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace Toolbox37::ui
