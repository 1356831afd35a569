/*
 * Loads the tester's settings from the INI file, applies them to the bus driver and the shell, and
 * lets the operator edit them in a modal dialog. SettingsEngine is the hub: direction 0 loads the
 * INI values, 1 fills the dialog, 2 takes the fields back after OK. Loading and taking back both
 * go through the Val_ setters, which correct, apply and store a value and call the shell's links.
 * The driver alone holds port and baud rate, so their getters ask it. Initialize_ comes before the
 * first Show_, because the dialog shows the texts it loads.
 */
#include "tester/shell/frm_Settings.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "kelbus/driver/Main.h"
#include "kelbus/driver/clsDriver.h"
#include "kelbus/msghandler/Main.h"
#include "tester/common/TesterUtl.h"
#include "tester/shell/ShellApp.h"
#include "tester/shell/ShellPrompts.h"
#include "tester/shell/mod__Main.h"
#include "toolbox/core/Collection.h"
#include "toolbox/core/Conversions.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/Val.h"
#include "toolbox/core/clsUtil__Conv.h"
#include "toolbox/core/clsUtil_IniFile.h"
#include "toolbox/core/clsUtil__Appl.h"
#include "toolbox/core/clsUtil__Comm.h"
#include "toolbox/core/clsUtil__File.h"
#include "toolbox/core/clsUtil__Sound.h"
#include "toolbox/ui/KeyPress.h"
#include "toolbox/ui/cls_frmUtil_FolderDialog.h"
#include "toolbox/ui/Handler.h"

namespace RZ5KTest {
namespace {

using Toolbox37::cp1252::FromQString;
using Toolbox37::cp1252::ToQString;

// Used for a missing INI entry and again when the driver refuses a rate. It must fit int16_t, as
// SettingsEngine puts it into int16_t{}: 38400 would not compile there.
constexpr int32_t kDefaultBaudrate = 19200;
constexpr char kSection[] = "Settings";

// One responder shared by all instances, made at first use. While it is empty, Show_ runs the real
// modal dialog.
frm_Settings::Responder& ShowResponder() {
  static frm_Settings::Responder responder;
  return responder;
}

// Links are optional: one that is not set is skipped, so the settings also work without a shell
// behind them.
template <class F>
void Call(const F& link) {
  if (link) link();
}
template <class F, class A>
void Call(const F& link, const A& argument) {
  if (link) link(argument);
}

// A path without its trailing "/" (the root stays "/").
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // "/data/Reports//" gives "/data/Reports"; "/" and an empty text come back unchanged.
  return path;
}

// Paths are Windows-1252 text: the system sees their native form.
bool FolderExists(const std::string& path) {
  // With the error code, is_directory reports a path it cannot reach as false instead of throwing.
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(Toolbox37::detail::NativePath(path), error);
}

// The ports among 1 to 16 that can be opened now, ascending.
std::vector<int32_t> AvailablePorts() {
  std::vector<int32_t> ports;
  auto found = Utl().Comm()->ComPortsAvailable(int16_t{0}, int16_t{16});
  for (int32_t i = 1; i <= found->Count(); ++i) ports.push_back(found->Item(i).ToLong());
  return ports;
}

// TickedPort turns this caption back into the port number, so a change of its form has to suit
// both.
std::string PortCaption(int32_t port) { return "COM-" + std::to_string(port); }

// The caption stands above the field, which takes the width the optional button leaves. Adding the
// line to the row's layout makes the row the parent, and so the owner, of field and button.
QWidget* Labelled(QWidget* parent, const char* caption, QWidget* field, QWidget* button = nullptr) {
  auto* row = new QWidget(parent);
  auto* layout = new QVBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new QLabel(caption, row));
  auto* line = new QHBoxLayout;
  line->addWidget(field, 1);
  if (button) line->addWidget(button);
  layout->addLayout(line);
  return row;
}

