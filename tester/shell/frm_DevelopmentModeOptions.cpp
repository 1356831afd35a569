/*
 * Builds the developer's options window and answers the program's questions about it straight from
 * the controls. Show_ creates the window once and switches the options on; a confirmed close
 * switches them off but only hides the window, so its controls can still be read. The getters fall
 * back to fixed defaults while no window exists. Clicks go the other way: the window passes them
 * to its owner's handlers, which read or change the window's controls or run the troubleshooting
 * wizard through the installed runner.
 */
#include "tester/shell/frm_DevelopmentModeOptions.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#include "tester/common/AppContext.h"
#include "tester/common/TesterUtl.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/Variant.h"
#include "toolbox/core/clsUtil__String.h"
#include "toolbox/ui/Handler.h"

namespace RZ5KTest {
namespace {

constexpr const char* kWindowName = "frm_DevelopmentModeOptions";
constexpr const char* kCaption = " Development Mode Options";
// The order is part of the interface: Selection returns the index, so 0 is "Normal", 1 "Force
// Passed" and 2 "Force Failed". A new choice belongs at the end.
const std::array<const char*, 3> kTestChoices{"Normal", "Force Passed", "Force Failed"};
const std::array<const char*, 4> kBitNames{"chkBit0", "chkBit1", "chkBit2", "chkBit3"};

QLabel* WrappedLabel(const QString& text) {
  auto* label = new QLabel(text);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  return label;
}

}  // namespace

// The window holds the controls and the owner holds the logic. It keeps a plain reference to its
// owner, which is valid throughout because the owner holds the window in a unique_ptr. The two are
// friends: the window clears the owner's optionsActive_ when it closes.
class DevelopmentModeOptionsWindow : public QWidget {
 public:
  explicit DevelopmentModeOptionsWindow(frm_DevelopmentModeOptions& owner) : owner_(owner) {
    setObjectName(kWindowName);
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);

    auto* tests = new QGroupBox("Test Execution");
    tests->setObjectName("fraTestExecution");
    auto* testGrid = new QGridLayout(tests);
    // These object names are the keys by which Selection finds the boxes; a name changed here must
    // be changed in the TestExecution_ methods too.
    const std::array<std::pair<const char*, const char*>, 3> boxes{{{"cboTests_ControllerTest", "Controller Test:"},
                                                                    {"cboTests_CableTest", "Cable Test:"},
                                                                    {"cboTests_RelayboardTest", "Relayboard Test:"}}};
    int row = 0;
    for (const auto& [name, caption] : boxes) {
      auto* box = new QComboBox;
      box->setObjectName(name);
      for (const char* choice : kTestChoices) box->addItem(choice);
      box->setCurrentIndex(0);
      testGrid->addWidget(new QLabel(caption), row, 0);
      testGrid->addWidget(box, row, 1);
      ++row;
    }

    auto* note = new QGroupBox("Note");
    note->setObjectName("fraNote");
    auto* noteLayout = new QVBoxLayout(note);
    noteLayout->addWidget(WrappedLabel("To exit 'development mode' just close this window. "));
    noteLayout->addWidget(WrappedLabel("To enable this window - and thereby 'development mode' - apply the following "
                                       "commandline argument: /DevelopmentModeEnabled"));

