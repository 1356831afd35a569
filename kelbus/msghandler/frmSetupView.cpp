/*
 * Builds the setup window's two tabs and moves values between their controls and one handler.
 * Settings are read into a New and a Curr. column, edited in New, and written back only through
 * CheckAndApply, which the Apply button and the closing question share. After an exchange
 * AfterMsgExecute_ refreshes the counters and, while the debug list is bound and logging, turns
 * the handler's last results into text lines. ShowSetup_ relies on the controls the constructor
 * has made, and binds the list. The handler isn't owned, and a null one leaves the window usable
 * but without values.
 */
#include "kelbus/msghandler/frmSetupView.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "kelbus/driver/SetupWindowSupport.h"
#include "kelbus/msghandler/DebugLines.h"
#include "kelbus/msghandler/Main.h"
#include "kelbus/msghandler/clsHandler.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/ui/CSVList.h"
#include "toolbox/ui/Handler.h"

namespace Telh55 {

using Kelbus55::detail::SettingsGrid;
namespace ui = Kelbus55::detail;

namespace {

// Texts and upper limit of one settings row. The limit goes to the grid with the row's two boxes:
// setting 1 may go up to 9, settings 2 to 8 up to 99.
struct GridRow {
  const char* group;
  const char* label;
  int32_t maximum;
};
// Indexed by cmhd_MsgSettingsID.
const GridRow kRows[] = {
    {"", "", 0},
    {"General:", "Error =", 9},
    {"Command:", "Reject =", 99},
    {"Command:", "No Response =", 99},
    {"Token:", "Reject =", 99},
    {"Token:", "No Response =", 99},
    {"", "Pre-tokens =", 99},
    {"", "Post-tokens =", 99},
    {"", "OnError-tokens =", 99},
};

// In the order of the counter panels built in BuildDebugTab (OK, error, no response), since
// RefreshCounters pairs the two by index. The offline count therefore belongs to the no-response
// panel.
const cmhc_MsgInfoID kCounterSubjects[] = {cmhc_TransmOnlineCount_, cmhc_TransmErrorCount_, cmhc_TransmOfflineCount_};

QString Q(const char* text) { return Toolbox37::cp1252::ToQString(text); }

// The static flow chart of one exchange: pre-token, command, token and post-token, each of the first three followed
// by a retry decision, and the on-error token reached on an effective error.
class FlowChart : public QWidget {
 public:
  using QWidget::QWidget;
  // The same 445 by 250 that paintEvent divides by, so at this size the chart is drawn at scale 1.
  QSize sizeHint() const override { return {445, 250}; }
  QSize minimumSizeHint() const override { return {300, 175}; }

 protected:
  // Draws everything in fixed coordinates for a 445 by 250 area and lets the painter's scale fit
  // it to the widget. It reads no handler data, so the chart doesn't change with the settings.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setPointSizeF(7.5);
    p.setFont(font);
    const QColor ink = palette().color(QPalette::WindowText);
    // The smaller ratio keeps the proportions and avoids cutting off either side, with 1.8 as the
    // ceiling. A widget of 890 by 375 has the ratios 2.0 and 1.5 and is drawn at 1.5.
    const double scale = std::min({1.8, width() / 445.0, height() / 250.0});
    p.scale(scale, scale);