// A mouse press on the (disabled) "Show Details" box with Shift, Ctrl and Alt held enables it (a filter on the box
// itself sees the press even while the box is disabled).
class ShowDetailsGesture : public QObject {
 public:
  // The box is passed as parent too, so the filter lives exactly as long as the box it watches.
  ShowDetailsGesture(QCheckBox* box, QObject* parent) : QObject(parent), box_(box) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) {
      auto* press = static_cast<QMouseEvent*>(event);
      const auto held = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
      // Comparing the masked modifiers with the full set demands all three keys, while a further
      // modifier does no harm.
      if (watched == box_ && (press->modifiers() & held) == held) box_->setEnabled(true);
    }
    // The base filter returns false, so the press still goes on to the box, which may have just
    // been enabled.
    return QObject::eventFilter(watched, event);
  }

 private:
  QCheckBox* box_;
};

}  // namespace

// Only stores the three objects; nothing is read or opened before Initialize_. The INI file and
// the bus object are used without a null check and must be given, while telh may be null.
frm_Settings::frm_Settings(std::shared_ptr<Toolbox37::clsUtil_IniFile> iniFile, std::shared_ptr<Kelbus55::Main> kelbus,
                           std::shared_ptr<Telh55::Main> telh)
    : iniFile_(std::move(iniFile)), kelbus_(std::move(kelbus)), telh_(std::move(telh)) {}

frm_Settings::~frm_Settings() = default;

// Hands back the responder that was set before, so that a test can put it back when it ends.
frm_Settings::Responder frm_Settings::SetResponder(Responder responder) {
  Responder old = std::move(ShowResponder());
  ShowResponder() = std::move(responder);
  return old;
}

void frm_Settings::Initialize_() {
  // Set before the load, because loading the serial port opens the driver.
  kelbus_->Driver()->SlaveAddress(0);
  SettingsEngine(0);
  // The links called during the load ran before the folders were known, so the menu is brought up
  // to date once more at the end.
  Call(links_.EnableDisableMenuItems);
}

void frm_Settings::SettingsEngine(int32_t direction) {
  using Toolbox37::Variant;
  switch (direction) {
    case 0: {
      Toolbox37::VariantArray rates;
      for (int32_t rate : {38400, 19200, 9600, 4800, 2400, 1200, 600, 300}) rates.Items.emplace_back(rate);
      // The rate comes before the port: on a driver that is still closed this only sets the rate,
      // and the port is then opened with it further down.
      Val_Baudrate_(iniFile_
                        ->GetValue(kSection, "BaudRate", Variant(int16_t{kDefaultBaudrate}), Toolbox37::INI_IsInList_,
                                   Variant(rates))
                        .ToLong());
      Val_ViewMode_(0);
      // Any number but 0 switches the mode on. With 0 the setter is not called, so neither the
      // member nor its links are touched.
      if (iniFile_->GetValue("Configuration", "BenchTestMode", Variant(int32_t{0}), Toolbox37::INI_IsNumeric_)
              .ToDouble() != 0)
        BenchTestMode_(true);
      // The setter opens the port at once. If that fails, loading waits in an input box until a
      // port opens or the operator gives an empty answer.
      Val_SerialPort_(iniFile_
                          ->GetValue(kSection, "SerialPort", Variant(int32_t{1}), Toolbox37::INI_IsNumeric_,
                                     Variant(int32_t{1}), Variant(int32_t{16}))
                          .ToLong());
      // A missing entry reads as an empty text. The two folder setters replace that with the
      // standard folder; the two names stay empty.
      auto text = [this](const char* key) {
        return iniFile_->GetValue(kSection, key, Variant(std::string()), Toolbox37::INI_IsString_, Variant(int32_t{0}))
            .ToString();
      };
      Val_DefaultOperatorName_(text("DefaultOperatorName"));
      Val_DealerName_(text("DealerName"));
      Val_DefaultSaveReportAsFolder_(text("DefaultSaveReportAsFolder"));
      Val_GeneralReportFolder_(text("GeneralReportFolder"));
      break;
    }
    case 1:
      // The baud rate has no field in the dialog, so directions 1 and 2 leave it alone.
      FillPortList();
      Text("txtDefaultOperatorName")->setText(ToQString(defaultOperatorName_));
      Text("txtDealerName")->setText(ToQString(dealerName_));
      Text("txtDefaultSaveReportAsFolder")->setText(ToQString(defaultSaveReportAsFolder_));
      Text("txtGeneralReportFolder")->setText(ToQString(generalReportFolder_));
      break;
    case 2: {
      Toolbox37::hooks::BusyCursor(true);
      const int32_t port = TickedPort();
      // An unchanged port is skipped, because the setter would close and reopen the running
      // driver. TickedPort gives 0 when no row is ticked, and then the port stays too.
      if (port != Val_SerialPort_() && port >= 1) Val_SerialPort_(port);
      Val_DefaultOperatorName_(FromQString(Text("txtDefaultOperatorName")->text()));
      Val_DealerName_(FromQString(Text("txtDealerName")->text()));
      Val_DefaultSaveReportAsFolder_(FromQString(Text("txtDefaultSaveReportAsFolder")->text()));
      Val_GeneralReportFolder_(FromQString(Text("txtGeneralReportFolder")->text()));
      Toolbox37::hooks::BusyCursor(false);
      break;
    }
    default:
      Toolbox37::Raise(Toolbox37::UsageError, "frm_Settings", "SW-Err 173432");
  }
}

