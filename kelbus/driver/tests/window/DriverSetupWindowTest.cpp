// The bus driver's setup window on a driver wired to simulated slaves (virtual clock): the settings grid and its
// sources, applying and refusing, the range check, closing, the counters and debug lines that follow the traffic, and
// the timer test; the pure texts (debug line, character period, accuracy) from tables.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetricsF>
#include <QImage>
#include <QGroupBox>
#include <QPaintDevice>
#include <QPaintEngine>
#include <algorithm>
#include <memory>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>

#include "kelbus/driver/DebugLines.h"
#include "kelbus/driver/Main.h"
#include "kelbus/driver/SetupWindowSupport.h"
#include "kelbus/driver/TimingChart.h"
#include "kelbus/driver/clsSetup.h"
#include "kelbus/driver/frmSetup.h"
#include "kelbus/driver/tests/InProcessBench.h"
#include "kelbus/driver/tests/window/SetupWindowTestSupport.h"
#include "toolbox/core/Error.h"
#include "toolbox/ui/cls_frmUtil_About.h"
#include "toolbox/core/tests/TestSupport.h"

namespace Kelbus55 {
namespace {

using testsupport::Find;
using testsupport::IsYellow;
using testsupport::Rows;
using testsupport::ScriptedBoxes;
using testsupport::Text;
using testsupport::Tick;
using testsupport::Type;
using Toolbox37::Variant;
using Toolbox37::testsupport::ErrorOf;
namespace hooks = Toolbox37::hooks;

// ---------------------------------------------------------------------------------------------------------------
// Texts

TEST(DriverSetupText, DebugLineFromTheRecordOfATransmission) {
  using detail::TransmLineFacts;
  using detail::TransmLineShow;
  // The base for the other switch sets, each of which changes a single field, so that a difference
  // in the text can be traced to one switch.
  const TransmLineShow all{true, true, true, true, true, false};
  TransmLineShow noDescriptions = all;
  noDescriptions.descriptions = false;
  TransmLineShow contents = all;
  contents.contents = true;
  TransmLineShow noRejects = all;
  noRejects.rejected = false;
  // An empty line means that the transmission is not shown at all.
  struct Case {
    TransmLineFacts facts;
    TransmLineShow show;
    std::optional<std::string> line;
  };
  // The number after # is the sum of commands and tokens, 7 + 5 = 12, while Cmd or Tok shows the
  // count of its own kind. Numbers are padded to five digits but not cut: 99999 + 1 gives #100000.
  // The leading ! marks a real error; a reject or a missing response keeps the blank.
  const Case cases[] = {
      {{cdrc_Command_, 7, 5, 5, 12, 0, cdre_NoError_, ""}, all, " #00012  Cmd:00007  Adr:005  Len:012  Err:00 = OK"},
      {{cdrc_Token_, 7, 5, 5, 0, 15, cdre_RealError_, "CRC16-err"}, all,
       "!#00012  Tok:00005  Adr:005  Len:000  Err:15 = CRC16-err"},
      {{cdrc_Token_, 99999, 1, 127, 255, 2, cdre_NoResponse_, "x"}, noDescriptions,
       " #100000  Tok:00001  Adr:127  Len:255  Err:02"},
      {{cdrc_Command_, 1, 0, 1, 3, 0, cdre_NoError_, ""}, contents,
       " #00001  Cmd:00001  Adr:001  Len:003  Err:00 = OK Mh: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C FF"},
      {{cdrc_Command_, 1, 0, 1, 3, 5, cdre_Reject_, "Reject"}, noRejects, std::nullopt},
      {{cdrc_Command_, 1, 0, 1, 3, 5, cdre_Reject_, "Reject"}, all, " #00001  Cmd:00001  Adr:001  Len:003  Err:05 = Reject"},
  };
  for (const Case& c : cases) EXPECT_EQ(detail::TransmDebugLine(c.facts, c.show), c.line);
}

TEST(DriverSetupText, CharacterPeriodAndTimerAccuracy) {
  // The expected values follow from 521 usec. at 19200 baud, scaled: 521 x 16 = 8336 at 1200 baud,
  // and 260.5 is shown as 261 at 38400. Baud rate 0 gives a question mark instead of a division.
  const std::pair<int32_t, std::string> periods[] = {{19200, "521"}, {38400, "261"}, {9600, "1042"},
                                                    {115200, "87"}, {1200, "8336"},  {0, "?"}};
  for (const auto& [baud, cp] : periods) EXPECT_EQ(detail::CpInfoText(baud), cp + " usec. @ current baudrate") << baud;
  // The spread of the first two values relative to the third: (1003 - 990) / 1000 = 1.3%. With a
  // third value of 0 there is nothing to divide by and the text stays empty.
  EXPECT_EQ(detail::TimerAccuracyText(990, 1003, 1000), "1.3%");
  EXPECT_EQ(detail::TimerAccuracyText(1000, 1000, 1000), "0.0%");
  EXPECT_EQ(detail::TimerAccuracyText(0, 0, 0), "");
}

TEST(DriverSetupText, TimingChartDrawsTheCyclesAsTheDriverRunsThem) {
  using detail::ChartLane;
  using detail::ChartSegment;
  const ChartLane M = ChartLane::Master, S = ChartLane::Slave, O = ChartLane::OtherSlave;
  auto gap = [](ChartLane lane, const char* name) { return ChartSegment{lane, name, true}; };
  auto block = [](ChartLane lane, const char* name) { return ChartSegment{lane, name, false}; };
  // Tss before SYNC, Tde between SYNC and the call block, Tst before every later block of the master; the command
  // cycle ends with the slave's acknowledge, the token cycle with the bus-free byte and the pause Tfr.
  const std::vector<ChartSegment> command = {gap(M, "Tss"),          block(M, "SYNC"),    gap(M, "Tde"),
                                             block(M, "CALL_BLOCK"),   gap(S, "Ta1"),       block(S, "ANSWER_BLOCK"),
                                             gap(M, "Tst"),            block(M, "MESSAGE"), gap(S, "Tac"),
                                             block(S, "ACKNOWLEDGE")};
  const std::vector<ChartSegment> token = {
      gap(M, "Tss"),           block(M, "SYNC"),        gap(M, "Tde"), block(M, "CALL_BLOCK"), gap(S, "Ta2"),
      block(S, "ANSWER_BLOCK"), gap(M, "Tst"),           block(M, "ACKNOWLEDGE"), gap(S, "Tme"), block(S, "MESSAGE"),
      gap(M, "Tst"),           block(M, "ACKNOWLEDGE"), gap(S, "Tbu"), block(S, "BUS_FREE"),   gap(M, "Tfr")};
  // After the other slave's answer block no gap is drawn: the master takes the remaining blocks in
  // one receive, whose rest time-out covers the pauses between them.
  const std::vector<ChartSegment> slaveToSlave = {
      gap(M, "Tss"),           block(M, "SYNC"),        gap(M, "Tde"),          block(M, "CALL_BLOCK"),
      gap(S, "Ta2"),           block(S, "ANSWER_BLOCK"), gap(M, "Tst"),          block(M, "ACKNOWLEDGE"),
      gap(S, "Tsy"),           block(S, "SYNC"),        block(S, "CALL_BLOCK"), gap(O, "Ta1"),
      block(O, "ANSWER_BLOCK"), block(S, "MESSAGE"),     block(O, "ACKNOWLEDGE"), block(S, "BUS_FREE"),
      gap(M, "Tfr")};
  const auto& cycles = detail::BusCycles();
  // Asserted, not just expected, because the lines below index the list.
  ASSERT_EQ(cycles.size(), 3u);
  EXPECT_EQ(cycles[0].title, "Message to slave ( Command Message ):");
  EXPECT_EQ(detail::ChartSegments(cycles[0]), command);
  EXPECT_EQ(cycles[1].title, "Message to master ( Token Message ): ");
  EXPECT_EQ(detail::ChartSegments(cycles[1]), token);
  EXPECT_EQ(cycles[2].title, "Message from slave to slave:");
  EXPECT_EQ(detail::ChartSegments(cycles[2]), slaveToSlave);

  // A master's block without SYNC in mode 2 gets neither SYNC nor Tde; a slave's block under the rest time-out no gap.
  detail::CycleDescription own{"x", {{detail::CycleStep::Block, M, "MESSAGE", 1, ""},
                                     {detail::CycleStep::Block, S, "ACKNOWLEDGE", 1, ""}}};
  EXPECT_EQ(detail::ChartSegments(own), (std::vector<ChartSegment>{gap(M, "Tst"), block(M, "MESSAGE"),
                                                                   block(S, "ACKNOWLEDGE")}));
}

TEST(DriverSetupGrid, ControlValuesAndProgrammingErrors) {
  QWidget parent;
  auto* box = new QCheckBox(&parent);
  QLineEdit* text = detail::MakeSettingBox(&parent, "txt", 4);
  auto* label = new QLabel(&parent);
  auto* combo = new QComboBox(&parent);
  combo->addItems({"a", "b", "c"});
  auto* button = new QPushButton(&parent);

  // True goes in as -1 and is read back as 1, so a check box and a setting can both be true
  // without being the same number. Comparing them as plain numbers would report a change that is
  // none.
  detail::PutControlValue(box, -1);
  EXPECT_EQ(detail::GetControlValue(box), 1);
  detail::PutControlValue(box, 0);
  EXPECT_EQ(detail::GetControlValue(box), 0);
  detail::PutControlValue(text, 42);
  EXPECT_EQ(text->text(), "42");
  EXPECT_EQ(detail::GetControlValue(text), 42);
  label->setText(" 7.5");  // rounded half to even
  EXPECT_EQ(detail::GetControlValue(label), 8);
  detail::PutControlValue(combo, 2);
  EXPECT_EQ(detail::GetControlValue(combo), 2);
  // The number would fit into 32 bits, but control values have a narrower range, so reading it
  // raises an overflow instead of cutting it.
  label->setText("40000");
  EXPECT_EQ(ErrorOf([&] { detail::GetControlValue(label); }).Number(), Toolbox37::errOverflow);

  // A button holds no value. Both helpers treat such a control as a programming error and name
  // themselves as the source, which tells reading from writing.
  const Toolbox37::Error get = ErrorOf([&] { detail::GetControlValue(button); });
  EXPECT_EQ(get.Number(), 20000);
  EXPECT_EQ(get.Source(), "zGetControlValue");
  EXPECT_EQ(get.Description(), "SW-err");
  const Toolbox37::Error put = ErrorOf([&] { detail::PutControlValue(button, 1); });
  EXPECT_EQ(put.Number(), 20000);
  EXPECT_EQ(put.Source(), "zPutControlValue");

  // No control has been put into this grid; asking for a cell raises the software error and does
  // not hand out a null pointer.
  detail::SettingsGrid grid(2);
  EXPECT_EQ(ErrorOf([&] { grid.Control(3, detail::SettingsGrid::kNew); }).Number(), 20000);
  EXPECT_EQ(ErrorOf([&] { grid.Control(0, detail::SettingsGrid::kCurr); }).Description(), "SW-err");
}

// ---------------------------------------------------------------------------------------------------------------
// The window on a driver

// A driver on simulated slaves (RS-232, COM1, 19200 baud, slave 1) with its setup window bound; every SettingChanged
// is recorded, and message boxes and beeps go to the script.
struct Station {
  // Declared first and so destroyed last: the driver and its simulated slaves outlive this
  // object's hold on the setup window.
  testsupport::InProcessBench bench;
  ScriptedBoxes boxes;
  std::shared_ptr<clsSetup> setup = std::make_shared<clsSetup>();
  // Pairs of setting id and new value, in the order in which the driver reported them.
  std::vector<std::pair<int32_t, int32_t>> changed;

