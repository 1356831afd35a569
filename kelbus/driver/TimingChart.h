// The timing chart of the bus driver's setup window: the bus cycles as the driver runs them (who puts which block on
// the line, with which send mode, after which pause or within which time-out), turned into the ordered labelled
// segments the chart draws, and the chart widget itself.
#pragma once

#include <string>
#include <vector>

#include "kelbus/driver/Export.h"

class QFontMetricsF;
class QSizeF;
class QWidget;

namespace Kelbus55::detail {

enum class ChartLane { Master, Slave, OtherSlave };

// One step of a cycle: a pause of the master, or a block that a station puts on the line. A block sent in mode 2
// starts with SYNC; a block of the master in mode 1 follows the pause Tst; a block the master receives is named
// with its first-byte time-out ("" when it falls under the rest time-out of the blocks before it).
struct CycleStep {
  enum Kind { Pause, Block } kind = Block;
  ChartLane lane = ChartLane::Master;
  std::string name;  // the block, or the pause's timing name
  int mode = 1;      // a block: 2 = with SYNC
  std::string timeOut;
};

struct CycleDescription {
  std::string title;
  std::vector<CycleStep> steps;
};

// What the chart draws, in order: a block on its station's lane, or a timing name (gap) on the lane of the station
// that ends it.
struct ChartSegment {
  ChartLane lane = ChartLane::Master;
  std::string label;
  bool gap = false;
  bool operator==(const ChartSegment&) const = default;
};

KELBUS55_API std::vector<ChartSegment> ChartSegments(const CycleDescription& cycle);

// The command cycle, the token cycle answered with a message, and the token cycle that opens an exchange between two
// slaves.
KELBUS55_API const std::vector<CycleDescription>& BusCycles();

// Where the chart's items go for a width (in the chart's own units, before scaling): rows wrap onto further lines
// where the width ends. Gives the height the chart needs.
KELBUS55_API double ChartHeight(const QFontMetricsF& metrics, double width);
// The largest scale (up to 2) at which the chart fits the size; below 1 the text gets smaller than the window's.
KELBUS55_API double ChartScale(const QFontMetricsF& metrics, const QSizeF& size);

// The chart widget (objectName "TimingChart").
KELBUS55_API QWidget* MakeTimingChart(QWidget* parent);

}  // namespace Kelbus55::detail
