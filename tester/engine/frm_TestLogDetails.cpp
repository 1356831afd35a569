// The log details window (frm_TestLogDetails).
#include "tester/engine/frm_TestLogDetails.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "tester/common/Prompts.h"
#include "tester/common/TesterTime.h"
#include "tester/engine/detail/RunWindowParts.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Format.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Variant.h"
#include "toolbox/ui/DialogSupport.h"
#include "toolbox/ui/Handler.h"
#include "toolbox/ui/Twips.h"
#include "toolbox/ui/WindowRegistry.h"

namespace RZ5KTest {

namespace {

// Shows a test log as a table with the picked row written out below it, and can copy the whole log
// to the clipboard. Callers add the rows with AddItem_ before Show_, which writes out the first
// row, lets a responder or the modal window act, and then unloads everything. A row click goes
// through lsvTestLog_ItemClick to RowText, whose result is kept in details_ for the window to
// display. ClipboardText builds on RowText too. Both SetUpColumns and RowText measure labels with
// LabelMeasure, and the values line up only while they measure alike.
constexpr const char* kWindowName = "frm_TestLogDetails";
const std::string kRule(60, '=');

frm_TestLogDetails::Responder& DetailsResponder() {
  static frm_TestLogDetails::Responder responder;
  return responder;
}

// The header buttons' font measures the labels; tab stops lie every eight average characters of it. Without a
// screen the labels are measured in characters.
struct LabelMeasure {
  LabelMeasure() {
    // Font metrics need a running application, hence the optional: without one, each character
    // counts as 1 and a tab stop as 8.
    if (Toolbox37::ui::HaveApplication()) metrics.emplace(QApplication::font("QPushButton"));
    tabStop = metrics ? metrics->averageCharWidth() * 8 : 8;
  }
  double Width(const std::string& text) const {
    double width = 0;
    for (char c : text) {
      if (c == '\t')
        width = (std::floor(width / tabStop) + 1) * tabStop;
      else
        width += metrics ? metrics->horizontalAdvance(Toolbox37::cp1252::ToQString(std::string(1, c))) : 1;
    }
    return width;
  }
  std::optional<QFontMetricsF> metrics;
  double tabStop;
};

QIcon CopyIcon() {
  QPixmap picture(16, 16);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setPen(QColor(60, 60, 60));
  p.setBrush(Qt::white);
  p.drawRect(1, 1, 9, 11);
  // Drawn second so that its white fill covers the corner of the first sheet and the two look
  // stacked.
  p.drawRect(5, 4, 9, 11);
  for (int y = 7; y <= 12; y += 2) p.drawLine(7, y, 12, y);
  return QIcon(picture);
}

}  // namespace

// Titles with their designed widths in twips. The order is that of the cells in a row, with the
// row number first, and RowText uses the titles as labels, so moving an entry changes both the
// table and the text.
const std::vector<std::pair<std::string, int32_t>>& frm_TestLogDetails::Columns() {
  static const std::vector<std::pair<std::string, int32_t>> columns{
      {"No.", 495},           {"TestID", 1215},         {"Result", 675},      {"User Resp.", 840},
      {"Test Caption", 1290}, {"Test Description", 1320}, {"Test Details", 1290}, {"Error Description", 1500},
      {"Error Advise", 1155}, {"Test Values", 990},     {"Misc.", 585}};
  return columns;
}

// Displays the owner's caption, rows and details, and passes clicks back to it. The detail text is
// always made by the owner, so it also exists when no window does.
class TestLogDetailsWindow : public QDialog {
 public:
  explicit TestLogDetailsWindow(frm_TestLogDetails& owner) : owner_(owner) {
    setObjectName(kWindowName);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setModal(true);

    auto* toolbar = new QToolBar;
    toolbar->setObjectName("Toolbar1");
    QAction* copy = toolbar->addAction(CopyIcon(), "Copy");
    copy->setObjectName("Copy");
    copy->setToolTip("Copy to Clipboard");
    connect(copy, &QAction::triggered, this, Toolbox37::ui::Handler([this] { owner_.Toolbar1_ButtonClick("Copy"); }));

    lsvTestLog = new QTableWidget(0, static_cast<int>(frm_TestLogDetails::Columns().size()));
    lsvTestLog->setObjectName("lsvTestLog");
    lsvTestLog->setSelectionBehavior(QAbstractItemView::SelectRows);
    lsvTestLog->setSelectionMode(QAbstractItemView::SingleSelection);
    lsvTestLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lsvTestLog->verticalHeader()->hide();
    lsvTestLog->setWordWrap(false);
    lsvTestLog->horizontalHeader()->setHighlightSections(false);
    lsvTestLog->verticalHeader()->setDefaultSectionSize(lsvTestLog->fontMetrics().height() + 6);
    int tableWidth = 2 * lsvTestLog->frameWidth() + 20;
    for (size_t i = 0; i < frm_TestLogDetails::Columns().size(); ++i) {
      const auto& [title, twips] = frm_TestLogDetails::Columns()[i];
      lsvTestLog->setHorizontalHeaderItem(static_cast<int>(i), new QTableWidgetItem(Toolbox37::cp1252::ToQString(title)));
      // The designed width, widened where the title would be cut in this font.
      const int width = std::max(Toolbox37::ui::ToPixelsX(twips),
                                 lsvTestLog->horizontalHeader()->fontMetrics().horizontalAdvance(
                                     Toolbox37::cp1252::ToQString(title)) + 16);
      lsvTestLog->setColumnWidth(static_cast<int>(i), width);
      tableWidth += width;
    }
    // The cap keeps a wide font from forcing a very wide window; beyond 1200 pixels the table
    // scrolls.
    lsvTestLog->setMinimumSize(std::min(tableWidth, 1200), 220);
    connect(lsvTestLog, &QTableWidget::currentCellChanged, this, Toolbox37::ui::Handler([this](int row) {
              // Load changes the current cell while it fills the table, and the row is -1 when no
              // cell is current; neither is a click by the user.
              if (!loading_ && row >= 0) owner_.lsvTestLog_ItemClick(row);
            }));

    txtTestLogItem = new QPlainTextEdit;
    txtTestLogItem->setObjectName("txtTestLogItem");
    txtTestLogItem->setReadOnly(true);
    txtTestLogItem->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Font and tab stop must be the ones LabelMeasure uses, or the tabs counted in RowText would
    // end at different places for different labels.
    txtTestLogItem->setFont(QApplication::font("QPushButton"));
    txtTestLogItem->setTabStopDistance(LabelMeasure().tabStop);
    txtTestLogItem->setMinimumHeight(txtTestLogItem->fontMetrics().lineSpacing() * 12);

    auto* close = new QPushButton("&Close");
    close->setObjectName("cmd_Close");
    connect(close, &QPushButton::clicked, this, Toolbox37::ui::Handler([this] { owner_.cmd_Close_Click(); }));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);