  // The starting settings go to the bench before the recorder is connected, so changed holds just
  // what happens afterwards.
  explicit Station(std::map<int32_t, Variant> settings = {}) : bench(std::move(settings)) {
    bench.driver.SetupWindow_(setup);
    bench.driver.SettingChanged.Connect(
        [this](cdrb_SettingID id, const std::string&, const Variant& v) { changed.emplace_back(id, v.ToLong()); });
  }
  // A test may end with the window still up, with values not applied or logging on. Logging is
  // ended and the form is hidden directly, since hide() sends no close event and therefore raises
  // none of the closing questions, for which no answers would be left.
  ~Station() {
    if (setup->Visible()) {
      boxes.answers.clear();
      Tick(setup->Form_(), "chkDebugLoggingEnabled", false);
      setup->Form_()->hide();
    }
  }

  // The pointer stays the same over hiding and showing again, so a test may keep it as long as the
  // station lives.
  frmSetup* Show() {
    setup->Visible(true);
    return setup->Form_();
  }
  void Tab(int index) { Find<QTabWidget>(setup->Form_(), "tabKelbusMain")->setCurrentIndex(index); }
  // click() runs the whole handler before it returns, including the message boxes, which take
  // their answers from the script. Answers must be queued beforehand.
  void Click(const char* name) { Find<QPushButton>(setup->Form_(), name)->click(); }
  void Command(int32_t length = 12) {
    // Two places more than the message, for the CRC16 that is written behind it.
    std::vector<uint8_t> tx(static_cast<size_t>(length) + 2, 0x11);
    bench.driver.TransmCommand(tx, length);
  }
  void Token() {
    // More than the 255 bytes that a slave can announce, so a token never fails for want of room
    // here.
    std::vector<uint8_t> rx(300);
    int32_t n = 0;
    bench.driver.TransmToken(rx, n);
  }
};

TEST(DriverSetupWindow, ShowingFillsBothColumnsAndTheMiscTab) {
  // One setting differs from its default, which shows that the window reads the driver and not a
  // table of defaults.
  Station st({{cdrb_Tdelaymin_, 4}});
  EXPECT_FALSE(st.setup->Visible());
  frmSetup* w = st.Show();
  ASSERT_TRUE(w);
  EXPECT_TRUE(st.setup->Visible());
  EXPECT_EQ(w->windowTitle(), "Kelbus Driver Setup");
  EXPECT_EQ(Find<QTabWidget>(w, "tabKelbusMain")->currentIndex(), 0);
  // Ids 3 to 17 are numbers with a text box in the New column and a label in the Curr. column; 1
  // and 2 are switches and are checked as boxes below.
  for (int32_t id = 3; id <= 17; ++id) {
    const std::string value = std::to_string(st.bench.driver.Setting(static_cast<cdrb_SettingID>(id)));
    const std::string index = "(" + std::to_string(id) + ")";
    EXPECT_EQ(Text(w, ("txtSetting" + index).c_str()), value) << id;
    EXPECT_EQ(Text(w, ("lblSetting" + index).c_str()), value) << id;
  }
  EXPECT_EQ(Text(w, "txtSetting(11)"), "4");
  EXPECT_TRUE(Find<QCheckBox>(w, "chkSetting(2)")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>(w, "chkCurrSetting(2)")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>(w, "chkSetting(1)")->isChecked());
  EXPECT_EQ(Text(w, "lblCpInfo"), "521 usec. @ current baudrate");
  EXPECT_EQ(Text(w, "lblComPort"), "1");
  EXPECT_EQ(Text(w, "lblBaudRate"), "19200");
  EXPECT_EQ(Text(w, "lblSlaveAddress"), "1");
  EXPECT_EQ(Text(w, "lblLineMode"), "1 - RS232");
  EXPECT_EQ(Text(w, "lblTimerTicks"), "1000");
  EXPECT_EQ(Text(w, "lblDriverVersion"), "5.50.100");
  EXPECT_TRUE(st.boxes.boxes.empty());

  // The Misc. tab shows what the driver holds when it is selected.
  st.bench.driver.SlaveAddress(9);
  st.Tab(1);
  EXPECT_EQ(Text(w, "lblSlaveAddress"), "9");

  // Showing a shown window does nothing; a hidden one is refreshed (the baud rate changed meanwhile).
  st.Tab(0);
  Type(w, "txtSetting(3)", "5");
  st.setup->Visible(true);
  EXPECT_EQ(Text(w, "txtSetting(3)"), "5");
  // The typed 5 was not applied, so hiding asks about it. No drops the edit and hides the window,
  // which is why the box shows 11 again after the next showing.
  st.boxes.answers = {hooks::mrNo};
  st.setup->Visible(false);
  EXPECT_FALSE(st.setup->Visible());
  st.bench.driver.Open_(false);
  st.bench.driver.BaudRate(9600);
  st.Show();
  EXPECT_EQ(st.setup->Form_(), w);  // hidden, not destroyed
  EXPECT_EQ(Text(w, "lblCpInfo"), "1042 usec. @ current baudrate");
  EXPECT_EQ(Text(w, "txtSetting(3)"), "11");
}

TEST(DriverSetupWindow, TimingChartIsReadableInItsFrame) {
  Station st;
  frmSetup* w = st.Show();
  QWidget* chart = Find<QWidget>(w, "TimingChart");
  ASSERT_TRUE(chart);
  // Lets the pending layout events run, as the chart's width and height are measured next.
  QApplication::processEvents();
  const QFontMetricsF fm(chart->font());
  // Leaves a margin of two pixels on each side, the same 4 by which the wrapping test below
  // enlarges its chart.
  const QSizeF area(chart->width() - 4.0, chart->height() - 4.0);
  const double scale = detail::ChartScale(fm, area);
  // Text at least 8 points high, and the chart fills most of its frame's height.
  EXPECT_GE(chart->font().pointSizeF() * scale, 8.0) << chart->width() << "x" << chart->height() << " " << scale;
  // ChartHeight works in unscaled units: the width is divided by the scale before the call, and
  // the resulting height is multiplied by it.
  const double used = detail::ChartHeight(fm, area.width() / scale) * scale;
  EXPECT_LE(used, area.height());
  EXPECT_GE(used, 0.75 * area.height()) << used << " of " << area.height();
  // Narrow, the rows wrap onto further lines instead of shrinking the text.
  EXPECT_GT(detail::ChartHeight(fm, 300), detail::ChartHeight(fm, 900));
}

namespace {

// A paint device that keeps the texts drawn on it, in order.
class TextRecorder : public QPaintDevice {
 public:
  std::vector<std::string> texts;
  QPaintEngine* paintEngine() const override { return &engine_; }

