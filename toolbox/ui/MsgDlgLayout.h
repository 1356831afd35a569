// The message dialog's layout, in twips: a pure function of the measured sizes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "toolbox/core/Export.h"

namespace Toolbox37::ui {

// The designed positions (twips) of the dialog's controls: the window is built from them, and the spacing
// values below are measured from them.
struct MsgDlgBox {
  int32_t Left, Top, Width, Height;
};
inline constexpr MsgDlgBox kMsgDlgLblText{1020, 360, 1800, 195};
inline constexpr MsgDlgBox kMsgDlgImgPicture{240, 240, 480, 480};
inline constexpr MsgDlgBox kMsgDlgButton1{1020, 900, 1215, 345};  // the buttons follow at the pitch of button 2
inline constexpr MsgDlgBox kMsgDlgButton2{2460, 900, 1215, 345};
inline constexpr MsgDlgBox kMsgDlgCmdDetails{9840, 900, 1215, 345};
inline constexpr MsgDlgBox kMsgDlgTxtDetails{240, 1500, 6075, 2115};

// The six spacing values, measured from the designed positions of the dialog's controls.
struct MsgDlgConstants {
  int16_t MinButtonWidth = 0;  // designed width of button 1
  int16_t TextGap = 0;         // button 2 top - text label bottom
  int16_t ButtonGap = 0;       // button 2 left - button 1 right
  int16_t RowMargin = 0;       // button 1 left
  int16_t BottomGap = 0;       // details box top - button 1 bottom
  int16_t IconMargin = 0;      // picture left
};
TOOLBOX37_API MsgDlgConstants MeasureMsgDlgConstants();

// Designed values the layout keeps.
inline constexpr int32_t kMsgDlgTextTop = kMsgDlgLblText.Top;
inline constexpr int32_t kMsgDlgButtonHeight = kMsgDlgButton1.Height;
inline constexpr int32_t kMsgDlgDetailsButtonWidth = kMsgDlgCmdDetails.Width;
inline constexpr int32_t kMsgDlgPictureLeft = kMsgDlgImgPicture.Left;
inline constexpr int32_t kMsgDlgDetailsHeight = kMsgDlgTxtDetails.Height;

struct MsgDlgLayoutInput {
  int32_t ButtonCount = 1;
  int32_t ButtonWidth = 1215;  // W, from the widest caption
  double TextWidth = 0;
  double TextHeight = 0;
  bool HasPicture = false;
  double PictureWidth = 0;
  double PictureHeight = 0;
  bool HasDetails = false;
  // The largest client area (the screen's available area less the window frame); 0: no limit.
  int32_t MaxClientWidth = 0;
  int32_t MaxClientHeight = 0;
};

struct MsgDlgLayout {
  int32_t ButtonTop = 0;     // T
  int32_t RowWidth = 0;      // R
  int32_t TextRight = 0;     // E
  double TextLeft = 0;
  double PictureTop = 0;
  int32_t ClientWidth = 0;
  int32_t ClientHeight = 0;
  std::vector<double> ButtonLefts;  // buttons 1..n
  std::vector<int32_t> ButtonTops;  // buttons 1..n (rows below the first when one row would pass the limit)
  int32_t ButtonWidth = 0;          // W, narrowed to the limit
  double DetailsLeft = 0;
  int32_t DetailsTop = 0;
  double TextHeight = 0;            // the text's visible height (cut where the full text would pass the limit)
};

// The widest caption width plus 510, at least the minimum button width.
TOOLBOX37_API int32_t MsgDlgButtonWidth(const std::vector<int32_t>& captionWidths, const MsgDlgConstants& c);
// Within MaxClientWidth the buttons fill as many rows as they need; within MaxClientHeight the text is cut.
TOOLBOX37_API MsgDlgLayout LayoutMsgDlg(const MsgDlgLayoutInput& in, const MsgDlgConstants& c);

// The text with every line wider than maxWidth broken at its last blank that fits (the blank dropped), or
// between characters where a word alone is wider; inserted line ends are CR LF, the text's own stay as they are.
TOOLBOX37_API std::string WrapMsgDlgText(const std::string& text, int32_t maxWidth,
                                         const std::function<int32_t(const std::string&)>& width);

}  // namespace Toolbox37::ui