    auto* all = new QVBoxLayout(this);
    // As a menu bar the toolbar sits at the top edge, outside the layout's margins.
    all->setMenuBar(toolbar);
    all->addWidget(lsvTestLog, 3);
    all->addWidget(txtTestLogItem, 2);
    all->addLayout(buttons);
  }

  void Load() {
    loading_ = true;
    setWindowTitle(Toolbox37::ui::DisplayText(owner_.caption_));
    // The rows must exist before setItem can place cells in them. A row with fewer cells than
    // columns leaves the rest empty.
    lsvTestLog->setRowCount(static_cast<int>(owner_.rows_.size()));
    for (size_t r = 0; r < owner_.rows_.size(); ++r)
      for (size_t c = 0; c < owner_.rows_[r].size(); ++c)
        lsvTestLog->setItem(static_cast<int>(r), static_cast<int>(c),
                            new QTableWidgetItem(Toolbox37::ui::DisplayText(owner_.rows_[r][c])));
    // Matches the details text, which Show_ has already made for the first row.
    if (!owner_.rows_.empty()) lsvTestLog->selectRow(0);
    ShowDetails();
    loading_ = false;
  }

  void ShowDetails() { txtTestLogItem->setPlainText(Toolbox37::ui::DisplayText(owner_.details_)); }

  QTableWidget* lsvTestLog = nullptr;
  QPlainTextEdit* txtTestLogItem = nullptr;

 protected:
  void reject() override {
    Toolbox37::ui::Guard([this] { owner_.cmd_Close_Click(); });
  }

 private:
  frm_TestLogDetails& owner_;
  bool loading_ = false;
};

frm_TestLogDetails::frm_TestLogDetails() = default;
frm_TestLogDetails::~frm_TestLogDetails() = default;

QDialog* frm_TestLogDetails::Window() const { return window_.get(); }

frm_TestLogDetails::Responder frm_TestLogDetails::SetResponder(Responder responder) {
  return std::exchange(DetailsResponder(), std::move(responder));
}

