/*
 * Computes where the message dialog's text, picture and buttons go, without touching a widget.
 * MeasureMsgDlgConstants supplies the gaps that the other two layout functions take, and the
 * result of MsgDlgButtonWidth is meant for the layout input's button width. WrapMsgDlgText breaks
 * the text by a width function that the caller passes in.
 */
#include "toolbox/ui/MsgDlgLayout.h"

#include <algorithm>
#include <cmath>

namespace Toolbox37::ui {

namespace {

// In the default rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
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
  // The widest caption sets one width for the whole row: with a minimum of 1200, captions of 600
  // and 900 need 1110 and 1410, so the result is 1410.
  for (int32_t cw : captionWidths) w = std::max(w, cw + 510);
  return w;
}

MsgDlgLayout LayoutMsgDlg(const MsgDlgLayoutInput& in, const MsgDlgConstants& c) {
  MsgDlgLayout out;
  const int32_t n = in.ButtonCount;
  int32_t w = in.ButtonWidth;
  if (in.MaxClientWidth > 0) w = std::max<int32_t>(1, std::min(w, in.MaxClientWidth - 2 * c.RowMargin));
  out.ButtonWidth = w;
  // With Details, the three gaps are two before that button and one after it, which replaces the
  // right margin.
  auto rowWidth = [&](int32_t k) {
    return in.HasDetails ? k * w + (k - 1) * c.ButtonGap + c.RowMargin + kMsgDlgDetailsButtonWidth + 3 * c.ButtonGap
                         : k * w + (k - 1) * c.ButtonGap + 2 * c.RowMargin;
  };
  int32_t perRow = std::max<int32_t>(n, 1);
  // Drops buttons from the row until it fits, but keeps at least one. Five buttons of 1000 with
  // gap 100, margin 200 and limit 3000: three need 3600, two need 2500, so there are two per row
  // and three rows.
  if (in.MaxClientWidth > 0)
    while (perRow > 1 && rowWidth(perRow) > in.MaxClientWidth) --perRow;
  const int32_t rows = n > 0 ? (n + perRow - 1) / perRow : 1;
  out.RowWidth = rowWidth(n > perRow ? perRow : n);
  out.TextLeft = in.HasPicture ? kMsgDlgPictureLeft + in.PictureWidth + c.IconMargin : kMsgDlgPictureLeft;
  out.TextRight = Whole(out.TextLeft + in.TextWidth + c.IconMargin);
  double first;
  if (out.RowWidth > out.TextRight) {
    out.ClientWidth = out.RowWidth;
    first = c.RowMargin;
  } else {
    out.ClientWidth = out.TextRight;
    // Centres the buttons below wider text: without Details, a right edge of 5000, a row of 2500
    // and margins of 200 give (5000 - 2100) / 2 = 1450.
    first = (out.TextRight - (out.RowWidth - 2.0 * c.RowMargin)) / 2.0;
  }
  if (in.MaxClientWidth > 0) out.ClientWidth = std::min(out.ClientWidth, in.MaxClientWidth);
  // The Details button without other buttons still needs its row (the documented height leaves it out).
  const bool buttonRow = n != 0 || in.HasDetails;
  const int32_t rowPitch = kMsgDlgButtonHeight + c.ButtonGap;
  const int32_t below = buttonRow ? (rows - 1) * rowPitch + kMsgDlgButtonHeight + c.BottomGap : c.BottomGap;
  out.TextHeight = in.TextHeight;
  if (in.MaxClientHeight > 0) {
    // Only the text gives way to the height limit, down to 0; the button rows keep their full
    // height.
    const double room = in.MaxClientHeight - below - c.TextGap - kMsgDlgTextTop;
    out.TextHeight = std::max(0.0, std::min(in.TextHeight, room));
  }
  out.ButtonTop = Whole(kMsgDlgTextTop + out.TextHeight + c.TextGap);
  for (int32_t i = 0; i < n; ++i) {
    out.ButtonLefts.push_back(first + (i % perRow) * (w + c.ButtonGap));
    out.ButtonTops.push_back(out.ButtonTop + (i / perRow) * rowPitch);
  }
  // With no buttons the Details button takes the place of the first one.
  out.DetailsLeft = n > 0 ? out.ButtonLefts.back() + w + 2 * c.ButtonGap : first;
  out.DetailsTop = n > 0 ? out.ButtonTops.back() : out.ButtonTop;
  out.ClientHeight = out.ButtonTop + below;
  // Uses the limited text height, so the picture stays centred on the text area.
  out.PictureTop = kMsgDlgTextTop + out.TextHeight / 2 - in.PictureHeight / 2;
  return out;
}

std::string WrapMsgDlgText(const std::string& text, int32_t maxWidth,
                           const std::function<int32_t(const std::string&)>& width) {
  std::string out;
  size_t k = 0;
  while (k < text.size()) {
    const size_t end = std::min(text.find_first_of("\r\n", k), text.size());
    std::string rest = text.substr(k, end - k);
    while (rest.size() > 1 && width(rest) > maxWidth) {
      // The longest start that fits (one character at least).
      size_t lo = 1, hi = rest.size() - 1;
      // This search relies on longer starts being no narrower. The middle is rounded up so that lo
      // = mid makes progress: with lo 1 and hi 2, rounding down would try 1 forever.
      while (lo < hi) {
        const size_t mid = (lo + hi + 1) / 2;
        if (width(rest.substr(0, mid)) <= maxWidth) lo = mid;
        else hi = mid - 1;
      }
      // Looking from lo itself also finds a blank right after the part that fits: for "one two
      // three" with lo 7, the line is "one two" and "three" remains.
      const size_t blank = rest.rfind(' ', lo);
      // A blank at position 0 would cut nothing off, so the word is split at lo instead. The cut
      // is therefore at least 1, and the loop ends.
      const size_t cut = blank != std::string::npos && blank > 0 ? blank : lo;
      const size_t last = rest.find_last_not_of(' ', cut - 1);
      out += (last == std::string::npos ? std::string() : rest.substr(0, last + 1)) + "\r\n";
      const size_t next = rest.find_first_not_of(' ', cut);
      rest = next == std::string::npos ? std::string() : rest.substr(next);
    }
    out += rest;
    // The text's own line end, as written.
    k = end;
    while (k < text.size() && (text[k] == '\r' || text[k] == '\n')) out += text[k++];
  }
  return out;
}

}  // namespace Toolbox37::ui
