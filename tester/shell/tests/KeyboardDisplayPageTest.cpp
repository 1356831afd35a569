// The front-panel page against the simulated controller on the virtual clock: the 200 ms tick is stepped by hand
// and what the controller was told (LCD, contrast, backlight, LED) is read from its records.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/RecordingSink.h"
#include "tester/common/TesterTime.h"
#include "tester/common/TesterUtl.h"
#include "tester/shell/KeyboardDisplayPage.h"
#include "tester/shell/SevenSegmentDigit.h"
#include "tester/testsupport/Fakes.h"
#include "tester/testsupport/SimBench.h"
#include "toolbox/core/tests/TestSupport.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/ToneSink.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Sound.h"
#include "toolbox/ui/ControlModel.h"
#include "toolbox/ui/ControlWidgets.h"

namespace RZ5KTest {
namespace {

using Toolbox37::testsupport::Raises;

using testsupport::SimBench;
using Segment = SevenSegmentDigit::Segment;

// Steps the page's timer handler by hand on a virtual clock and checks what reaches the simulated
// controller and what the page shows. PageBench ties the simulator, the application context, a
// sound sink and the page together; its Run moves the clock on, calls the handler and returns the
// newly recorded writes with their tick. Tests start a sequence through a button or its handler,
// run enough ticks, filter the writes with Only and compare values and gaps. Clock and tick count
// carry on from one Run to the next. Most sequence tests run one tick first, so that the idle
// refresh due at the start is out of the way.
constexpr int32_t kTickNs = 200'000'000;
// One LCD row of 20 characters. A whole LCD text is four rows in one string of 80, so row r starts
// at character 20 * r.
const std::string kLit20(20, 'X');
const std::string kBlank20(20, ' ');

// The tones one sound id plays (recorded on a sink of its own).
std::vector<std::pair<int32_t, int32_t>> TonesOf(int32_t soundId) {
  auto reference = std::make_shared<sim::RecordingSink>();
  // The sink is in force for this function only, so the reference tones do not land in the sink a
  // bench is recording on.
  Toolbox37::sound::ScopedSink scope(reference);
  Utl().Snd()->Play(soundId);
  return reference->Tones();
}

// What the controller was told, with the tick (from the start of the run) that told it.
struct Told {
  // Counts from 0 within one call of Run, so ticks from different calls cannot be compared; a test
  // that calls Run(1) repeatedly keeps its own counter.
  int tick;
  std::string what;  // "lcd", "contrast", "backlight", "led"
  std::string value;
  bool operator==(const Told&) const = default;
};

class PageBench {
 public:
  explicit PageBench(int32_t model = 3) : sim(model) {
    // The page is already built when this body runs; the telegram object is in place before the
    // first tick, which is when the page is made to talk to the controller.
    app->tlg = &sim.tlg;
    window.resize(900, 420);
  }

  // Runs `ticks` ticks 200 ms apart on the virtual clock; returns what the controller was told during them.
  std::vector<Told> Run(int ticks) {
    std::vector<Told> told;
    for (int k = 0; k < ticks; ++k) {
      // Ticks lie on a fixed grid from start_, not 200 ms after the previous one, so delays do not
      // add up. The product is formed in 64 bits because from tick 11 on (2,200,000,000 ns) it no
      // longer fits into 32.
      const int64_t due = start_ + int64_t{tick_} * kTickNs;
      // Telegrams take virtual time, so the clock may already be past the due time. It is then
      // left alone: the tick runs late and time never goes backwards.
      if (sim.clock->Peek() < due) sim.clock->SetNow(due);
      // A copy of the records before the tick. The lists only grow, so entries beyond the old
      // sizes are what this tick sent. Within a tick they are collected by kind, LCD first, which
      // says nothing about the order of sending.
      const auto before = sim.ctl.State();
      page.tmrKeyboardDisplayTest_Timer();
      const auto after = sim.ctl.State();
      for (size_t i = before.lcdShown.size(); i < after.lcdShown.size(); ++i)
        told.push_back({k, "lcd", after.lcdShown[i]});
      for (size_t i = before.contrastSet.size(); i < after.contrastSet.size(); ++i)
        told.push_back({k, "contrast", std::to_string(after.contrastSet[i])});
      for (size_t i = before.backlightSet.size(); i < after.backlightSet.size(); ++i)
        told.push_back({k, "backlight", std::to_string(after.backlightSet[i])});
      for (size_t i = before.ledWrites.size(); i < after.ledWrites.size(); ++i) {
        // The bytes are written in decimal, each followed by a blank, so expected strings need the
        // trailing blank too.
        std::string bytes;
        for (uint8_t b : after.ledWrites[i]) bytes += std::to_string(b) + " ";
        told.push_back({k, "led", bytes});
      }
      ++tick_;
    }
    return told;
  }