// A text that could be read as a section header is not written, so the INI file keeps its former
// entry although the member already holds the new text. The dialog refuses such texts earlier, in
// TextsAccepted.
void frm_Settings::PutText(const char* key, const std::string& value) {
  if (!Toolbox37::detail::CouldHoldSectionHeader(value)) iniFile_->PutValue(kSection, key, value);
}

void frm_Settings::Val_DefaultOperatorName_(const std::string& value) {
  defaultOperatorName_ = value;
  PutText("DefaultOperatorName", value);
  Call(links_.EnableDisableMenuItems);
}

void frm_Settings::Val_DealerName_(const std::string& value) {
  dealerName_ = value;
  PutText("DealerName", value);
}

// The program's folder loses its trailing slash before the join: "/opt/tester/" gives
// "/opt/tester/Reports".
std::string frm_Settings::StandardReportFolder() {
  return WithoutTrailingSlash(Utl().File()->UNC2Drive(App().Path())) + "/Reports";
}

// A folder that does not exist is replaced by the standard one, and the replacement is stored, so
// the old entry is gone at the next start. The standard folder is not created here;
// Val_GeneralReportFolder_ does that, and SettingsEngine calls it afterwards.
void frm_Settings::Val_DefaultSaveReportAsFolder_(const std::string& FolderSpec_I) {
  const std::string folder = WithoutTrailingSlash(FolderSpec_I);
  defaultSaveReportAsFolder_ = FolderExists(folder) ? folder : StandardReportFolder();
  PutText("DefaultSaveReportAsFolder", defaultSaveReportAsFolder_);
}

// Creates the standard folder first, even if another one is wanted, since both folder setters fall
// back on it. If it cannot be made, a message appears and both the member and the INI entry stay
// as they were.
void frm_Settings::Val_GeneralReportFolder_(const std::string& FolderSpec_I) {
  const std::string standard = StandardReportFolder();
  if (!FolderExists(standard)) {
    std::error_code error;
    std::filesystem::create_directories(Toolbox37::detail::NativePath(standard), error);
    if (error || !FolderExists(standard)) {
      // Built only for its number and description in the message; it is not thrown.
      const Toolbox37::Error failure(Toolbox37::errPathFileAccess, "Val_GeneralReportFolder_");
      Toolbox37::hooks::MsgBox(std::to_string(failure.Number()) + ": " + failure.Description(),
                               Toolbox37::hooks::mbOKOnly | Toolbox37::hooks::mbCritical,
                               "Unexpected Error - ID: 180727");
      return;
    }
  }
  const std::string folder = WithoutTrailingSlash(FolderSpec_I);
  generalReportFolder_ = FolderExists(folder) ? folder : standard;
  PutText("GeneralReportFolder", generalReportFolder_);
}

