/*
 * Draws the bus cycles as a timing chart with one lane per station. BusCycles holds the cycles as
 * steps, ChartSegments expands them into boxes and gaps, and ChartLayout places these in rows that
 * wrap at the given width. One layout routine both measures and paints, so the measured height
 * matches the drawing. The widget first asks ChartScale for the largest scale that fits and then
 * paints with it.
 */
#include "kelbus/driver/TimingChart.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QSizeF>
#include <QWidget>
#include <algorithm>

#include "toolbox/core/Cp1252.h"

namespace Kelbus55::detail {

namespace {

// The lane, mode and time-out are fillers here, since ChartSegments uses only the name of a pause.
CycleStep Pause(const char* name) { return {CycleStep::Pause, ChartLane::Master, name, 1, ""}; }
// Mode 2 puts a SYNC box before the block. The time-out name is shown for slave lanes only; a
// master block ignores it.
CycleStep Block(ChartLane lane, const char* name, int mode, const char* timeOut = "") {
  return {CycleStep::Block, lane, name, mode, timeOut};
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The third lane is added only when a step uses it, which keeps the other cycles one lane lower.
int LaneCount(const CycleDescription& cycle) {
  int lanes = 2;
  for (const CycleStep& s : cycle.steps)
    if (s.lane == ChartLane::OtherSlave) lanes = 3;
  return lanes;
}

const char* LaneName(ChartLane lane) {
  switch (lane) {
    case ChartLane::Master: return "Master";
    case ChartLane::Slave: return "Slave";
    case ChartLane::OtherSlave: return "Other slave";
  }
  return "";
}

// The mark at the end of a row whose cycle goes on in the next row, and at the start of that row.
constexpr const char* kContinued = ">>";

// Lays the chart out for a width and draws it when a painter is given; returns the height used.
class ChartLayout {
 public:
  // All sizes come from the font metrics, so the layout follows the font. The metrics are held by
  // reference and must outlive this object.
  ChartLayout(const QFontMetricsF& fm, double width) : fm_(fm), width_(width) {
    pad_ = fm.horizontalAdvance(QStringLiteral("0")) * 0.8;
    laneHeight_ = fm.height() + 6;
    gapWidth_ = fm.horizontalAdvance(QStringLiteral("Tmm")) + 4;
    laneLabel_ = fm.horizontalAdvance(QStringLiteral("Other slave")) + 6;
    continuation_ = fm.horizontalAdvance(Toolbox37::cp1252::ToQString(kContinued)) + 2;
  }

  // Painter and palette are both given or both null. Without them nothing is drawn, but x and y
  // advance in the same way, which makes the returned height valid for a later drawing.
  double Run(QPainter* p, const QPalette* palette) {
    double y = 0;
    for (const CycleDescription& cycle : BusCycles()) {
      const int lanes = LaneCount(cycle);
      if (p) {
        p->setPen(palette->color(QPalette::WindowText));
        p->drawText(QPointF(0, y + fm_.ascent()), Q(cycle.title));
      }
      y += fm_.height() + 3;
      double x = laneLabel_;
      StartLine(p, palette, y, lanes, false);
      const std::vector<ChartSegment> segments = ChartSegments(cycle);
      for (size_t i = 0; i < segments.size(); ++i) {
        const ChartSegment& s = segments[i];
        const double w = Width(s);
        // A timing name stays on the line of the block it leads to.
        double keep = s.gap && i + 1 < segments.size() ? w + Width(segments[i + 1]) : w;
        if (i + 1 < segments.size()) keep += continuation_;  // room for the mark, should the row end after it
        // With a row width of 200 and x at 150, a gap of 20, a block of 60 and a mark of 10 need
        // 240, so the gap moves down together with its block. The second condition lets a segment
        // too wide for any row be drawn at the row's start instead of leaving an empty row behind.
        if (x + keep > width_ && x > laneLabel_) {
          // The cycle goes on in the next row: the row ends with a mark that the next one takes up, and the next
          // row names no stations, so it does not read as a new time axis.
          if (p) DrawContinuation(*p, *palette, QRectF(x, y, continuation_, lanes * laneHeight_));
          y += lanes * laneHeight_ + 4;
          x = laneLabel_;
          StartLine(p, palette, y, lanes, true);
        }
        // The lane's numeric value is its row index, matching the order in which StartLine writes
        // the names.
        if (p) Draw(*p, *palette, s, QRectF(x, y + static_cast<int>(s.lane) * laneHeight_, w, laneHeight_));
        x += w;
      }
      y += lanes * laneHeight_ + fm_.height() * 0.6;
    }
    if (p) {
      p->setPen(palette->color(QPalette::WindowText));
      p->drawText(QPointF(0, y + fm_.ascent()), QStringLiteral("Tby: longest pause between two bytes of a block"));
    }
    return y + fm_.height();
  }

 private:
  double Width(const ChartSegment& s) const { return s.gap ? gapWidth_ : fm_.horizontalAdvance(Q(s.label)) + 2 * pad_; }

  void DrawContinuation(QPainter& p, const QPalette& palette, const QRectF& area) {
    p.setPen(palette.color(QPalette::WindowText));
    p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, Toolbox37::cp1252::ToQString(kContinued));
  }

  // A row of a cycle: the stations' names on its lanes, or, when it continues the row above, the mark of that row.
  void StartLine(QPainter* p, const QPalette* palette, double y, int lanes, bool continued) {
    if (!p) return;
    // The mark goes to the left of the time axis, in the column of the station names, so it takes
    // no room from the segments.
    if (continued) DrawContinuation(*p, *palette, QRectF(laneLabel_ - continuation_, y, continuation_, lanes * laneHeight_));
    for (int lane = 0; lane < lanes; ++lane) {
      const double top = y + lane * laneHeight_;
      p->setPen(palette->color(QPalette::WindowText));
      if (!continued)
        p->drawText(QRectF(0, top, laneLabel_, laneHeight_), Qt::AlignLeft | Qt::AlignVCenter,
                    Toolbox37::cp1252::ToQString(LaneName(static_cast<ChartLane>(lane))));
      p->setPen(QPen(Qt::gray, 1, Qt::DotLine));
      p->drawLine(QPointF(laneLabel_, top + laneHeight_ - 1), QPointF(width_, top + laneHeight_ - 1));
    }
  }

  void Draw(QPainter& p, const QPalette& palette, const ChartSegment& s, const QRectF& cell) {
    // A gap is drawn as a dimension line with a tick at each end and its name above.
    if (s.gap) {
      p.setPen(Qt::darkRed);
      const double mid = cell.bottom() - 4;
      p.drawLine(QPointF(cell.left() + 1, mid), QPointF(cell.right() - 1, mid));
      p.drawLine(QPointF(cell.left() + 1, mid - 3), QPointF(cell.left() + 1, mid + 1));
      p.drawLine(QPointF(cell.right() - 1, mid - 3), QPointF(cell.right() - 1, mid + 1));
      p.drawText(cell.adjusted(0, 0, 0, -5), Qt::AlignCenter, Q(s.label));
      return;
    }
    const QRectF box = cell.adjusted(0, 2, 0, -3);
    p.fillRect(box, s.lane == ChartLane::Master ? QColor(255, 240, 210) : QColor(220, 235, 255));
    p.setPen(palette.color(QPalette::WindowText));
    p.drawRect(box);
    p.drawText(box, Qt::AlignCenter, Q(s.label));
  }

  const QFontMetricsF& fm_;
  double width_;
  double pad_ = 0, laneHeight_ = 0, gapWidth_ = 0, laneLabel_ = 0, continuation_ = 0;
};

// The chart's text at scale 1; it is drawn larger where the frame has room.
constexpr double kChartPointSize = 8;

class TimingChart : public QWidget {
 public:
  explicit TimingChart(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TimingChart"));
    QFont small = font();
    small.setPointSizeF(kChartPointSize);
    setFont(small);
  }
  QSize sizeHint() const override { return {480, 420}; }
  QSize minimumSizeHint() const override { return {260, 200}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF fm(font());
    // Leaves a margin of 2 pixels on every side, which the translation below relies on.
    const QSizeF area(width() - 4.0, height() - 4.0);
    const double scale = ChartScale(fm, area);
    p.translate(2, 2);
    p.scale(scale, scale);
    const QPalette pal = palette();
    // The width is divided by the scale because the painter enlarges it again: 400 pixels at scale
    // 2 are laid out as 200 units.
    ChartLayout(fm, area.width() / scale).Run(&p, &pal);
  }
};

}  // namespace

// Expands steps in order. The command message cycle turns its five steps into ten segments: Tss,
// SYNC, Tde, CALL_BLOCK, Ta1, ANSWER_BLOCK, Tst, MESSAGE, Tac, ACKNOWLEDGE.
std::vector<ChartSegment> ChartSegments(const CycleDescription& cycle) {
  std::vector<ChartSegment> out;
  for (const CycleStep& s : cycle.steps) {
    if (s.kind == CycleStep::Pause) {
      out.push_back({ChartLane::Master, s.name, true});
      continue;
    }
    const bool master = s.lane == ChartLane::Master;
    // A master block without SYNC is preceded by Tst; with SYNC, Tde follows the SYNC instead. A
    // slave's SYNC gets no Tde.
    if (master && s.mode != 2) out.push_back({s.lane, "Tst", true});
    if (!master && !s.timeOut.empty()) out.push_back({s.lane, s.timeOut, true});
    if (s.mode == 2) {
      out.push_back({s.lane, "SYNC", false});
      if (master) out.push_back({s.lane, "Tde", true});
    }
    out.push_back({s.lane, s.name, false});
  }
  return out;
}

const std::vector<CycleDescription>& BusCycles() {
  using L = ChartLane;
  // Built once on the first call, so the returned reference stays valid. A slave block with no
  // time-out name follows the previous box without a gap.
  static const std::vector<CycleDescription> cycles = {
      {"Message to slave ( Command Message ):",
       {Pause("Tss"), Block(L::Master, "CALL_BLOCK", 2), Block(L::Slave, "ANSWER_BLOCK", 1, "Ta1"),
        Block(L::Master, "MESSAGE", 1), Block(L::Slave, "ACKNOWLEDGE", 1, "Tac")}},
      {"Message to master ( Token Message ): ",
       {Pause("Tss"), Block(L::Master, "CALL_BLOCK", 2), Block(L::Slave, "ANSWER_BLOCK", 1, "Ta2"),
        Block(L::Master, "ACKNOWLEDGE", 1), Block(L::Slave, "MESSAGE", 1, "Tme"), Block(L::Master, "ACKNOWLEDGE", 1),
        Block(L::Slave, "BUS_FREE", 1, "Tbu"), Pause("Tfr")}},
      {"Message from slave to slave:",
       {Pause("Tss"), Block(L::Master, "CALL_BLOCK", 2), Block(L::Slave, "ANSWER_BLOCK", 1, "Ta2"),
        Block(L::Master, "ACKNOWLEDGE", 1), Block(L::Slave, "CALL_BLOCK", 2, "Tsy"),
        Block(L::OtherSlave, "ANSWER_BLOCK", 1, "Ta1"), Block(L::Slave, "MESSAGE", 1),
        Block(L::OtherSlave, "ACKNOWLEDGE", 1), Block(L::Slave, "BUS_FREE", 1), Pause("Tfr")}},
  };
  return cycles;
}

double ChartHeight(const QFontMetricsF& metrics, double width) { return ChartLayout(metrics, width).Run(nullptr, nullptr); }

// Tries 2.0 down to 0.35 in steps of 0.05 and returns the first scale that fits, which is the
// largest. It has to search because the scale changes the layout width and with it the row breaks.
// If none fits, 0.3 is returned without a check.
double ChartScale(const QFontMetricsF& metrics, const QSizeF& size) {
  for (int twentieths = 40; twentieths > 6; --twentieths) {
    const double scale = twentieths / 20.0;
    if (ChartHeight(metrics, size.width() / scale) * scale <= size.height()) return scale;
  }
  return 0.3;
}

QWidget* MakeTimingChart(QWidget* parent) { return new TimingChart(parent); }

}  // namespace Kelbus55::detail