    const char* const boxes[] = {"PreToken", "MsgCommand", "MsgToken", "PostToken"};
    // The boxes start at x = 24, 129, 234 and 339, with gaps of 25 for the success arrows. The
    // last one ends at 419, inside the 445 of the design width.
    const int boxW = 80, boxH = 26, step = 105, top = 30, left = 24;
    auto arrow = [&](QPointF a, QPointF b) {
      p.drawLine(a, b);
      // Unit vector along the line, from which the head gets its length of 6 and, with the
      // perpendicular n, its width of 6. The lower bound of 1.0 prevents a division by zero when
      // both ends coincide.
      const QPointF d = (b - a) / std::max(1.0, std::hypot(b.x() - a.x(), b.y() - a.y()));
      const QPointF n(-d.y(), d.x());
      QPainterPath head;
      head.moveTo(b);
      head.lineTo(b - d * 6 + n * 3);
      head.lineTo(b - d * 6 - n * 3);
      head.closeSubpath();
      p.fillPath(head, ink);
    };
    p.setPen(ink);
    for (int i = 0; i < 4; ++i) {
      const QRect box(left + i * step, top, boxW, boxH);
      p.fillRect(box, QColor(255, 240, 210));
      p.drawRect(box);
      p.drawText(box, Qt::AlignCenter, Q(boxes[i]));
      // PostToken is the last step and gets neither a retry decision nor an arrow onwards.
      if (i < 3) {
        // Retry? decision under the box, with the reject / no-response loop back into it.
        const QPointF c(box.center().x(), top + boxH + 42);
        // The centre lies 42 below the box, at y = 98, so the diamond reaches from 82 to 114 and
        // leaves room for the arrows above and below it.
        QPolygonF diamond({c + QPointF(0, -16), c + QPointF(30, 0), c + QPointF(0, 16), c + QPointF(-30, 0)});
        p.setBrush(QColor(220, 235, 255));
        p.drawPolygon(diamond);
        // Without this reset the next pass's drawRect would fill its box with the diamond's blue,
        // over the colour fillRect has just laid down.
        p.setBrush(Qt::NoBrush);
        p.drawText(QRectF(c.x() - 30, c.y() - 8, 60, 16), Qt::AlignCenter, QStringLiteral("Retry?"));
        arrow(QPointF(c.x(), top + boxH), c + QPointF(0, -16));
        p.drawText(QRectF(box.left() - 12, top + boxH + 2, 50, 24), Qt::AlignLeft | Qt::TextWordWrap,
                   QStringLiteral("Reject /  No Resp."));
        // The retry loop: left out of the diamond, then up into the bottom of the same box, 6 to
        // the right of its left edge.
        p.drawLine(c + QPointF(-30, 0), QPointF(box.left() + 6, c.y()));
        arrow(QPointF(box.left() + 6, c.y()), QPointF(box.left() + 6, top + boxH));
        // Error: down to the effective-error path.
        arrow(c + QPointF(0, 16), QPointF(c.x(), top + boxH + 92));
        p.drawText(QPointF(c.x() + 4, c.y() + 30), QStringLiteral("Error"));
        // Success: on to the next box.
        arrow(QPointF(box.right(), top + boxH / 2.0), QPointF(box.right() + step - boxW, top + boxH / 2.0));
      }
    }
    p.drawText(QRect(left + step, 2, boxW, 20), Qt::AlignCenter, QStringLiteral("OutputData"));
    // Output data enters at the second box, MsgCommand; the InputData label below stands beside
    // the retry decision of the third, MsgToken.
    arrow(QPointF(left + step + boxW / 2.0, 18), QPointF(left + step + boxW / 2.0, top));
    p.drawText(QRect(left + 2 * step + boxW - 10, top + boxH + 46, 70, 20), Qt::AlignCenter,
               QStringLiteral("InputData"));
    // Must equal the end of the error arrows drawn in the loop (30 + 26 + 92 = 148), or they would
    // miss the line that collects them.
    const int errY = top + boxH + 92;
    p.drawLine(QPointF(left + boxW / 2.0, errY), QPointF(left + 2 * step + boxW / 2.0, errY));
    p.drawText(QPointF(left + 3 * step - 20, errY - 4), QStringLiteral("Effective  Error"));
    const QRect onError(left + 3 * step, errY + 14, boxW + 10, boxH);
    // Carries the collecting line on to the middle of the OnErrorToken box, from where the next
    // arrow drops 14 to its top edge.
    arrow(QPointF(left + 2 * step + boxW / 2.0, errY), QPointF(onError.center().x(), errY));
    arrow(QPointF(onError.center().x(), errY), QPointF(onError.center().x(), onError.top()));
    p.fillRect(onError, QColor(255, 240, 210));
    p.drawRect(onError);
    p.drawText(onError, Qt::AlignCenter, QStringLiteral("OnErrorToken"));
  }
};

}  // namespace