int32_t frm_Settings::Val_Baudrate_() { return kelbus_->Driver()->BaudRate(); }

void frm_Settings::Val_Baudrate_(int32_t value) {
  auto driver = kelbus_->Driver();
  // An open driver is closed for the change and opened again; a closed one stays closed.
  auto apply = [&driver](int32_t rate) {
    if (driver->Open_()) {
      driver->Open_(false);
      driver->BaudRate(rate);
      driver->Open_(true);
    } else {
      driver->BaudRate(rate);
    }
  };
  try {
    apply(value);
  } catch (const Toolbox37::Error& refused) {
    // A rate the driver does not support (300 and 600 pass the INI file's list): tell, then use the default.
    Toolbox37::hooks::MsgBox(std::to_string(refused.Number()) + ": " + refused.Description(),
                             Toolbox37::hooks::mbOKOnly | Toolbox37::hooks::mbCritical, "Error - Baudrate");
    value = kDefaultBaudrate;
    // This call stands outside the try block, so an error with the default rate reaches the
    // caller.
    apply(value);
  }
  // Stores the rate finally applied: a refused 300 is replaced by 19200 in the INI file as well.
  iniFile_->PutValue(kSection, "BaudRate", Toolbox37::Variant(value));
}

void frm_Settings::BenchTestMode_(bool value) {
  // The member is set before the links run, so a link that asks for the mode already gets the new
  // value.
  benchTestMode_ = value;
  Call(links_.UpdateTestButtons);
  Call(links_.BenchTestSigns, value);
  Call(links_.EnableDisableMenuItems);
}

void frm_Settings::DevelopmentMode_(bool value) {
  developmentMode_ = value;
  Call(links_.UpdateTestButtons);
  Call(links_.DevelopmentSigns, value);
}

// Only type 0, the error log in the support folder, is known; another number raises a usage error.
std::string frm_Settings::FileLocation_(int32_t FileType_I) {
  if (FileType_I != 0) Toolbox37::Raise(Toolbox37::UsageError, "FileLocation_", "SW-Err 105521");
  return WithoutTrailingSlash(Utl().Appl()->SupportFilePath(&App())) + "/TSysErr.log";
}

int32_t frm_Settings::Val_SerialPort_() { return kelbus_->Driver()->ComPort(); }

// The port is changed only while the driver is closed. A Toolbox37::Error from here tells
// Val_SerialPort_ that the port cannot be used.
void frm_Settings::OpenDriver(int32_t port) {
  auto driver = kelbus_->Driver();
  driver->Open_(false);
  driver->ComPort(port);
  driver->Open_(true);
}

