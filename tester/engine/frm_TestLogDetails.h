// frm_TestLogDetails: the log details window. One row per evaluation of a run (the run control fills them), the
// fields of the clicked row in a details box, and a toolbar button that copies the whole table as text. Rows live
// in this object until the window is closed (closing unloads it, the rows go with it).
#pragma once

#include <QtCore/qglobal.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

QT_BEGIN_NAMESPACE
class QDialog;
class QFont;
QT_END_NAMESPACE

namespace RZ5KTest {

class TestLogDetailsWindow;

class frm_TestLogDetails {
 public:
  frm_TestLogDetails();
  ~frm_TestLogDetails();
  frm_TestLogDetails(const frm_TestLogDetails&) = delete;
  frm_TestLogDetails& operator=(const frm_TestLogDetails&) = delete;

  // Appends a row: its number, then the values in the columns "TestID" to "Misc." (more than ten values raise 380).
  void AddItem_(const std::vector<std::string>& SubItems_I);
  // Shows the details of row 1 (when there is one) and the window modally; the window is unloaded when it closes.
  void Show_(const std::string& Caption_I);
  // Has no effect: closing the window removes the rows.
  void ClearAll_() {}

  // The operator's actions, as the window's controls make them (responders use them too).
  // Shows the fields of a row (0-based) in the details box.
  void lsvTestLog_ItemClick(int32_t Row);
  // The toolbar button "Copy": the table as text on the clipboard.
  void Toolbar1_ButtonClick(const std::string& Key);
  void cmd_Close_Click();

  // What the window shows: rows (cell 0 the number), the details box, the text the copy button makes.
  const std::vector<std::vector<std::string>>& Rows() const { return rows_; }
  const std::string& DetailsText() const { return details_; }
  std::string ClipboardText() const;
  int32_t ColumnSetUps() const { return columnSetUps_; }

  // The column titles and widths in twips.
  static const std::vector<std::pair<std::string, int32_t>>& Columns();

  bool Open() const { return open_; }
  QDialog* Window() const;

  // Tests: acts for the operator instead of the window; the showing ends (unloads) when it returns.
  using Responder = std::function<void(frm_TestLogDetails&)>;
  static Responder SetResponder(Responder responder);

 private:
  friend class TestLogDetailsWindow;
  void SetUpColumns();
  std::string RowText(size_t row) const;
  void Unload();

  std::vector<std::vector<std::string>> rows_;
  std::string details_;
  std::string caption_;
  bool columnsReady_ = false;
  int32_t columnSetUps_ = 0;
  double labelWidth_ = 0;  // pixels in the header font
  bool open_ = false;
  std::unique_ptr<TestLogDetailsWindow> window_;
};

}  // namespace RZ5KTest