frmSetupView::frmSetupView(clsHandler* handler) : handler_(handler) {
  setObjectName(QStringLiteral("frmSetup"));
  setWindowTitle(QStringLiteral("MSK Handler Setup"));
  setWindowIcon(ui::LibraryIcon());
  // Qt deletes the window after an accepted close, so it must be created with new, and its holder
  // needs a pointer that notices the deletion.
  setAttribute(Qt::WA_DeleteOnClose);

  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  QAction* exit = file->addAction(QStringLiteral("E&xit"));
  exit->setObjectName(QStringLiteral("mnuExit"));
  connect(exit, &QAction::triggered, this, Toolbox37::ui::Handler([this] { close(); }));
  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  QAction* about = help->addAction(QStringLiteral("&About..."));
  about->setObjectName(QStringLiteral("mnuAbout"));
  connect(about, &QAction::triggered, this, Toolbox37::ui::Handler([] {
            ui::ShowLibraryAbout(reinterpret_cast<const void*>(&detail::ExchangeDebugLines), "Telh55",
                                 ModuleVersionMajor, ModuleVersionMinor, ModuleVersionRevision);
          }));

  auto* central = new QWidget(this);
  auto* outer = new QVBoxLayout(central);
  tabMain_ = new QTabWidget(central);
  tabMain_->setObjectName(QStringLiteral("tabMain"));
  // The tabs are added before currentChanged is connected below. Adding the first one already
  // emits that signal, and TabSwitch_ would then use debug controls that don't exist yet.
  tabMain_->addTab(BuildSettingsTab(), QStringLiteral("  &Settings  "));
  tabMain_->addTab(BuildDebugTab(), QStringLiteral("  &Debug  "));
  outer->addWidget(tabMain_, 1);

  auto* bottom = new QFrame(central);
  bottom->setFrameShape(QFrame::StyledPanel);
  auto* bottomLayout = new QHBoxLayout(bottom);
  pnlSettingFile_ = new QLabel(QStringLiteral("Setting file"), bottom);
  pnlSettingFile_->setObjectName(QStringLiteral("pnlSettingFile"));
  pnlSettingFile_->setFrameShape(QFrame::Panel);
  pnlSettingFile_->setFrameShadow(QFrame::Sunken);
  // Stays hidden until SettingFile_ brings a text that isn't empty.
  pnlSettingFile_->hide();
  bottomLayout->addWidget(pnlSettingFile_);
  bottomLayout->addStretch(1);
  QPushButton* cmdExit = ui::Button(bottom, QStringLiteral("cmdExit"), QStringLiteral("&Exit"));
  bottomLayout->addWidget(cmdExit);
  outer->addWidget(bottom);
  setCentralWidget(central);

  // The button and the menu's Exit both call close(), so they pass through the same questions in
  // closeEvent.
  connect(cmdExit, &QPushButton::clicked, this, Toolbox37::ui::Handler([this] { close(); }));
  connect(tabMain_, &QTabWidget::currentChanged, this, Toolbox37::ui::Handler([this] { TabSwitch_(); }));
  // Takes the list and the two check boxes made by BuildDebugTab, so it has to come after the tabs
  // are built.
  debugList_ = std::make_unique<ui::DebugList>(vlbDebugInfo_, chkLoggingEnabled_, chkHoldDisplay_);
  resize(880, 560);
}

// Defined here because the header only declares SettingsGrid and DebugList, and unique_ptr needs
// the complete types to delete them. As members they go before the base class deletes the child
// widgets they refer to.
frmSetupView::~frmSetupView() = default;