void frm_Settings::Val_SerialPort_(int32_t port) {
  // The outer loop tries a port, the inner one asks until the answer is a number other than 0.
  // With port 2 in use, "abc" asks again at once, while "3" leaves the inner loop and is tried
  // like the first port.
  for (;;) {
    try {
      OpenDriver(port);
      break;
    } catch (const Toolbox37::Error&) {
      // Asked below.
    }
    do {
      Utl().Snd()->Bip(3);
      Toolbox37::hooks::BusyCursor(true);
      std::string list;
      for (int32_t free : AvailablePorts()) list += (list.empty() ? "" : ", ") + std::to_string(free);
      if (list.empty()) list = "<none>";
      Toolbox37::hooks::BusyCursor(false);
      const std::string answer = ShowInputBox(
          "Communication driver could not open serial port " + std::to_string(port) + "!\r\n" +
              "Maybe the port in use by another application. "
              "If so, then close the other application in order to make the port available. "
              "Alternatively, choose another port.\r\n"
              "Serial ports on this computer: " +
              list + "\r\nPlease enter serial port number.",
          "Error - Opening Serial Port", std::to_string(port));
      // An empty answer gives up: the program is told to quit, and the return skips the store
      // below, so the INI entry is unchanged.
      if (answer.empty()) {
        Toolbox37::hooks::MsgDlgRequest request;
        request.Caption = "Fatal Error - System";
        request.Icon = Toolbox37::hooks::mbCritical;
        request.Message = "Unable to set requested serialport!\r\nCorrect the problem and restart.";
        request.Details = "Procedure:  frm_Settings.SerialPort_";
        ShowMessageDlg(request);
        QuitApplication();
        return;
      }
      // The leading number of the answer, fractions rounded; what cannot be a port number asks again.
      if (!Toolbox37::detail::TryRoundToLong(Toolbox37::Val(answer), port)) port = 0;
    } while (port == 0);
  }
  // Reached only after a port has opened. The number stored and shown is the one that opened,
  // which may differ from the one the caller asked for.
  iniFile_->PutValue(kSection, "SerialPort", std::to_string(port));
  Call(links_.SerialPortLabel, PortCaption(port));
}

// Reports what the driver has in force, not what the INI file says; a 0 from the driver shows as
// an error.
std::string frm_Settings::SettingsInfo() {
  const int32_t port = Val_SerialPort_();
  const int32_t rate = Val_Baudrate_();
  return "Serial port:   " + (port == 0 ? std::string(">> Error <<") : PortCaption(port)) + "\n" +
         "Baudrate:    " + (rate == 0 ? std::string(">> Error <<") : std::to_string(rate)) + std::string(10, ' ');
}

void frm_Settings::Val_ViewMode_(int32_t ViewMode_I) {
  // A link that sets the view mode again while it is being told of a change is ignored, which
  // prevents endless recursion; the outer call's value stays.
  if (viewModeRunning_) return;
  viewModeRunning_ = true;
  viewMode_ = ViewMode_I;
  try {
    Call(links_.ViewMode, ViewMode_I);
  } catch (...) {
    // Without this reset, one failing link would make every later change of the view mode do
    // nothing.
    viewModeRunning_ = false;
    throw;
  }
  viewModeRunning_ = false;
}

void frm_Settings::Show_(int32_t Tab_I) {
  int16_t tab = Toolbox37::detail::RoundToInteger(Tab_I, "Show_");
  // The int16_t variable picks the overload taking a reference, so this does not call itself. A
  // correction of the index stays in the local copy.
  Show_(tab);
}

void frm_Settings::Show_(int16_t& TabIndex_I) {
  // The main timer is off from here until the dialog has closed. The window is built and filled
  // before it is shown, so old field contents do not appear.
  Call(links_.MainTimer, false);
  Toolbox37::hooks::BusyCursor(true);
  Window();
  // Pages count from 0 in the order BuildWindow adds them, so 2 is the Advanced page; it is
  // switched off again at each showing.
  tabMain()->setTabEnabled(2, false);
  SettingsEngine(1);
  // The index is a reference, so the caller sees a negative value turned into 0.
  if (TabIndex_I < 0) TabIndex_I = 0;
  SelectPage(TabIndex_I);
  Toolbox37::hooks::BusyCursor(false);
  // With a responder the dialog is shown without blocking, the responder works its controls, and
  // the dialog is hidden again. Otherwise exec() waits until the operator closes it.
  if (ShowResponder()) {
    window_->show();
    ShowResponder()(*this);
    window_->hide();
  } else {
    window_->exec();
  }
  Call(links_.MainTimer, true);
}

