#include "toolbox/ui/MsgDlgLayout.h"

#include <algorithm>
#include <cmath>

namespace Toolbox37::ui {

namespace {

int32_t Whole(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

}  // namespace

MsgDlgConstants MeasureMsgDlgConstants() {
  MsgDlgConstants c;
  c.MinButtonWidth = static_cast<int16_t>(kMsgDlgButton1.Width);
  c.TextGap = static_cast<int16_t>(kMsgDlgButton2.Top - (kMsgDlgLblText.Top + kMsgDlgLblText.Height));
  c.ButtonGap = static_cast<int16_t>(kMsgDlgButton2.Left - (kMsgDlgButton1.Left + kMsgDlgButton1.Width));
  c.RowMargin = static_cast<int16_t>(kMsgDlgButton1.Left);
  c.BottomGap = static_cast<int16_t>(kMsgDlgTxtDetails.Top - (kMsgDlgButton1.Top + kMsgDlgButton1.Height));
  c.IconMargin = static_cast<int16_t>(kMsgDlgImgPicture.Left);
  return c;
}

int32_t MsgDlgButtonWidth(const std::vector<int32_t>& captionWidths, const MsgDlgConstants& c) {
  int32_t w = c.MinButtonWidth;
  for (int32_t cw : captionWidths) w = std::max(w, cw + 510);
  return w;
}

MsgDlgLayout LayoutMsgDlg(const MsgDlgLayoutInput& in, const MsgDlgConstants& c) {
  MsgDlgLayout out;
  const int32_t n = in.ButtonCount;
  const int32_t w = in.ButtonWidth;
  out.ButtonTop = Whole(kMsgDlgTextTop + in.TextHeight + c.TextGap);
  out.RowWidth = in.HasDetails ? n * w + (n - 1) * c.ButtonGap + c.RowMargin + kMsgDlgDetailsButtonWidth + 3 * c.ButtonGap
                               : n * w + (n - 1) * c.ButtonGap + 2 * c.RowMargin;
  out.TextLeft = in.HasPicture ? kMsgDlgPictureLeft + in.PictureWidth + c.IconMargin : kMsgDlgPictureLeft;
  out.TextRight = Whole(out.TextLeft + in.TextWidth + c.IconMargin);
  double first;
  if (out.RowWidth > out.TextRight) {
    out.ClientWidth = out.RowWidth;
    first = c.RowMargin;
  } else {
    out.ClientWidth = out.TextRight;
    first = (out.TextRight - (out.RowWidth - 2.0 * c.RowMargin)) / 2.0;
  }
  for (int32_t i = 0; i < n; ++i) out.ButtonLefts.push_back(first + i * (w + c.ButtonGap));
  // With no buttons the Details button takes the place of the first one.
  out.DetailsLeft = n > 0 ? out.ButtonLefts.back() + w + 2 * c.ButtonGap : first;
  // The Details button without other buttons still needs its row (the documented height leaves it out).
  out.ClientHeight = n != 0 || in.HasDetails ? out.ButtonTop + kMsgDlgButtonHeight + c.BottomGap
                                             : out.ButtonTop + c.BottomGap;
  out.PictureTop = kMsgDlgTextTop + in.TextHeight / 2 - in.PictureHeight / 2;
  return out;
}

}  // namespace Toolbox37::ui
