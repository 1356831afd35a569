// The message dialog's built-in pictures: eleven 32x32 icons and the 12x12 clock of the count-down.
#pragma once

#include <QPixmap>

#include "toolbox/core/Export.h"

namespace Toolbox37::ui {

// Picture 0 (black cross) to 10 (printer); another index gives picture 0.
TOOLBOX37_API QPixmap MsgDlgPicture(int index);
TOOLBOX37_API QPixmap ClockPicture();

}  // namespace Toolbox37::ui