void frm_Settings::FillPortList() {
  QListWidget* list = lstSerialPort();
  // Setting check states raises itemChanged. The flag keeps OnItemChanged from taking these for
  // clicks of the operator.
  tickRunning_ = true;
  list->clear();
  std::vector<int32_t> ports = AvailablePorts();
  const int32_t current = Val_SerialPort_();
  // The port in use is held open by this program and may be missing from the free ones, so it is
  // added at the end. With 1 and 4 free and 3 in use the rows are COM-1, COM-4, COM-3.
  ports.push_back(current);
  bool ticked = false;
  for (int32_t port : ports) {
    auto* item = new QListWidgetItem(QString::fromStdString(PortCaption(port)), list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // If the port in use was also reported as free it has two rows, and only the first is ticked.
    const bool tick = !ticked && port == current;
    item->setCheckState(tick ? Qt::Checked : Qt::Unchecked);
    ticked = ticked || tick;
  }
  tickRunning_ = false;
}

// Gives the port of the first ticked row, or 0 if there is none or its caption yields no usable
// number.
int32_t frm_Settings::TickedPort() {
  QListWidget* list = lstSerialPort();
  for (int i = 0; i < list->count(); ++i) {
    if (list->item(i)->checkState() != Qt::Checked) continue;
    const Toolbox37::Variant number = Utl().Conv()->ValRev(list->item(i)->text().toStdString());
    int32_t port = 0;
    return Toolbox37::detail::TryRoundToLong(number.ToDouble(), port) ? port : 0;
  }
  return 0;
}

// Makes the check boxes act like option buttons: ticking a row clears the others, and clearing the
// ticked row is undone, so one port stays chosen. The flag stops the calls that these changes
// would raise in turn.
void frm_Settings::OnItemChanged(QListWidgetItem* item) {
  if (tickRunning_) return;
  tickRunning_ = true;
  QListWidget* list = lstSerialPort();
  if (item->checkState() == Qt::Checked) {
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i) != item) list->item(i)->setCheckState(Qt::Unchecked);
  } else {
    item->setCheckState(Qt::Checked);
  }
  tickRunning_ = false;
}

void frm_Settings::SelectPage(int32_t index) {
  if (pageRunning_) return;
  // setCurrentIndex raises currentChanged, which is connected to this method; the flag ends that
  // second call at once.
  pageRunning_ = true;
  QTabWidget* tabs = tabMain();
  tabs->setCurrentIndex(index);
  // Only the page in front is enabled. The test uses the tab widget's own index, because
  // setCurrentIndex ignores one that is out of range.
  for (int i = 0; i < tabs->count(); ++i) tabs->widget(i)->setEnabled(i == tabs->currentIndex());
  pageRunning_ = false;
}

bool frm_Settings::TextsAccepted() {
  struct Field {
    const char* box;
    const char* name;
    int32_t page;
  };
  // The page numbers follow the order in BuildWindow: 1 is Report, 3 is General. They have to
  // change with it.
  static const Field fields[] = {{"txtDefaultOperatorName", "Default Operator Name", 1},
                                 {"txtDealerName", "Dealer Name / Location", 1},
                                 {"txtDefaultSaveReportAsFolder", "Default 'Save Report As' Folder", 3},
                                 {"txtGeneralReportFolder", "General Report Folder", 3}};
  for (const Field& field : fields) {
    QLineEdit* box = Text(field.box);
    if (!Toolbox37::detail::CouldHoldSectionHeader(FromQString(box->text()))) continue;
    Toolbox37::hooks::MsgBox(std::string("'") + field.name +
                                 "' must not hold a \"[\" followed by a \"]\": the settings file could take the line "
                                 "for the start of a section.\n\nPlease change the text.",
                             Toolbox37::hooks::mbOKOnly | Toolbox37::hooks::mbExclamation, "Settings");
    // The page comes first, because a box on a disabled page cannot take the focus.
    SelectPage(field.page);
    box->setFocus();
    box->selectAll();
    return false;
  }
  return true;
}

void frm_Settings::ChooseFolder(QLineEdit* box, const std::string& prompt) {
  Toolbox37::cls_frmUtil_FolderDialog dialog;
  dialog.Text(prompt);
  dialog.Show();
  // An empty path leaves the box as it was. Only the box changes here; the folder is checked and
  // stored after OK.
  if (!dialog.Path().empty()) box->setText(ToQString(WithoutTrailingSlash(dialog.Path())));
}

