#include "toolbox/ui/WrapButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace Toolbox37::ui {

void WrapButton::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  const QString caption = option.text;
  option.text.clear();
  p.drawControl(QStyle::CE_PushButton, option);  // frame, bevel and focus without the caption
  int flags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
  if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this)) flags |= Qt::TextHideMnemonic;
  // Inside the bevel; a caption that still does not fit gets a smaller font (down to 6 points).
  const QRect area = rect().adjusted(3, 2, -3, -2);
  QFont font = p.font();
  while (font.pointSizeF() > 6 && !area.contains(QFontMetrics(font).boundingRect(area, flags, caption))) {
    font.setPointSizeF(font.pointSizeF() - 0.5);
    p.setFont(font);
  }
  p.drawItemText(area, flags, option.palette, isEnabled(), caption, QPalette::ButtonText);
}

}  // namespace Toolbox37::ui
