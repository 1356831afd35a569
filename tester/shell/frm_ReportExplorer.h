// frm_ReportExplorer ("Report Explorer"): the modeless window in which the operator browses the report files of
// a folder and views, prints, saves under another name, copies, deletes (to the trash) and re-reads them.
// One instance for the program's run: the window is built at each showing and destroyed when it closes; the
// folders and the sort choice stay with the object.
#pragma once

#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tester/common/ShellInterfaces.h"
#include "toolbox/ui/CommonDialog.h"

QT_BEGIN_NAMESPACE
class QAction;
class QToolBar;
class QTreeWidgetItem;
class QWidget;
QT_END_NAMESPACE

namespace Toolbox37 {
class cls_frmUtil_PopupBox;
}

namespace RZ5KTest {

class ReportExplorerWindow;

class frm_ReportExplorer {
 public:
  // The longest file the explorer takes for a report (a report is a few kilobytes of text): a longer one is
  // refused when it is viewed or printed.
  static constexpr int64_t kMaxReportBytes = 1024 * 1024;

  frm_ReportExplorer();
  ~frm_ReportExplorer();
  frm_ReportExplorer(const frm_ReportExplorer&) = delete;
  frm_ReportExplorer& operator=(const frm_ReportExplorer&) = delete;

  // The pop-up over the folder panel (made on first use).
  std::shared_ptr<Toolbox37::cls_frmUtil_PopupBox> PopupBox_Folder;

  // Opens the window on the folder, or brings the open window to the front (its rows are not re-read).
  void Show_(const std::string& MainFolder_I, const std::string& DefaultSaveAsFolder_I);
  // The toolbar button an Alt+key press addresses: with Shift_I exactly Alt (4) and a key other than Alt (18),
  // the first button whose caption holds "&" and the key's character (case ignored); else nullptr.
  QAction* zToolbar_FindActiveShortcutButton(QToolBar* ToolbarControl_I, int16_t KeyCode_I, int16_t Shift_I);
  // Runs the command of a toolbar button (its key: "Delete", "SaveAs", "Copy", "Print", "View", "Refresh");
  // another key raises 20000 "SW-Err 105715".
  void tlbMain_ButtonClick(QAction* Button);
  // The list's double-click: views the current row's file; nothing without a current row.
  void lsvReportFiles_DblClick();

  // The viewer and the print window the explorer shows files in. Until given: the engine's instances (ReportView,
  // PrintReport of MainApp().CTM()), or without a run control windows made through the context's factories.
  void ReportWindows(std::shared_ptr<IReportViewer> viewer, std::shared_ptr<IPrintPreview> preview);
  // The window (nullptr while closed).
  QWidget* Window() const;
  // The save dialog (tests answer it through CommonDialog::SetResponder).
  Toolbox37::ui::CommonDialog cdlMain;

 private:
  friend class ReportExplorerWindow;
  // A listed file: the name shown (upper case, for messages), the name's bytes as the system has them (whatever
  // they hold: the file is acted on by them, never by a name decoded and encoded again) and the folder it was
  // listed from.
  struct ListedFile {
    std::string shown;
    std::string name;
    std::string folder;
    // The file's path in the system's form, and the path for a message.
    std::string NativePath() const;
    std::string MessagePath() const;
  };
  enum class Reader { View, Print };

  void zRefreshFileList();
  void zReloadFileList();
  void zInitColumns();
  void zSortByColumn(int16_t& Column);
  std::vector<ListedFile> zGetSelectedFiles() const;
  void zCopySelectedFiles(const std::vector<ListedFile>& files);
  void zDeleteSelectedFiles(const std::vector<ListedFile>& files);
  void zSaveReportAs(const ListedFile& file);
  void zReadReportFile(const ListedFile& file, Reader reader);
  static ListedFile RowFile(const QTreeWidgetItem* row);
  void zCloseWindow();
  void WindowClosing(ReportExplorerWindow* window);

  std::string mainFolder_;
  std::string defaultSaveAsFolder_;
  int16_t sortKey_ = 1;     // 0 file name, 1 file date
  int32_t sortOrder_ = 1;   // 0 ascending, 1 descending
  int16_t lastSortColumn_ = 0;
  int16_t listSortKey_ = 1;
  int32_t listSortOrder_ = 1;
  std::shared_ptr<IReportViewer> viewer_;
  std::shared_ptr<IPrintPreview> preview_;
  QPointer<ReportExplorerWindow> window_;
};

}  // namespace RZ5KTest
