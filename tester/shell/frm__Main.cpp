/*
 * Builds the tester's main window and turns operator input into calls on the settings store, the
 * application controller and the MainWindowActions callbacks. The constructor creates pictures,
 * timers, menus and pages in that order, then stores the tagged design values that later calls
 * restore. A menu or tab click does not switch the page itself: it asks the settings store for a
 * view mode, and ApplyViewMode carries the switch out. One index, 0 to 2 for controller, cables
 * and relayboard, ties together each test's button, status panel, toolbars and to-do panel.
 * Polling begins with Active_(true) and pauses while a test runs.
 */
#include "tester/shell/frm__Main.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QGuiApplication>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "tester/common/AppContext.h"
#include "tester/common/TesterError.h"
#include "tester/common/TesterUtl.h"
#include "tester/shell/ProductionMasterReset.h"
#include "tester/shell/ProgramIcon.h"
#include "tester/shell/ShellApp.h"
#include "tester/shell/cls__Main.h"
#include "tester/shell/modToolbox37__Common.h"
#include "tester/shell/mod__Main.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil_IniFile.h"
#include "toolbox/core/clsUtil__Appl.h"
#include "toolbox/ui/CommonDialog.h"
#include "toolbox/ui/ControlModel.h"
#include "toolbox/ui/ControlWidgets.h"
#include "toolbox/ui/ListView.h"
#include "toolbox/ui/Twips.h"
#include "toolbox/ui/clsUtil_ControlsDefaults.h"
#include "toolbox/ui/clsUtil_MouseOver.h"
#include "toolbox/ui/cls_frmUtil_About.h"
#include "toolbox/ui/Handler.h"

namespace RZ5KTest {
namespace {

using Toolbox37::Variant;
using Toolbox37::ui::SSPanel;

// About 1.8 polls a second; the interval counts anew when cmdTest_Click restarts the timer after a
// test.
constexpr int kPollIntervalMs = 555;
constexpr int kDesignWidthTwips = 13200;
constexpr int kDesignHeightTwips = 8400;
constexpr int kKeyboardDisplayIntervalMs = 200;
// Colours are given as blue, green, red: C0 blue with FF green and FF red is the light yellow, and
// 0x00FFFF on the mode signs is full yellow.
constexpr int32_t kToDoHighlight = 0xC0FFFF;  // light yellow
constexpr int32_t kAboutYear = 2013;
constexpr double kInfoColumnGapTwips = 90;

const char* const kInfoRows[] = {"Controller Model", "Controller ID",       "Controller Type", "HW Revision Mask",
                                 "Testware Release", "Application Release", "Container ID"};

const char* const kTestButtonNames[] = {"cmdTestController_InUnitTest", "cmdTestCables_InUnitTest",
                                        "cmdTestRelayboard_InUnitTest"};
const char* const kTestButtonCaptions[] = {"Test  &Controller", "Test  C&ables", "Test  &Relayboard"};

// Indexed by test like the button names above. Each string becomes one label, so a sentence too
// long for a line is split by hand ("relayboard." is an entry of its own); the rows therefore
// differ in length: 3, 4 and 6 entries.
const std::vector<std::vector<const char*>> kToDoLines = {
    {"ToDo before running controller test:", "- Disconnect cables between controller and relayboard.",
     "- Apply test adapters to the connectors on the controller."},
    {"ToDo before running cable test:", "- Disconnect cables between controller and relayboard.",
     "- Apply test adapters at the end of the connection cables.", "- Be sure that the controller is tested good."},
    {"ToDo before running this test:", "- Establish ordinary connection between controller and", "relayboard.",
     "- Disconnect all low-power connectors on relayboard ", "and insert test adapters instead.",
     "- Be sure that the controller and cables are tested good."},
};

const char* const kTestLogButtons[] = {"New",          "AddItem Pass",   "AddItem Fail",   "AddItem Offline",
                                       "Show All Items", "Show Properties", "Finish Aborted", "Finish AllDone"};

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Names a control and hands it back, so that creation and naming fit in one expression. With an
// index the control is one of an array and is looked up as "name(index)", as the constructor does
// with "lblToDo_TestController(0)".
template <class T>
T* Named(T* widget, const std::string& name, std::optional<int16_t> index = {}) {
  Toolbox37::ui::SetControlName(widget, name, index);
  return widget;
}

// Common look of the panels. Bevel 1 is the resting state that SetToDoHighlight goes back to, so a
// to-do panel has to be created with the default.
SSPanel* Panel(QWidget* parent, const std::string& name, std::optional<int16_t> index, const QString& caption,
               int bevelOuter = 1) {
  auto* panel = Named(new SSPanel(parent), name, index);
  panel->SetCaption(caption);
  panel->SetBevelOuter(bevelOuter);
  panel->setAutoFillBackground(true);
  return panel;
}

// Lists in square brackets the properties whose design values are to be kept. It has to be set
// before the constructor calls Store_All; a property missing from the list has no stored value to
// count on when it is restored.
void Tag(QWidget* control, const char* properties) { Toolbox37::ui::SetProperty(control, "Tag", Variant(properties)); }

// Our own toolbar and status pictures, drawn at 16 x 16.
QIcon DrawIcon(const std::string& key) {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1));
  // The pen and brush set in a branch stay in force until changed, so the drawing order within a
  // branch matters. A key that matches no branch gives a fully transparent picture, not an error.
  if (key == "Save") {
    p.setBrush(QColor(40, 70, 160));
    p.drawRect(1, 1, 13, 13);
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 7, 5);
    p.fillRect(4, 9, 7, 5, QColor(200, 200, 200));
  } else if (key == "Print") {
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 8, 5);
    p.setBrush(QColor(150, 150, 150));
    p.drawRect(1, 6, 14, 6);
    p.setBrush(Qt::white);
    p.drawRect(4, 10, 8, 5);
  } else if (key == "ViewReport" || key == "ViewLogDetails") {
    p.setBrush(Qt::white);
    p.drawRect(2, 1, 10, 13);
    for (int y = 4; y <= 10; y += 3) p.drawLine(4, y, 10, y);
    p.setBrush(key == "ViewReport" ? QColor(255, 255, 160) : QColor(160, 220, 255));
    p.drawEllipse(QPointF(11, 11), 3.5, 3.5);
  } else if (key == "SignalStop" || key == "StopSign") {
    p.setBrush(QColor(200, 0, 0));
    p.drawEllipse(1, 1, 14, 14);
    p.fillRect(4, 7, 8, 2, Qt::white);
  } else if (key == "CommFail1") {
    p.setBrush(QColor(255, 220, 0));
    p.drawPolygon(QPolygonF({QPointF(8, 1), QPointF(15, 15), QPointF(1, 15)}));
    p.drawLine(8, 6, 8, 11);
    p.drawPoint(8, 13);
  } else if (key == "Refresh") {
    p.setPen(QPen(QColor(0, 110, 0), 2));
    // Qt counts arc angles in sixteenths of a degree: the arc starts at 60 degrees and sweeps 280,
    // which leaves an 80 degree gap at the right for the arrowhead drawn next.
    p.drawArc(3, 3, 10, 10, 60 * 16, 280 * 16);
    p.setBrush(QColor(0, 110, 0));
    p.drawPolygon(QPolygonF({QPointF(10, 1), QPointF(14, 5), QPointF(9, 6)}));
  }
  return QIcon(pixmap);
}