    auto* simulation = new QGroupBox("Controller Simulation");
    simulation->setObjectName("fraControllerSimulation");
    auto* simLayout = new QVBoxLayout(simulation);
    chkForce_ = new QCheckBox("Force Hardware Revision.");
    chkForce_->setObjectName("chkForceHardwareRevision");
    // clicked is raised by the operator's click, not by setChecked(); code that ticks the box
    // itself must call chkForceHardwareRevision_Click to bring the bit boxes into line.
    connect(chkForce_, &QCheckBox::clicked, Toolbox37::ui::Handler([this] { owner_.chkForceHardwareRevision_Click(); }));
    simLayout->addWidget(chkForce_);
    auto* bitRow = new QHBoxLayout;
    // Counts down so that Bit-3 stands leftmost, as in a written binary number, while bits_ stays
    // indexed by the bit number.
    for (int bit = 3; bit >= 0; --bit) {
      auto* chk = new QCheckBox(QString("Bit-%1").arg(bit));
      chk->setObjectName(kBitNames[bit]);
      // Bits 0 and 3 ticked make 1 + 8 = 9, the same value ForcedHardwareRevision_ returns without
      // a window; change both together.
      chk->setChecked(bit == 0 || bit == 3);
      // Matches the unticked force box; chkForceHardwareRevision_Click enables the bits later.
      chk->setEnabled(false);
      bits_[bit] = chk;
      bitRow->addWidget(chk);
    }
    bitRow->addStretch();
    simLayout->addLayout(bitRow);
    simLayout->addWidget(WrappedLabel("Hardware revision bit-3 is used to indicate that the \"Fairchild gate issue\" "
                                      "has been resolved by the service department."));
    auto* idRow = new QHBoxLayout;
    cboId_ = new QComboBox;
    cboId_->setObjectName("cboForcedControllerID");
    cboId_->setEditable(true);
    for (const std::string& id : frm_DevelopmentModeOptions::ForcedControllerIDList())
      cboId_->addItem(QString::fromStdString(id));
    // Adding the first item to an empty combo box selects it. Without this reset and the emptied
    // edit text, the first ID of the list would count as forced from the start.
    cboId_->setCurrentIndex(-1);
    cboId_->setEditText("");
    cboId_->setMinimumContentsLength(12);
    idRow->addWidget(new QLabel("Forced Controller ID:"));
    idRow->addWidget(cboId_);
    idRow->addStretch();
    simLayout->addLayout(idRow);
    simLayout->addWidget(WrappedLabel("ID's marked with an asterix are in the \"Fairchild gate issue\" range."));

    auto* misc = new QGroupBox("Misc");
    misc->setObjectName("fraMisc");
    auto* miscLayout = new QHBoxLayout(misc);
    auto* cmd = new QPushButton("Perform Offline Troubleshooting");
    cmd->setObjectName("cmdPerformOfflineTroubleshooting");
    connect(cmd, &QPushButton::clicked, Toolbox37::ui::Handler([this] { owner_.cmdPerformOfflineTroubleshooting_Click(); }));
    miscLayout->addWidget(cmd);
    miscLayout->addStretch();

    auto* left = new QVBoxLayout;
    left->addWidget(tests);
    left->addWidget(note);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(simulation);
    right->addWidget(misc);
    right->addStretch();
    // Installing this layout on the window makes the group boxes its children. Box depends on
    // that, since findChild searches only the window's own descendants.
    auto* all = new QHBoxLayout(this);
    all->addLayout(left, 1);
    all->addLayout(right, 1);
    resize(720, sizeHint().height());
  }

  // Searches nested children as well, so the combo boxes inside the group box are found; an
  // unknown name gives nullptr.
  QComboBox* Box(const char* name) const { return findChild<QComboBox*>(name); }
  QCheckBox* chkForce_ = nullptr;
  std::array<QCheckBox*, 4> bits_{};
  QComboBox* cboId_ = nullptr;

 protected:
  // The event is refused first and accepted only at the very end, so any early exit, such as the
  // answer No, leaves the window open and the options active. An accepted close hides the window
  // without destroying it, and window_ in the owner stays valid.
  void closeEvent(QCloseEvent* event) override {
    event->ignore();  // stays open unless the answer is Yes
    Toolbox37::ui::Guard([&] {
      const int32_t answer =
          Toolbox37::hooks::MsgBox("This will exit 'developer mode'.\n\nAre you sure?",
                                   Toolbox37::hooks::mbYesNo | Toolbox37::hooks::mbQuestion, "Exit Development Mode");
      if (answer != Toolbox37::hooks::mrYes) return;
      owner_.optionsActive_ = false;
      event->accept();
    });
  }

 private:
  frm_DevelopmentModeOptions& owner_;
};

// Constructor and destructor are defined here because the unique_ptr member needs the complete
// DevelopmentModeOptionsWindow, which the header only declares.
frm_DevelopmentModeOptions::frm_DevelopmentModeOptions() = default;
frm_DevelopmentModeOptions::~frm_DevelopmentModeOptions() = default;

