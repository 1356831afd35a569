/*
 * Exercises the font, screen and form helpers against Qt's offscreen platform, with sizes in
 * twips, 15 to a pixel unless a test overrides it. Pure calculations such as window rectangles and
 * mode texts are checked by value through the detail functions; the rest acts on real widgets,
 * fonts and the cursor and reads the result back from Qt. Failures show up in two ways, as raised
 * errors or as recorded message boxes. Replaced settings such as the text measure handler or the
 * pixel size are global, so the tests that change them put them back.
 */
#include <QCursor>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>

#include "UiTest.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/tests/TestSupport.h"
#include "toolbox/ui/LineControl.h"
#include "toolbox/ui/Twips.h"
#include "toolbox/ui/WindowRegistry.h"
#include "toolbox/ui/clsUtil__Font.h"
#include "toolbox/ui/clsUtil__Form.h"
#include "toolbox/ui/clsUtil__Screen.h"

using namespace Toolbox37;

namespace {

// The loading test copies this file, so the machine that runs it needs the font at this path.
const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FontTest : public uitest::UiTest {
 protected:
  clsUtil__Font& font = detail::Internal<clsUtil__Font>();
};

class FormTest : public uitest::UiTest {
 protected:
  clsUtil__Form& form = detail::Internal<clsUtil__Form>();
};

}  // namespace

TEST_F(FontTest, AvailabilityOnScreenAndPrinter) {
  // Face names are compared without regard to case, for the screen and for the printer alike.
  EXPECT_TRUE(font.FontAvailable(cfoa_Screen_, "dejavu sans"));
  EXPECT_TRUE(font.FontAvailable(cfoa_Printer_, "DEJAVU SANS"));
  EXPECT_TRUE(font.FontAvailable(cfoa_Screen_, "Liberation Sans"));
  EXPECT_FALSE(font.FontAvailable(cfoa_Screen_, "No Such Face"));
  // 2 and -1 are no valid font targets; both methods refuse them with the same library error.
  EXPECT_TRUE(testsupport::Raises([&] { font.FontAvailable(2, "x"); }, 10000, "Vrk_Toolbox37", "SW-Err"));
  EXPECT_TRUE(testsupport::Raises([&] { font.xShowAllFonts(-1); }, 10000, "Vrk_Toolbox37", "SW-Err"));

  font.xShowAllFonts(cfoa_Screen_);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Title, "All Fonts Available");
  // Which families are listed depends on the machine, so just the closing count line and one known
  // face are compared, not the whole text.
  std::string tail = "\n  Fontcount: " + std::to_string(QFontDatabase::families().size());
  EXPECT_EQ(boxes[0].Text.substr(boxes[0].Text.size() - tail.size()), tail);
  EXPECT_NE(boxes[0].Text.find("DejaVu Sans\n"), std::string::npos);
}

TEST_F(FontTest, LoadingAndRemovingFontFiles) {
  QTemporaryDir dir;
  std::string missing = dir.filePath("gone.ttf").toStdString();
  // An installed face: nothing is done, not even with a missing file.
  EXPECT_NO_THROW(font.LoadFont("DejaVu Sans", missing));
  EXPECT_TRUE(
      testsupport::Raises([&] { font.LoadFont("Face Not There", missing); }, 10000, "LoadFont", "Fontfile missing!"));

  std::string text = dir.filePath("notes.ttf").toStdString();
  // A file that exists but holds no font gets past the check for a missing file and fails at the
  // loading step, with a different message.
  QFile t(QString::fromStdString(text));
  ASSERT_TRUE(t.open(QIODevice::WriteOnly));
  t.write("this is no font");
  t.close();
  EXPECT_TRUE(testsupport::Raises([&] { font.LoadFont("Face Not There", text); }, 10000, "LoadFont",
                                  "Could not load fontfile!"));

  // A real font file whose face is not the one expected: added, reported, and left added.
  std::string copy = dir.filePath("copy-of-a-font.ttf").toStdString();
  ASSERT_TRUE(QFile::copy(kDejaVu, QString::fromStdString(copy)));
  EXPECT_TRUE(testsupport::Raises([&] { font.LoadFont("Face Not There", copy); }, 10000, "LoadFont",
                                  "Loaded font did not contain expected font facename!"));
  // Removing works once, because the failed LoadFont above had already added the file. The second
  // try finds it no longer loaded, and the missing file was never added, so both report an error.
  EXPECT_EQ(font.RemoveFont(copy), cuca_OK_);
  EXPECT_EQ(font.RemoveFont(copy), cuca_ERR_);
  EXPECT_EQ(font.RemoveFont(missing), cuca_ERR_);
}