// Maps a report toolbar to the test type the report action expects. Toolbars 1 to 3 keep their
// number; toolbar 0 gives 0, or 4 when the gate issue test is on. RaiseSwErr must not return,
// because no value follows it.
int32_t ReportTestType(int32_t index, bool gateIssue) {
  switch (index) {
    case 0: return gateIssue ? 4 : 0;
    case 1:
    case 2:
    case 3: return index;
    default: RaiseSwErr("105656");
  }
}

// Turns a toolbar key into the action number. "Save" has no number here and would raise the error;
// MakeReportToolbar creates the buttons with that key hidden.
int32_t ReportActionOf(const std::string& key) {
  if (key == "SaveAs") return 0;
  if (key == "Print") return 1;
  if (key == "View") return 2;
  RaiseSwErr("105703");
}

}  // namespace

// Leaves the window complete but hidden, with both timers stopped; Active_ brings it to life.
// Parts that look up pictures or controls by name depend on the order below, so a new control that
// needs a stored design value belongs before Store_All.
frm__Main::frm__Main(MainWindowActions actions, const FrontPanelMaker& frontPanel)
    : actions_(std::move(actions)),
      ctrlDef_(std::make_unique<Toolbox37::clsUtil_ControlsDefaults>()),
      mouseOver_(std::make_unique<Toolbox37::clsUtil_MouseOver>()) {
  setObjectName("frm__Main");
  // Gives an empty Quit a default, so File > Exit and the window's close box work without the
  // caller supplying one.
  if (!actions_.Quit) actions_.Quit = [] { QuitApplication(); };
  setWindowTitle(Q(Utl().Appl()->AppCaption(&App())));
  setWindowIcon(ProgramIcon());

  cdlMain_ = new Toolbox37::ui::CommonDialog(this);
  cdlMain_->setObjectName("cdlMain");
  imlTestToolbars_ = new Toolbox37::ui::ImageList(this);
  imlTestToolbars_->setObjectName("imlTestToolbars");
  // The toolbars built further down fetch their pictures from this list by key, so it is filled
  // first; the same holds for the "Refresh" picture and BuildInfoColumn.
  for (const char* key : {"Save", "Print", "ViewReport", "ViewLogDetails"}) imlTestToolbars_->Add(DrawIcon(key), key);
  imlIcons_ = new Toolbox37::ui::ImageList(this);
  imlIcons_->setObjectName("imlIcons");
  for (const char* key : {"SignalStop", "CommFail1", "StopSign"}) imlIcons_->Add(DrawIcon(key), key);
  imlImagesSmall_ = new Toolbox37::ui::ImageList(this);
  imlImagesSmall_->setObjectName("imlImagesSmall");
  imlImagesSmall_->Add(DrawIcon("Refresh"), "Refresh");

  tmrMain_ = new QTimer(this);
  tmrMain_->setObjectName("tmrMain");
  tmrMain_->setInterval(kPollIntervalMs);
  connect(tmrMain_, &QTimer::timeout, this, Toolbox37::ui::Handler([this] { tmrMain_Timer(); }));
  tmrKeyboardDisplayTest_ = new QTimer(this);
  tmrKeyboardDisplayTest_->setObjectName("tmrKeyboardDisplayTest");
  // Set but not started: ApplyViewMode runs this timer while mode 1 is shown and stops it for the
  // other modes.
  tmrKeyboardDisplayTest_->setInterval(kKeyboardDisplayIntervalMs);
  connect(tmrKeyboardDisplayTest_, &QTimer::timeout, this, Toolbox37::ui::Handler([this] { tmrKeyboardDisplayTest_Timer(); }));

  BuildMenus();

  auto* central = new QWidget(this);
  auto* outer = new QVBoxLayout(central);
  auto* signs = new QHBoxLayout;
  benchSign_ = Panel(central, "pnlBenchTestModeEnabledSign", {}, "BENCH TEST MODE", 2);
  debugSign_ = Panel(central, "pnlDebugModeEnabledSign", {}, "DEBUG MODE", 2);
  for (SSPanel* sign : {benchSign_, debugSign_}) {
    sign->setToolTip("Double-click here to exit debug-mode");
    Toolbox37::ui::SetProperty(sign, "BackColor", Variant(int32_t{0x00FFFF}));
    sign->setMinimumHeight(24);
    sign->setVisible(false);
    // The panels' clicks are picked up in FilterEvent, which leaves the mode that the sign stands
    // for.
    sign->installEventFilter(this);
    signs->addWidget(sign);
  }
  outer->addLayout(signs);

  auto* body = new QHBoxLayout;
  body->addWidget(BuildInfoColumn());

  tabMain_ = Named(new Toolbox37::ui::SSTab(central), "tabMain");
  const char* pageCaptions[] = {" &1:   Functional Test    ", " &2:   Keyboard / Display Test    ", "Debug 1",
                                "Debug 2"};
  // Page number and view mode are the same number. The controls sit in a group box inside the page
  // and not on the page itself, so ApplyViewMode can disable the contents without touching the
  // tab.
  for (int16_t i = 0; i < 4; ++i) {
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    auto* frame = Named(new QGroupBox(page), "fra_TabMainContainer", i);
    frame->setFlat(true);
    pageLayout->addWidget(frame);
    fraTabMainContainer_[i] = frame;
    tabMain_->addTab(page, pageCaptions[i]);
  }
  auto* testPage = new QVBoxLayout(fraTabMainContainer_[0]);
  testPage->addWidget(BuildTestPage());
  auto* page1 = new QVBoxLayout(fraTabMainContainer_[1]);
  // The maker may be empty; frontPanel_ then stays null and its users check for that. It runs once
  // the frame has its layout but before the stretch and the toolbar are added, so what it adds to
  // that layout stands above them.
  if (frontPanel) frontPanel_ = frontPanel(*this, fraTabMainContainer_[1]);
  tlbTestReport_[3] = MakeReportToolbar(3);
  auto* page1Bar = new QHBoxLayout;
  page1Bar->addStretch();
  page1Bar->addWidget(tlbTestReport_[3]);
  page1->addStretch();
  page1->addLayout(page1Bar);
  BuildDebugPage(fraTabMainContainer_[3]);
  // tabBarClicked reports the operator's clicks, not page changes made by setCurrentIndex, so
  // ApplyViewMode and Active_ can switch pages without a request going back to the settings store.
  connect(tabMain_->tabBar(), &QTabBar::tabBarClicked, this, Toolbox37::ui::Handler([this](int index) { OnTabClicked(index); }));
  body->addWidget(tabMain_, 1);
  outer->addLayout(body, 1);
  setCentralWidget(central);

  mouseOver_->MouseOverChange.Connect([this](bool moveOut, QWidget* control) { MouseOver_MouseOverChange(moveOut, control); });

  // The design values that other parts put back.
  Tag(lsvControllerInfo_, "[ForeColor]");
  for (int i = 0; i < 3; ++i) {
    // Both properties are listed because RestoreTestStatus puts both back: the resting colour and
    // the dashes shown before a test has a result.
    Tag(pnlTestStatus_[i], "[BackColor, Caption]");
    Tag(pnlToDo_[i], "[BackColor]");
  }
  if (auto* label = findChild<QLabel*>("lblToDo_TestController(0)")) Tag(label, "[ForeColor]");
  // Runs after the last control is created and tagged and before anything changes a colour or
  // caption, so what it stores is the design state.
  ctrlDef_->Store_All(this);
  // The design size is also the smallest: below it the content is cut (never above the screen's free area).
  QSize design(Toolbox37::ui::ToPixelsX(kDesignWidthTwips), Toolbox37::ui::ToPixelsY(kDesignHeightTwips));
  if (QScreen* screen = QGuiApplication::primaryScreen()) design = design.boundedTo(screen->availableSize());
  // At 96 dpi a pixel is 15 twips, so the design is 880 x 560 pixels before the screen limit.
  // Where the layout needs more than that, its own minimum wins, and Qt then holds the resize
  // below to it.
  setMinimumSize(design.expandedTo(minimumSizeHint()));
  resize(design);
}