 protected:
  // Describes a page of 2000 x 2000 dots at 96 dpi, larger than the chart that is rendered on it,
  // so no text falls outside.
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return 2000;
      case PdmHeight: return 2000;
      case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
      case PdmDepth: return 32;
      case PdmDevicePixelRatio: return 1;
      // Qt divides this metric by devicePixelRatioFScale() to get the ratio, so returning the
      // scale itself means 1.0. The default branch would make the ratio 0.
      case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
      default: return 0;
    }
  }

 private:
  class Engine : public QPaintEngine {
   public:
    explicit Engine(TextRecorder& owner) : owner_(owner) {}
    // Has to return true: QPainter does not become active on a device whose engine fails to begin,
    // and nothing would be recorded.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    // The one drawing call that leaves a trace. Position and font are ignored, so the test
    // compares words and their number but not their places.
    void drawTextItem(const QPointF&, const QTextItem& item) override { owner_.texts.push_back(item.text().toStdString()); }
    Type type() const override { return QPaintEngine::User; }

   private:
    TextRecorder& owner_;
  };
  // Mutable because paintEngine() is const and still has to hand out a pointer through which the
  // painter changes the engine.
  mutable Engine engine_{*this};
};

}  // namespace

// A cycle too long for its row goes on in the next one, marked as its continuation: the stations are named once
// per cycle, so a continued row does not read as a time axis of its own.
TEST(DriverSetupWindow, TimingChartMarksACycleThatGoesOnInTheNextRow) {
  // Made without a parent, so no widget deletes it and the unique_ptr is its sole owner.
  std::unique_ptr<QWidget> chart(detail::MakeTimingChart(nullptr));
  const QFontMetricsF fm(chart->font());
  // The height is computed for 416, the width without its margins of 4, and the margins are added
  // back. The chart then needs no shrinking, and its rows have to wrap.
  chart->resize(420, static_cast<int>(detail::ChartHeight(fm, 416) + 4));  // scale 1, rows wrapped
  TextRecorder drawn;
  chart->render(&drawn);
  auto count = [&](const std::string& text) { return std::count(drawn.texts.begin(), drawn.texts.end(), text); };
  // One label for each of the three cycles, however many rows a cycle takes; the other slave has a
  // lane in the last cycle alone.
  EXPECT_EQ(count("Master"), 3);
  EXPECT_EQ(count("Slave"), 3);
  EXPECT_EQ(count("Other slave"), 1);
  const auto marks = count(">>");
  EXPECT_GE(marks, 2);
  EXPECT_EQ(marks % 2, 0);  // the row that ends and the row that takes it up
}