  static std::vector<Told> Only(const std::vector<Told>& told, const std::string& what) {
    std::vector<Told> out;
    for (const auto& t : told)
      if (t.what == what) out.push_back(t);
    return out;
  }

  int32_t BackColor(QWidget* w) { return Toolbox37::ui::GetProperty(w, "BackColor").ToLong(); }

  SimBench sim;
  std::shared_ptr<testsupport::FakeAppContext> app = std::make_shared<testsupport::FakeAppContext>();
  ScopedAppContext appScope{app};
  std::shared_ptr<sim::RecordingSink> sounds = std::make_shared<sim::RecordingSink>();
  Toolbox37::sound::ScopedSink soundScope{sounds};
  QWidget window;
  QWidget* frame = new QWidget(&window);
  // Declared after the window so that it is destroyed before it. The page is a member and not a
  // heap object, so it must have left its parent by the time the window deletes its children.
  KeyboardDisplayPage page{frame};

 private:
  // Read after the simulator and the page have been built, so time used during construction does
  // not shift the grid. Tick 0 is due exactly here.
  int64_t start_ = sim.clock->Peek();
  int tick_ = 0;
};

// The gaps between successive steps, in ticks.
std::vector<int> Gaps(const std::vector<Told>& told) {
  // n steps give n - 1 gaps; an empty or single-entry list gives none.
  std::vector<int> gaps;
  for (size_t i = 1; i < told.size(); ++i) gaps.push_back(told[i].tick - told[i - 1].tick);
  return gaps;
}

TEST(SevenSegment, DigitsMasksAndTheOutOfRangeValue) {
  // Digits 0-9 as drawn, and the patterns 10-31 in the digit's bit order show the letters and signs they stand for.
  const uint8_t a = Segment::kA, b = Segment::kB, c = Segment::kC, d = Segment::kD, e = Segment::kE, f = Segment::kF,
                g = Segment::kG;
  // The shapes are fixed in detail: 6 has its top bar, 9 its bottom bar, and 7 is drawn without
  // the upper left segment.
  const std::vector<std::pair<int, int>> digits = {
      {0, a | b | c | d | e | f}, {1, b | c},         {2, a | b | g | e | d},     {3, a | b | g | c | d},
      {4, f | g | b | c},         {5, a | f | g | c | d}, {6, a | f | g | e | c | d}, {7, a | b | c},
      {8, a | b | c | d | e | f | g}, {9, a | b | c | d | f | g}};
  for (auto [value, segments] : digits) EXPECT_EQ(SevenSegmentDigit::DigitSegments(value), segments) << value;
  const std::vector<std::pair<int, int>> masks = {
      {10, a | b | c | e | f | g},  // A
      {11, c | d | e | f | g},      // b
      {12, a | d | e | f},          // C
      {13, b | c | d | e | g},      // d
      {14, a | d | e | f | g},      // E
      {15, a | e | f | g},          // F
      {16, 0},                      // blank
      {17, d | e | g},              // c
      {19, c | e | f | g},          // h
      {21, d | e | f},              // L
      {22, c | e | g},              // n
      {23, c | d | e | g},          // o
      {24, a | b | e | f | g},      // P
      {25, e | g},                  // r
      {26, b | c | d | e | f},      // U
      {27, c | d | e},              // u
      {29, g},                      // -
      {30, g | d},                  // =
      {31, a | b | f | g},          // degree sign
  };
  for (auto [value, segments] : masks) EXPECT_EQ(detail::LedSegmentPattern(value), segments) << value;

  // Valid patterns run from 10 to 31, so 9 and 32 are the nearest values on either side. The plain
  // digits are refused here because DigitSegments handles them.
  for (int32_t bad : {-1, 0, 9, 32}) {
    EXPECT_TRUE(Raises([&] { detail::LedSegmentPattern(bad); }, 20000, std::nullopt, "SW-Err 105626"));
  }
  SevenSegmentDigit digit;
  digit.SetValue(0x55);
  EXPECT_EQ(digit.LitSegments(), 0) << "a digit value outside 0-9 lights nothing";
  // The stored value stays 0x55; only its reading changes. As a mask its bits are the segments
  // themselves, so they come back unchanged.
  digit.SetValueIsMask(true);
  EXPECT_EQ(digit.LitSegments(), 0x55);
}

TEST(KeyboardDisplayPage, ControlsCarryTheirNamesAndCaptions) {
  PageBench bench;
  const std::vector<std::pair<std::string, std::string>> buttons = {
      {"cmdTestLCD", "Test LC&D"},           {"cmdTestContrast", "Test C&ontrast"}, {"cmdTestBacklight", "Test &Backlight"},
      {"cmdTestLEDDisplay", "Test L&ED"},    {"cmdClearKeyPress", "&Clear Keys"},   {"cmdMakeReport", "Make Report..."}};
  for (const auto& [name, caption] : buttons) {
    auto* b = bench.page.findChild<QPushButton*>(QString::fromStdString(name));
    // An ASSERT, because the pointer is used on the next line; going on after a failure would
    // dereference null.
    ASSERT_NE(b, nullptr) << name;
    EXPECT_EQ(b->text().toStdString(), caption);
  }
  // In index order, which is not the order of the numbers: index 3 is key "6" and index 12 is key
  // "1". The same index selects the key's bit in the controller's key state.
  const char* captions[] = {"4", "5", "F2", "6", "7", "8", "F1", "9", "0", ".", "F4", "+/-", "1", "2", "F3", "3",
                            "C/F", "S/R", "Set", "Def"};
  for (int i = 0; i < 20; ++i) {
    auto* key = bench.page.findChild<Toolbox37::ui::SSPanel*>(QString("pnlKey(%1)").arg(i));
    ASSERT_NE(key, nullptr) << i;
    EXPECT_EQ(key->Caption().toStdString(), captions[i]);
  }
  for (const char* name : {"pnlLCD", "lblLCD(0)", "lblLCD(3)", "lblKeyboardErrorSign", "ledLED(1)", "ledLED(5)",
                           "pnl_CoverDot", "shp_DotAlwaysOn", "shpLED(0)", "shpLED(7)"})
    EXPECT_NE(bench.page.findChild<QWidget*>(name), nullptr) << name;
  EXPECT_EQ(bench.page.parentWidget(), bench.frame);
}

TEST(KeyboardDisplayPage, IdleRefreshesTheControllersDisplays) {
  PageBench bench;
  // Ticks 0 to 60, the last one due 12 s after the first. That leaves room for three contrast
  // refreshes even when each comes a tick late: 0, 26, 52.
  const auto told = bench.Run(61);  // 12 s
  // Character set every 3 s, contrast 50 every 5 s, backlight on every 3 s, LED all on every 3 s: each refresh
  // comes at the first tick at or past its due time (a tick's telegrams take time, so a due time may fall just
  // behind a tick).
  const std::vector<std::pair<std::string, std::vector<int>>> refreshes = {
      {"lcd", {15, 16}}, {"contrast", {25, 26}}, {"backlight", {15, 16}}, {"led", {15, 16}}};
  for (const auto& [what, gap] : refreshes) {
    const auto sent = PageBench::Only(told, what);
    ASSERT_GE(sent.size(), 3u) << what;
    // The upper bound assumes no delay at all: 61 / 15 + 1 = 5 refreshes at ticks 0, 15, 30, 45
    // and 60, and 61 / 25 + 1 = 3 for the contrast.
    EXPECT_LE(sent.size(), 61u / gap[0] + 1) << what;
    EXPECT_EQ(sent[0].tick, 0) << what;
    for (int g : Gaps(sent)) EXPECT_TRUE(g == gap[0] || g == gap[1]) << what << ": " << g;
  }
  for (const auto& t : PageBench::Only(told, "lcd")) EXPECT_EQ(t.value, KeyboardDisplayPage::kCharacterSet);
  for (const auto& t : PageBench::Only(told, "contrast")) EXPECT_EQ(t.value, "150");  // 50 % on a model 3: 110 + 40
  for (const auto& t : PageBench::Only(told, "backlight")) EXPECT_EQ(t.value, "1");
  // 193 is the control byte with no pattern bit set, 136 is 0x88 for two digits showing 8, 120 is
  // 7 * 16 + 8 for the points and the fifth digit, and 255 is all eight lamps.
  for (const auto& t : PageBench::Only(told, "led")) EXPECT_EQ(t.value, "193 136 136 120 255 ");  // all lit
  EXPECT_EQ(KeyboardDisplayPage::kCharacterSet.size(), 80u);
  EXPECT_EQ(bench.page.lblLCD[2]->text().toStdString(), KeyboardDisplayPage::kCharacterSet.substr(40, 20));
}

TEST(KeyboardDisplayPage, LcdTestShowsTenPatternsThenTheCharacterSet) {
  PageBench bench;
  bench.Run(1);
  bench.page.cmdTestLCD->click();
  // 80 ticks are 16 s: ten patterns 1.2 s apart, and enough time after them for two idle
  // refreshes.
  const auto lcd = PageBench::Only(bench.Run(80), "lcd");
  std::string odd, even;
  for (int i = 0; i < 10; ++i) {
    // Ten pairs make one row of 20. The two rows are complements, so together they light each
    // character position once.
    odd += " X";
    even += "X ";
  }
  const std::vector<std::string> patterns = {
      kLit20 + kLit20 + kLit20 + kLit20,       kBlank20 + kBlank20 + kBlank20 + kBlank20,
      kLit20 + kBlank20 + kBlank20 + kBlank20, kBlank20 + kLit20 + kBlank20 + kBlank20,
      kBlank20 + kBlank20 + kLit20 + kBlank20, kBlank20 + kBlank20 + kBlank20 + kLit20,
      kBlank20 + kBlank20 + kBlank20 + kBlank20, odd + odd + odd + odd,
      even + even + even + even,               KeyboardDisplayPage::kCharacterSet};
  // Two more than the patterns, because the check of the idle gap below reads the entry at
  // patterns.size() + 1.
  ASSERT_GE(lcd.size(), patterns.size() + 2);
  for (size_t i = 0; i < patterns.size(); ++i) EXPECT_EQ(lcd[i].value, patterns[i]) << "pattern " << i;
  // 1.2 s apart (6 or 7 ticks of 200 ms), then the idle character set every 3 s.
  for (size_t i = 1; i < patterns.size(); ++i) {
    const int gap = lcd[i].tick - lcd[i - 1].tick;
    EXPECT_TRUE(gap == 6 || gap == 7) << i << ": " << gap;
  }
  for (size_t i = patterns.size(); i < lcd.size(); ++i) EXPECT_EQ(lcd[i].value, KeyboardDisplayPage::kCharacterSet);
  EXPECT_EQ(lcd[patterns.size() + 1].tick - lcd[patterns.size()].tick, 15);
  EXPECT_FALSE(bench.page.LcdTestActive);
  EXPECT_EQ(bench.page.LcdStep, 0);
}

TEST(KeyboardDisplayPage, ContrastSweepEndsAtFifty) {
  PageBench bench;
  bench.Run(1);
  bench.page.cmdTestContrast->click();
  const auto told = bench.Run(170);
  // 27 steps: down from 100 to 0 by tens, 0 held for three steps, up again, 100 held for four, and
  // then the resting value 50. At 1.1 s each they take about 30 s, which the 170 ticks (34 s)
  // cover.
  const std::vector<int> percents = {100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 0,  0,  0,  10,
                                     20,  30, 40, 50, 60, 70, 80, 90, 100, 100, 100, 100, 50};
  std::vector<std::string> shown;
  for (const auto& t : PageBench::Only(told, "lcd"))
    if (t.value.substr(0, 20) == "   CONTRAST TEST    ") {
      shown.push_back(t.value.substr(40, 20));
      EXPECT_EQ(t.value.substr(20, 20), std::string(20, '='));
      EXPECT_EQ(t.value.substr(60), kLit20);
    }
  std::vector<std::string> expected;
  for (int p : percents) {
    // Three digits and the terminating zero. The leading zeros keep the row at 20 characters: 12
    // for the label, 3 for the value, 5 blanks; 50 becomes "050".
    char value[4];
    std::snprintf(value, sizeof value, "%03d", p);
    expected.push_back(std::string("    Value = ") + value + "     ");
  }
  EXPECT_EQ(shown, expected);
  const auto contrast = PageBench::Only(told, "contrast");
  ASSERT_GE(contrast.size(), percents.size());
  for (size_t i = 0; i < percents.size(); ++i)
    EXPECT_EQ(contrast[i].value, std::to_string(110 + percents[i] * 80 / 100)) << i;
  for (size_t i = 1; i < percents.size(); ++i) {
    const int gap = contrast[i].tick - contrast[i - 1].tick;
    // 1.1 s is five and a half ticks, so the step comes at the sixth at the earliest, or at the
    // seventh after a delay.
    EXPECT_TRUE(gap == 6 || gap == 7) << i << ": " << gap;  // 1.1 s
  }
  EXPECT_FALSE(bench.page.ContrastTestActive);
}

TEST(KeyboardDisplayPage, BacklightTogglesEightTimesAndGreysThePicture) {
  PageBench bench;
  bench.Run(1);
  const int32_t lit = bench.BackColor(bench.page.pnlLCD);
  EXPECT_EQ(lit, 0xC0FFC0);
  bench.page.cmdTestBacklight->click();
  std::vector<std::string> states, colours;
  std::vector<int> ticks;
  // One tick per Run, so that the picture and the LCD row can be read right after the tick that
  // switched the light. The limit of 40 ticks ends the loop even if the test never finishes.
  for (int k = 0; k < 40; ++k) {
    for (const auto& t : PageBench::Only(bench.Run(1), "backlight")) {
      states.push_back(t.value);
      colours.push_back(bench.BackColor(bench.page.pnlLCD) == 0xE0E0E0 ? "grey" : "lit");
      ticks.push_back(k);
      // "ON " is padded to the length of "OFF" so that the row keeps its 20 characters.
      EXPECT_EQ(bench.page.lblLCD[2]->text().toStdString(),
                std::string("     Light = ") + (t.value == "1" ? "ON " : "OFF") + "    ");
    }
    // Leaves as soon as the test has ended. Later ticks would add the idle refresh, which sends
    // "1" and would spoil the list of eight.
    if (!bench.page.BacklightTestActive) break;
  }
  EXPECT_EQ(states, (std::vector<std::string>{"1", "0", "1", "0", "1", "0", "1", "0"}));
  EXPECT_EQ(colours, (std::vector<std::string>{"lit", "grey", "lit", "grey", "lit", "grey", "lit", "grey"}));
  for (size_t i = 1; i < ticks.size(); ++i) EXPECT_TRUE(ticks[i] - ticks[i - 1] == 3 || ticks[i] - ticks[i - 1] == 4);
  EXPECT_FALSE(bench.page.BacklightTestActive);
  // A second run starts with the light on again.
  bench.page.cmdTestBacklight->click();
  const auto again = PageBench::Only(bench.Run(2), "backlight");
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(again[0].value, "1");
}

TEST(KeyboardDisplayPage, LedTestRunsTwentyNineStepsAndEndsAllLit) {
  PageBench bench;
  bench.Run(1);
  bench.page.cmdTestLEDDisplay->click();
  const auto told = bench.Run(70);
  const auto led = PageBench::Only(told, "led");
  // (on, D1..D5, DotSelect, Lamps) as the telegram packs them: control byte, D2D1, D4D3, dots and D5, lamps.
  auto pack = [](int d1, int d2, int d3, int d4, int d5, int dots, int lamps) {
    int control = 0xC1;
    const int ds[5] = {d1, d2, d3, d4, d5};
    for (int k = 0; k < 5; ++k)
      if (ds[k] & 0x10) control += 2 << k;
    return std::to_string(control) + " " + std::to_string((d2 & 15) * 16 + (d1 & 15)) + " " +
           std::to_string((d4 & 15) * 16 + (d3 & 15)) + " " + std::to_string(dots * 16 + (d5 & 15)) + " " +
           std::to_string(lamps) + " ";
  };
  // Pattern 16, the blank. It has bit 4 set and 0 in the low four bits.
  const int B = 16;
  // The expected list is indexed by step number: entry 0 is the blank start and entries 1 to 29
  // are the steps, so n below is both the step and the index.
  std::vector<std::string> expected = {pack(B, B, B, B, B, 0, 0)};
  for (int n = 1; n <= 8; ++n) expected.push_back(pack(B, B, B, B, B, 0, 1 << (n - 1)));
  expected.push_back(pack(B, B, B, B, B, 0, 255));
  for (int n = 10; n <= 14; ++n) {
    int d[5] = {B, B, B, B, B};
    // One digit at a time shows 8 while the others stay blank: step 10 is D1, step 12 is D3, step
    // 14 is D5.
    d[n - 10] = 8;
    expected.push_back(pack(d[0], d[1], d[2], d[3], d[4], 0, 0));
  }
  // Steps 15 to 18 send the point selections 1 to 4, one per step, with the digits blank.
  for (int n = 15; n <= 18; ++n) expected.push_back(pack(B, B, B, B, B, n - 14, 0));
  expected.push_back(pack(0, 0, 0, 0, 0, 0, 0));
  // All five digits count from 1 at step 20 to 9 at step 28. The points alternate: selection 7 at
  // even steps, 0 at odd ones, so 1 comes with points and 2 without.
  for (int n = 20; n <= 28; ++n) expected.push_back(pack(n - 19, n - 19, n - 19, n - 19, n - 19, n % 2 ? 0 : 7, 0));
  expected.push_back(pack(8, 8, 8, 8, 8, 7, 255));
  ASSERT_GE(led.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(led[i].value, expected[i]) << "step " << i;
  for (size_t i = 1; i < expected.size(); ++i) {
    const int gap = led[i].tick - led[i - 1].tick;
    EXPECT_TRUE(gap == 2 || gap == 3) << i << ": " << gap;  // 0.4 s
  }
  // The LCD names the last step until the character set comes back.
  std::vector<std::string> steps;
  for (const auto& t : PageBench::Only(told, "lcd"))
    if (t.value.substr(0, 20) == "      LED TEST      ") steps.push_back(t.value.substr(40, 20));
  // 29 captions against 30 expected telegrams: the blank start is not counted as a step.
  ASSERT_EQ(steps.size(), 29u);
  EXPECT_EQ(steps.back(), "      Step = 29     ");
  // The picture: all lit, the points of digits 1-4 on, the lamps in their lit colours.
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(bench.page.ledLED[k]->LitSegments(), 0x7F) << k;
    EXPECT_EQ(bench.page.ledLED[k]->DecimalPoint(), k <= 4) << k;
  }
  // Red is in the lowest byte of these colours: 0xFFFF is yellow, 0xFF00 green and 0xFF red.
  const int32_t lampsLit[8] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFF00, 0xFF};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(bench.page.shpLED[i]->FillColor(), lampsLit[i]) << i;
}

TEST(KeyboardDisplayPage, ButtonsAreDisabledWhileAnyTestRunsAndFocusReturns) {
  PageBench bench;
  auto* elsewhere = new QPushButton("elsewhere", &bench.window);
  bench.window.show();
  bench.window.activateWindow();
  // Focus can only be checked in an active window, and activation arrives through events. The loop
  // is bounded, and the ASSERT below stops the test if the focus did not settle.
  for (int i = 0; i < 200 && !bench.window.isActiveWindow(); ++i) QApplication::processEvents();
  bench.page.cmdClearKeyPress->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), bench.page.cmdClearKeyPress);
  bench.Run(1);
  // Two tests at once: both step, and the buttons stay disabled until both have ended.
  bench.page.cmdTestLEDDisplay_Click();
  bench.page.cmdTestBacklight_Click();
  bench.Run(1);
  for (QPushButton* b : {bench.page.cmdTestLCD, bench.page.cmdTestContrast, bench.page.cmdTestBacklight,
                         bench.page.cmdTestLEDDisplay, bench.page.cmdMakeReport})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  EXPECT_TRUE(bench.page.cmdClearKeyPress->isEnabled());
  // The focus is moved away during the tests, so finding it on the Clear button at the end means
  // the page put it back where it was at the start.
  elsewhere->setFocus();
  QApplication::processEvents();
  bool bothRan = false;
  int ticks = 0;
  for (; ticks < 150 && (bench.page.LedTestActive || bench.page.BacklightTestActive); ++ticks) {
    // Both step counters must be above zero at the same moment; this rules out that one test waits
    // until the other has finished.
    if (bench.page.LedStep > 0 && bench.page.BacklightStep > 0) bothRan = true;
    EXPECT_FALSE(bench.page.cmdTestLCD->isEnabled());
    bench.Run(1);
  }
  EXPECT_TRUE(bothRan);
  // The LED test needs 29 steps of at least two ticks, so more than 25 ticks show that the loop
  // did not stop with the shorter backlight test.
  EXPECT_GT(ticks, 25);  // the LED test is the longer one
  bench.Run(1);
  EXPECT_TRUE(bench.page.cmdTestLCD->isEnabled());
  EXPECT_TRUE(bench.page.cmdMakeReport->isEnabled());
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), bench.page.cmdClearKeyPress);
}

