// What the setup windows of the bus driver and the message handler share: the settings grid with its New and
// Curr. columns (reading and writing a control, filling a column from a source, the range check, applying), the
// question about unapplied settings and about logging on closing, and the debug list fed by a ring of lines with
// its logging and hold boxes. Qt widgets; the driver's and the handler's exchange code never include this.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kelbus/driver/Export.h"
#include "toolbox/ui/CSVList.h"
#include "toolbox/ui/clsUtil_RingVLBCtrl.h"

class QCheckBox;
class QIcon;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace Kelbus55::detail {

// The background of a New control whose value is out of range.
inline constexpr int kOutOfRangeRed = 255, kOutOfRangeGreen = 255, kOutOfRangeBlue = 0;

// A check box gives 0 or 1, a text box its text and a label its caption as a number rounded to an integer, a combo
// box its selected index; any other control: 20000 "SW-err" from "zGetControlValue". A number beyond 16 bits:
// overflow (6).
KELBUS55_API int16_t GetControlValue(const QWidget* control);
// A check box is ticked for every value but 0; a text box, label or combo box takes the number. Any other control:
// 20000 "SW-err" from "zPutControlValue".
KELBUS55_API void PutControlValue(QWidget* control, int32_t value);

// A text box of the grid: every typed key through TextBox_CheckKey (unsigned integer, with its error box), at most
// maxChars typed characters, the whole text selected on getting the focus, white again when edited.
KELBUS55_API QLineEdit* MakeSettingBox(QWidget* parent, const QString& name, int maxChars);

class KELBUS55_API SettingsGrid {
 public:
  enum Column { kNew, kCurr };
  struct Row {
    QWidget* newControl = nullptr;
    QWidget* currControl = nullptr;
    int32_t minimum = 0;
    int32_t maximum = 0;
    bool checked = true;  // false: any value passes the range check
  };

  explicit SettingsGrid(int32_t rows) : rows_(rows + 1), initial_(rows + 1, 0) {}
  void SetRow(int32_t id, const Row& row);
  int32_t Rows() const { return static_cast<int32_t>(rows_.size()) - 1; }
  // 20000 "SW-err" for an id outside the grid.
  QWidget* Control(int32_t id, Column column) const;
  int16_t Value(int32_t id, Column column) const { return GetControlValue(Control(id, column)); }

  // Writes source(id) into the column for every id in order; storeInitial keeps the values as the initial ones.
  void Fill(Column column, const std::function<int32_t(int32_t)>& source, bool storeInitial = false);
  int32_t Initial(int32_t id) const { return initial_.at(static_cast<size_t>(id)); }

  // Marks every New control outside its range yellow; when any was: three beeps and the box "One or more settings
  // is out of range!". True when all values are in range.
  bool CheckRanges();
  // Whether any New value differs from its Curr. value.
  bool Differs() const;
  // Gives every id's New value to set, in order. A refused value (an error raised by set) is reported in a box
  // titled title and ends applying (the values before it stay applied): false.
  bool Apply(const std::function<void(int32_t id, int32_t value)>& set, const std::string& title);

 private:
  const Row& At(int32_t id) const;
  std::vector<Row> rows_;  // index = setting id, 0 unused
  std::vector<int32_t> initial_;
};

// "Not yet implemented!" once, the New column left as it was.
KELBUS55_API void ReportFileSourceMissing(const std::string& title);

struct CloseQuestions {
  std::string unapplied;  // asked when New differs from Curr.
  std::string logging;    // asked while logging is on
  std::string title;
};
// The questions before a setup window closes: unapplied settings (Yes checks the ranges and applies), then logging
// (No is the default). False keeps the window open.
KELBUS55_API bool AskBeforeClosing(SettingsGrid& grid, bool loggingOn, const CloseQuestions& questions,
                                   const std::function<bool()>& checkAndApply);

// The debug list: the virtual list box, its ring feeder, and the "Logging Enabled" and "Hold Display" boxes with
// their marker lines.
class KELBUS55_API DebugList {
 public:
  static constexpr int32_t kLines = 1000;

  DebugList(Toolbox37::CSVList* list, QCheckBox* logging, QCheckBox* hold);
  DebugList(const DebugList&) = delete;
  DebugList& operator=(const DebugList&) = delete;

  // Binds the feeder to the list with a ring of kLines lines: the list is emptied and shows the live lines.
  void Bind();
  bool Bound() const { return bound_; }
  bool Logging() const;
  void Add(const std::string& line);
  const Toolbox37::clsUtil_VirListBoxCtrl2& Feeder() const { return feeder_; }

 private:
  void Repaint();

  Toolbox37::CSVList* list_;
  QCheckBox* logging_;
  QCheckBox* hold_;
  Toolbox37::clsUtil_VirListBoxCtrl2 feeder_;
  bool bound_ = false;
};

// A fixed-pitch font, and rows as wide as the longest debug line, so that a line is scrolled to instead of cut off
// (the rows keep one width: only the painted ones are asked for).
KELBUS55_API void StyleDebugList(Toolbox37::CSVList* list);

// "Yes" / "No".
KELBUS55_API QString YesNo(bool value);

// Controls of the setup windows, named for their objectName: a sunken value label, a check box, a button, a bold
// heading.
KELBUS55_API QLabel* ValueLabel(QWidget* parent, const QString& name);
KELBUS55_API QCheckBox* CheckBox(QWidget* parent, const QString& name, const QString& caption, bool checked = false);
KELBUS55_API QPushButton* Button(QWidget* parent, const QString& name, const QString& caption);
KELBUS55_API QLabel* Heading(QWidget* parent, const QString& text);

}  // namespace Kelbus55::detail

namespace Kelbus55::detail {

// The icon of the bus libraries' windows and about boxes.
KELBUS55_API QIcon LibraryIcon();
// The about box of a bus library: the library file holding symbol (its full name, so the box shows its "Name:" line
// with the file's date), its name as title, the library's icon, its version, the year 2003.
KELBUS55_API void ShowLibraryAbout(const void* symbol, const std::string& name, int32_t major, int32_t minor,
                                   int32_t revision);

}  // namespace Kelbus55::detail
