// frm_TroubleShooting ("Offline Troubleshooting"): the wizard that walks the operator of an offline controller
// through the checks of its LEDs, display, relay board, power, fuses and cables, and ends in "To do:" instructions
// or in a confirmed fault report (ReportText). While it is open, a 500 ms timer asks the host for the line status
// (GetTransmissionStatus) and counts the polls that found the controller online. The state lives in this object;
// the native window exists while Show_ runs.
#pragma once

#include <QtCore/qglobal.h>

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "tester/common/AppContext.h"
#include "tester/common/clsShare_WizardList_V100.h"
#include "tester/engine/cls_TroubleShootingItem.h"
#include "toolbox/core/Event.h"

QT_BEGIN_NAMESPACE
class QDialog;
QT_END_NAMESPACE

namespace RZ5KTest {

class TroubleShootingWindow;

class frm_TroubleShooting : public ITroubleShootingWizard {
 public:
  using WizardListType = clsShare_WizardList_V100<cls_TroubleShootingItem>;

  frm_TroubleShooting();
  ~frm_TroubleShooting();
  frm_TroubleShooting(const frm_TroubleShooting&) = delete;
  frm_TroubleShooting& operator=(const frm_TroubleShooting&) = delete;

  // Resets the state, builds a new WizardList with the 21 items, puts "#0001" on the screen and runs the wizard
  // modally; returns when it has closed. An error of a tick or a button ends the showing and is raised here.
  void Show_() override;
  // The confirmed report; empty after any other ending.
  const std::string& ReportText() const override { return reportText_; }
  // False after Show_; nothing sets it.
  bool CancelPressed_() const { return cancelPressed_; }
  // The line status of the last tick (5 after Show_, so the first tick always paints its caption).
  int32_t CommStatus_() const { return commStatus_; }

  // Raised at every tick: the host sets the line status (0 online, -1 offline, -2 error).
  Toolbox37::Event<int32_t&> GetTransmissionStatus;

  // The wizard's items: the definition list and the pages reached (the last one is on the screen).
  std::shared_ptr<WizardListType> WizardList;

  // ---- the operator's actions and the timer (the window's controls call them; responders and tests too) ----
  // cmdButton(Index), Index 0 or 1 (another index raises 9).
  void cmdButton_Click(int32_t Index);
  void cmdBack_Click();
  void cmdCancel_Click();
  void tmrTimer_Timer();

  // ---- what the window shows ----
  bool Open() const { return open_; }
  const std::string& txtText() const { return text_; }
  const std::string& ButtonCaption(int32_t Index) const;
  bool ButtonVisible(int32_t Index) const;
  int32_t TextBackColor() const { return textBackColor_; }  // pnlText and txtText
  const std::string& LineStatusCaption() const { return lineCaption_; }
  int32_t LineStatusBackColor() const { return lineColor_; }
  bool AttentionOnlineVisible() const { return attentionVisible_; }
  const std::string& AttentionOnlineText() const { return attentionText_; }
  int32_t TotalCount() const { return totalCount_; }
  int32_t OnlineCount() const { return onlineCount_; }
  QDialog* Window() const;

  // Tests: acts for the operator instead of the window through the members above; a showing its actions leave
  // open ends as by the close box (empty report).
  using Responder = std::function<void(frm_TroubleShooting&)>;
  static Responder SetResponder(Responder responder);

 private:
  friend class TroubleShootingWindow;
  using ItemPtr = std::shared_ptr<cls_TroubleShootingItem>;

  // The definition routine: the 21 items in their order.
  void zDefineItems();
  // The add-item routine (each caption is followed by its target).
  void zAddItem(const std::string& Key_I, const std::string& Text1_I, const std::string& Text2_I,
                const std::string& Button1_Text_I, const std::string& Button1_KeyNext_I,
                const std::string& Button2_Text_I, const std::string& Button2_KeyNext_I, int32_t BackColor_I,
                bool ApplyUserResponse_I, bool Finish_I);
  void WizardList_UserListChanged(const ItemPtr& CurrentItem_I);
  std::string zMakeReport() const;
  std::string OnlineCountText() const;
  void CloseWith(const std::string& text);
  // Runs a window-originated action; an error ends the showing and is raised by Show_.
  void Guarded(const std::function<void()>& action);

  std::string reportText_;
  bool cancelPressed_ = false;
  int32_t commStatus_ = 5;
  int32_t totalCount_ = 0;
  int32_t onlineCount_ = 0;
  bool blink_ = false;
  bool open_ = false;

  std::string text_;
  std::array<std::string, 2> buttonCaption_{"- - -", "- - -"};
  std::array<bool, 2> buttonVisible_{true, true};
  int32_t textBackColor_ = 0;
  std::string lineCaption_ = "-  -  -  -";
  int32_t lineColor_ = 0;
  bool lineColored_ = false;  // a tick has set the colour (the design colour until then)
  bool attentionVisible_ = false;
  std::string attentionText_;

  std::exception_ptr failure_;
  std::unique_ptr<TroubleShootingWindow> window_;
};

}  // namespace RZ5KTest