TEST(KeyboardDisplayPage, KeysLightUpAndMultipleKeysWarn) {
  PageBench bench;
  auto* page = &bench.page;
  // Widths and colours at rest are read from the page before any key is pressed, so the
  // expectations are relative to its own look.
  const int restWidth = page->pnlKey[3]->BevelWidth();
  const int32_t restColour = bench.BackColor(page->pnlKey[3]);
  const auto notify = TonesOf(Toolbox37::cmia_Notify_);
  const auto error = TonesOf(Toolbox37::cmia_Error_);

  struct Step {
    uint32_t keys;
    // key 3 and key 12 after the tick: bevel outer, width above rest, colour; warning shown; sound
    int outer3;
    int width3;
    int32_t colour3;
    int32_t colour12;
    bool warning;
    const std::vector<std::pair<int32_t, int32_t>>* sound;
  };
  const std::vector<std::pair<int32_t, int32_t>> none;
  // The rows build on each other, because the page keeps marks from earlier ticks; they cannot be
  // reordered or run singly. The bevel width shows whether the key is down now, the colour whether
  // it has been pressed since the last clearing.
  const std::vector<Step> steps = {
      {1u << 3, 1, restWidth + 3, 0x80FF80, restColour, false, &notify},      // one key
      {1u << 3, 1, restWidth + 3, 0x80FF80, restColour, false, &none},        // held: no new sound
      {0, 1, restWidth, 0x80FF80, restColour, false, &none},                  // released: still marked
      {1u << 3 | 1u << 12, 1, restWidth + 3, 255, 255, true, &error},         // two keys
      {1u << 12, 1, restWidth, 255, 255, true, &none},                        // one released: stays red
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    bench.sim.ctl.Edit([&](ControllerSim::ControllerState& state) { state.keyStates = s.keys; });
    // Clears the tones of earlier ticks, so the comparison sees this tick only and a held key can
    // be shown to be silent.
    bench.sounds->Clear();
    bench.Run(1);
    EXPECT_EQ(page->pnlKey[3]->BevelOuter(), s.outer3) << i;
    EXPECT_EQ(page->pnlKey[3]->BevelWidth(), s.width3) << i;
    EXPECT_EQ(bench.BackColor(page->pnlKey[3]), s.colour3) << i;
    EXPECT_EQ(bench.BackColor(page->pnlKey[12]), s.colour12) << i;
    // isVisibleTo asks whether the label would show if the page did. The window is never shown in
    // this test, so isVisible would be false throughout.
    EXPECT_EQ(page->lblKeyboardErrorSign->isVisibleTo(page), s.warning) << i;
    EXPECT_EQ(bench.sounds->Tones(), *s.sound) << i;
  }
  // A key pressed after a red mark keeps red while it is the only key.
  bench.sim.ctl.Edit([](ControllerSim::ControllerState& state) { state.keyStates = 1u << 3; });
  bench.Run(1);
  EXPECT_EQ(bench.BackColor(page->pnlKey[3]), 255);

  page->cmdClearKeyPress->click();
  EXPECT_FALSE(page->lblKeyboardErrorSign->isVisibleTo(page));
  // No tick runs after the click, so key 3, still down in the simulator, is not marked again
  // before the keys are compared.
  for (auto* key : page->pnlKey) {
    EXPECT_EQ(key->BevelOuter(), 2);
    EXPECT_EQ(key->BevelWidth(), restWidth);
    EXPECT_EQ(bench.BackColor(key), restColour);
  }
}