// A value of the Curr. column shows its whole box: its right edge stands out from the window as its left edge does.
TEST(DriverSetupWindow, CurrentValuesShowTheirWholeBox) {
  Station st;
  frmSetup* w = st.Show();
  QApplication::processEvents();
  for (const char* name : {"lblSetting(3)", "lblSetting(14)", "lblCommandsOK"}) {
    QWidget* label = Find<QWidget>(w, name);
    // Coordinates below are those of the grabbed image, not of the widget, as the two can differ
    // on a scaled display.
    const QImage image = label->grab().toImage();
    const int background = label->palette().color(QPalette::Window).lightness();
    const int mid = image.height() / 2;
    const int left = QColor(image.pixel(0, mid)).lightness();
    const int right = QColor(image.pixel(image.width() - 1, mid)).lightness();
    // The edge has to be more than 30 steps of lightness (of 255) darker than the window, so a
    // faint shade does not count as a border.
    EXPECT_LT(left, background - 30) << name;
    EXPECT_LT(right, background - 30) << name << ": the right edge is not seen";
  }
}

TEST(DriverSetupWindow, OutOfRangeValuesAreMarkedAndNothingIsApplied) {
  Station st;
  // The driver takes 150 without complaint; the range belongs to the window, which checks it as
  // soon as it is shown.
  st.bench.driver.Setting(cdrb_Tbytemax_, 150);
  frmSetup* w = st.Show();
  EXPECT_TRUE(IsYellow(w, "txtSetting(9)"));
  EXPECT_FALSE(IsYellow(w, "txtSetting(8)"));
  ASSERT_EQ(st.boxes.boxes.size(), 1u);
  EXPECT_EQ(st.boxes.boxes[0].Text, "One or more settings is out of range!");
  EXPECT_EQ(st.boxes.boxes[0].Title, "Error - Settings Check");
  EXPECT_EQ(st.boxes.boxes[0].Style, hooks::mbOKOnly | hooks::mbExclamation);
  EXPECT_EQ(st.boxes.beeps, std::vector<int32_t>{3});

  // Typing refuses anything but digits and more characters than the row takes; editing turns the field white.
  Type(w, "txtSetting(9)", "1x23");
  EXPECT_EQ(Text(w, "txtSetting(9)"), "12");
  EXPECT_FALSE(IsYellow(w, "txtSetting(9)"));

  struct Case {
    const char* box;
    const char* value;
    bool inRange;
  };
  const Case cases[] = {{"txtSetting(14)", "127", true}, {"txtSetting(14)", "128", false},
                        {"txtSetting(15)", "0", false},  {"txtSetting(15)", "2", true},
                        {"txtSetting(16)", "999", true}, {"txtSetting(17)", "2", false}};
  for (const Case& c : cases) {
    st.boxes.Reset();
    st.changed.clear();
    // Initial brings back the values from the showing, among them the 150 in row 9. That row
    // therefore has to be set to 3 each time, or the check would fail whatever the case under
    // test.
    st.Click("cmdInitial");
    Type(w, "txtSetting(9)", "3");
    Type(w, c.box, c.value);
    st.Click("cmdApply");
    EXPECT_EQ(IsYellow(w, c.box), !c.inRange) << c.box << "=" << c.value;
    EXPECT_EQ(st.boxes.boxes.empty(), c.inRange) << c.box << "=" << c.value;
    if (!c.inRange) {
      // One bad row blocks the whole apply: the valid 3 in row 9 must not reach the driver either.
      EXPECT_TRUE(st.changed.empty()) << c.box << "=" << c.value;
    }
  }
}