TEST_F(FontTest, RealisedSizesSnapToWholePixels) {
  // The size is turned into pixels, rounded to a whole pixel and turned back. 8 points at 15 twips
  // per pixel: 8 x 20 / 15 = 10.67, rounded to 11 pixels, and 11 x 15 / 20 = 8.25 points. At 12
  // twips per pixel, 10 points become 17 pixels, or 10.2 points.
  struct Case {
    double twipsPerPixel;
    float requested, real;
  } cases[] = {{15, 8, 8.25f}, {15, 10, 9.75f}, {15, 12, 12}, {12, 10, 10.2f}};
  for (const auto& c : cases) {
    ui::SetTwipsPerPixelOverride(c.twipsPerPixel);
    EXPECT_FLOAT_EQ(font.RealFontSize("Arial", c.requested), c.real) << c.requested << " at " << c.twipsPerPixel;
  }
  // The override holds for the whole process, so it is taken back before other tests convert
  // twips.
  ui::SetTwipsPerPixelOverride(0);
}

TEST_F(FontTest, TextMeasuring) {
  // A label in 10-point Arial measures the same as a font object of that name and size.
  QLabel label;
  label.setFont(QFont("Arial", 10));
  StdFont arial{"Arial", 10, false};
  EXPECT_EQ(font.TextWidth("Measure me", &label), font.TextWidth("Measure me", arial));
  EXPECT_EQ(font.TextHeight("Measure me", &label), font.TextHeight("Measure me", arial));
  StdFont bold = arial;
  bold.Bold = true;
  EXPECT_GT(font.TextWidth("Measure me", bold), font.TextWidth("Measure me", arial));
  EXPECT_GT(font.TextWidth("Measure me", StdFont{"Arial", 20, false}), font.TextWidth("Measure me", arial));
  // The cast picks the widget overload, as a bare nullptr does not name a type. The missing widget
  // has to surface as the platform's object-not-set error under the method's name.
  EXPECT_TRUE(testsupport::Raises([&] { font.TextWidth("x", static_cast<const QWidget*>(nullptr)); }, errObjectNotSet,
                                  "TextWidth", PlatformErrorText(errObjectNotSet)));

  // Lines: the widest one, and the height of all.
  auto old = hooks::SetTextMeasureHandler([](const hooks::FontSpec&, std::string_view t) {
    // The halves are deliberate: they make the rounding to whole numbers visible in the results
    // below.
    return hooks::TextExtent{t.size() * 100.5, 195.5};
  });
  EXPECT_EQ(font.TextWidth("ab\r\nlonger\ncd", arial), 603);  // 6 x 100.5 rounded
  // A CR LF pair counts as one break and a lone CR or LF as one each. Were the pair taken as two,
  // there would be four lines and a height of 782.
  EXPECT_EQ(font.TextHeight("ab\r\nlonger\rcd", arial), 586);  // 3 x 195.5 = 586.5, half to even
  // Empty text still has the height of one line: 195.5 rounds to the even 196.
  EXPECT_EQ(font.TextHeight("", arial), 196);
  hooks::SetTextMeasureHandler(old);
}

