// The conversion and text helpers on a real Qt screen and font (offscreen platform).
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <memory>

#include "toolbox/core/Hooks.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Conv.h"
#include "toolbox/core/clsUtil__String.h"
#include "toolbox/ui/GUI.h"

using namespace Toolbox37;

// Checks pixel-to-twip conversion and fixed-width padding against the logical DPI and font metrics
// Qt reports, so expectations are derived from measurements at run time. The four hooks are
// swapped out first and put back after the application object is gone.
TEST(QtMeasureSmoke, ScreenResolutionAndFontWidths) {
  auto oldMeasure = hooks::SetTextMeasureHandler(nullptr);
  auto oldDpi = hooks::SetScreenDpiHandler(nullptr);
  auto oldBox = hooks::SetMsgBoxHandler(nullptr);
  auto oldPump = hooks::SetPumpHandler(nullptr);
  {
    // QApplication keeps references to argc and argv, so they must outlive it.
    static int argc = 1;
    static char name[] = "toolbox_core_tests";
    static char* argv[] = {name, nullptr};
    // The platform plugin is chosen while QApplication is constructed, so this must come first; a
    // value already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::Install();
    ASSERT_NE(app.primaryScreen(), nullptr);

    Utl utl;
    utl.Initialize_ComLibrary("", true, true);
    const double dpiX = app.primaryScreen()->logicalDotsPerInchX();
    // A twip is 1/1440 inch: at 96 dpi, 100 pixels give 1500.
    EXPECT_FLOAT_EQ(utl.Conv()->PixelsToTwipsX(100), static_cast<float>(100 * 1440.0 / dpiX));

    hooks::FontSpec font;
    font.Name = "Sans Serif";
    font.Size = 10;
    const double oneChar = hooks::MeasureText(font, "x").Width;
    EXPECT_GT(oneChar, 0);
    EXPECT_GT(hooks::MeasureText(font, "xxxxxxxxxx").Width, 5 * oneChar);
    const std::string padded = utl.Strn()->MakeFixedWidth("ab", 3000, font);
    EXPECT_GE(hooks::MeasureText(font, padded).Width, 3000);
    // One character fewer falls short of 3000, so the padding is minimal.
    EXPECT_LT(hooks::MeasureText(font, padded.substr(0, padded.size() - 1)).Width, 3000);
    const std::string tabbed = utl.Strn()->MakeFixedWidth("ab", 3000, font, cusa_UseTabs);
    EXPECT_GT(tabbed.size(), 2u);
    // The search starts at 2, just past "ab": only tabs may follow.
    EXPECT_EQ(tabbed.find_first_not_of('\t', 2), std::string::npos);
    EXPECT_GE(hooks::MeasureText(font, tabbed).Width, 3000);
  }
  hooks::SetTextMeasureHandler(oldMeasure);
  hooks::SetScreenDpiHandler(oldDpi);
  hooks::SetMsgBoxHandler(oldBox);
  hooks::SetPumpHandler(oldPump);
}
