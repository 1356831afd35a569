/*
 * Checks printing from text to finished page: splitting into lines, dividing lines into pages,
 * reading margin boxes, choosing a font, and running whole jobs. The first steps are tested as
 * plain functions with worked numbers. The jobs run on fake printers that write PDF files, and the
 * tests read pages, text and word positions back from those files. The last test covers installing
 * and removing the print backend.
 */
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QPrinter>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "tester/common/PrintFlow.h"
#include "tester/testsupport/FakePrinters.h"
#include "toolbox/core/tests/TestSupport.h"
#include "toolbox/core/Error.h"

namespace RZ5KTest {
namespace {

using Toolbox37::testsupport::Raises;

using testsupport::FakePrinters;
using testsupport::PdfPageCount;
using testsupport::PdfText;

TEST(PrintFlow, LinesEndAtEveryKindOfLineEnd) {
  // A carriage return followed by a line feed counts as one end, not two; either one alone ends a
  // line as well.
  EXPECT_EQ(PrintLines("a\r\nb\rc\nd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  // An empty line in the middle is kept, but the end after "b" does not open a fourth line.
  EXPECT_EQ(PrintLines("a\r\n\r\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_TRUE(PrintLines("").empty());
  EXPECT_EQ(PrintLines("\n"), (std::vector<std::string>{""}));
}

// The lines on a page are the height left below the margin divided by the line height: (15000 -
// 1000) / 200 = 70. So 150 lines make pages of 70, 70 and 10.
TEST(PrintFlow, PagesTakeTheLinesThatFitBelowTheTopMargin) {
  struct Case {
    int32_t lines;
    double lineHeight, printableHeight, topMargin;
    // Each slice gives the index of its first line and its number of lines.
    std::vector<PageSlice> pages;
  };
  // 10 pt lines (200 twips) on a printable height of 15,000 twips.
  const Case cases[] = {
      {150, 200, 15000, 0, {{0, 75}, {75, 75}}},
      {150, 200, 15000, 1000, {{0, 70}, {70, 70}, {140, 10}}},
      {70, 200, 15000, 1000, {{0, 70}}},                 // exactly one full page, no empty page after it
      {71, 200, 15000, 1000, {{0, 70}, {70, 1}}},        // one line more begins the next page
      {0, 200, 15000, 1000, {{0, 0}}},                   // an empty text prints one empty page
      {3, 200, 15000, 20000, {{0, 1}, {1, 1}, {2, 1}}},  // margin below the page: a clipped line a page
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LayoutPages(c.lines, c.lineHeight, c.printableHeight, c.topMargin), c.pages)
        << c.lines << " lines, top margin " << c.topMargin;
  }
}

TEST(PrintFlow, MarginBoxesGiveTheirLeadingNumberRounded) {
  struct Case {
    const char* text;
    int32_t margin;
  };
  // Halves go to the even neighbour, so 12.5 gives 12 and 13.5 gives 14. Text after the number is
  // ignored, "&H10" is read as hexadecimal, and text without a leading number gives 0.
  const Case cases[] = {{"abc", 0}, {"", 0}, {"1440", 1440}, {" 1000 twips", 1000},
                        {"12.5", 12}, {"13.5", 14}, {"-20", -20}, {"&H10", 16}};
  for (const Case& c : cases) EXPECT_EQ(MarginFromText(c.text), c.margin) << c.text;
  // The number is valid but does not fit into an int32_t, so it raises instead of giving 0.
  EXPECT_TRUE(Raises([&] { MarginFromText("1e12"); }, Toolbox37::errOverflow));
}

TEST(PrintFlow, TheDefaultFontIsTheFirstInstalledFixedPitchFamily) {
  const QStringList families = QFontDatabase::families();
  // The system's fixed font is only the fallback. The loop has no break, so a later name replaces
  // an earlier one: with DejaVu Sans Mono and Courier New both installed, Courier New is expected.
  QString expected = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
  for (const char* family : {"DejaVu Sans Mono", "Liberation Mono", "Courier New"})
    if (families.contains(family)) expected = family;
  EXPECT_EQ(DefaultPrintFontFamily(), expected);
  EXPECT_TRUE(families.contains(DefaultPrintFontFamily()) || expected != "Courier New");
}

// One job on a fake printer: the PDF file has the pages of the layout and every line's text.
TEST(PrintFlow, AJobPrintsEveryLineOnTheLaidOutPages) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string pdf = folder.filePath("out.pdf").toStdString();
  FakePrinters printers;
  printers.Add("Fake", pdf);
  std::unique_ptr<QPrinter> printer = printers.OpenPrinter("Fake");
  ASSERT_NE(printer, nullptr);

  std::string text;
  for (int i = 1; i <= 150; ++i) text += "Line " + std::to_string(i) + " of the report\r\n";
  PrintJob job;
  job.Text = text;
  job.Font = QFont(DefaultPrintFontFamily(), 10);
  job.LeftMarginTwips = 1000;
  job.TopMarginTwips = 1000;
  bool noticed = false;
  // An empty string means that the job succeeded; otherwise the result is the reason.
  EXPECT_EQ(PrintText(*printer, job, [&] { noticed = true; }), "");
  EXPECT_TRUE(noticed);

  // 10 pt lines on A4: about 60 lines a page below a margin of 1000 twips, so 150 lines take three pages.
  EXPECT_EQ(PdfPageCount(pdf), 3);
  const std::string read = PdfText(pdf);
  for (const char* line : {"Line 1 of the report", "Line 75 of the report", "Line 150 of the report"})
    EXPECT_NE(read.find(line), std::string::npos) << line;
  EXPECT_EQ(read.find("Line 151"), std::string::npos);
}

TEST(PrintFlow, MarginsMoveTheTextByTheirTwips) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  FakePrinters printers;
  // Where the first line lands, in points from the paper's corner.
  auto firstWord = [&](int32_t left, int32_t top) {
    // The margins form the printer and file name, such as "1440x0", so each call writes a PDF of
    // its own.
    const std::string name = std::to_string(left) + "x" + std::to_string(top);
    const std::string pdf = folder.filePath(QString::fromStdString(name + ".pdf")).toStdString();
    printers.Add(name, pdf);
    auto printer = printers.OpenPrinter(name);
    PrintJob job;
    job.Text = "X-MARK\r\n";
    job.Font = QFont(DefaultPrintFontFamily(), 10);
    job.LeftMarginTwips = left;
    job.TopMarginTwips = top;
    EXPECT_EQ(PrintText(*printer, job), "");
    const std::vector<testsupport::PdfWord> words = testsupport::PdfWords(pdf);
    EXPECT_EQ(words.size(), 1u);
    // The expectation above does not stop the test, and front() on an empty vector is undefined,
    // so an empty page yields a default word.
    return words.empty() ? testsupport::PdfWord{} : words.front();
  };
  const testsupport::PdfWord none = firstWord(0, 0);
  const testsupport::PdfWord inch = firstWord(1440, 0);
  const testsupport::PdfWord down = firstWord(0, 720);
  EXPECT_EQ(none.Text, "X-MARK");
  // Only differences are compared, so the offset that all three pages share cancels out. A point
  // is 20 twips: 1440 twips move the word 72 points, and 720 move it 36.
  EXPECT_NEAR(inch.Left - none.Left, 72.0, 1.0);  // one inch = 72 points
  EXPECT_NEAR(inch.Top, none.Top, 0.5);
  EXPECT_NEAR(down.Top - none.Top, 36.0, 1.0);
  EXPECT_NEAR(down.Left, none.Left, 0.5);
}

TEST(PrintFlow, AFailedJobGivesItsReason) {
  FakePrinters printers;
  printers.Add("Nowhere", "/nonexistent-folder/out.pdf");
  // The printer opens although the folder is missing; the failure shows only when the job runs.
  auto printer = printers.OpenPrinter("Nowhere");
  ASSERT_NE(printer, nullptr);
  PrintJob job;
  job.Text = "text";
  EXPECT_FALSE(PrintText(*printer, job).empty());
}

TEST(PrintFlow, TheInstalledBackendServesUntilRemoved) {
  auto fake = std::make_shared<FakePrinters>();
  fake->Add("A", "/tmp/a.pdf");
  fake->DefaultName = "A";
  {
    ScopedPrintBackend scoped(fake);
    EXPECT_EQ(PrintBackend().PrinterNames(), std::vector<std::string>{"A"});
    EXPECT_EQ(PrintBackend().DefaultPrinterName(), "A");
    // An unknown printer name gives a null pointer, not an error.
    EXPECT_EQ(PrintBackend().OpenPrinter("B"), nullptr);
  }
  // The test still holds the fake, so its address cannot have been reused and the comparison is
  // meaningful.
  EXPECT_NE(&PrintBackend(), fake.get());
}

}  // namespace
}  // namespace RZ5KTest