TEST(ScreenTest, SnapshotOfThePrimaryScreen) {
  clsUtil__Screen& s = detail::Internal<clsUtil__Screen>();
  QScreen* q = QGuiApplication::primaryScreen();
  EXPECT_EQ(s.WidthInPixels(), q->size().width());
  EXPECT_EQ(s.HeightInPixels(), q->size().height());
  // 15 twips per pixel corresponds to 96 dots per inch, at 1440 twips to the inch.
  EXPECT_FLOAT_EQ(s.TwipsPerPixelX(), 15);
  EXPECT_FLOAT_EQ(s.Width(), q->size().width() * 15.0f);
  EXPECT_EQ(s.BitsPerPixel(), q->depth());
  // Qt offers just the mode in use, so the list has one entry with index 0, and choosing it
  // succeeds without a change.
  EXPECT_EQ(s.DisplayModesCount(), 1);
  EXPECT_EQ(s.CurrentDisplayMode(), 0);
  EXPECT_EQ(s.DisplayModesText(0),
            detail::DisplayModeText({q->depth(), q->size().width(), q->size().height(), 0,
                                     static_cast<int32_t>(std::lround(q->refreshRate()))}));
  // An index past the end gives empty text when a mode is merely read, but raises subscript out of
  // range when it is to be set.
  EXPECT_EQ(s.DisplayModesText(1), "");
  EXPECT_EQ(s.SetDisplayMode(0), 0);
  EXPECT_EQ(s.ChangeDisplayMode(0), 0);
  EXPECT_TRUE(testsupport::Raises([&] { s.SetDisplayMode(1); }, errSubscriptOutOfRange, "SetDisplayMode",
                                  PlatformErrorText(errSubscriptOutOfRange)));

  ASSERT_EQ(s.FontCount(), QFontDatabase::families().size());
  // Fonts count from 0, so FontCount itself is the first index past the end. It yields empty text,
  // whereas an unknown kind of information for a valid font, 15 below, yields an Empty value.
  EXPECT_EQ(s.Fonts(s.FontCount()), "");
  EXPECT_EQ(s.FontInfo(s.FontCount(), lfiWeight), Variant(""));
  for (int16_t i = 0; i < s.FontCount(); ++i) {
    EXPECT_EQ(s.FontInfo(i, lfiName), Variant(s.Fonts(i)));
    EXPECT_TRUE(s.FontInfo(i, 15).IsEmpty());
    if (s.Fonts(i) == "DejaVu Sans") {
      EXPECT_EQ(s.FontInfo(i, lfiWeight), Variant(400));
      EXPECT_EQ(s.FontInfo(i, lfiType), Variant(4));
      EXPECT_EQ(s.FontInfo(i, lfiPitchAndFamily), Variant(uint8_t(2)));
    }
    if (s.Fonts(i) == "DejaVu Sans Mono") {
      EXPECT_EQ(s.FontInfo(i, lfiPitchAndFamily), Variant(uint8_t(1)));
    }
  }
}

TEST(ScreenTest, DisplayModeTexts) {
  // The colour count is 2 to the power of the bits per pixel, 65536 for 16 and 256 for 8, while 32
  // bits are named True Color. The fourth number does not appear in the text, and a rate of 0 is
  // printed as it is.
  EXPECT_EQ(detail::DisplayModeText({16, 800, 600, 0, 75}), "800 by 600 pixels,  65536 colors, 75Hz");
  EXPECT_EQ(detail::DisplayModeText({32, 1024, 768, 0, 60}), "1024 by 768 pixels,  True Color, 60Hz");
  EXPECT_EQ(detail::DisplayModeText({8, 640, 480, 0, 0}), "640 by 480 pixels,  256 colors, 0Hz");
}

TEST(FormArithmetic, AlignAndSize) {
  using detail::FormRect;
  // A rectangle is left, top, width, height. Centring halves the free space: (12000 - 4000) / 2 =
  // 4000 and (9000 - 3000) / 2 = 3000. The last argument shifts the top alone, so -500 gives 2500.
  EXPECT_EQ(detail::FormAlignRect({0, 0, 4000, 3000}, 12000, 9000, 0), (FormRect{4000, 3000, 4000, 3000}));
  EXPECT_EQ(detail::FormAlignRect({0, 0, 4000, 3000}, 12000, 9000, -500), (FormRect{4000, 2500, 4000, 3000}));
  // Integer division of whole numbers: 12000 - 4001 = 7999 -> 3999; 9000 - 3000.4 rounds to 6000 -> 3000.
  EXPECT_EQ(detail::FormAlignRect({0, 0, 4001, 3000.4}, 12000, 9000, 0), (FormRect{3999, 3000, 4001, 3000.4}));

  // A margin of 0 leaves its edge alone. Starting from 1000, 1000, 4000, 3000, a left margin of
  // 300 widens the form by the 700 it moves: 4700. A bottom margin of 600 makes the height 9000 -
  // 600 - 1000 = 7400. In the last row the bottom margin works on the new top: 9000 - 300 - 200 =
  // 8500, and the right one on the new left: 12000 - 500 - 400 = 11100.
  struct Case {
    int32_t top, bottom, left, right;
    FormRect expected;
  } cases[] = {
      {0, 0, 300, 0, {300, 1000, 4700, 3000}},  // the left edge moves, the right edge stays
      {500, 0, 0, 0, {1000, 500, 4000, 3500}},  // the top edge moves, the bottom edge stays
      {0, 600, 0, 0, {1000, 1000, 4000, 7400}},
      {0, 0, 0, 900, {1000, 1000, 10100, 3000}},
      {200, 300, 400, 500, {400, 200, 11100, 8500}},  // in order, each on what the earlier left
  };
  for (const auto& c : cases)
    EXPECT_EQ(detail::FormSizeRect({1000, 1000, 4000, 3000}, 12000, 9000, c.top, c.bottom, c.left, c.right),
              c.expected)
        << c.top << " " << c.bottom << " " << c.left << " " << c.right;
}