// Builds the flow chart, the settings grid and its buttons, but reads no values; ShowSetup_ fills
// them in. The frame has no parent until addTab takes it over.
QWidget* frmSetupView::BuildSettingsTab() {
  auto* frame = new QFrame;
  frame->setObjectName(QStringLiteral("fraTabContainer(0)"));
  // The index must match the order of the addTab calls, because TabSwitch_ uses the tab number to
  // find the frame.
  fraTabContainer_[0] = frame;
  auto* layout = new QHBoxLayout(frame);

  auto* left = new QVBoxLayout;
  left->addWidget(new FlowChart(frame), 1);
  auto* protocol = new QHBoxLayout;
  protocol->addWidget(new QLabel(QStringLiteral("Prototocol:"), frame));
  // Filled in ShowSetup_ alone, so a protocol that changes while the window is open appears at the
  // next showing.
  lblMsgProtocol_ = new QLabel(frame);
  lblMsgProtocol_->setObjectName(QStringLiteral("lblMsgProtocol"));
  protocol->addWidget(lblMsgProtocol_, 1);
  left->addLayout(protocol);
  auto* notes = new QLabel(
      QStringLiteral(
          "Notes:\nA reject happens when a slave is not ready to answer a request. This is legal, and there is no upper "
          "limit on the reject retry counts.\nA missing response is not legal, but occurs now and then with some "
          "devices: the no-response value should ideally be 0, but 1 or 2 may be needed to avoid error or offline "
          "indications.\nThe error retry value should normally be 0."),
      frame);
  notes->setWordWrap(true);
  notes->setFrameShape(QFrame::StyledPanel);
  left->addWidget(notes);
  layout->addLayout(left, 1);

  auto* right = new QVBoxLayout;
  auto* grid = new QGridLayout;
  grid->setVerticalSpacing(2);
  grid->addWidget(new QLabel(QStringLiteral("New  "), frame), 0, 2, Qt::AlignHCenter);
  grid->addWidget(new QLabel(QStringLiteral("Curr.  "), frame), 0, 3, Qt::AlignHCenter);
  grid_ = std::make_unique<SettingsGrid>(cmhd_MsgSettingsID_Last_);
  int gridRow = 1;
  const char* lastGroup = "";
  // The id is also the index into kRows, so a new setting needs an entry there. Layout rows run
  // ahead of the ids because of the headings: titles in row 0, a heading in row 1, settings 1 to 5
  // in rows 2 to 6, the second heading in row 7 and settings 6 to 8 in rows 8 to 10.
  for (int32_t id = 1; id <= cmhd_MsgSettingsID_Last_; ++id) {
    if (id == 1 || id == 6)
      grid->addWidget(ui::Heading(frame, id == 1 ? QStringLiteral("Retry Counts ( max ):")
                                                 : QStringLiteral("Add. Tokens ( counts ):")),
                      gridRow++, 0, 1, 4);
    const GridRow& r = kRows[id];
    const QString index = QStringLiteral("(%1)").arg(id);
    QLineEdit* edit = ui::MakeSettingBox(frame, "txtSetting" + index, 4);
    edit->setFixedWidth(52);
    QLabel* curr = ui::ValueLabel(frame, "lblSetting" + index);
    curr->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    curr->setMinimumWidth(52);
    grid_->SetRow(id, SettingsGrid::Row{edit, curr, 0, r.maximum, true});
    // Writes a group name only where it changes: "Command:" stands beside setting 2 and is left
    // out beside 3. Going through string_view compares the characters; two plain pointers would
    // compare addresses.
    if (std::string_view(r.group) != lastGroup) grid->addWidget(new QLabel(Q(r.group), frame), gridRow, 0);
    lastGroup = r.group;
    grid->addWidget(new QLabel(Q(r.label), frame), gridRow, 1, Qt::AlignRight);
    grid->addWidget(edit, gridRow, 2);
    grid->addWidget(curr, gridRow, 3);
    ++gridRow;
  }
  right->addLayout(grid);
  auto* sources = new QGroupBox(QStringLiteral("Set New to:"), frame);
  auto* sourceLayout = new QGridLayout(sources);
  const std::pair<const char*, const char*> buttons[] = {
      {"cmdFile", "Fil&e"}, {"cmdInitial", "&Initial"}, {"cmdCurrent", "C&urrent"}, {"cmdDefault", "Defaul&t"}};
  // Translates button order into the source numbers of SetNewTo_: the third button, cmdCurrent,
  // passes 0 and the first, cmdFile, passes 3. Both arrays must be reordered together.
  const int sourceOf[] = {3, 1, 0, 2};
  for (int i = 0; i < 4; ++i) {
    QPushButton* b = ui::Button(sources, Q(buttons[i].first), Q(buttons[i].second));
    sourceLayout->addWidget(b, i / 2, i % 2);
    // The number is captured by value, since i is gone by the time a button is clicked.
    connect(b, &QPushButton::clicked, this, Toolbox37::ui::Handler([this, s = sourceOf[i]] { SetNewTo_(s); }));
  }
  right->addWidget(sources);
  QPushButton* apply = ui::Button(frame, QStringLiteral("cmdApply"), QStringLiteral("&Apply"));
  connect(apply, &QPushButton::clicked, this, Toolbox37::ui::Handler([this] { Apply_(); }));
  right->addWidget(apply, 0, Qt::AlignRight);
  right->addStretch(1);
  layout->addLayout(right, 0);
  return frame;
}