frm__Main::~frm__Main() {
  // Runs while the child widgets still exist, as Qt deletes them later, in the base class
  // destructor. Stopping the timers and dropping mouseOver_ here means that neither can call back
  // into a window that is being taken apart.
  tmrMain_->stop();
  tmrKeyboardDisplayTest_->stop();
  mouseOver_.reset();
}

void frm__Main::BuildMenus() {
  QMenuBar* bar = menuBar();
  // Returns the action so that the caller can add a shortcut or connect it. The object name is
  // more than a label: DevelopmentSignsVisible finds its items by it.
  auto item = [](QMenu* menu, const char* caption, const char* name, bool visible = true, bool enabled = true) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setVisible(visible);
    action->setEnabled(enabled);
    return action;
  };
  auto separator = [](QMenu* menu, const char* name, bool visible = true) {
    QAction* action = menu->addSeparator();
    action->setObjectName(name);
    action->setVisible(visible);
    return action;
  };

  mnuFile_ = bar->addMenu("&File");
  mnuFile_->setObjectName("mnuFile");
  QAction* settings = item(mnuFile_, "&Settings...", "mnuSettings");
  settings->setShortcut(QKeySequence("Ctrl+S"));
  connect(settings, &QAction::triggered, this, Toolbox37::ui::Handler([] { MainApp().Settings().Show_(-1); }));
  connect(item(mnuFile_, "S&ave Settings", "mnuSaveSettings", false), &QAction::triggered, this, Toolbox37::ui::Handler([this] {
    if (actions_.SaveSettings) actions_.SaveSettings();
  }));
  separator(mnuFile_, "mnuSep0_File");
  item(mnuFile_, "&Print Report...", "mnuPrintReport", false);
  separator(mnuFile_, "mnuSep1_File", false);
  QAction* exit = item(mnuFile_, "E&xit", "mnuExit");
  exit->setShortcut(QKeySequence("Ctrl+Q"));
  connect(exit, &QAction::triggered, this, Toolbox37::ui::Handler([this] { mnuExit_Click(); }));

  QMenu* view = bar->addMenu("&View");
  view->setObjectName("mnuView");
  const char* modes[] = {"&Functional Test", "&Keyboard/Display Test", "&Bench Test w/ TestStand", "&Debug"};
  // Modes 0 and 1 are offered to the operator; 2 and 3 are created hidden, disabled and
  // unconnected. All four are still needed, because ApplyViewMode sets the check mark of each by
  // its number.
  for (int16_t i = 0; i < 4; ++i) {
    QAction* mode = view->addAction(modes[i]);
    mode->setObjectName(QString("mnuViewMode(%1)").arg(i));
    // Qt toggles a checkable item by itself on a click, so the marks are right only after
    // ApplyViewMode has set all four from the mode.
    mode->setCheckable(true);
    mode->setVisible(i < 2);
    mode->setEnabled(i < 2);
    if (i < 2) connect(mode, &QAction::triggered, this, Toolbox37::ui::Handler([this, i] { mnuViewMode_Click(i); }));
    mnuViewMode_[i] = mode;
  }
  separator(view, "mnuSep_DebugIO", false);
  item(view, "&Debug I/O...", "mnuDebugIO", false, false);

  mnuTools_ = bar->addMenu("&Tools");
  mnuTools_->setObjectName("mnuTools");
  QAction* explorer = item(mnuTools_, "Report &Explorer...", "mnuReportExplorer");
  explorer->setShortcut(QKeySequence("Ctrl+E"));
  connect(explorer, &QAction::triggered, this, Toolbox37::ui::Handler([this] { ShowReportExplorer(); }));
  separator(mnuTools_, "mnu_Sep_Tools", false);
  item(mnuTools_, "Debug M&emory...", "mnuTools_DebugMemory", false);
  QMenu* debugApp = mnuTools_->addMenu("&Debug Application");
  debugApp->setObjectName("mnuDebugApplicationMenu");
  // A submenu is two objects, the QMenu and the action that shows it in its parent. The action
  // gets the name that DevelopmentSignsVisible looks for, since hiding the entry has to be done on
  // the action.
  debugApp->menuAction()->setObjectName("mnuDebugApplication");
  debugApp->menuAction()->setVisible(false);
  item(debugApp, "&Authorize File...", "mnuAuthorizeFile", true, false);
  connect(item(debugApp, "Remove Port I/O SYS Driver", "mnuRemovePortIOSYSdriver"), &QAction::triggered, this,
          Toolbox37::ui::Handler([this] {
            if (actions_.RemovePortIOSysDriver) actions_.RemovePortIOSysDriver();
          }));
  // Kept in a member because BenchTestSignsVisible and ServiceMenuItemsVisible both switch it; the
  // later call decides whether it shows.
  mnuSepTools2_ = separator(mnuTools_, "mnu_Sep_Tools_2");
  mnuProductionMasterReset_ = item(mnuTools_, "&Production Master Reset (Only RZ-5000a Controller)",
                                   "mnuTools_ControllerProductionMasterReset");
  connect(mnuProductionMasterReset_, &QAction::triggered, this, Toolbox37::ui::Handler([this] {
    // The command object lives for this one click and takes the access object as it is at that
    // moment.
    ProductionMasterResetCommand(ShellMainApp().Access(), this).mnuTools_ControllerProductionMasterReset_Click();
  }));

  QMenu* help = bar->addMenu("&Help");
  help->setObjectName("mnuHelp");
  // The doubled "&&" draws one ampersand in the menu, where a single one would mark a shortcut
  // letter; the box title below needs no doubling.
  connect(item(help, "Downloads && Updates...", "mnuDownloadsAndUpdates", false), &QAction::triggered, this, Toolbox37::ui::Handler([] {
    Toolbox37::hooks::MsgBox("For the latest updates please visit the support page at: \nhttps://support.example.com/",
                             Toolbox37::hooks::mbOKOnly | Toolbox37::hooks::mbInformation, "Downloads & Updates");
  }));
  separator(help, "mnuSep1_Help", false);
  mnuAbout_ = item(help, "&About...", "mnuAbout");
  connect(mnuAbout_, &QAction::triggered, this, Toolbox37::ui::Handler([this] { mnuAbout_Click(); }));
}