TEST(DriverSetupWindow, EveryKeyOfTheGridGoesThroughTheKeyCheck) {
  Station st;
  frmSetup* w = st.Show();
  auto* box = Find<QLineEdit>(w, "txtSetting(3)");
  auto* next = Find<QLineEdit>(w, "txtSetting(4)");
  // Keyboard focus exists only in the active window. Without this, Tab could not move on and
  // hasFocus() would be false.
  w->activateWindow();
  QApplication::setActiveWindow(w);
  box->setFocus();
  QApplication::processEvents();
  // Has to be in place before the first key, because it notes the field's colour at the moment
  // each box comes up.
  testsupport::FieldColourDuringBoxes colours(st.boxes, box);
  box->selectAll();
  // Two keys are refused, x and the point, hence two boxes and two beeps; the 7 replaces the
  // selected text.
  QTest::keyClicks(box, "x.7");
  EXPECT_EQ(box->text(), "7");
  const std::string message = "Input is inconsistent with the 'unsigned integer' number-format!";
  ASSERT_EQ(st.boxes.boxes.size(), 2u);
  for (const auto& b : st.boxes.boxes) {
    EXPECT_EQ(b.Text, message);
    EXPECT_EQ(b.Title, "Error - Illegal Input");
    EXPECT_EQ(b.Style, hooks::mbInformation);
  }
  EXPECT_EQ(st.boxes.beeps, (std::vector<int32_t>{1, 1}));
  // The field is red while the box is up and has its colour back afterwards.
  EXPECT_EQ(colours.seen, (std::vector<QColor>{QColor(255, 0, 0), QColor(255, 0, 0)}));
  EXPECT_NE(box->palette().color(QPalette::Base), QColor(255, 0, 0));

  // A digit beyond the row's two characters is not taken, without a box; Tab moves on to the next row.
  st.boxes.Reset();
  QTest::keyClicks(box, "12");
  EXPECT_EQ(box->text(), "71");
  QTest::keyClick(box, Qt::Key_Tab);
  EXPECT_TRUE(next->hasFocus());
  EXPECT_TRUE(st.boxes.boxes.empty());
  EXPECT_TRUE(st.boxes.beeps.empty());
}

TEST(DriverSetupWindow, ApplyWritesTheNewColumnAndReportsOnlyChanges) {
  Station st;
  frmSetup* w = st.Show();
  Type(w, "txtSetting(3)", "20");
  Type(w, "txtSetting(16)", "250");
  Tick(w, "chkSetting(1)", true);
  st.Click("cmdApply");
  // Reported in ascending order of the id, whatever the order of typing. Row 2 is not among them,
  // although its box reads 1 and the driver holds -1.
  EXPECT_EQ(st.changed, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {3, 20}, {16, 250}}));
  EXPECT_EQ(st.bench.driver.Setting(cdrb_TanswermaxCmd_), 20);
  EXPECT_EQ(st.bench.driver.Setting(cdrb_CheckCRC_), -1);  // a ticked box leaves a true switch as it is
  EXPECT_EQ(Text(w, "lblSetting(3)"), "20");
  EXPECT_EQ(Text(w, "lblSetting(16)"), "250");
  EXPECT_TRUE(Find<QCheckBox>(w, "chkCurrSetting(1)")->isChecked());
  EXPECT_TRUE(st.boxes.boxes.empty());

  // Applied settings close without a question.
  st.setup->Visible(false);
  EXPECT_FALSE(st.setup->Visible());
  EXPECT_TRUE(st.boxes.boxes.empty());
}

TEST(DriverSetupWindow, SourcesOfTheNewColumn) {
  Station st({{cdrb_Tmessagemax_, 30}});
  frmSetup* w = st.Show();
  Type(w, "txtSetting(6)", "44");
  st.Click("cmdFile");
  EXPECT_EQ(st.boxes.Texts(), std::vector<std::string>{"Not yet implemented!"});
  EXPECT_EQ(Text(w, "txtSetting(6)"), "44");
  st.Click("cmdDefault");
  EXPECT_EQ(Text(w, "txtSetting(6)"), "11");
  EXPECT_EQ(Text(w, "txtSetting(14)"), "126");
  // Set on the driver directly, to tell the three sources apart: the default is 11, the value at
  // showing 30 and the present one 50.
  st.bench.driver.Setting(cdrb_Tmessagemax_, 50);
  st.Click("cmdInitial");  // the values when the window was shown
  EXPECT_EQ(Text(w, "txtSetting(6)"), "30");
  st.Click("cmdCurrent");
  EXPECT_EQ(Text(w, "txtSetting(6)"), "50");
  EXPECT_EQ(Text(w, "lblSetting(6)"), "30");  // Curr. shows what was read at showing until the next apply
  EXPECT_EQ(st.boxes.boxes.size(), 1u);
}

