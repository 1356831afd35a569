/*
 * Draws a sunken frame filled with the palette's Window colour; automatic filling must stay on for
 * BackColor to show.
 */
#include "toolbox/ui/SSPanel.h"

#include "toolbox/ui/DialogSupport.h"

namespace Toolbox37::ui {

SSPanel::SSPanel(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(1);
  setAutoFillBackground(true);
}

void SSPanel::BackColor(int32_t color) {
  QPalette pal = palette();
  pal.setColor(QPalette::Window, ToQColor(color));
  setPalette(pal);
}

}  // namespace Toolbox37::ui