// Returns the column without a parent; the constructor's layout takes it over and so ties its life
// to the window. The width is fixed, so widening the window benefits the tab pages.
QWidget* frm__Main::BuildInfoColumn() {
  auto* column = new QWidget;
  column->setFixedWidth(Toolbox37::ui::ToPixelsX(4800));
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* info = Panel(column, "pnl_Container", 0, "", 1);
  auto* infoLayout = new QVBoxLayout(info);
  auto* title = Panel(info, "pnl_Text", 0, "Controller Info", 2);
  title->setFixedHeight(22);
  infoLayout->addWidget(title);
  lsvControllerInfo_ = Named(new Toolbox37::ui::ListView(info), "lsvControllerInfo");
  lsvControllerInfo_->SetView(Toolbox37::ui::ListView::lvwReport);
  lsvControllerInfo_->AddHeader("Name");
  lsvControllerInfo_->AddHeader("Data");
  // The second column gets no width here, because it takes what is left of the list; Active_ works
  // that out once the window is shown.
  lsvControllerInfo_->SetHeaderWidth(1, 2000);
  lsvControllerInfo_->setMinimumHeight(170);
  infoLayout->addWidget(lsvControllerInfo_);
  auto* buttons = new QHBoxLayout;
  auto* refresh = Named(new QPushButton(info), "cmdRefreshControllerInfo");
  refresh->setIcon(imlImagesSmall_->Image(Variant("Refresh")));
  refresh->setToolTip("Refresh Controller Info");
  // The button passes true where the poll timer passes false, which is how the controller can tell
  // an operator's refresh from a routine poll.
  connect(refresh, &QPushButton::clicked, this, Toolbox37::ui::Handler([] { MainApp().UpdateMain_(true); }));
  auto* explorer = Named(new QPushButton("Report &Explorer...", info), "cmdReportExplorer");
  connect(explorer, &QPushButton::clicked, this, Toolbox37::ui::Handler([this] { ShowReportExplorer(); }));
  buttons->addWidget(refresh);
  buttons->addStretch();
  buttons->addWidget(explorer);
  infoLayout->addLayout(buttons);
  layout->addWidget(info);

  auto* line = Panel(column, "pnl_Container", 1, "", 1);
  auto* lineLayout = new QHBoxLayout(line);
  pnlLineStatus_ = Panel(line, "pnlLineStatus", {}, "", 1);
  pnlLineStatus_->setMinimumHeight(26);
  auto* port = Named(new QLabel("COM-", line), "lblSerialPort");
  // Keeps Qt from guessing whether the caption is rich text, so that it appears exactly as handed
  // to SerialPortCaption.
  port->setTextFormat(Qt::PlainText);
  // A QLabel has no clicked signal; FilterEvent recognises this one by its object name and opens
  // the settings. The logo below works the same way.
  port->installEventFilter(this);
  lineLayout->addWidget(pnlLineStatus_, 1);
  lineLayout->addWidget(port);
  layout->addWidget(line);

  layout->addStretch();
  auto* logo = Named(new QLabel(column), "imgLogo");
  logo->setFrameShape(QFrame::Box);
  logo->setAlignment(Qt::AlignCenter);
  logo->setText(Q(App().Title()));
  logo->setMinimumHeight(48);
  logo->installEventFilter(this);
  layout->addWidget(logo);
  return column;
}

