/*
 * Implements the shared parts of the setup windows: number transfer to and from widgets, the New
 * and Curr. grid, the closing questions, the debug list and the about box. The grid reads and
 * writes its widgets through GetControlValue and PutControlValue, so checking, comparing and
 * applying work on the 16-bit numbers currently shown. DebugList puts lines into a ring feeder,
 * and the list box asks for their text when it needs it. Its handlers stay inactive until Bind has
 * run.
 */
#include "kelbus/driver/SetupWindowSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QIcon>
#include <QStyle>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QValidator>
#include <QStyledItemDelegate>
#include <QTimer>
#include <cmath>

#include "toolbox/core/BipRequest.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/AppObject.h"
#include "toolbox/core/Val.h"
#include "toolbox/ui/Handler.h"
#include "toolbox/ui/KeyPress.h"
#include "toolbox/ui/NumberInput.h"
#include "toolbox/ui/cls_frmUtil_About.h"

namespace Kelbus55::detail {

namespace hooks = Toolbox37::hooks;

namespace {

constexpr int32_t kSwError = 20000;
const char* const kSwErrorText = "SW-err";

// Rounds to the nearest integer, with halves going to the even neighbour in the default rounding
// mode: 2.5 gives 2 and 3.5 gives 4. The range test is written as a negation so that a NaN is
// refused too; 32767 passes and 32768 raises the overflow.
int16_t NumberOf(const QString& text, const char* source) {
  const double value = std::nearbyint(Toolbox37::Val(Toolbox37::cp1252::FromQString(text)));
  if (!(value >= INT16_MIN && value <= INT16_MAX)) Toolbox37::RaisePlatform(Toolbox37::errOverflow, source);
  return static_cast<int16_t>(value);
}

// Changes a copy of the control's palette, so its other colours are kept.
void SetBackground(QWidget* control, const QColor& color) {
  QPalette palette = control->palette();
  palette.setColor(QPalette::Base, color);
  control->setPalette(palette);
}

// Selects the whole text of a text box whenever it gets the focus (after Qt placed the cursor).
class SelectAllOnFocus : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The box is the timer's context object, so the pending selection is dropped if the box is
    // destroyed first.
    if (event->type() == QEvent::FocusIn)
      if (auto* box = qobject_cast<QLineEdit*>(watched)) QTimer::singleShot(0, box, [box] { box->selectAll(); });
    // False lets the focus event go on to the box; true would swallow it.
    return false;
  }
};

// The maximum length of a text box: it holds for typing only (as a text box's maximum length does), so a value the
// program writes is shown whole and an out-of-range value of the driver is not cut to one that passes the range
// check. Which characters may be typed is the key check's affair.
class TypedLengthLimit : public QValidator {
 public:
  TypedLengthLimit(int maxChars, QObject* parent) : QValidator(parent), maxChars_(maxChars) {}
  State validate(QString& text, int&) const override { return text.size() <= maxChars_ ? Acceptable : Invalid; }

 private:
  int maxChars_;
};

// Every row is as wide as kDebugLineChars characters of the list's font.
class WideRows : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The fixed width is a minimum. With a digit 8 pixels wide a row gets at least 1280 pixels,
    // and a row that needs more keeps its own width.
    size.setWidth(std::max(size.width(), option.fontMetrics.horizontalAdvance(QLatin1Char('0')) * kDebugLineChars));
    return size;
  }
  static constexpr int kDebugLineChars = 160;
};

}  // namespace

void StyleDebugList(Toolbox37::CSVList* list) {
  QFont mono(QStringLiteral("Monospace"));
  mono.setStyleHint(QFont::TypeWriter);
  list->setFont(mono);
  list->setTextElideMode(Qt::ElideNone);
  // The view does not take ownership of a delegate, so the list is also made its parent and
  // deletes it.
  list->setItemDelegate(new WideRows(list));
}

// The four widget classes do not derive from one another, so the order of the tests does not
// matter. A combo box without a selection gives -1.
int16_t GetControlValue(const QWidget* control) {
  if (auto* box = qobject_cast<const QCheckBox*>(control)) return box->isChecked() ? 1 : 0;
  if (auto* text = qobject_cast<const QLineEdit*>(control)) return NumberOf(text->text(), "zGetControlValue");
  if (auto* label = qobject_cast<const QLabel*>(control)) return NumberOf(label->text(), "zGetControlValue");
  if (auto* combo = qobject_cast<const QComboBox*>(control)) return static_cast<int16_t>(combo->currentIndex());
  Toolbox37::Raise(kSwError, "zGetControlValue", kSwErrorText);
}

