// frm_MakeReport: the problem checklist. The operator marks the problems found in a test the program cannot
// measure itself; item 0 is the "Other" problem with a free text, items 1 to N the caller's list. The items, marks
// and texts live in this object; the window is built at each showing.
#pragma once

#include <QtCore/qglobal.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolbox/core/Event.h"

QT_BEGIN_NAMESPACE
class QDialog;
QT_END_NAMESPACE

namespace RZ5KTest {

class MakeReportWindow;

class frm_MakeReport {
 public:
  frm_MakeReport();
  ~frm_MakeReport();
  frm_MakeReport(const frm_MakeReport&) = delete;
  frm_MakeReport& operator=(const frm_MakeReport&) = delete;

  // Sets up the items (none marked) and shows the window modally.
  void Show_(const std::string& Caption_I, const std::string& Text_I, const std::vector<std::string>& ListItems_I);
  // -1 after Cancel or the close box, 0 after an accepted OK.
  int32_t CancelPressed_() const { return cancelPressed_ ? -1 : 0; }
  // The "Other" text as typed when OK was accepted, while item 0 is marked; else empty.
  std::string OtherText_() const;
  // Item marks and texts; an index outside 0 to ItemCount_ - 1 raises subscript out of range (9).
  bool ItemChecked_(int32_t Index_I) const;
  std::string ItemText_(int32_t Index_I) const;
  int32_t ItemCount_() const { return static_cast<int32_t>(texts_.size()); }

  // Raised after the mark of an item changed (0 for "Other").
  Toolbox37::Event<int32_t&> ItemClick;

  // The operator's actions, as the window's controls make them (responders use them too).
  // Checks or clears list entry k (item k + 1).
  void lstProblems_ItemCheck(int32_t Index, bool checked);
  void chkOther_Click(bool checked);
  void txtOther(const std::string& text);
  const std::string& txtOther() const { return otherBox_; }
  // 0 OK, 1 Cancel.
  void cmdExitButton_Click(int32_t Index);

  bool Open() const { return open_; }
  QDialog* Window() const;

  // Tests: acts for the operator instead of the window; a showing left open ends as Cancel.
  using Responder = std::function<void(frm_MakeReport&)>;
  static Responder SetResponder(Responder responder);

 private:
  friend class MakeReportWindow;
  size_t CheckedIndex(int32_t index) const;
  void Mark(int32_t item, bool checked);
  void Unload(bool cancelled);

  std::string caption_;
  std::string text_;
  std::vector<std::string> texts_;
  std::vector<bool> marks_;
  std::string otherBox_;
  std::string otherText_;
  bool cancelPressed_ = false;
  bool open_ = false;
  std::unique_ptr<MakeReportWindow> window_;
};

}  // namespace RZ5KTest