// Builds one grid row per test: button, status and toolbars on the left, the to-do panel on the
// right. It relies on the toolbar pictures being loaded already.
QWidget* frm__Main::BuildTestPage() {
  auto* rows = new QWidget;
  auto* grid = new QGridLayout(rows);
  for (int16_t i = 0; i < 3; ++i) {
    auto* button = Named(new QPushButton(kTestButtonCaptions[i], rows), kTestButtonNames[i]);
    button->setMinimumSize(Toolbox37::ui::ToPixelsX(1800), Toolbox37::ui::ToPixelsY(700));
    // Without tracking, Qt sends move events only while a mouse button is held down, and
    // FilterEvent needs the plain moves to light the row.
    button->setMouseTracking(true);
    button->installEventFilter(this);
    connect(button, &QPushButton::clicked, this, Toolbox37::ui::Handler([this, i] { cmdTest_Click(i); }));
    testButtons_[i] = button;

    pnlTestStatus_[i] = Panel(rows, "pnlTestStatus", i, "-  -  -  -", 1);
    pnlTestStatus_[i]->setMinimumWidth(Toolbox37::ui::ToPixelsX(1500));

    tlbTestReport_[i] = MakeReportToolbar(i);
    tlbViewTestDetails_[i] = MakeLogToolbar(i);
    auto* bars = new QHBoxLayout;
    bars->addWidget(tlbTestReport_[i]);
    bars->addWidget(tlbViewTestDetails_[i]);
    bars->addStretch();

    pnlToDo_[i] = Panel(rows, "pnl_ToDo", i, "", 1);
    auto* toDo = new QVBoxLayout(pnlToDo_[i]);
    toDo->setSpacing(0);
    int16_t line = 0;
    for (const char* text : kToDoLines[i]) {
      auto* label = new QLabel(text, pnlToDo_[i]);
      label->setTextFormat(Qt::PlainText);
      // Only the controller row's labels are named, as "lblToDo_TestController(0)" and up; the
      // constructor finds the first by that name to tag its colour. The counter therefore advances
      // for this row alone.
      if (i == 0) Toolbox37::ui::SetControlName(label, "lblToDo_TestController", line++);
      toDo->addWidget(label);
    }
    toDo->addStretch();

    auto* left = new QVBoxLayout;
    left->addWidget(button);
    left->addWidget(pnlTestStatus_[i]);
    left->addLayout(bars);
    grid->addLayout(left, i, 0);
    grid->addWidget(pnlToDo_[i], i, 1);
  }
  // Extra width goes to the to-do panels; the buttons keep their size.
  grid->setColumnStretch(1, 1);
  return rows;
}

// Builds the report buttons for toolbars 0 to 3, the last being the keyboard/display page's. Each
// button's key is its object name and also what a click hands to tlbTestReport_ButtonClick. The
// bar stays hidden until TestReportVisible shows it.
QToolBar* frm__Main::MakeReportToolbar(int32_t index) {
  auto* bar = Named(new QToolBar, "tlbTestReport", static_cast<int16_t>(index));
  bar->setIconSize(QSize(16, 16));
  struct Button {
    const char* key;
    const char* tip;
    const char* image;
    bool shown;
  };
  // The cables toolbar has no "SaveAs"; its "Save" carries the save-as tip; it offers "View" only.
  const bool cables = index == 1;
  const std::vector<Button> buttons =
      cables ? std::vector<Button>{{"Save", "Save Report As", "Save", false},
                                   {"Print", "Print Report", "Print", false},
                                   {"View", "View Report", "ViewReport", true}}
             : std::vector<Button>{{"Save", "Save Report", "Save", false},
                                   {"SaveAs", "Save Report As", "Save", true},
                                   {"Print", "Print Report", "Print", true},
                                   {"View", "View Report", "ViewReport", true}};
  for (const Button& b : buttons) {
    QAction* action = bar->addAction(imlTestToolbars_->Image(Variant(b.image)), b.tip);
    action->setObjectName(b.key);
    action->setToolTip(b.tip);
    action->setVisible(b.shown);
    const std::string key = b.key;
    connect(action, &QAction::triggered, this, Toolbox37::ui::Handler([this, index, key] { tlbTestReport_ButtonClick(index, key); }));
  }
  bar->setVisible(false);
  return bar;
}