TEST(KeyboardDisplayPage, ScanIsEnabledEveryTwoSecondsAndAgainAfterAFailedRead) {
  PageBench bench;
  auto enables = [&bench] {
    int n = 0;
    // Adds 1 for each scan-enable telegram. Each call sees only what was sent since the previous
    // one: the count drops from 1 to 0 below without a Clear in between.
    for (const auto& r : bench.sim.Sent()) n += r.telegram == 0x010C;
    return n;
  };
  // Drops whatever was sent while the bench was built, so the first count covers tick 0 alone.
  bench.sim.Clear();
  bench.Run(1);
  EXPECT_EQ(enables(), 1);
  EXPECT_EQ(bench.sim.ctl.State().keyboardScan, 255);
  // Ticks 1 to 10; the last is due 2.0 s after the first enable, which is not yet enough. Tick 11,
  // at 2.2 s, is.
  bench.Run(10);  // 2 s: not yet more than 2 s since the enable
  EXPECT_EQ(enables(), 0);
  bench.Run(1);
  EXPECT_EQ(enables(), 1);
  bench.sim.ctl.Override(0x010D, std::nullopt);  // the next read is not answered
  // The read goes unanswered in this tick, but the scan is not enabled again within it. The next
  // tick does so, long before the 2 s are over.
  bench.Run(1);
  EXPECT_EQ(enables(), 0);
  bench.Run(1);
  EXPECT_EQ(enables(), 1) << "the tick after a failed read enables again";
}

TEST(KeyboardDisplayPage, MakeReportRunsTheHandedAction) {
  PageBench bench;
  int runs = 0;
  // The page does not know how a report is made; it only calls the action it was given. The click
  // runs it at once, without a tick.
  bench.page.SetMakeReport([&runs] { ++runs; });
  bench.page.cmdMakeReport->click();
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace RZ5KTest