void PutControlValue(QWidget* control, int32_t value) {
  if (auto* box = qobject_cast<QCheckBox*>(control)) return box->setChecked(value != 0);
  if (auto* text = qobject_cast<QLineEdit*>(control)) return text->setText(QString::number(value));
  if (auto* label = qobject_cast<QLabel*>(control)) return label->setText(QString::number(value));
  if (auto* combo = qobject_cast<QComboBox*>(control)) return combo->setCurrentIndex(value);
  Toolbox37::Raise(kSwError, "zPutControlValue", kSwErrorText);
}

QLineEdit* MakeSettingBox(QWidget* parent, const QString& name, int maxChars) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  // Every typed key goes through the toolbox's key check: a refused one beeps and is explained in a box.
  Toolbox37::ui::InstallNumberKeyCheck(box, Toolbox37::ccsb_IntegerUnsigned_, true);
  // The validator and the focus filter below are children of the box and are deleted with it.
  box->setValidator(new TypedLengthLimit(maxChars, box));
  box->setAlignment(Qt::AlignRight);
  box->installEventFilter(new SelectAllOnFocus(box));
  // Qt emits textEdited for the user's edits only, not for setText. A value written by
  // PutControlValue therefore leaves the background as it is.
  QObject::connect(box, &QLineEdit::textEdited, box, [box] { SetBackground(box, Qt::white); });
  return box;
}

// ---------------------------------------------------------------------------------------------------------------
// Settings grid

void SettingsGrid::SetRow(int32_t id, const Row& row) {
  // Called for its range check alone, so that a bad id raises an error before the vector is
  // indexed.
  At(id);
  rows_[static_cast<size_t>(id)] = row;
}

const SettingsGrid::Row& SettingsGrid::At(int32_t id) const {
  // Ids start at 1 and slot 0 is unused: a grid made for 12 rows holds 13 entries and accepts 1 to
  // 12.
  if (id < 1 || id > Rows()) Toolbox37::Raise(kSwError, "SettingsGrid", kSwErrorText);
  return rows_[static_cast<size_t>(id)];
}

// A row that was not set yet has null controls. Reading or writing such a control ends in the
// "SW-err" error, because none of the casts matches.
QWidget* SettingsGrid::Control(int32_t id, Column column) const {
  const Row& row = At(id);
  return column == kNew ? row.newControl : row.currControl;
}

void SettingsGrid::Fill(Column column, const std::function<int32_t(int32_t)>& source, bool storeInitial) {
  for (int32_t id = 1; id <= Rows(); ++id) {
    const int32_t value = source(id);
    PutControlValue(Control(id, column), value);
    // Keeps the number the source gave, not the one the control shows: a check box given 5 reads
    // back as 1, while Initial returns 5.
    if (storeInitial) initial_[static_cast<size_t>(id)] = value;
  }
}

// Goes through every row even after a failure, so one pass marks all offending controls and the
// message appears once. Both limits are inclusive: with 1 to 10, 10 passes and 11 is marked. A
// number beyond 16 bits leaves as the overflow error of GetControlValue before it is compared.
bool SettingsGrid::CheckRanges() {
  bool allIn = true;
  for (int32_t id = 1; id <= Rows(); ++id) {
    const Row& row = At(id);
    const int16_t value = GetControlValue(row.newControl);
    if (row.checked && (value < row.minimum || value > row.maximum)) {
      SetBackground(row.newControl, QColor(kOutOfRangeRed, kOutOfRangeGreen, kOutOfRangeBlue));
      allIn = false;
    }
  }
  if (!allIn) {
    Toolbox37::detail::RequestBip(3, 0);
    hooks::MsgBox("One or more settings is out of range!", hooks::mbOKOnly | hooks::mbExclamation,
                  "Error - Settings Check");
  }
  return allIn;
}

// Compares numbers, not texts, so "07" and "7" count as equal.
bool SettingsGrid::Differs() const {
  for (int32_t id = 1; id <= Rows(); ++id)
    if (Value(id, kNew) != Value(id, kCurr)) return true;
  return false;
}

bool SettingsGrid::Apply(const std::function<void(int32_t, int32_t)>& set, const std::string& title) {
  for (int32_t id = 1; id <= Rows(); ++id) {
    // Reading the control happens inside the try as well, so a toolbox error from the conversion
    // is reported in the same way as a refused value.
    try {
      set(id, Value(id, kNew));
    } catch (const Toolbox37::Error& e) {
      hooks::MsgBox(e.Description(), hooks::mbOKOnly | hooks::mbExclamation, title);
      return false;
    }
  }
  return true;
}

void ReportFileSourceMissing(const std::string& title) {
  hooks::MsgBox("Not yet implemented!", hooks::mbOKOnly | hooks::mbInformation, title);
}

