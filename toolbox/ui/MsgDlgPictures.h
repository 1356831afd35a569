// The message dialog's built-in pictures: eleven 32x32 icons and the 12x12 clock of the count-down.
#pragma once

#include <QPixmap>

namespace Toolbox37::ui {

// Picture 0 (black cross) to 10 (printer); another index gives picture 0.
QPixmap MsgDlgPicture(int index);
QPixmap ClockPicture();

}  // namespace Toolbox37::ui