TEST_F(FormTest, ClientSizesAndLines) {
  QWidget f;
  f.resize(400, 300);
  // Sizes go in and come back in twips: 3000 / 15 = 200 pixels high, 4500 / 15 = 300 wide.
  form.ActiveHeight(&f, 3000);
  form.ActiveWidth(&f, 4500);
  EXPECT_EQ(f.size(), QSize(300, 200));
  EXPECT_EQ(form.ActiveHeight(&f), 3000);
  EXPECT_EQ(form.ActiveWidth(&f), 4500);

  // The line marks where the client area should end. A vertical one sets the width from its x,
  // 5250 twips or 350 pixels, a horizontal one the height from its y, 2400 twips or 160 pixels.
  // The line is hidden afterwards. The form owns the lines as their parent, so they are not
  // deleted here.
  auto* vertical = new ui::LineControl(&f);
  vertical->SetPoints(5250, 0, 5250, 1000);
  form.AdjustFormToLine(vertical);
  EXPECT_FALSE(vertical->isVisible());
  EXPECT_EQ(form.ActiveWidth(&f), 5250);
  auto* horizontal = new ui::LineControl(&f);
  horizontal->SetPoints(0, 2400, 3000, 2400);
  form.AdjustFormToLine(horizontal);
  EXPECT_EQ(form.ActiveHeight(&f), 2400);

  auto* slanted = new ui::LineControl(&f);
  // A line that is neither vertical nor horizontal gives no edge to size to; it leads to a message
  // box, not to a raised error.
  slanted->SetPoints(0, 0, 100, 100);
  form.AdjustFormToLine(slanted);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "SW-err");
  EXPECT_EQ(boxes[0].Title, "AdjustFormToLine");
  EXPECT_EQ(f.size(), QSize(350, 160));  // unchanged
}

TEST_F(FormTest, AlignOnTheScreenAndCoverIt) {
  QWidget f;
  f.resize(200, 100);
  f.show();
  // Pending events are handled first, so that the frame geometry read below is that of a window
  // already shown.
  QCoreApplication::processEvents();
  form.FormAlign(&f);
  QRect screen = QGuiApplication::primaryScreen()->geometry();
  // One pixel of tolerance is left for halving odd sizes.
  EXPECT_NEAR(f.frameGeometry().center().x(), screen.center().x(), 1);
  EXPECT_NEAR(f.frameGeometry().center().y(), screen.center().y(), 1);
  form.FormAlign(&f, Variant(-300));  // 20 pixels higher
  EXPECT_NEAR(f.frameGeometry().center().y(), screen.center().y() - 20, 1);
  // A left margin of 300 twips puts the frame's left edge at pixel 20.
  form.FormSize(&f, 0, 0, 300, 0);
  EXPECT_EQ(f.frameGeometry().left(), 20);

  form.CoverTaskbar(&f);
  // The client area takes the screen's size; the offscreen platform keeps frames on the screen, so the
  // position is checked no closer than the frame allows.
  EXPECT_EQ(f.size(), screen.size());
  // The right side is the width of the left frame border, so this holds when the frame starts at
  // or to the left of the screen's edge.
  EXPECT_LE(f.geometry().left(), f.geometry().left() - f.frameGeometry().left());
  EXPECT_TRUE(f.isVisible());
}

