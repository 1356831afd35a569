// The report explorer on a folder of 10,000 report files (offscreen): Show_ until the rows stand sorted, and
// one header click that sorts them again. Goal: each under one second.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdlib>
#include <memory>

#include "tester/shell/frm_ReportExplorer.h"

namespace {

constexpr int kFiles = 10000;

// The folder, made once: names and modification times in no order.
const QTemporaryDir& Reports() {
  static QTemporaryDir folder;
  static bool made = false;
  if (!made) {
    made = true;
    const QDateTime start(QDate(2020, 1, 1), QTime(0, 0));
    for (int i = 0; i < kFiles; ++i) {
      int key = (i * 7919) % kFiles;
      QFile file(folder.filePath(QString("RZ5K_%1_report.txt").arg(key, 5, 10, QChar('0'))));
      if (!file.open(QIODevice::WriteOnly)) std::abort();
      file.write("report\r\n");
      file.flush();
      file.setFileTime(start.addSecs(static_cast<qint64>((i * 104729) % 100000) * 60), QFileDevice::FileModificationTime);
    }
  }
  return folder;
}

void CloseAndDelete(RZ5KTest::frm_ReportExplorer& explorer) {
  QWidget* window = explorer.Window();
  window->close();
  delete window;  // closed windows otherwise wait for an event loop
}

void BM_ShowListsAndSorts(benchmark::State& state) {
  const std::string folder = Reports().path().toStdString();
  RZ5KTest::frm_ReportExplorer explorer;
  for (auto _ : state) {
    explorer.Show_(folder, folder);
    state.PauseTiming();
    auto* list = explorer.Window()->findChild<QTreeWidget*>("lsvReportFiles");
    if (list->topLevelItemCount() != kFiles) state.SkipWithError("not every file listed");
    CloseAndDelete(explorer);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ShowListsAndSorts)->Unit(benchmark::kMillisecond);

void BM_HeaderClickSortsAgain(benchmark::State& state) {
  const std::string folder = Reports().path().toStdString();
  RZ5KTest::frm_ReportExplorer explorer;
  explorer.Show_(folder, folder);
  auto* list = explorer.Window()->findChild<QTreeWidget*>("lsvReportFiles");
  int section = 0;
  for (auto _ : state) {
    emit list->header()->sectionClicked(section);  // name and date in turn: every click re-sorts
    section = 1 - section;
  }
  CloseAndDelete(explorer);
}
BENCHMARK(BM_HeaderClickSortsAgain)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