QToolBar* frm__Main::MakeLogToolbar(int32_t index) {
  auto* bar = Named(new QToolBar, "tlbViewTestDetails", static_cast<int16_t>(index));
  bar->setIconSize(QSize(16, 16));
  QAction* action = bar->addAction(imlTestToolbars_->Image(Variant("ViewLogDetails")), "View Log Details");
  action->setObjectName("ViewLogDetails");
  connect(action, &QAction::triggered, this, Toolbox37::ui::Handler([this, index] { tlbViewTestDetails_ButtonClick(index, "ViewLogDetails"); }));
  bar->setVisible(false);  // development mode only
  return bar;
}

// Fills the container of page 3. Its tab is disabled by Active_(true), so a click on it is turned
// away in OnTabClicked.
void frm__Main::BuildDebugPage(QWidget* page) {
  auto* layout = new QGridLayout(page);
  auto* text = Named(new QTextEdit(page), "txtTestLog");
  layout->addWidget(text, 0, 0, 1, 3);
  auto* clear = Named(new QPushButton("Clear", page), "cmdClearText");
  connect(clear, &QPushButton::clicked, text, &QTextEdit::clear);
  layout->addWidget(clear, 1, 0);
  int16_t i = 0;
  for (const char* caption : kTestLogButtons) {
    // Lays the buttons out three to a row below the Clear button: number 4 goes to row 3, column
    // 1, and the last, number 7, to row 4, column 1.
    layout->addWidget(Named(new QPushButton(caption, page), "cmdTestLog", i), 2 + i / 3, i % 3);
    ++i;
  }
  auto* candidates = Named(new QPushButton("Show All Candidates", page), "zCommand4");
  connect(candidates, &QPushButton::clicked, this, Toolbox37::ui::Handler([this] { ctrlDef_->xShowAllCandidates(this); }));
  layout->addWidget(candidates, 6, 0);
  layout->addWidget(Panel(page, "pnl_Text", 1, "Unique", 1), 6, 1);
  layout->addWidget(Panel(page, "pnl_Text", 2, "Duplicate", 1), 6, 2);
}

Toolbox37::clsUtil_ControlsDefaults& frm__Main::CtrlDef() { return *ctrlDef_; }

// Shows and starts the window, or hides and stops it. In both cases page 0 comes to the front and
// the info list gets its row names, so the view mode is left to the settings store and not set
// here.
void frm__Main::Active_(bool Value_I) {
  mnuAbout_->setText(Q("&About " + App().Title() + "..."));
  if (Value_I) {
    // The LCD lines of page 1 in a fixed-pitch font (a page without them has nothing to set).
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (int i = 0; i < 4; ++i)
      if (auto* label = findChild<QLabel*>(QString("lblLCD(%1)").arg(i))) label->setFont(fixed);
    // The debug pages 2 and 3 are closed to clicks; ApplyViewMode can still bring them to the
    // front.
    for (int i = 0; i < tabMain_->count(); ++i) tabMain_->setTabEnabled(i, i < 2);
  }
  if (Value_I) tmrMain_->start();
  else tmrMain_->stop();
  setVisible(Value_I);
  setEnabled(Value_I);
  tabMain_->setCurrentIndex(0);
  repaint();
  for (const char* row : kInfoRows) lsvControllerInfo_->AddItem(0, row);
  const double listWidth = Toolbox37::ui::GetProperty(lsvControllerInfo_, "Width").ToDouble();
  // The second column takes the rest of the list's width less a small gap: a list 4500 twips wide
  // gives 4500 - 2000 - 90 = 2410. It needs the first column's width from BuildInfoColumn.
  lsvControllerInfo_->SetHeaderWidth(2, listWidth - lsvControllerInfo_->HeaderWidth(1) - kInfoColumnGapTwips);
}

// Uses the application's own about form if there is one, otherwise a new one that lives until this
// method ends. Without an INI file the line ends after "Ini-file: ".
void frm__Main::mnuAbout_Click() {
  auto about = ShellMainApp().AboutForm();
  if (!about) about = std::make_shared<Toolbox37::cls_frmUtil_About>();
  const auto ini = ShellMainApp().IniFile();
  about->Show(&App(), App().Title(), Variant::Object(std::make_shared<QIcon>(windowIcon())), kAboutYear,
              Variant("Ini-file: " + (ini ? ini->File() : std::string())));
}

void frm__Main::mnuExit_Click() {
  if (actions_.Quit) actions_.Quit();
}

// Passes the request on and changes nothing in the window. Modes other than 0 and 1 have no
// connected menu item, so another index means a wiring mistake and is raised as an error.
void frm__Main::mnuViewMode_Click(int16_t Index) {
  if (Index != 0 && Index != 1) Toolbox37::Raise(kTesterError, "", "Err: 160233");
  MainApp().Settings().Val_ViewMode_(Index);
}

void frm__Main::tmrMain_Timer() { MainApp().UpdateMain_(false); }

