// The Report Explorer's reading of a report file on arbitrary bytes, as the product reads one for View and Print: the
// file is read as bytes (the explorer's read), and its text goes into the report viewer's window and into the print
// preview's window (Windows-1252 to the windows' text), each shown modally and closed by the operator at once.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "tester/shell/frmSharePrintControl_V120.h"
#include "tester/shell/frm_ViewReport.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/FileOps.h"

namespace {

QApplication& Application() {
  static int argc = 1;
  static char name[] = "report_block_fuzz";
  static char* argv[] = {name, nullptr};
  static QApplication* application = [] {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});  // the platform's notes
    return new QApplication(argc, argv);
  }();
  return *application;
}

const std::string& ReportPath() {
  static const std::string path = [] {
    char name[] = "/tmp/report_block_fuzz.XXXXXX";
    if (!::mkdtemp(name)) std::abort();
    return std::string(name) + "/RZ5K_0601-1234_20240101.txt";
  }();
  return path;
}

// The operator closes the modal window as soon as it is up.
void CloseWhenShown() {
  QTimer::singleShot(0, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Quiet();
  Application();
  std::ofstream(ReportPath(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  std::string text;
  try {
    text = Toolbox37::detail::ReadFileBytes(ReportPath(), "zReadReportFile");
  } catch (const Toolbox37::Error&) {
    std::abort();  // the harness's own file is always readable
  }
  if (text.size() != size) std::abort();

  // One viewer serves every showing, as the explorer's does (it lives as long as the application object).
  static auto* viewer = new RZ5KTest::frm_ViewReport;
  CloseWhenShown();
  viewer->Show_(text);

  RZ5KTest::frmSharePrintControl_V120 preview;
  preview.Text_(text);
  CloseWhenShown();
  preview.Show_();
  return 0;
}
