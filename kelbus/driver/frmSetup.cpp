/*
 * Builds and runs the modeless setup window of the bus driver, which borrows a clsDriver and keeps
 * working, mostly blank, when it has none. The constructor builds the menus, three tabs and the
 * chart panel; each showing then fills the settings grid from the driver. Edited values stay in
 * the New column until an apply checks their ranges, hands them to the driver and reads the
 * current values back. After each transmission the driver's record and counters are read to update
 * the counter labels and, if logging is on, the debug list. Closing may ask questions first and
 * then only hides the window.
 */
#include "kelbus/driver/frmSetup.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "kelbus/driver/DebugLines.h"
#include "kelbus/driver/Main.h"
#include "kelbus/driver/SetupWindowSupport.h"
#include "kelbus/driver/TimingChart.h"
#include "kelbus/driver/clsDriver.h"
#include "toolbox/core/BipRequest.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Format.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil_NumPool.h"
#include "toolbox/ui/CSVList.h"
#include "toolbox/ui/Handler.h"
#include "toolbox/ui/Twips.h"

namespace Kelbus55 {

namespace hooks = Toolbox37::hooks;
using detail::SettingsGrid;

namespace {

// Title of the questions that closing the window may ask.
const char* const kCloseTitle = "Exit - Kelbus Driver Setup";

// One line of the settings grid. With maxChars 0 the range is not used and the row gets check
// boxes; otherwise maxChars is the length given to the number box, so the digits of maximum must
// fit in it, as 999 does in 3.
struct GridRow {
  const char* label;
  int maxChars;  // 0: check box
  int32_t minimum, maximum;
};
// Indexed by cdrb_SettingID.
const GridRow kRows[] = {
    {"", 0, 0, 0},
    {"Use UART buffer ( if present )", 0, 0, 0},
    {"Check CRC ( incoming data )", 0, 0, 0},
    {"Ta1 ( answer-block )", 2, 0, 99},
    {"Ta2 ( answer-block ) ", 2, 0, 99},
    {"Tac ( acknowledge ) ", 2, 0, 99},
    {"Tme ( message ) ", 2, 0, 99},
    {"Tsy ( slave-sync ) ", 2, 0, 99},
    {"Tbu ( bus-free ) ", 2, 0, 99},
    {"Tby ( byte )", 2, 0, 99},
    {"Tss ( start-sync )", 2, 0, 99},
    {"Tde ( delay )", 2, 0, 99},
    {"Tst ( start )", 2, 0, 99},
    {"Tfr ( free )", 2, 0, 99},
    {"Master address ( PC )", 3, 0, 127},
    {"Stopbits ( outgoing data )", 3, 1, 2},
    {"Stopbit prolong. delay ( usec )", 3, 0, 999},
    {"CRC scheme", 3, 0, 1},
};

// Ties a label on the Debug tab to the driver counter it shows.
struct Counter {
  const char* name;
  const char* caption;
  cdra_InfoID subject;
};
// The position in this table is also the index into counterLabels_ and snapshot_, so the table
// needs an entry for every element of those arrays, and reordering it reorders the labels on the
// tab.
const Counter kCounters[] = {
    {"lblCommandsOK", "Commands - OK:", cdra_Transm_CommandOKCount_},
    {"lblCommandsRejected", "Commands - Rejected:", cdra_Transm_CommandRejectCount_},
    {"lblCommandsError", "Commands- w/ Error:", cdra_Transm_CommandErrorCount_},
    {"lblTokensOK", "Tokens - OK:", cdra_Transm_TokenOKCount_},
    {"lblTokensRejected", "Tokens - Rejected:", cdra_Transm_TokenRejectCount_},
    {"lblTokensError", "Tokens - w/ Errors:", cdra_Transm_TokenErrorCount_},
    {"lblTokensSlaveSlave", "Tokens - Slave/Slave:", cdra_Transm_TokenSlaveSlaveCount_},
};

// Decodes the literal as Windows-1252 text, so literals passed here must be in that code page.
QString Q(const char* text) { return Toolbox37::cp1252::ToQString(text); }

}  // namespace

namespace detail {

// Duration of one character period in whole microseconds, rounded half up: the quotient is taken
// doubled, then 1 is added and the sum halved. 9600 baud gives 2084, 2085 and so 1042; 38400 baud
// gives 521, 522 and so 261, the exact value being 260.5. A rate of 0, which the driver has until
// one is set, would divide by zero and yields a question mark instead.
std::string CpInfoText(int32_t baudRate) {
  const std::string suffix = " usec. @ current baudrate";
  if (baudRate <= 0) return "?" + suffix;
  return std::to_string((int64_t{10'003'200} * 2 / baudRate + 1) / 2) + suffix;
}

// Spread of the measured tick counts as a percentage of their average: a minimum of 990, a maximum
// of 1010 and an average of 1000 give 100 * 20 / 1000, shown as 2.0%. The negated test also turns
// away an average that is not a number, so the division never sees zero or NaN.
std::string TimerAccuracyText(double minimum, double maximum, double average) {
  if (!(average > 0)) return "";
  return Toolbox37::Format(Toolbox37::Variant(100.0 * (maximum - minimum) / average), "0.0") + "%";
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------------------------
// Building

frmSetup::frmSetup(clsDriver* driver) : driver_(driver) {
  setObjectName(QStringLiteral("frmSetup"));
  setWindowTitle(QStringLiteral("Kelbus Driver Setup"));
  setWindowIcon(detail::LibraryIcon());
  BuildMenus();

  auto* central = new QWidget(this);
  auto* outer = new QVBoxLayout(central);
  auto* top = new QHBoxLayout;
  tabKelbusMain_ = new QTabWidget(central);
  tabKelbusMain_->setObjectName(QStringLiteral("tabKelbusMain"));
  // The order of these three calls fixes the tab numbers 0, 1 and 2, which TabSwitch_ and
  // RefreshCounters test for and which index fraTabContainer_.
  tabKelbusMain_->addTab(BuildSettingsTab(), QStringLiteral("  &Settings  "));
  tabKelbusMain_->addTab(BuildMiscTab(), QStringLiteral("   &Misc.    "));
  tabKelbusMain_->addTab(BuildDebugTab(), QStringLiteral("  &Debug  "));
  top->addWidget(tabKelbusMain_, 0);
  top->addWidget(BuildChartPanel(), 1);
  outer->addLayout(top, 1);

  auto* bottom = new QFrame(central);
  bottom->setFrameShape(QFrame::StyledPanel);
  auto* bottomLayout = new QHBoxLayout(bottom);
  bottomLayout->addStretch(1);
  QPushButton* cmdClose = detail::Button(bottom, QStringLiteral("cmdClose"), Q("E&xit"));
  bottomLayout->addWidget(cmdClose);
  outer->addWidget(bottom);
  setCentralWidget(central);

  connect(cmdClose, &QPushButton::clicked, this, Toolbox37::ui::Handler([this] { close(); }));
  // Connected only after the tabs and the chart panel are built. QTabWidget makes the first added
  // tab current and signals it, and TabSwitch_ would then use frames, notes and a debug list that
  // do not exist yet.
  connect(tabKelbusMain_, &QTabWidget::currentChanged, this, Toolbox37::ui::Handler([this] { TabSwitch_(); }));
  // Needs the list from the chart panel and the two check boxes from the Debug tab, so it must
  // follow both builders.
  debugList_ = std::make_unique<detail::DebugList>(vlbDebugInfo_, chkDebugLoggingEnabled_, chkHoldDisplay_);
  // The debug list lies in the panel without a layout, so the window watches the panel's resizing
  // to place the list again.
  pnlChart_->installEventFilter(this);
  resize(1010, 720);
}

frmSetup::~frmSetup() = default;

// Both Exit entries, in this menu and at the bottom of the window, go through close() and so meet
// the same questions in CloseAsked.
void frmSetup::BuildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  QAction* exit = file->addAction(QStringLiteral("E&xit"));
  exit->setObjectName(QStringLiteral("mnuExit"));
  connect(exit, &QAction::triggered, this, Toolbox37::ui::Handler([this] { close(); }));

  QMenu* options = menuBar()->addMenu(QStringLiteral("&Options"));
  const std::pair<const char*, const char*> beeps[] = {
      {"mnuBeepOnAllKelbussErrors", "Beep on error"},
      {"mnuBeepOnSlaveSlaveTransmToMaster", "Beep on slave/slave transm. to master"},
      {"mnuBeepOnSlaveSlaveTransmToOtherSlave", "Beep on slave/slave transm. to other slave"}};
  for (const auto& [name, caption] : beeps) {
    QAction* action = options->addAction(Q(caption));
    action->setObjectName(Q(name));
    // The three beep entries share this handler: they store nothing and only show the message.
    connect(action, &QAction::triggered, this, Toolbox37::ui::Handler([] {
              hooks::MsgBox("Feature not available yet", hooks::mbOKOnly | hooks::mbInformation, "Debug - Beep Option");
            }));
  }

  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  QAction* about = help->addAction(QStringLiteral("&About..."));
  about->setObjectName(QStringLiteral("mnuAbout"));
  connect(about, &QAction::triggered, this, Toolbox37::ui::Handler([] {
            detail::ShowLibraryAbout(reinterpret_cast<const void*>(&detail::CpInfoText), "Kelbus55", ModuleVersionMajor,
                                     ModuleVersionMinor, ModuleVersionRevision);
          }));
}

// Builds the New and Curr. columns from kRows and registers each pair of controls in grid_ under
// its setting id. Later steps reach the controls through the grid by that id, so the order on
// screen is free to differ from the order of the ids.
QWidget* frmSetup::BuildSettingsTab() {
  auto* frame = new QFrame;
  frame->setObjectName(QStringLiteral("fraTabContainer(0)"));
  fraTabContainer_[0] = frame;
  auto* layout = new QVBoxLayout(frame);
  auto* grid = new QGridLayout;
  grid->setVerticalSpacing(2);
  grid->addWidget(new QLabel(QStringLiteral("New "), frame), 0, 1, Qt::AlignHCenter);
  grid->addWidget(new QLabel(QStringLiteral("Curr. "), frame), 0, 2, Qt::AlignHCenter);
  // Sized by the last setting id, 17; a new setting needs a higher last id, an entry in kRows and
  // an addRow call below.
  grid_ = std::make_unique<SettingsGrid>(cdrb_SettingID_Last_);

  int gridRow = 1;
  // Adds the row of one setting and moves gridRow on. The id indexes kRows directly, so it must be
  // from 1 to 17; entry 0 is only a filler.
  auto addRow = [&](int32_t id) {
    const GridRow& r = kRows[id];
    const QString index = QStringLiteral("(%1)").arg(id);
    SettingsGrid::Row row;
    if (r.maxChars == 0) {
      auto* edit = new QCheckBox(frame);
      edit->setObjectName("chkSetting" + index);
      auto* curr = new QCheckBox(frame);
      curr->setObjectName("chkCurrSetting" + index);
      // The Curr. box only displays the driver's value, so the user must not be able to tick it.
      curr->setEnabled(false);
      row = SettingsGrid::Row{edit, curr, 0, 0, false};
    } else {
      QLineEdit* edit = detail::MakeSettingBox(frame, "txtSetting" + index, r.maxChars);
      edit->setFixedWidth(48);
      QLabel* curr = detail::ValueLabel(frame, QString());
      curr->setObjectName("lblSetting" + index);
      curr->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      curr->setMinimumWidth(48);
      // Number rows carry their range into the grid, where CheckRanges works on it before an
      // apply.
      row = SettingsGrid::Row{edit, curr, r.minimum, r.maximum, true};
    }
    grid_->SetRow(id, row);
    grid->addWidget(new QLabel(Q(r.label), frame), gridRow, 0);
    grid->addWidget(row.newControl, gridRow, 1, Qt::AlignHCenter);
    grid->addWidget(row.currControl, gridRow, 2, Qt::AlignHCenter);
    ++gridRow;
  };
  // A heading spans the three columns and uses up a grid row, so the next addRow lands below it.
  auto addHeading = [&](const char* text) { grid->addWidget(detail::Heading(frame, Q(text)), gridRow++, 0, 1, 3); };
  addHeading("Delays from slave:");
  // Ids 3 to 9 are the slave's delays, 10 to 13 the master's. The remaining ones follow under the
  // last heading, with the two check boxes, ids 1 and 2, at its end.
  for (int32_t id = 3; id <= 9; ++id) addRow(id);
  addHeading("Delays from master:");
  for (int32_t id = 10; id <= 13; ++id) addRow(id);
  addHeading("Miscellaneous:");
  for (int32_t id = 14; id <= 17; ++id) addRow(id);
  addRow(1);
  addRow(2);
  layout->addLayout(grid);

  auto* sources = new QGroupBox(QStringLiteral("Set New to:"), frame);
  auto* sourceLayout = new QHBoxLayout(sources);
  // The position of a button here is the source number that SetNewTo_ switches on: 0 Current, 1
  // Initial, 2 Default, 3 File.
  const std::pair<const char*, const char*> buttons[] = {
      {"cmdCurrent", "C&urrent"}, {"cmdInitial", "&Initial"}, {"cmdDefault", "Defaul&t"}, {"cmdFile", "Fil&e"}};
  for (int i = 0; i < 4; ++i) {
    QPushButton* b = detail::Button(sources, Q(buttons[i].first), Q(buttons[i].second));
    sourceLayout->addWidget(b);
    // i is captured by value because the click comes long after the loop has ended.
    connect(b, &QPushButton::clicked, this, Toolbox37::ui::Handler([this, i] { SetNewTo_(i); }));
  }
  layout->addWidget(sources);
  QPushButton* apply = detail::Button(frame, QStringLiteral("cmdApply"), Q("&Apply"));
  connect(apply, &QPushButton::clicked, this, Toolbox37::ui::Handler([this] { Apply_(); }));
  layout->addWidget(apply, 0, Qt::AlignRight);
  layout->addStretch(1);
  return frame;
}

// The value labels are created without values here; RefreshMisc_ fills them, except for the
// accuracy, which only a completed TestTimer_ writes.
QWidget* frmSetup::BuildMiscTab() {
  auto* frame = new QFrame;
  frame->setObjectName(QStringLiteral("fraTabContainer(1)"));
  fraTabContainer_[1] = frame;
  auto* layout = new QVBoxLayout(frame);

  auto* properties = new QGroupBox(QStringLiteral("Properties:"), frame);
  auto* pg = new QGridLayout(properties);
  lblComPort_ = detail::ValueLabel(properties, Q("lblComPort"));
  lblBaudRate_ = detail::ValueLabel(properties, Q("lblBaudRate"));
  lblSlaveAddress_ = detail::ValueLabel(properties, Q("lblSlaveAddress"));
  lblLineMode_ = detail::ValueLabel(properties, Q("lblLineMode"));
  const std::pair<const char*, QLabel*> props[] = {
      {"ComPort:", lblComPort_}, {"BaudRate:", lblBaudRate_}, {"SlaveAddress:", lblSlaveAddress_},
      {"LineMode:", lblLineMode_}};
  int row = 0;
  for (const auto& [caption, label] : props) {
    pg->addWidget(new QLabel(Q(caption), properties), row, 0);
    pg->addWidget(label, row++, 1);
  }
  auto* note = new QLabel(QStringLiteral("Properties can only be set by the application."), properties);
  note->setWordWrap(true);
  // After the loop row is 4, the first free line below the four properties.
  pg->addWidget(note, row, 0, 1, 2);
  layout->addWidget(properties);

  auto* timers = new QGroupBox(QStringLiteral("Timers:"), frame);
  auto* tg = new QGridLayout(timers);
  lblTimerTicks_ = detail::ValueLabel(timers, Q("lblTimerTicks"));
  lblAccuracy_ = detail::ValueLabel(timers, Q("lblAccuracy"));
  tg->addWidget(new QLabel(QStringLiteral("TickCount ( recv. ):"), timers), 0, 0);
  tg->addWidget(lblTimerTicks_, 0, 1);
  tg->addWidget(new QLabel(QStringLiteral("Accuracy:"), timers), 1, 0);
  tg->addWidget(lblAccuracy_, 1, 1);
  auto* timerButtons = new QHBoxLayout;
  QPushButton* test = detail::Button(timers, QStringLiteral("cmdTestTimer"), Q("&Test "));
  QPushButton* init = detail::Button(timers, QStringLiteral("cmdInitializeTimer"), Q("&Init."));
  QPushButton* refresh = detail::Button(timers, QStringLiteral("cmdRefresh"), Q("&Refresh"));
  timerButtons->addWidget(test);
  timerButtons->addWidget(init);
  timerButtons->addWidget(refresh);
  tg->addLayout(timerButtons, 2, 0, 1, 2);
  connect(test, &QPushButton::clicked, this, Toolbox37::ui::Handler([this] { TestTimer_(); }));
  connect(init, &QPushButton::clicked, this, Toolbox37::ui::Handler([this] { InitializeTimer_(); }));
  connect(refresh, &QPushButton::clicked, this, Toolbox37::ui::Handler([this] { RefreshMisc_(); }));
  layout->addWidget(timers);

  auto* misc = new QGridLayout;
  lblUsingHighResolutionTimer_ = detail::ValueLabel(frame, Q("lblUsingHighResolutionTimer"));
  lblDriverVersion_ = detail::ValueLabel(frame, Q("lblDriverVersion"));
  misc->addWidget(new QLabel(QStringLiteral("Uses high-resolution timer:"), frame), 0, 0);
  misc->addWidget(lblUsingHighResolutionTimer_, 0, 1);
  misc->addWidget(new QLabel(QStringLiteral("Driver Version:"), frame), 1, 0);
  misc->addWidget(lblDriverVersion_, 1, 1);
  layout->addLayout(misc);
  layout->addStretch(1);
  return frame;
}

// Builds the counters, the logging options and the filters for the debug list. The filter boxes
// have no handlers: AddDebugLine reads them at each transmission, so a change affects later lines
// and not those already listed.
QWidget* frmSetup::BuildDebugTab() {
  auto* frame = new QFrame;
  frame->setObjectName(QStringLiteral("fraTabContainer(2)"));
  fraTabContainer_[2] = frame;
  auto* layout = new QVBoxLayout(frame);

  auto* counters = new QGroupBox(QStringLiteral("Transm. Counters:"), frame);
  auto* cg = new QGridLayout(counters);
  for (size_t i = 0; i < counterLabels_.size(); ++i) {
    counterLabels_[i] = detail::ValueLabel(counters, Q(kCounters[i].name));
    counterLabels_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cg->addWidget(new QLabel(Q(kCounters[i].caption), counters), static_cast<int>(i), 0);
    cg->addWidget(counterLabels_[i], static_cast<int>(i), 1);
  }
  auto* setButtons = new QHBoxLayout;
  // The position is the argument of SetCounters_: 0 starts counting from zero, 1 goes back to the
  // driver's totals.
  const char* const captions[] = {"&Zero Set", "Normal"};
  for (int i = 0; i < 2; ++i) {
    QPushButton* b = detail::Button(counters, QStringLiteral("cmdSet(%1)").arg(i), Q(captions[i]));
    setButtons->addWidget(b);
    connect(b, &QPushButton::clicked, this, Toolbox37::ui::Handler([this, i] { SetCounters_(i); }));
  }
  // The buttons take the grid row just after the last counter.
  cg->addLayout(setButtons, static_cast<int>(counterLabels_.size()), 0, 1, 2);
  layout->addWidget(counters);

  auto* options = new QGroupBox(QStringLiteral("Options:"), frame);
  auto* og = new QVBoxLayout(options);
  chkDebugLoggingEnabled_ = detail::CheckBox(options, Q("chkDebugLoggingEnabled"), Q("&Logging Enabled"));
  chkHoldDisplay_ = detail::CheckBox(options, Q("chkHoldDisplay"), Q("H&old Display"));
  QPushButton* halt = detail::Button(options, QStringLiteral("cmdHalt"), Q("Halt"));
  og->addWidget(chkDebugLoggingEnabled_);
  og->addWidget(chkHoldDisplay_);
  og->addWidget(halt, 0, Qt::AlignLeft);
  connect(halt, &QPushButton::clicked, this, Toolbox37::ui::Handler([] {
            Toolbox37::detail::RequestBip(1, 0);
            hooks::MsgBox(
                "Application and Kelbuss-handler is halted!\n\nNote that this is an unusual state which can\nlead to "
                "system "
                "malfunction or breakdown.\n\nResume normal operation as soon as possible!",
                hooks::mbOKOnly | hooks::mbInformation, "Halted");
          }));
  layout->addWidget(options);

  auto* show = new QGroupBox(QStringLiteral("Show:"), frame);
  auto* sg = new QVBoxLayout(show);
  chkTransmOK_ = detail::CheckBox(show, Q("chkTransmOK"), Q("Transm. OK"), true);
  chkTransmRejected_ = detail::CheckBox(show, Q("chkTransmRejected"), Q("Transm. Rejected by Slave"), true);
  chkTransmError_ = detail::CheckBox(show, Q("chkTransmError"), Q("Transm. w/ Error"), true);
  chkTransmNoResponse_ = detail::CheckBox(show, Q("chkTransmNoResponse"), Q("Transm. w/ No Response"), true);
  chkMessageContents_ = detail::CheckBox(show, Q("chkMessageContents"), Q("Message Contents"));
  chkErrorDescriptions_ = detail::CheckBox(show, Q("chkErrorDescriptions"), Q("Error Descriptions"), true);
  for (QCheckBox* b : {chkTransmOK_, chkTransmRejected_, chkTransmError_, chkTransmNoResponse_, chkMessageContents_,
                       chkErrorDescriptions_})
    sg->addWidget(b);
  layout->addWidget(show);
  layout->addStretch(1);
  return frame;
}

// Stacks the timing chart, the notes and the CP box in a layout, and creates the debug list that
// covers them while the Debug tab is current.
QFrame* frmSetup::BuildChartPanel() {
  pnlChart_ = new QFrame;
  pnlChart_->setObjectName(QStringLiteral("pnlChart"));
  pnlChart_->setFrameShape(QFrame::StyledPanel);
  auto* layout = new QVBoxLayout(pnlChart_);
  auto* chartFrame = new QGroupBox(QStringLiteral(" Timing Chart "), pnlChart_);
  auto* chartLayout = new QVBoxLayout(chartFrame);
  chart_ = detail::MakeTimingChart(chartFrame);
  chartLayout->addWidget(chart_);
  layout->addWidget(chartFrame, 1);

  txtNotes_ = new QPlainTextEdit(pnlChart_);
  txtNotes_->setObjectName(QStringLiteral("txtNotes"));
  txtNotes_->setReadOnly(true);
  txtNotes_->setPlainText(QStringLiteral(
      "Notes:\nAll delay values are given in character-period times (CP), so they do not depend on the baud rate.\n"
      "The response delays from the slave (Ta1, Ta2, Tac, Tme, Tbu and Tsy) should normally be set to the same "
      "value."));
  txtNotes_->setMaximumHeight(90);
  layout->addWidget(txtNotes_);

  auto* cp = new QGroupBox(pnlChart_);
  fraCpInfo_ = cp;
  fraCpInfo_->setObjectName(QStringLiteral("fraCpInfo"));
  auto* cpLayout = new QHBoxLayout(cp);
  cpLayout->addWidget(new QLabel(QStringLiteral("1 CP  ="), cp));
  lblCpInfo_ = new QLabel(cp);
  lblCpInfo_->setObjectName(QStringLiteral("lblCpInfo"));
  cpLayout->addWidget(lblCpInfo_, 1);
  layout->addWidget(cp);

  // Deliberately not added to the layout: as a free child of the panel it can overlap the chart.
  // PlaceDebugList gives it its geometry and TabSwitch_ shows or hides it.
  vlbDebugInfo_ = new Toolbox37::CSVList(pnlChart_);
  vlbDebugInfo_->setObjectName(QStringLiteral("vlbDebugInfo"));
  detail::StyleDebugList(vlbDebugInfo_);
  vlbDebugInfo_->hide();
  return pnlChart_;
}

// Only looks on: the event is passed to the base class in every case, so the panel still handles
// its own resizing.
bool frmSetup::eventFilter(QObject* watched, QEvent* event) {
  if (watched == pnlChart_ && event->type() == QEvent::Resize) PlaceDebugList();
  return QMainWindow::eventFilter(watched, event);
}

// Over the chart panel: 150 twips in from its sides and 225 from its bottom; its top is the chart's, below the
// frame's title " Timing Chart " (which stays readable), at least 225 twips down.
void frmSetup::PlaceDebugList() {
  using namespace Toolbox37::ui;
  // The chart's position is translated into panel coordinates because the chart sits inside the
  // group box, not directly in the panel.
  const int top = std::max(ToPixelsY(225), chart_->mapTo(pnlChart_, QPoint(0, 0)).y());
  // The width loses 300 twips, 150 for each side, and the height loses the top offset and the
  // bottom margin. At 96 dpi, where 15 twips make a pixel, a panel of 600 by 500 with the chart at
  // y 30 gives a list at 10, 30 of 580 by 455, ending 15 pixels above the bottom.
  vlbDebugInfo_->setGeometry(ToPixelsX(150), top, pnlChart_->width() - ToPixelsX(300),
                             pnlChart_->height() - ToPixelsY(225) - top);
}

// ---------------------------------------------------------------------------------------------------------------
// Showing, tabs, refreshing

void frmSetup::ShowSetup_() {
  // A window already on screen is left as it is, so a second call does not overwrite values the
  // user has typed into New.
  if (isVisible()) return;
  show();
  tabKelbusMain_->setCurrentIndex(0);
  // Called directly because setCurrentIndex signals only a real change: if tab 0 was current
  // already, nothing else would set up the panel.
  TabSwitch_();
  // AfterTransm_ adds no lines to the debug list before it is bound.
  debugList_->Bind();
  RefreshMisc_();
  if (!driver_) return;
  auto current = [this](int32_t id) { return driver_->Setting(static_cast<cdrb_SettingID>(id)); };
  // Both columns start from the driver's present settings, so a freshly shown window has nothing
  // to apply.
  grid_->Fill(SettingsGrid::kNew, current, true);
  grid_->Fill(SettingsGrid::kCurr, current);
  // The result is not needed here; in CheckAndApply a false result stops the apply.
  grid_->CheckRanges();
  lblCpInfo_->setText(QString::fromStdString(detail::CpInfoText(driver_->BaudRate())));
}

// Brings the frames and the right-hand panel in line with the current tab. Everything is first
// disabled or hidden, then only what the tab needs is turned on, so the result does not depend on
// the tab left behind.
void frmSetup::TabSwitch_() {
  for (QFrame* f : fraTabContainer_) f->setEnabled(false);
  txtNotes_->hide();
  vlbDebugInfo_->hide();
  fraCpInfo_->hide();
  const int tab = tabKelbusMain_->currentIndex();
  if (tab == 0 || tab == 1) {
    if (tab == 1) RefreshMisc_();
    txtNotes_->show();
    fraCpInfo_->show();
  } else if (tab == 2) {
    // Counters are read and the list is placed before it appears, so the tab opens with present
    // values and the right geometry.
    RefreshCounters();
    PlaceDebugList();
    // The list overlaps its siblings in the panel and must be on top of them to be seen.
    vlbDebugInfo_->raise();
    vlbDebugInfo_->show();
  }
  tabKelbusMain_->setFocus();
  // currentIndex is -1 when there is no current tab, and the cast would turn that into a huge
  // index.
  if (tab >= 0) fraTabContainer_[static_cast<size_t>(tab)]->setEnabled(true);
}

// Rereads the driver's properties and timer data; without a driver the labels keep their text. The
// line mode appears as number and name, for example 0 - RS485.
void frmSetup::RefreshMisc_() {
  if (!driver_) return;
  lblComPort_->setText(QString::number(driver_->ComPort()));
  lblBaudRate_->setText(QString::number(driver_->BaudRate()));
  lblSlaveAddress_->setText(QString::number(driver_->SlaveAddress()));
  lblLineMode_->setText(QStringLiteral("%1 - %2")
                            .arg(static_cast<int>(driver_->LineMode()))
                            .arg(QString::fromStdString(driver_->xLineModeDescription())));
  lblTimerTicks_->setText(QString::number(driver_->Info(cdra_Misc_TimerTicks_).ToLong()));
  lblUsingHighResolutionTimer_->setText(detail::YesNo(driver_->Info(cdra_Misc_UsesHiResTimer_).ToBool()));
  lblDriverVersion_->setText(QString::fromStdString(
      Toolbox37::Utl::VersionText(ModuleVersionMajor, ModuleVersionMinor, ModuleVersionRevision)));
}

// Shows each driver counter less its snapshot: a counter of 120 with a snapshot of 100 reads 20.
// The subtraction is done in 64 bits, so the difference of two 32-bit values cannot overflow.
void frmSetup::RefreshCounters() {
  if (!driver_) return;
  const bool now = tabKelbusMain_->currentIndex() == 2;
  for (size_t i = 0; i < counterLabels_.size(); ++i) {
    const int64_t value = int64_t{driver_->Info(kCounters[i].subject).ToLong()} - snapshot_[i];
    counterLabels_[i]->setText(QString::number(value));
    // On the Debug tab the labels are painted at once, so the figures move even if the application
    // runs many transmissions without returning to its event loop.
    if (now) counterLabels_[i]->repaint();
  }
}

// Zero Set stores the present counters as the base to subtract, and Normal clears that base. The
// driver's own counters are not touched, so the application still sees the full totals.
void frmSetup::SetCounters_(int index) {
  for (size_t i = 0; i < snapshot_.size(); ++i)
    snapshot_[i] = index == 0 && driver_ ? driver_->Info(kCounters[i].subject).ToLong() : 0;
  RefreshCounters();
}

// ---------------------------------------------------------------------------------------------------------------
// Settings

void frmSetup::SetNewTo_(int source) {
  if (!driver_) return;
  // Each source changes the New column only; the driver learns of the values at the next apply.
  switch (source) {
    case 0:
      grid_->Fill(SettingsGrid::kNew, [this](int32_t id) { return driver_->Setting(static_cast<cdrb_SettingID>(id)); });
      break;
    case 1: grid_->Fill(SettingsGrid::kNew, [this](int32_t id) { return grid_->Initial(id); }); break;
    case 2:
      // The setting id goes along as the index of the Info call, which picks one default out of
      // the table.
      grid_->Fill(SettingsGrid::kNew,
                  [this](int32_t id) { return driver_->Info(cdra_Misc_DefaultSettings_, id).ToLong(); });
      break;
    // Reached by the File button, source 3: it reports and leaves New unchanged.
    default: detail::ReportFileSourceMissing(windowTitle().toStdString()); break;
  }
}

// Shared by the Apply button and the closing question. False means that there is no driver, that a
// value failed the range check, in which case nothing has been sent, or that the grid's apply
// reported failure.
bool frmSetup::CheckAndApply() {
  if (!driver_ || !grid_->CheckRanges()) return false;
  const bool applied = grid_->Apply(
      [this](int32_t id, int32_t value) {
        const auto setting = static_cast<cdrb_SettingID>(id);
        // A ticked box reads 1; a switch the driver already holds as true (-1) is not changed by it.
        if (kRows[id].maxChars == 0 && value != 0 && driver_->Setting(setting) != 0) return;
        // Number rows and cleared boxes always get here. The driver raises SettingChanged before
        // it stores a changed value, so host code can run in the middle of the apply.
        driver_->Setting(setting, value);
      },
      "Error - Apply Settings");
  // Runs after a failed apply too, so Curr. shows what the driver really holds and not what was
  // asked for.
  grid_->Fill(SettingsGrid::kCurr, [this](int32_t id) { return driver_->Setting(static_cast<cdrb_SettingID>(id)); });
  return applied;
}

void frmSetup::Apply_() { CheckAndApply(); }

// ---------------------------------------------------------------------------------------------------------------
// Timers

void frmSetup::InitializeTimer_() {
  if (!driver_) return;
  driver_->InitializeTimer();
  // The calibration gives a new tick count, which the Misc. tab must show.
  RefreshMisc_();
}

// Calibrates the receive timer eight times and shows how far the tick counts spread. Events are
// processed between rounds, so the window can be closed, lose its driver or be destroyed while
// this method is still running.
void frmSetup::TestTimer_() {
  Toolbox37::detail::RequestBip(1, 0);
  if (hooks::MsgBox("This test takes approx. 20 seconds.\n\nContinue?", hooks::mbYesNo | hooks::mbQuestion,
                    "Test Timer Accuracy") != hooks::mrYes)
    return;
  // The old result is greyed while the test runs; Restore enables the label again.
  lblAccuracy_->setEnabled(false);
  // Closing the window leaves this flag true, so without the reset a test after a reopening would
  // stop in its first round.
  timerTestCancelled_ = false;
  hooks::BusyCursor(true);
  // Turns null when the window is destroyed, which is the one thing that can still be asked once
  // this object may be gone.
  QPointer<frmSetup> self(this);
  // However the test ends (a calibration that raises too), the pointer and the label are given back.
  struct Restore {
    // Refers to self, which is declared before restore and is therefore destroyed after it.
    QPointer<frmSetup>& window;
    ~Restore() {
      hooks::BusyCursor(false);
      if (window) window->lblAccuracy_->setEnabled(true);
    }
  } restore{self};
  Toolbox37::clsUtil_NumPool pool;
  for (int round = 0; round < 8; ++round) {
    // Lets pending input through before each calibration; a close request made meanwhile takes
    // effect at the checks below.
    for (int i = 0; i < 100; ++i) QApplication::processEvents();
    // Closing the window (or losing the driver) ends the test; nothing is shown then.
    if (!self) return;
    if (timerTestCancelled_ || !driver_) break;
    driver_->InitializeTimer();
    const int32_t ticks = driver_->Info(cdra_Misc_TimerTicks_).ToLong();
    lblTimerTicks_->setText(QString::number(ticks));
    lblTimerTicks_->repaint();
    pool.AddValue(ticks);
  }
  // Only a full run of eight rounds gives a result; after a cancelled one the label keeps its
  // earlier text.
  if (pool.Count() == 8)
    lblAccuracy_->setText(QString::fromStdString(detail::TimerAccuracyText(
        pool.Minimum().ToDouble(), pool.Maximum().ToDouble(), pool.Average().ToDouble())));
}

// ---------------------------------------------------------------------------------------------------------------
// Transmissions

void frmSetup::AfterTransm_() {
  if (!driver_) return;
  // A hidden window skips the refresh; the counters are read again when the Debug tab is opened.
  if (isVisible()) RefreshCounters();
  if (debugList_->Bound() && debugList_->Logging()) AddDebugLine();
}

// Collects the driver's record of the last transmission and the state of the filter boxes, and
// lets TransmDebugLine decide on the line. It must run before the next bus cycle replaces that
// record.
void frmSetup::AddDebugLine() {
  detail::TransmLineFacts facts;
  facts.type = static_cast<cdrc_TransmType>(driver_->Info(cdra_Transm_Type_).ToLong());
  facts.commandCount = driver_->Info(cdra_Transm_CommandCount_).ToLong();
  facts.tokenCount = driver_->Info(cdra_Transm_TokenCount_).ToLong();
  facts.address = driver_->Info(cdra_Transm_Address_).ToLong();
  facts.length = driver_->Info(cdra_Transm_MessageLen_).ToLong();
  facts.error = driver_->Info(cdra_Transm_Error_).ToLong();
  facts.errorType = static_cast<cdre_TransmErrorType>(driver_->Info(cdra_Transm_ErrorType_).ToLong());
  detail::TransmLineShow show;
  show.ok = chkTransmOK_->isChecked();
  show.rejected = chkTransmRejected_->isChecked();
  show.error = chkTransmError_->isChecked();
  show.noResponse = chkTransmNoResponse_->isChecked();
  show.descriptions = chkErrorDescriptions_->isChecked();
  show.contents = chkMessageContents_->isChecked();
  // The text is fetched only when descriptions are wanted, sparing the lookup on each logged
  // transmission.
  if (show.descriptions) facts.description = driver_->TransmErrorDescription(facts.error);
  // No line comes back when the transmission is not to be shown, and then the list stays as it is.
  if (auto line = detail::TransmDebugLine(facts, show)) debugList_->Add(*line);
}

// ---------------------------------------------------------------------------------------------------------------
// Closing

void frmSetup::closeEvent(QCloseEvent* event) {
  // A question or an apply that raises keeps the window open; the error is shown.
  event->ignore();
  Toolbox37::ui::Guard([&] { CloseAsked(event); });
}

// Decides whether the window may close. A hidden window is not asked about; a visible one goes
// through the questions on unapplied settings and on running logging, with CheckAndApply handed
// over as the way to apply. Nothing is changed here until the answer allows closing, so a refusal
// leaves logging and a timer test running.
void frmSetup::CloseAsked(QCloseEvent* event) {
  if (isVisible() && grid_ &&
      !detail::AskBeforeClosing(*grid_, chkDebugLoggingEnabled_->isChecked(),
                                {"Current settings differs from new settings!\n\nApply new settings before closing?",
                                 "'Logging Enabled' ( in Debug-tab ) is on.\n\nAre you sure you want to end "
                                 "debug-logging?",
                                 kCloseTitle},
                                [this] { return CheckAndApply(); })) {
    event->ignore();
    return;
  }
  // Logging ends with the closing, so AfterTransm_ adds no lines for a closed window, and the user
  // has to tick the box again after reopening.
  chkDebugLoggingEnabled_->setChecked(false);
  // A running TestTimer_ sees this at its next check and stops without showing a result.
  timerTestCancelled_ = true;
  event->accept();  // hides: the window stays for the life of its owner
}

}  // namespace Kelbus55