// Makes menu marks, front page, enabled container and keyboard timer agree with the mode. A mode
// outside 0 to 3 leaves every item unchecked and every container disabled, and stops the timer.
void frm__Main::ApplyViewMode(int32_t mode) {
  for (int i = 0; i < 4; ++i) mnuViewMode_[i]->setChecked(i == mode);
  for (QWidget* frame : fraTabMainContainer_) frame->setEnabled(false);
  // While this is set OnTabClicked ignores clicks, so the page change cannot come back as a new
  // request for a view mode.
  settingViewMode_ = true;
  tabMain_->setCurrentIndex(mode);
  settingViewMode_ = false;
  if (mode >= 0 && mode < 4) fraTabMainContainer_[mode]->setEnabled(true);
  if (mode == 1) {
    // The keyboard is cleared before the timer starts, so the first tick does not meet keys left
    // over from an earlier visit to the page.
    if (frontPanel_) frontPanel_->ClearKeyboard();
    tmrKeyboardDisplayTest_->start();
  } else {
    tmrKeyboardDisplayTest_->stop();
  }
}

void frm__Main::SerialPortCaption(const std::string& caption) {
  if (auto* label = findChild<QLabel*>("lblSerialPort")) label->setText(QString::fromStdString(caption));
}

void frm__Main::BenchTestSignsVisible(bool visible) {
  benchSign_->setVisible(visible);
  mnuSepTools2_->setVisible(visible);
}

// Changes visibility alone: an item that BuildMenus created disabled stays disabled when it
// appears. The named items are skipped if they are not found.
void frm__Main::DevelopmentSignsVisible(bool visible) {
  for (QToolBar* bar : tlbViewTestDetails_) bar->setVisible(visible);
  for (const char* name : {"mnuSep_DebugIO", "mnuDebugIO", "mnuDebugApplication"})
    if (auto* action = findChild<QAction*>(name)) action->setVisible(visible);
  mnuViewMode_[3]->setVisible(visible);
  debugSign_->setVisible(visible);
}

// The controller test has no switch here; its button is disabled only for the length of a run, in
// cmdTest_Click.
void frm__Main::TestButtonsEnabled(bool cablesEnabled, bool relayboardEnabled) {
  testButtons_[1]->setEnabled(cablesEnabled);
  testButtons_[2]->setEnabled(relayboardEnabled);
}

void frm__Main::PopupFileMenu() { mnuFile_->popup(QCursor::pos()); }

void frm__Main::OnTabClicked(int index) {
  // Qt reports -1 for a click beside the tabs and also reports clicks on disabled tabs, so both
  // are sorted out here before the settings store is asked.
  if (settingViewMode_ || index < 0 || !tabMain_->isTabEnabled(index)) return;
  MainApp().Settings().Val_ViewMode_(index);
}

void frm__Main::tmrKeyboardDisplayTest_Timer() {
  if (frontPanel_) frontPanel_->tmrKeyboardDisplayTest_Timer();
}

// Runs one test with its button disabled and polling stopped, so that neither a second click nor a
// poll can cut in if the test lets events through. The button is looked up first: a bad index
// throws before the timer is touched.
void frm__Main::cmdTest_Click(int32_t testType) {
  QPushButton* button = testButtons_.at(testType);
  button->setEnabled(false);
  tmrMain_->stop();
  struct Restart {
    QTimer* timer;
    QPushButton* button;
    // Sits in a destructor so that polling resumes and the button comes back even when RunTest
    // leaves by an exception.
    ~Restart() {
      timer->start();
      button->setEnabled(true);
    }
  } restart{tmrMain_, button};
  if (actions_.RunTest) actions_.RunTest(testType);
}

// Checks toolbar and key before the callback is called, so it never sees an unknown pair. "Print"
// on toolbar 0 calls ReportAction(1, 0), or ReportAction(1, 4) with the gate issue test on; an
// empty callback for that question counts as no.
void frm__Main::tlbTestReport_ButtonClick(int32_t index, const std::string& key) {
  const bool gateIssue = actions_.PerformFairchildIssueTest && actions_.PerformFairchildIssueTest();
  const int32_t testType = ReportTestType(index, gateIssue);
  const int32_t action = ReportActionOf(key);
  if (actions_.ReportAction) actions_.ReportAction(action, testType);
}

void frm__Main::tlbViewTestDetails_ButtonClick(int32_t index, const std::string& key) {
  if (index < 0 || index > 2) RaiseSwErr("105637");
  if (key != "ViewLogDetails") RaiseSwErr("105646");
  if (actions_.ShowTestLogDetails) actions_.ShowTestLogDetails(index);
}

// Finds the row that belongs to the button under the pointer; leaving turns its highlight off,
// entering turns it on. A control that is not a test button is an error, since FilterEvent
// activates the watcher for those alone.
void frm__Main::MouseOver_MouseOverChange(bool MoveOut_I, QWidget* Control_I) {
  for (int32_t i = 0; i < 3; ++i)
    if (Control_I == testButtons_[i]) return SetToDoHighlight(i, !MoveOut_I);
  Toolbox37::Raise(kTesterError, "", "");
}

// Turning it off restores the colour from the stored design value, which works because the
// constructor tagged the panel's BackColor. The bevel is not in that tag and is set by hand both
// ways.
void frm__Main::SetToDoHighlight(int32_t index, bool on) {
  if (index < 0 || index > 2) RaiseSwErr("105610");
  SSPanel* panel = pnlToDo_[index];
  if (on) Toolbox37::ui::SetProperty(panel, "BackColor", Variant(kToDoHighlight));
  else ctrlDef_->Restore_SpecificControlSingleProperty(panel, "BackColor");
  panel->SetBevelOuter(on ? 2 : 1);
  panel->repaint();
}