void frm_TestLogDetails::SetUpColumns() {
  const LabelMeasure measure;
  // Finds the tab stop that clears every label. Counted in characters, "Error Description:" is 18
  // wide and its tab leads to 24, the largest result. The maximum starts from the previous
  // labelWidth_, so a later set-up can widen it but not narrow it.
  for (const auto& column : Columns()) labelWidth_ = std::max(labelWidth_, measure.Width(column.first + ":\t"));
  columnsReady_ = true;
  ++columnSetUps_;
}

void frm_TestLogDetails::AddItem_(const std::vector<std::string>& SubItems_I) {
  if (!columnsReady_) SetUpColumns();
  // The extra one is the row number put in front: with 11 columns, ten sub-items fit and an
  // eleventh is refused before any row is added. RowText can therefore index Columns by cell
  // without a check.
  if (SubItems_I.size() + 1 > Columns().size())
    Toolbox37::RaisePlatform(Toolbox37::errInvalidPropertyValue, "frm_TestLogDetails.AddItem_");
  std::vector<std::string> row{std::to_string(rows_.size() + 1)};
  row.insert(row.end(), SubItems_I.begin(), SubItems_I.end());
  rows_.push_back(std::move(row));
}

std::string frm_TestLogDetails::RowText(size_t row) const {
  const LabelMeasure measure;
  std::string text;
  const std::vector<std::string>& cells = rows_[row];
  for (size_t c = 0; c < cells.size(); ++c) {
    std::string label = Columns()[c].first + ": ";
    // Tabs up to the common label width, so every value starts at the same tab stop.
    while (measure.Width(label) < labelWidth_) label += '\t';
    text += label + cells[c] + "\r\n";
  }
  return text;
}

void frm_TestLogDetails::lsvTestLog_ItemClick(int32_t Row) {
  if (Row < 0 || Row >= static_cast<int32_t>(rows_.size()))
    Toolbox37::RaisePlatform(Toolbox37::errSubscriptOutOfRange, "frm_TestLogDetails.lsvTestLog");
  details_ = RowText(static_cast<size_t>(Row));
  // Show_ calls this before a window exists; Load then picks the text up from details_.
  if (window_) window_->ShowDetails();
}

// Stamped with the time of copying. Each row's text already ends with a line break, so the added
// one leaves a blank line between rows; the closing rule has none after it.
std::string frm_TestLogDetails::ClipboardText() const {
  std::string text = Toolbox37::Format(Toolbox37::Variant(Now()), "yyyy-mm-dd hh:nn") + "\r\n" + kRule + "\r\n" +
                     caption_ + "\r\n" + kRule + "\r\n\r\n";
  for (size_t r = 0; r < rows_.size(); ++r) text += RowText(r) + "\r\n";
  return text + kRule;
}

void frm_TestLogDetails::Toolbar1_ButtonClick(const std::string& Key) {
  if (Key != "Copy") return;
  if (!Toolbox37::ui::HaveApplication()) return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  // The whole log is copied, whichever row is selected.
  clipboard->setText(Toolbox37::cp1252::ToQString(ClipboardText()));
}

void frm_TestLogDetails::Show_(const std::string& Caption_I) {
  // Done before any responder runs, so that responders find the details filled. An empty log is
  // left out because row 0 would be out of range.
  if (!rows_.empty()) lsvTestLog_ItemClick(0);
  caption_ = Caption_I;
  open_ = true;
  if (DetailsResponder()) {
    DetailsResponder()(*this);
  } else if (const WindowResponder& common = InstalledWindowResponder()) {
    // The answer is not used, as this window can only be closed.
    common(WindowShowing{kWindowName, Caption_I});
  } else if (Toolbox37::ui::HaveApplication()) {
    detail::RunWindowModally<TestLogDetailsWindow>(window_, *this);
  }
  // Runs however the showing ended and drops the rows, so the next showing needs its rows added
  // afresh.
  Unload();
  Toolbox37::hooks::PumpMessages();
}

void frm_TestLogDetails::cmd_Close_Click() {
  open_ = false;
  // Only hides, because the click comes from a button of this window; Unload destroys it once the
  // showing has returned.
  if (window_) window_->hide();
}

void frm_TestLogDetails::Unload() {
  open_ = false;
  if (window_) window_->hide();
  window_.reset();
  rows_.clear();
  // Makes the next AddItem_ measure the labels again.
  columnsReady_ = false;
}

}  // namespace RZ5KTest