bool AskBeforeClosing(SettingsGrid& grid, bool loggingOn, const CloseQuestions& questions,
                      const std::function<bool()>& checkAndApply) {
  // Answering No skips checkAndApply and goes on to the logging question. Answering Yes with a
  // failed check returns false at once, so logging is not asked about.
  if (grid.Differs()) {
    Toolbox37::detail::RequestBip(1, 0);
    if (hooks::MsgBox(questions.unapplied, hooks::mbYesNo | hooks::mbQuestion, questions.title) == hooks::mrYes &&
        !checkAndApply())
      return false;
  }
  if (loggingOn &&
      hooks::MsgBox(questions.logging, hooks::mbYesNo | hooks::mbQuestion | hooks::mbDefaultButton2,
                    questions.title) != hooks::mrYes)
    return false;
  return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Debug list

DebugList::DebugList(Toolbox37::CSVList* list, QCheckBox* logging, QCheckBox* hold)
    : list_(list), logging_(logging), hold_(hold) {
  // The handlers capture this object, so it has to live as long as the list can ask for items.
  list_->QueryItem.Connect([this](int32_t item, std::string& text) {
    if (bound_) feeder_.Event_QueryItem(item, text);
  });
  QObject::connect(logging, &QCheckBox::toggled, list, Toolbox37::ui::Handler([this](bool on) {
                     if (!bound_) return;
                     feeder_.AddItem(on ? "----Logging Enabled----" : "----Logging Disabled----");
                     Repaint();
                   }));
  QObject::connect(hold, &QCheckBox::toggled, list, Toolbox37::ui::Handler([this](bool on) {
                     if (!bound_) return;
                     if (on) {
                       // The marker is added before the lock is set, and the one below after the
                       // lock is lifted, so both go in while the feeder is unlocked.
                       feeder_.AddItem("----Locked----");
                       feeder_.Locked(true);
                     } else {
                       feeder_.Locked(false);
                       feeder_.AddItem("---Unlocked---");
                     }
                     Repaint();
                   }));
}

void DebugList::Bind() {
  bound_ = false;  // an emptied list starts live, without a marker
  // If the box was ticked, this runs the toggled handler at once. The handler returns early
  // because bound_ is still false, so this line must stay before bound_ is set.
  hold_->setChecked(false);
  feeder_.Control(list_);
  feeder_.BufferSize(kLines);
  bound_ = true;
}

bool DebugList::Logging() const { return logging_->isChecked(); }

// Takes the line whatever the Logging box says. While the display is held, the line still goes to
// the feeder and only the repaint is left out.
void DebugList::Add(const std::string& line) {
  feeder_.AddItem(line);
  if (!feeder_.Locked()) Repaint();
}

// An item view paints on its viewport, so that widget is updated. The update is only scheduled,
// and several lines added in a row can share one paint.
void DebugList::Repaint() { list_->viewport()->update(); }

namespace {

// A bus library as the about box reads a program: its file (with ".so", so its date can be read), folder, version.
class LibraryAppObject : public Toolbox37::SimpleAppObject {
 public:
  // The folder is the part before the last slash: "/opt/lib/libx.so" gives "/opt/lib". The base
  // class is initialised first, so the file name is still intact there and is moved only
  // afterwards.
  LibraryAppObject(std::string file, const std::string& name, int32_t major, int32_t minor, int32_t revision)
      : SimpleAppObject(file.substr(0, file.rfind('/')), "lib" + name, name, major, minor, revision),
        file_(std::move(file)) {}
  std::string ModuleFileName() const override { return file_; }

 private:
  std::string file_;
};

}  // namespace

// Taken from the application's style, so a QApplication must exist.
QIcon LibraryIcon() { return QApplication::style()->standardIcon(QStyle::SP_DriveNetIcon); }

void ShowLibraryAbout(const void* symbol, const std::string& name, int32_t major, int32_t minor, int32_t revision) {
  // The library's file as text, exactly (none when its path has no Windows-1252 form).
  const std::string file =
      Toolbox37::detail::FromNativeName(Toolbox37::detail::NativeModuleFile(symbol)).value_or(std::string());
  LibraryAppObject app(file, name, major, minor, revision);
  Toolbox37::cls_frmUtil_About about;
  about.Show(&app, name, Toolbox37::Variant::Object(std::make_shared<QIcon>(LibraryIcon())), 2003);
}

QString YesNo(bool value) { return value ? QStringLiteral("Yes") : QStringLiteral("No"); }

QLabel* ValueLabel(QWidget* parent, const QString& name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  // The style's panel: an edge on every side (a sunken panel's right and bottom edges are the window's own light
  // colour, so the value looked cut off at the right).
  label->setFrameShape(QFrame::StyledPanel);
  label->setFrameShadow(QFrame::Sunken);
  label->setMinimumWidth(60);
  return label;
}

QCheckBox* CheckBox(QWidget* parent, const QString& name, const QString& caption, bool checked) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(name);
  box->setChecked(checked);
  return box;
}

QPushButton* Button(QWidget* parent, const QString& name, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  return button;
}

// Starts from the label's own font, so family and size stay and only the weight changes.
QLabel* Heading(QWidget* parent, const QString& text) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

}  // namespace Kelbus55::detail