// Reads both folders at the moment of the click, so a change made in the settings applies to the
// next opening.
void frm__Main::ShowReportExplorer() {
  ISettings& settings = MainApp().Settings();
  if (actions_.ShowReportExplorer)
    actions_.ShowReportExplorer(settings.Val_GeneralReportFolder_(), settings.Val_DefaultSaveReportAsFolder_());
}

void frm__Main::closeEvent(QCloseEvent* event) {
  // Second pass: the program is already ending and EndApp is closing the window, so the close goes
  // through. Refusing it here would queue another exit.
  if (EndAppStarted()) {
    event->accept();
    return;
  }
  // The operator's close: File > Exit, which ends the program and closes this window through EndApp. It runs
  // once this close has ended (a window cannot be closed again from inside its own close).
  event->ignore();
  // The window is the context of the queued call, so Qt drops the call if the window is destroyed
  // before it runs.
  QMetaObject::invokeMethod(this, Toolbox37::ui::Handler([this] { mnuExit_Click(); }), Qt::QueuedConnection);
}

bool frm__Main::eventFilter(QObject* watched, QEvent* event) {
  // What a handler raises is shown; the event it raised on goes no further.
  return Toolbox37::ui::Guard([&] { return FilterEvent(watched, event); }, true);
}

// Handles clicks on controls that have no click signal, plus hovering and right clicks on the test
// buttons. True means the event is used up and the control does not see it; whatever is not
// handled goes to the base class.
bool frm__Main::FilterEvent(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Null for events that are not mouse events, hence the check before the button is read further
  // down.
  auto* mouse = dynamic_cast<QMouseEvent*>(event);
  if (watched == benchSign_ && type == QEvent::MouseButtonRelease) {
    MainApp().Settings().BenchTestMode_(false);
    return true;
  }
  // Leaving debug mode takes a double click and a confirmation, whereas one click on the bench
  // test sign is enough. The event is used up even when the answer is no.
  if (watched == debugSign_ && type == QEvent::MouseButtonDblClick) {
    if (Toolbox37::hooks::MsgBox("Exit debug mode?", Toolbox37::hooks::mbYesNo | Toolbox37::hooks::mbQuestion,
                                 "Debug Mode Enabled") == Toolbox37::hooks::mrYes)
      MainApp().Settings().DevelopmentMode_(false);
    return true;
  }
  if (watched->objectName() == "lblSerialPort" && type == QEvent::MouseButtonRelease) {
    MainApp().Settings().Show_(-1);
    return true;
  }
  if (watched->objectName() == "imgLogo" && type == QEvent::MouseButtonRelease) {
    mnuAbout_Click();
    return true;
  }
  for (QPushButton* button : testButtons_) {
    if (watched != button) continue;
    // A disabled button gets no pointer events (Qt still tells it the pointer entered): it never lights its row.
    if ((type == QEvent::MouseMove || type == QEvent::Enter) && button->isEnabled()) mouseOver_->Activate(button);
    // A right press is swallowed on all three test buttons, but only the controller's opens the
    // Tools menu. A left press passes on, so the button still clicks normally.
    if (type == QEvent::MouseButtonPress && mouse && mouse->button() == Qt::RightButton) {
      if (button == testButtons_[0]) mnuTools_->popup(QCursor::pos());
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// ---- IMainWindowFace ----

void frm__Main::LineStatusVisible(bool visible) { pnlLineStatus_->setVisible(visible); }

// The range is checked by at(), so an index outside the three tests throws instead of writing to
// another object.
void frm__Main::TestStatusBackColor(int32_t index, int32_t color) {
  Toolbox37::ui::SetProperty(pnlTestStatus_.at(index), "BackColor", Variant(color));
}

void frm__Main::TestStatusCaption(int32_t index, const std::string& caption) {
  Toolbox37::ui::SetProperty(pnlTestStatus_.at(index), "Caption", Variant(caption));
}

// Undoes TestStatusBackColor and TestStatusCaption together. A further property changed on these
// panels would also have to be added to their tag in the constructor before it could be restored
// here.
void frm__Main::RestoreTestStatus(int32_t index) {
  ctrlDef_->Restore_SpecificControlSingleProperty(pnlTestStatus_.at(index), "BackColor");
  ctrlDef_->Restore_SpecificControlSingleProperty(pnlTestStatus_.at(index), "Caption");
}

// Accepts 0 to 3, one more than the status calls, because the keyboard/display page has a report
// toolbar too.
void frm__Main::TestReportVisible(int32_t index, bool visible) { tlbTestReport_.at(index)->setVisible(visible); }

// One dialog object serves every save, so each field is set anew and nothing carries over from the
// previous request. FileName goes in as the suggestion and comes back as the choice; cancelling
// gives nullopt, not an empty name.
std::optional<std::string> frm__Main::ShowSave(const SaveFileRequest& request) {
  cdlMain_->InitDir = request.InitialFolder;
  cdlMain_->FileName = request.FileName;
  cdlMain_->DialogTitle = request.DialogTitle;
  cdlMain_->Filter = request.Filter;
  cdlMain_->FilterIndex = 1;
  if (!cdlMain_->ShowSave()) return std::nullopt;
  return cdlMain_->FileName;
}

// Looks in the status list, which holds "SignalStop", "CommFail1" and "StopSign"; the toolbar
// pictures are in separate lists and are not found by this call.
QIcon frm__Main::Icon(const std::string& key) { return imlIcons_->Image(Variant(key)); }

void frm__Main::FocusControllerTest() { testButtons_[0]->setFocus(); }

// Switches the separator along with the item, so that no stray line is left at the end of the
// Tools menu.
void frm__Main::ServiceMenuItemsVisible(bool visible) {
  mnuSepTools2_->setVisible(visible);
  mnuProductionMasterReset_->setVisible(visible);
}

}  // namespace RZ5KTest