TEST_F(FormTest, CursorOverControlsAndWindows) {
  auto f = uitest::ActiveOwner("form");
  auto* control = new QLabel("target", f.get());
  control->setGeometry(40, 30, 60, 20);
  control->show();
  QPoint corner = control->mapToGlobal(QPoint(0, 0));
  // The cursor is placed in screen coordinates, which is why the control's corner is mapped to the
  // screen first. The corner itself counts as inside; one pixel to its left does not.
  QCursor::setPos(corner);
  EXPECT_TRUE(form.MouseIsOver(control));
  QCursor::setPos(corner + QPoint(60, 20));  // the pixel at Width and Height still counts
  EXPECT_TRUE(form.MouseIsOver(control));
  QCursor::setPos(corner - QPoint(1, 0));
  EXPECT_FALSE(form.MouseIsOver(control));
  // A missing control counts as not under the cursor and raises nothing.
  EXPECT_FALSE(form.MouseIsOver(nullptr));

  QCursor::setPos(f->mapToGlobal(QPoint(10, 7)));
  int32_t x = 0, y = 0;
  // The position comes back in twips relative to the window's client area: 10 x 15 = 150 and 7 x
  // 15 = 105.
  form.MousePosition(ui::HandleOf(f.get()), x, y);
  EXPECT_EQ(x, 150);
  EXPECT_EQ(y, 105);
}

TEST_F(FormTest, CursorAreaIsRecordedAndFreed) {
  auto f = uitest::ActiveOwner("form");
  f->resize(300, 200);
  QCoreApplication::processEvents();
  QPoint corner = f->mapToGlobal(QPoint(0, 0));
  // Twips become pixels by the ratio of client width to frame width, and the same factor serves
  // the vertical margins. With a frame no wider than the client area it is 300 / 4500, or 1/15.
  double factor = 300.0 / ui::ToTwipsX(f->frameGeometry().width());
  // The margins are top, bottom, left and right. At a factor of 1/15 the area starts 40 pixels in
  // from the left and 10 from the top, ends at the right edge and stops 20 pixels above the
  // bottom.
  form.LimitCursorArea(f.get(), 150, 300, 600, 0);
  auto clip = detail::CursorClipRect();
  ASSERT_TRUE(clip.has_value());
  EXPECT_EQ(clip->Left, corner.x() + static_cast<int32_t>(std::nearbyint(factor * 600)));
  EXPECT_EQ(clip->Top, corner.y() + static_cast<int32_t>(std::nearbyint(factor * 150)));
  EXPECT_EQ(clip->Right, corner.x() + 300);
  EXPECT_NEAR(clip->Bottom, corner.y() + 200 - factor * 300, 1);
  // Passing no form lifts the limit, and the recorded rectangle is gone.
  form.LimitCursorArea(nullptr);
  EXPECT_FALSE(detail::CursorClipRect().has_value());
}

TEST_F(FormTest, WindowOnTop) {
  QWidget f;
  f.show();
  form.SetWindowPosition(&f, OnTop_);
  EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
  // Qt hides a window when its flags change, so the helper has to show it again.
  EXPECT_TRUE(f.isVisible());
  form.SetWindowPosition(&f, ToBack_);
  EXPECT_FALSE(f.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(boxes.empty());
  QWidget child(&f);
  // A child widget is no window of its own and cannot be put on top; the failure is reported in a
  // message box instead of being raised.
  form.SetWindowPosition(&child, OnTop_);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "Unable to set window-position");
  EXPECT_EQ(boxes[0].Title, "System Error - Sub SetWindow");
  EXPECT_EQ(boxes[0].Style, hooks::mbOKOnly | hooks::mbCritical);
}

TEST_F(FontTest, DisplayModeChangeMessages) {
  // A null text marks results that must stay silent. Those are 0 for success as well as -6 and 2,
  // for which there is no message either.
  struct Case {
    int32_t result;
    const char* text;
    int32_t style;
  } cases[] = {{-5, "Unable to change to the selected mode.", hooks::mbOKOnly},
               {-1, "Unable to change to the selected mode.", hooks::mbOKOnly},
               {1, "The new display settings won't take effect until you restart Windows.",
                hooks::mbOKOnly | hooks::mbInformation},
               {0, nullptr, 0},
               {-6, nullptr, 0},
               {2, nullptr, 0}};
  for (const auto& c : cases) {
    // Boxes from the previous result are dropped, so that the count of one belongs to the current
    // result alone.
    boxes.clear();
    detail::ReportDisplayModeChange(c.result);
    if (!c.text) {
      EXPECT_TRUE(boxes.empty()) << c.result;
      continue;
    }
    ASSERT_EQ(boxes.size(), 1u) << c.result;
    EXPECT_EQ(boxes[0].Text, c.text);
    EXPECT_EQ(boxes[0].Style, c.style);
  }
  // The mode in use "changes" at once (0): no message.
  boxes.clear();
  EXPECT_EQ(detail::Internal<clsUtil__Screen>().ChangeDisplayMode(0), 0);
  EXPECT_TRUE(boxes.empty());
}
