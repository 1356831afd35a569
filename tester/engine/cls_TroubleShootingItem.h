// cls_TroubleShootingItem: one page of the offline troubleshooting wizard (a question, a conclusion, a "To do:"
// instruction or the report confirmation). Plain data; the wizard window shows and links the pages.
#pragma once

#include <cstdint>
#include <string>

namespace RZ5KTest {

class cls_TroubleShootingItem {
 public:
  std::string Key;              // "#" and four digits, or "*ConfirmReport"
  std::string Text1;            // heading line and question, list or result; the item's line in the report
  std::string Text2;            // tip or note under Text1 (the report, on the confirmation item)
  std::string Button1_Text;     // caption of cmdButton(0); empty hides it
  std::string Button2_Text;     // caption of cmdButton(1); empty hides it
  std::string Button1_KeyNext;  // target of cmdButton(0): an item's key, or a command when Finish is true
  std::string Button2_KeyNext;  // target of cmdButton(1)
  std::string UserResponse;     // the operator's answer ("Yes" / "No")
  int32_t BackColor = 0;        // background of the text area, 0x00BBGGRR
  bool ApplyUserResponse = false;  // the pressed button's caption without "&" becomes UserResponse
  bool Finish = false;             // the targets are the commands "*Exit", "*ReportConfirmed", "*ReportRejected"
};

}  // namespace RZ5KTest