TEST(DriverSetupWindow, ClosingAsksAboutUnappliedSettingsAndLogging) {
  Station st;
  frmSetup* w = st.Show();
  const std::string unapplied = "Current settings differs from new settings!\n\nApply new settings before closing?";
  const std::string logging = "'Logging Enabled' ( in Debug-tab ) is on.\n\nAre you sure you want to end debug-logging?";

  // Yes with an out-of-range value: the range check fails and the window stays.
  Type(w, "txtSetting(5)", "0");
  Type(w, "txtSetting(15)", "7");
  st.boxes.answers = {hooks::mrYes};
  st.Click("cmdClose");
  EXPECT_TRUE(st.setup->Visible());
  ASSERT_EQ(st.boxes.boxes.size(), 2u);
  EXPECT_EQ(st.boxes.boxes[0].Text, unapplied);
  EXPECT_EQ(st.boxes.boxes[0].Title, "Exit - Kelbus Driver Setup");
  EXPECT_EQ(st.boxes.boxes[0].Style, hooks::mbYesNo | hooks::mbQuestion);
  EXPECT_EQ(st.boxes.boxes[1].Text, "One or more settings is out of range!");
  EXPECT_TRUE(st.changed.empty());

  // Yes with values in range applies, then the logging question; No keeps the window open.
  Type(w, "txtSetting(15)", "1");
  st.Tab(2);
  Tick(w, "chkDebugLoggingEnabled", true);
  st.Tab(0);
  st.boxes.Reset();
  // Answers are used in the order of the questions: Yes applies the settings, then No to the
  // logging question stops the closing.
  st.boxes.answers = {hooks::mrYes, hooks::mrNo};
  w->close();
  EXPECT_TRUE(st.setup->Visible());
  EXPECT_EQ(st.boxes.Texts(), (std::vector<std::string>{unapplied, logging}));
  EXPECT_EQ(st.boxes.boxes[1].Style, hooks::mbYesNo | hooks::mbQuestion | hooks::mbDefaultButton2);
  // The settings stay applied although the window did not close; the second question cannot undo
  // the first.
  EXPECT_EQ(st.changed, (std::vector<std::pair<int32_t, int32_t>>{{5, 0}, {15, 1}}));

  // Yes to the logging question hides the window and ends logging.
  st.boxes.Reset();
  st.boxes.answers = {hooks::mrYes};
  // The third way out after the button and close(); they lead to the same questions. No settings
  // question comes now, because the values were applied a step earlier.
  QAction* exit = w->menuBar()->findChild<QAction*>("mnuExit");
  ASSERT_TRUE(exit);
  exit->trigger();
  EXPECT_FALSE(st.setup->Visible());
  EXPECT_EQ(st.boxes.Texts(), std::vector<std::string>{logging});
  EXPECT_FALSE(Find<QCheckBox>(w, "chkDebugLoggingEnabled")->isChecked());
  EXPECT_EQ(Rows(w).back(), "----Logging Disabled----");

  // Closing a hidden window asks nothing.
  st.boxes.Reset();
  st.setup->Visible(false);
  EXPECT_TRUE(st.boxes.boxes.empty());
}

TEST(DriverSetupWindow, RefusedSettingIsReportedAndTheWindowStaysUsable) {
  Station st;
  // A host refuses a setting by raising from the event. The driver then keeps the old value, and
  // the error's description becomes the text of the message box.
  st.bench.driver.SettingChanged.Connect([](cdrb_SettingID id, const std::string&, const Variant&) {
    if (id == cdrb_Tslavesyncmax_) Toolbox37::Raise(20000, "Host", "Setting refused by the host");
  });
  frmSetup* w = st.Show();
  Type(w, "txtSetting(4)", "12");
  Type(w, "txtSetting(7)", "13");
  Type(w, "txtSetting(8)", "14");
  // Rows are applied by ascending id: 4 is written, 7 is refused, and 8 is not reached. The driver
  // thus ends with 12, 11 and 11, and the Curr. column shows the same for rows 4 and 7.
  st.Click("cmdApply");
  ASSERT_EQ(st.boxes.boxes.size(), 1u);
  EXPECT_EQ(st.boxes.boxes[0].Text, "Setting refused by the host");
  EXPECT_EQ(st.boxes.boxes[0].Style, hooks::mbOKOnly | hooks::mbExclamation);
  EXPECT_EQ(st.bench.driver.Setting(cdrb_TanswermaxTok_), 12);  // applied before the refused one
  EXPECT_EQ(st.bench.driver.Setting(cdrb_Tslavesyncmax_), 11);
  EXPECT_EQ(st.bench.driver.Setting(cdrb_Tbusfreemax_), 11);
  EXPECT_EQ(Text(w, "lblSetting(4)"), "12");
  EXPECT_EQ(Text(w, "lblSetting(7)"), "11");

  // The same refusal inside the closing question keeps the window open.
  st.boxes.Reset();
  st.boxes.answers = {hooks::mrYes};
  st.setup->Visible(false);
  EXPECT_TRUE(st.setup->Visible());
  EXPECT_EQ(st.boxes.boxes.back().Text, "Setting refused by the host");
  // Back to what the driver holds, so New and Curr. agree again and the window hides without a
  // question.
  Type(w, "txtSetting(7)", "11");
  Type(w, "txtSetting(8)", "11");
  st.setup->Visible(false);
  EXPECT_FALSE(st.setup->Visible());
}