QDialog* frm_Settings::Window() {
  // Built at first use and then kept, so later showings reuse the same widgets with newly filled
  // fields.
  if (!window_) BuildWindow();
  return window_.get();
}

// The controls are found by the object names given in BuildWindow; a name that differs yields
// nullptr. Each of these accessors builds the window if needed.
QTabWidget* frm_Settings::tabMain() { return Window()->findChild<QTabWidget*>("tabMain"); }
QListWidget* frm_Settings::lstSerialPort() { return Window()->findChild<QListWidget*>("lstSerialPort"); }
QLineEdit* frm_Settings::Text(const char* objectName) { return Window()->findChild<QLineEdit*>(objectName); }
QPushButton* frm_Settings::Button(const char* objectName) { return Window()->findChild<QPushButton*>(objectName); }
QCheckBox* frm_Settings::chkShowDetails() { return Window()->findChild<QCheckBox*>("chkShowDetails"); }

void frm_Settings::BuildWindow() {
  // Stored before the controls are made, so a call of Window() during the building finds this
  // dialog and does not start another.
  window_ = std::make_unique<QDialog>();
  QDialog* w = window_.get();
  w->setObjectName("frm_Settings");
  w->setWindowTitle("Settings");
  w->setModal(true);
  auto* layout = new QVBoxLayout(w);
  auto* tabs = new QTabWidget(w);
  tabs->setObjectName("tabMain");
  layout->addWidget(tabs);

  // The order of the calls fixes the page numbers that Show_ and TextsAccepted use.
  auto page = [tabs](const char* caption) {
    auto* container = new QWidget(tabs);
    container->setObjectName("fraTabContainer");
    auto* pageLayout = new QVBoxLayout(container);
    tabs->addTab(container, caption);
    return std::pair{container, pageLayout};
  };

  auto [communication, communicationLayout] = page(" &Communication  ");
  auto* ports = new QListWidget(communication);
  ports->setObjectName("lstSerialPort");
  communicationLayout->addWidget(ports, 1);
  auto* note = new QLabel(QString("Note:") + QString(29, ' ') + "Serial ports must be in the range COM 1 to COM 16.",
                          communication);
  note->setObjectName("lbl_Label");
  communicationLayout->addWidget(note);
  // The dialog is the context of the connection, so the handler ends with it. As window_ owns the
  // dialog, the captured this outlives the handler.
  QObject::connect(ports, &QListWidget::itemChanged, w, Toolbox37::ui::Handler([this](QListWidgetItem* item) { OnItemChanged(item); }));

  auto [report, reportLayout] = page(" &Report ");
  auto* operatorName = new QLineEdit(report);
  operatorName->setObjectName("txtDefaultOperatorName");
  auto* dealerName = new QLineEdit(report);
  dealerName->setObjectName("txtDealerName");
  reportLayout->addWidget(Labelled(report, "Default Operator Name:", operatorName));
  reportLayout->addWidget(Labelled(report, "Dealer Name / Location:", dealerName));
  reportLayout->addStretch(1);

  auto [advanced, advancedLayout] = page("&Advanced ");
  auto* application = new QGroupBox("Application", advanced);
  auto* applicationLayout = new QVBoxLayout(application);
  auto* details = new QCheckBox("Show Details", application);
  details->setObjectName("chkShowDetails");
  // Stays disabled until the key and mouse gesture, watched by the filter installed below, enables
  // it.
  details->setEnabled(false);
  applicationLayout->addWidget(details);
  details->installEventFilter(new ShowDetailsGesture(details, details));
  auto* drivers = new QGroupBox("Drivers", advanced);
  auto* driversLayout = new QVBoxLayout(drivers);
  auto* kelbusSetup = new QPushButton("Kelbus-driver Setup...", drivers);
  kelbusSetup->setObjectName("cmdKelbusDriverSetup");
  auto* handlerSetup = new QPushButton("Message-handler Setup...", drivers);
  handlerSetup->setObjectName("cmdMessageHandlerSetup");
  driversLayout->addWidget(kelbusSetup);
  driversLayout->addWidget(handlerSetup);
  advancedLayout->addWidget(application);
  advancedLayout->addWidget(drivers);
  advancedLayout->addStretch(1);
  QObject::connect(kelbusSetup, &QPushButton::clicked, w, Toolbox37::ui::Handler([this] {
    // The modal dialog has to go first, as it would keep the setup window from taking input.
    // Closing it this way drops the edits, because SettingsEngine(2) is not run.
    window_->hide();
    window_->reject();
    if (auto setup = kelbus_->Setup()) setup->Visible(true);
  }));
  QObject::connect(handlerSetup, &QPushButton::clicked, w, Toolbox37::ui::Handler([this] {
    if (telh_ && telh_->Setup()) telh_->Setup()->Visible(true);
  }));

  auto [general, generalLayout] = page("&General ");
  auto* saveAsFolder = new QLineEdit(general);
  saveAsFolder->setObjectName("txtDefaultSaveReportAsFolder");
  auto* saveAsButton = new QPushButton("...", general);
  saveAsButton->setObjectName("cmdDefaultSaveReportAsFolder");
  auto* generalFolder = new QLineEdit(general);
  generalFolder->setObjectName("txtGeneralReportFolder");
  auto* generalButton = new QPushButton("...", general);
  generalButton->setObjectName("cmdChangeGeneralReportFolder");
  for (QPushButton* b : {saveAsButton, generalButton}) b->setFixedWidth(32);
  generalLayout->addWidget(Labelled(general, "Default 'Save Report As' Folder:", saveAsFolder, saveAsButton));
  generalLayout->addWidget(
      Labelled(general, "General Report Folder ( for Report Explorer ):", generalFolder, generalButton));
  generalLayout->addStretch(1);
  QObject::connect(saveAsButton, &QPushButton::clicked, w, Toolbox37::ui::Handler([this, saveAsFolder] {
    ChooseFolder(saveAsFolder, "Select default 'Save Report As' folder.");
  }));
  QObject::connect(generalButton, &QPushButton::clicked, w, Toolbox37::ui::Handler([this, generalFolder] {
    ChooseFolder(generalFolder, "Select general report folder (used by Log Explorer).");
  }));
  // Connected after all pages are in place, since adding the first page already raises
  // currentChanged.
  QObject::connect(tabs, &QTabWidget::currentChanged, w, Toolbox37::ui::Handler([this](int index) { SelectPage(index); }));
  // The four texts go into the INI file and the reports: what Windows-1252 cannot hold is refused as it is typed.
  for (QLineEdit* box : {operatorName, dealerName, saveAsFolder, generalFolder})
    Toolbox37::ui::InstallCp1252KeyCheck(box);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* ok = new QPushButton("&OK", w);
  ok->setObjectName("cmdOK");
  ok->setDefault(true);
  auto* cancel = new QPushButton("&Cancel", w);
  cancel->setObjectName("cmdCancel");
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  QObject::connect(ok, &QPushButton::clicked, w, Toolbox37::ui::Handler([this] {
    // Checked before anything is applied: a refused text leaves the dialog open and all settings,
    // the port included, as they were.
    if (!TextsAccepted()) return;
    SettingsEngine(2);
    window_->accept();
  }));
  // Nothing needs undoing: the edits exist only in the fields, and the next Show_ fills those
  // again.
  QObject::connect(cancel, &QPushButton::clicked, w, Toolbox37::ui::Handler([this] { window_->reject(); }));
  // At least 460 wide, more if the note needs it: a note of 500 gives 560, one of 380 gives 460.
  w->resize(std::max(460, note->sizeHint().width() + 60), 340);
}

}  // namespace RZ5KTest