const std::vector<std::string>& frm_DevelopmentModeOptions::ForcedControllerIDList() {
  // Built on the first call and shared afterwards, so the returned reference stays valid. The "*"
  // is part of the entry the operator sees; ForcedControllerID_ takes it off again.
  static const std::vector<std::string> list{
      "09010001",  "09010002",  "09010003",  "05280001*", "05320001*", "05340001*", "05350001*",
      "05430001*", "05450001*", "05460001*", "05490001*", "06020001*", "06030001*", "06090001*",
      "06120001*", "07070001*", "07080001*", "07090001*", "07100001*", "07140001*", "07150001*"};
  return list;
}

// Only the first call builds the window and sets the options active; later calls bring the same
// window forward with whatever its controls hold.
void frm_DevelopmentModeOptions::Show_() {
  if (!window_) {
    window_ = std::make_unique<DevelopmentModeOptionsWindow>(*this);
    optionsActive_ = true;
  }
  window_->show();
  window_->raise();
}

QWidget* frm_DevelopmentModeOptions::Window() const { return window_.get(); }

bool frm_DevelopmentModeOptions::IsForcedHardwareRevision_() { return window_ && window_->chkForce_->isChecked(); }

int16_t frm_DevelopmentModeOptions::ForcedHardwareRevision_() {
  if (!window_) return 9;  // the designed ticks
  int16_t value = 0;
  // Each ticked box sets the bit of its index: Bit-1 and Bit-3 ticked give 2 | 8 = 10, all four
  // give 15, none gives 0.
  for (int bit = 0; bit < 4; ++bit)
    if (window_->bits_[bit]->isChecked()) value = static_cast<int16_t>(value | (1 << bit));
  return value;
}

std::string frm_DevelopmentModeOptions::ForcedControllerID_() {
  if (!window_) return "";
  // Reads the edit text rather than the list index, so a typed ID counts as much as a picked one:
  // "05280001*" from the list gives "05280001".
  return Utl().Strn()->RemoveTrailing(Toolbox37::cp1252::FromQString(window_->cboId_->currentText()), "*");
}

bool frm_DevelopmentModeOptions::HardwareRevisionBit3ForcedHigh_() {
  try {
    return Toolbox37::Variant(ForcedControllerID_()).ToBool();
  } catch (const Toolbox37::Error&) {
    return false;
  }
}

// Without a window the result is 0, the same as "Normal", so no test result is forced. The name
// must be one of the three given in the window's constructor, because the box found is used
// without a check.
int32_t frm_DevelopmentModeOptions::Selection(const char* name) {
  if (!window_) return 0;
  return window_->Box(name)->currentIndex();
}

int32_t frm_DevelopmentModeOptions::TestExecution_ControllerTest() { return Selection("cboTests_ControllerTest"); }
int32_t frm_DevelopmentModeOptions::TestExecution_CableTest() { return Selection("cboTests_CableTest"); }
int32_t frm_DevelopmentModeOptions::TestExecution_RelayboardTest() { return Selection("cboTests_RelayboardTest"); }

// Only enables or greys the bit boxes; their ticks stay, so switching the force off and on again
// brings back the same pattern.
void frm_DevelopmentModeOptions::chkForceHardwareRevision_Click() {
  if (!window_) return;
  const bool on = window_->chkForce_->isChecked();
  for (int bit = 3; bit >= 0; --bit) window_->bits_[bit]->setEnabled(on);
}

void frm_DevelopmentModeOptions::cmdPerformOfflineTroubleshooting_Click() {
  if (!runner_) {
    Toolbox37::hooks::MsgBox("The offline troubleshooting wizard is not available.", Toolbox37::hooks::mbOKOnly,
                             "");
    return;
  }
  // The main window exists only with an application context; without one, the wizard runs with no
  // status line to hide.
  IMainWindowFace* face = HaveAppContext() ? &MainApp().MainWindow() : nullptr;
  if (face) face->LineStatusVisible(false);
  std::string report;
  try {
    report = runner_();
  } catch (...) {
    // The status line is hidden only while the wizard runs, so it must come back on a failure too,
    // before the error goes on to the caller.
    if (face) face->LineStatusVisible(true);
    throw;
  }
  if (face) face->LineStatusVisible(true);
  // Shown only after a run that raised no error, and with the status line already visible again.
  Toolbox37::hooks::MsgBox(report, Toolbox37::hooks::mbOKOnly, "");
}

}  // namespace RZ5KTest