TEST(DriverSetupWindow, CountersFollowTheTrafficAndCanBeZeroed) {
  Station st;
  frmSetup* w = st.Show();
  st.Command();
  st.Command();
  st.bench.sim.FailCommands(1, KelbusSim::Fault::Reject);
  st.Command();
  st.bench.sim.QueueReply(1, {1, 2, 3});
  st.Token();
  // The labels are read after the Debug tab has been selected, so they show the traffic that ran
  // before.
  st.Tab(2);
  const char* const labels[] = {"lblCommandsOK", "lblCommandsRejected", "lblCommandsError", "lblTokensOK",
                                "lblTokensRejected", "lblTokensError", "lblTokensSlaveSlave"};
  auto counters = [&] {
    std::vector<std::string> v;
    for (const char* l : labels) v.push_back(Text(w, l));
    return v;
  };
  EXPECT_EQ(counters(), (std::vector<std::string>{"2", "1", "0", "1", "0", "0", "0"}));
  // Zeroing remembers the present totals and shows the difference; the driver's own counts go on.
  // After one more command the label reads 3 - 2 = 1.
  st.Click("cmdSet(0)");
  EXPECT_EQ(counters(), (std::vector<std::string>{"0", "0", "0", "0", "0", "0", "0"}));
  st.Command();
  EXPECT_EQ(counters(), (std::vector<std::string>{"1", "0", "0", "0", "0", "0", "0"}));
  // Drops the remembered totals, so the full counts return: three good commands, one rejected and
  // one token.
  st.Click("cmdSet(1)");
  EXPECT_EQ(counters(), (std::vector<std::string>{"3", "1", "0", "1", "0", "0", "0"}));

  // Hidden, the window is not refreshed; the snapshot survives the hiding.
  st.Click("cmdSet(0)");
  st.setup->Visible(false);
  st.Command();
  // The label still has its old text, as traffic does not touch a hidden window. After showing, it
  // reads 1, counted from the snapshot taken before hiding.
  EXPECT_EQ(Text(w, "lblCommandsOK"), "0");
  st.Show();
  st.Tab(2);
  EXPECT_EQ(Text(w, "lblCommandsOK"), "1");
}

TEST(DriverSetupWindow, DebugLinesFollowTheTrafficWhileLogging) {
  Station st;
  frmSetup* w = st.Show();
  // It leaves no line but is counted, which is why the first logged line below is #00002.
  st.Command();  // not logged
  st.Tab(2);
  QWidget* list = Find<QWidget>(w, "vlbDebugInfo");
  EXPECT_TRUE(list->isVisible());
  // Over the chart, below the title of its frame, which stays readable.
  auto* chartFrame = qobject_cast<QGroupBox*>(Find<QWidget>(w, "TimingChart")->parentWidget());
  ASSERT_TRUE(chartFrame);
  EXPECT_EQ(chartFrame->title(), " Timing Chart ");
  // The frame's top is mapped into the coordinates of the list's parent, since the two widgets
  // need not share one; the height of a text line stands for the title.
  const int titleBottom = chartFrame->mapTo(list->parentWidget(), QPoint(0, 0)).y() + chartFrame->fontMetrics().height();
  EXPECT_GE(list->geometry().top(), titleBottom);
  Tick(w, "chkDebugLoggingEnabled", true);
  st.Command(12);
  st.bench.sim.FailTokens(1, KelbusSim::Fault::Reject);
  st.Token();
  st.bench.sim.FailCommands(1, KelbusSim::Fault::BadCrc8);
  st.Command(3);
  Tick(w, "chkTransmRejected", false);
  Tick(w, "chkErrorDescriptions", false);
  Tick(w, "chkMessageContents", true);
  st.bench.sim.FailTokens(1, KelbusSim::Fault::Reject);
  st.Token();  // rejected: not shown
  st.Command(1);
  // Number 5 is the rejected token that was sent with rejects switched off: hidden transmissions
  // still use up a number. The switches act when a line is made, so the earlier lines keep their
  // descriptions.
  EXPECT_EQ(Rows(w), (std::vector<std::string>{
                         "----Logging Enabled----",
                         " #00002  Cmd:00002  Adr:001  Len:012  Err:00 = OK",
                         " #00003  Tok:00001  Adr:001  Len:000  Err:12 = Reject: S-M answer-block",
                         "!#00004  Cmd:00003  Adr:001  Len:003  Err:04 = CRC8-err: M-S answer-block",
                         " #00006  Cmd:00004  Adr:001  Len:001  Err:00 Mh: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C FF",
                     }));

  // Holding freezes the display while the lines go on arriving; releasing shows them all.
  Tick(w, "chkHoldDisplay", true);
  // Recorded as #00007 while the display stands still, so it does not show up until the hold is
  // released.
  st.Command(2);
  std::vector<std::string> held = Rows(w);
  EXPECT_EQ(held.size(), 6u);
  EXPECT_EQ(held.back(), "----Locked----");
  Tick(w, "chkHoldDisplay", false);
  std::vector<std::string> live = Rows(w);
  // The five rows from before, the Locked mark, the line that arrived meanwhile and the Unlocked
  // mark make eight.
  ASSERT_EQ(live.size(), 8u);
  EXPECT_EQ(live[6].substr(0, 16), " #00007  Cmd:000");
  EXPECT_EQ(live[7], "---Unlocked---");

  // The ring keeps the latest 1000 lines.
  Tick(w, "chkMessageContents", false);
  // Together with the eight rows already there this exceeds the ring, so the oldest are dropped.
  // The last number is 7 + 1000 = 1007, of which two were tokens, hence command 1005.
  for (int i = 0; i < 1000; ++i) st.Command(4);
  live = Rows(w);
  ASSERT_EQ(live.size(), 1000u);
  EXPECT_EQ(live.back(), " #01007  Cmd:01005  Adr:001  Len:004  Err:00");
}