// Creates the counters, the filters and the list that the constructor, RefreshCounters and
// AddDebugLines rely on. Like the settings frame, this one gets its parent from addTab.
QWidget* frmSetupView::BuildDebugTab() {
  auto* frame = new QFrame;
  frame->setObjectName(QStringLiteral("fraTabContainer(1)"));
  fraTabContainer_[1] = frame;
  auto* layout = new QHBoxLayout(frame);
  auto* left = new QVBoxLayout;

  auto* counters = new QGroupBox(QStringLiteral("Transm. Counters:"), frame);
  auto* cg = new QGridLayout(counters);
  const std::pair<const char*, const char*> panels[] = {{"pnlTransmOK", "Transm. OK:"},
                                                        {"pnlTransmError", "Transm. w/ Error:"},
                                                        {"pnlTransmNoResponse", "Transm. w/ No Response:"}};
  // Panel i shows the count named by kCounterSubjects[i], so a change of order here needs the same
  // change there.
  for (int i = 0; i < 3; ++i) {
    counterPanels_[static_cast<size_t>(i)] = ui::ValueLabel(counters, Q(panels[i].first));
    counterPanels_[static_cast<size_t>(i)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cg->addWidget(new QLabel(Q(panels[i].second), counters), i, 0);
    cg->addWidget(counterPanels_[static_cast<size_t>(i)], i, 1);
  }
  left->addWidget(counters);

  auto* options = new QGroupBox(QStringLiteral("Options:"), frame);
  auto* og = new QVBoxLayout(options);
  chkLoggingEnabled_ = ui::CheckBox(options, QStringLiteral("chkLoggingEnabled"), QStringLiteral("&Logging Enabled"));
  chkHoldDisplay_ = ui::CheckBox(options, QStringLiteral("chkHoldDisplay"), QStringLiteral("H&old Display"));
  og->addWidget(chkLoggingEnabled_);
  og->addWidget(chkHoldDisplay_);
  left->addWidget(options);

  auto* show = new QGroupBox(QStringLiteral("Show:"), frame);
  auto* sg = new QVBoxLayout(show);
  chkTransmOK_ = ui::CheckBox(show, QStringLiteral("chkTransmOK"), QStringLiteral("Transm. OK"), true);
  chkTransmError_ = ui::CheckBox(show, QStringLiteral("chkTransmError"), QStringLiteral("Transm. w/ Error"), true);
  chkTransmNoResponse_ =
      ui::CheckBox(show, QStringLiteral("chkTransmNoResponse"), QStringLiteral("Transm. w/ No Response"), true);
  chkErrorDescriptions_ =
      ui::CheckBox(show, QStringLiteral("chkErrorDescriptions"), QStringLiteral("Error Descriptions"), true);
  chkMessageContents_ = ui::CheckBox(show, QStringLiteral("chkMessageContents"), QStringLiteral("Message Contents"));
  for (QCheckBox* b : {chkTransmOK_, chkTransmError_, chkTransmNoResponse_, chkErrorDescriptions_, chkMessageContents_})
    sg->addWidget(b);
  left->addWidget(show);
  left->addStretch(1);
  layout->addLayout(left, 0);

  vlbDebugInfo_ = new Toolbox37::CSVList(frame);
  vlbDebugInfo_->setObjectName(QStringLiteral("vlbDebugInfo"));
  ui::StyleDebugList(vlbDebugInfo_);
  layout->addWidget(vlbDebugInfo_, 1);
  return frame;
}

// ---------------------------------------------------------------------------------------------------------------
// Showing, tabs, refreshing

void frmSetupView::SettingFile_(const std::string& text) {
  pnlSettingFile_->setToolTip(Toolbox37::cp1252::ToQString(text));
  pnlSettingFile_->setVisible(!text.empty());
}

void frmSetupView::ShowSetup_() {
  show();
  // On a new window tab 0 is already current and Qt sends no currentChanged, which is why
  // TabSwitch_ is also called directly.
  tabMain_->setCurrentIndex(0);
  TabSwitch_();
  // AfterMsgExecute_ adds lines only to a bound list, so exchanges before this point leave no
  // trace in it.
  debugList_->Bind();
  if (handler_) {
    auto current = [this](int32_t id) { return handler_->Setting(static_cast<cmhd_MsgSettingsID>(id)); };
    // Both columns start from the handler's present values, so they agree until the operator edits
    // New or something else changes the handler.
    grid_->Fill(SettingsGrid::kNew, current, true);
    grid_->Fill(SettingsGrid::kCurr, current);
    grid_->CheckRanges();
    lblMsgProtocol_->setText(
        Toolbox37::cp1252::ToQString(handler_->Info(cmhc_MessageProtocolDescription_).ToString()));
  }
  tabMain_->setFocus();
}

void frmSetupView::TabSwitch_() {
  // Starts with both frames disabled and the debug controls hidden, then turns on what the current
  // tab needs, so the result doesn't depend on which tab was left.
  for (QFrame* f : fraTabContainer_) f->setEnabled(false);
  vlbDebugInfo_->hide();
  chkHoldDisplay_->hide();
  const int tab = tabMain_->currentIndex();
  if (tab == 1) {
    // Brings the counts up to date before the tab is used, without waiting for the next exchange.
    RefreshCounters();
    vlbDebugInfo_->show();
    chkHoldDisplay_->show();
  }
  // The index is -1 when no tab is current; cast to size_t it would reach far outside the array.
  if (tab >= 0) fraTabContainer_[static_cast<size_t>(tab)]->setEnabled(true);
}

void frmSetupView::RefreshCounters() {
  if (!handler_) return;
  // With the Debug tab in front, each panel is repainted at once. setText alone only schedules
  // painting for the event loop, so during a run of exchanges that never returns there the numbers
  // would seem to stand still.
  const bool now = tabMain_->currentIndex() == 1;
  for (size_t i = 0; i < counterPanels_.size(); ++i) {
    counterPanels_[i]->setText(QString::number(handler_->Info(kCounterSubjects[i]).ToLong()));
    if (now) counterPanels_[i]->repaint();
  }
}

// ---------------------------------------------------------------------------------------------------------------
// Settings

void frmSetupView::SetNewTo_(int source) {
  if (!handler_) return;
  // Every source changes the New column at most; the handler keeps its settings until
  // CheckAndApply writes them.
  switch (source) {
    case 0:
      grid_->Fill(SettingsGrid::kNew,
                  [this](int32_t id) { return handler_->Setting(static_cast<cmhd_MsgSettingsID>(id)); });
      break;
    case 1: grid_->Fill(SettingsGrid::kNew, [this](int32_t id) { return grid_->Initial(id); }); break;
    case 2:
      // The defaults come from the handler itself, asked one by one with the setting id as the
      // second argument.
      grid_->Fill(SettingsGrid::kNew, [this](int32_t id) { return handler_->Info(cmhc_DefaultSettings_, id).ToLong(); });
      break;
    // Reached by 3 (File) and by any number without a case; it shows a report and leaves the New
    // column as it was.
    default: ui::ReportFileSourceMissing(windowTitle().toStdString()); break;
  }
}

// A setting the host refuses is reported in a box (the values before it stay applied); the Curr. column then shows
// what the handler holds.
bool frmSetupView::CheckAndApply() {
  // A failed range check ends the method before the first write, so the handler keeps all its
  // settings. False also tells the closing code that nothing was applied.
  if (!handler_ || !grid_->CheckRanges()) return false;
  const bool applied = grid_->Apply(
      [this](int32_t id, int32_t value) { handler_->Setting(static_cast<cmhd_MsgSettingsID>(id), value); },
      "Error - Apply Settings");
  grid_->Fill(SettingsGrid::kCurr,
              [this](int32_t id) { return handler_->Setting(static_cast<cmhd_MsgSettingsID>(id)); });
  return applied;
}

// The result is dropped here; only the closing question needs to know whether the apply succeeded.
void frmSetupView::Apply_() { CheckAndApply(); }

// ---------------------------------------------------------------------------------------------------------------
// Exchanges

void frmSetupView::AfterMsgExecute_() {
  if (!handler_) return;
  // The counters follow whichever tab is in front, and logging doesn't depend on the tab either,
  // so lines go on collecting while the Settings tab is shown.
  if (isVisible()) RefreshCounters();
  if (debugList_->Bound() && debugList_->Logging()) AddDebugLines();
}

// Collects the handler's results for the exchange just ended and lets ExchangeDebugLines turn them
// into text. It uses handler_ without a test, so the caller must have checked it, as
// AfterMsgExecute_ does.
void frmSetupView::AddDebugLines() {
  detail::ExchangeLineFacts facts;
  facts.status = handler_->Info(cmhc_ErrorType_).ToLong();
  // The number of exchanges is the sum of all three outcomes. Widening the first count makes both
  // additions 64-bit: 2,000,000,000 online and 200,000,000 failed give 2,200,000,000, which is
  // more than an int32_t can hold.
  facts.exchanges = int64_t{handler_->Info(cmhc_TransmOnlineCount_).ToLong()} +
                    handler_->Info(cmhc_TransmErrorCount_).ToLong() + handler_->Info(cmhc_TransmOfflineCount_).ToLong();
  facts.slave = handler_->Info(cmhc_SlaveAddress_).ToLong();
  facts.error = handler_->Info(cmhc_ErrorValue_).ToLong();
  facts.outputCount = handler_->Info(cmhc_MessageOutputCount_).ToLong();
  facts.inputCount = handler_->Info(cmhc_MessageInputCount_).ToLong();
  facts.inputCountExp = handler_->Info(cmhc_MessageInputCountExp_).ToLong();
  facts.inputDone = handler_->Info(cmhc_MessageInputDone_).ToBool();
  // Needs facts.error, so it must stay below the line that reads the error value.
  facts.description = handler_->TransmErrorDescription(facts.error);
  detail::ExchangeLineShow show;
  // The boxes are read anew for each exchange, so a changed filter takes effect with the next one;
  // this method leaves lines already in the list alone.
  show.ok = chkTransmOK_->isChecked();
  show.error = chkTransmError_->isChecked();
  show.noResponse = chkTransmNoResponse_->isChecked();
  show.contents = chkMessageContents_->isChecked();
  for (const std::string& line : detail::ExchangeDebugLines(facts, show)) debugList_->Add(line);
}

// ---------------------------------------------------------------------------------------------------------------
// Closing

void frmSetupView::closeEvent(QCloseEvent* event) {
  // A question or an apply that raises keeps the window open; the error is shown.
  event->ignore();
  Toolbox37::ui::Guard([&] { CloseAsked(event); });
}

// Decides whether the close goes ahead, and accepts the event only as its last step. An exception
// on the way therefore leaves the refusal set by closeEvent in force.
void frmSetupView::CloseAsked(QCloseEvent* event) {
  // A window that isn't visible closes without questions, because the test stops before
  // AskBeforeClosing. Otherwise the helper gets the grid, the logging state and CheckAndApply as
  // the way to save changed settings.
  if (isVisible() &&
      !ui::AskBeforeClosing(*grid_, chkLoggingEnabled_->isChecked(),
                            {"Current settings differs from new settings!\n\nApply new settings before closing?",
                             "The 'Logging Enabled' in Debug-tab is turned on.\n\nAre you sure you want to end debug "
                             "logging?",
                             "Exit - Message Handler Setup"},
                            [this] { return CheckAndApply(); })) {
    event->ignore();
    return;
  }
  // Unticked only after the questions are passed; a cancelled close returns above and leaves
  // logging as it was.
  chkLoggingEnabled_->setChecked(false);
  event->accept();  // destroys the window (WA_DeleteOnClose)
}

}  // namespace Telh55