TEST(DriverSetupWindow, TimerTestMeasuresEightCalibrationsAndEndsWhenTheWindowCloses) {
  Station st;
  frmSetup* w = st.Show();
  st.Tab(1);
  std::vector<bool> cursor;
  // The replaced handler is kept and put back below. The new ones refer to the local vector cursor
  // and must not stay installed after the test.
  auto previous = hooks::SetBusyCursorHandler([&](bool busy) { cursor.push_back(busy); });

  st.boxes.answers = {hooks::mrNo};
  st.Click("cmdTestTimer");
  EXPECT_TRUE(cursor.empty());
  ASSERT_EQ(st.boxes.boxes.size(), 1u);
  EXPECT_EQ(st.boxes.boxes[0].Text, "This test takes approx. 20 seconds.\n\nContinue?");
  EXPECT_EQ(st.boxes.boxes[0].Title, "Test Timer Accuracy");
  EXPECT_EQ(st.boxes.beeps, std::vector<int32_t>{1});

  // Makes each calibration return the same count, so the spread is 0 and the accuracy can be
  // compared as an exact text.
  detail::SetFixedReceiveTimerTicks(1234);
  st.boxes.answers = {hooks::mrYes};
  st.Click("cmdTestTimer");
  EXPECT_EQ(cursor, (std::vector<bool>{true, false}));
  EXPECT_EQ(Text(w, "lblTimerTicks"), "1234");
  EXPECT_EQ(Text(w, "lblAccuracy"), "0.0%");
  EXPECT_TRUE(Find<QLabel>(w, "lblAccuracy")->isEnabled());

  // The operator closes the window while the test runs: it ends at once and shows no result.
  Find<QLabel>(w, "lblAccuracy")->setText("");
  hooks::SetBusyCursorHandler([&](bool busy) {
    cursor.push_back(busy);
    // Queued, not called directly: the close has to arrive while the test is running and
    // processing events, not inside the cursor change that precedes it.
    if (busy) QMetaObject::invokeMethod(w, [w] { w->close(); }, Qt::QueuedConnection);
  });
  cursor.clear();
  st.boxes.answers = {hooks::mrYes};
  st.Click("cmdTestTimer");
  // The cursor must be given back on the early end as well.
  EXPECT_EQ(cursor, (std::vector<bool>{true, false}));
  EXPECT_FALSE(st.setup->Visible());
  EXPECT_EQ(Text(w, "lblAccuracy"), "");
  hooks::SetBusyCursorHandler(previous);

  st.Show();
  st.Tab(1);
  detail::SetFixedReceiveTimerTicks(777);
  // Measures anew without the question that the accuracy test asks, so no answer is queued.
  st.Click("cmdInitializeTimer");
  EXPECT_EQ(Text(w, "lblTimerTicks"), "777");
}

TEST(DriverSetupWindow, HaltBeepOptionsAndAbout) {
  Station st;
  frmSetup* w = st.Show();
  const std::pair<const char*, const char*> entries[] = {{"mnuBeepOnAllKelbussErrors", "Feature not available yet"},
                                                        {"mnuBeepOnSlaveSlaveTransmToMaster", "Feature not available yet"},
                                                        {"mnuBeepOnSlaveSlaveTransmToOtherSlave", "Feature not available yet"}};
  for (const auto& [name, text] : entries) {
    st.boxes.Reset();
    QAction* a = w->menuBar()->findChild<QAction*>(name);
    ASSERT_TRUE(a) << name;
    a->trigger();
    ASSERT_EQ(st.boxes.boxes.size(), 1u) << name;
    EXPECT_EQ(st.boxes.boxes[0].Text, text);
    EXPECT_EQ(st.boxes.boxes[0].Title, "Debug - Beep Option");
  }
  st.boxes.Reset();
  st.Tab(2);
  st.Click("cmdHalt");
  ASSERT_EQ(st.boxes.boxes.size(), 1u);
  EXPECT_EQ(st.boxes.boxes[0].Title, "Halted");
  // The comparison covers the 42 characters of the sentence and its two line breaks; what follows
  // them is left open.
  EXPECT_EQ(st.boxes.boxes[0].Text.substr(0, 44), "Application and Kelbuss-handler is halted!\n\n");
  EXPECT_EQ(st.boxes.beeps, std::vector<int32_t>{1});

  std::vector<Toolbox37::AboutShowing> abouts;
  // The responder takes the place of the dialog, which would otherwise wait for an operator, and
  // keeps what would have been shown. The earlier responder is restored right after the trigger.
  auto previous = Toolbox37::cls_frmUtil_About::SetResponder([&](const Toolbox37::AboutShowing& s) { abouts.push_back(s); });
  w->menuBar()->findChild<QAction*>("mnuAbout")->trigger();
  Toolbox37::cls_frmUtil_About::SetResponder(previous);
  ASSERT_EQ(abouts.size(), 1u);
  EXPECT_NE(abouts[0].Info.find("5.50.100"), std::string::npos) << abouts[0].Info;
  // The library's file by its full name, with its date, and the library's icon.
  EXPECT_NE(abouts[0].Info.find("\r\nName: libKelbus55.so  ( "), std::string::npos) << abouts[0].Info;
  EXPECT_TRUE(abouts[0].HasIcon);
  EXPECT_FALSE(w->windowIcon().isNull());

  // The top object's about box is the same.
  abouts.clear();
  previous = Toolbox37::cls_frmUtil_About::SetResponder([&](const Toolbox37::AboutShowing& s) { abouts.push_back(s); });
  // Reaches the box without any setup window, yet the module name and the icon must be the same.
  Main().AboutModule();
  Toolbox37::cls_frmUtil_About::SetResponder(previous);
  ASSERT_EQ(abouts.size(), 1u);
  EXPECT_NE(abouts[0].Info.find("\r\nName: libKelbus55.so  ( "), std::string::npos) << abouts[0].Info;
  EXPECT_TRUE(abouts[0].HasIcon);
}

TEST(DriverSetupWindow, WindowGoesWithItsWrapper) {
  // A QPointer turns null when its object is destroyed, and it lives outside the block so that it
  // can be asked after the station has gone.
  QPointer<frmSetup> w;
  {
    Station st;
    w = st.Show();
    ASSERT_TRUE(w);
    // Some traffic with the window up, so that the teardown is tested on a window that has been
    // following the driver.
    st.Command();
  }
  EXPECT_TRUE(w.isNull());
}

}  // namespace
}  // namespace Kelbus55
