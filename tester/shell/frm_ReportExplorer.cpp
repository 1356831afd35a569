#include "tester/shell/frm_ReportExplorer.h"

#include <QAction>
#include <QDateTime>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <array>
#include <exception>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "tester/common/AppContext.h"
#include "tester/common/SystemErrorLog.h"
#include "tester/common/TesterError.h"
#include "tester/common/TesterUtl.h"
#include "tester/engine/cls_Test_Main.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__File.h"
#include "toolbox/core/clsUtil__Sound.h"
#include "toolbox/core/clsUtil__String.h"
#include "toolbox/ui/DialogSupport.h"
#include "toolbox/ui/Twips.h"
#include "toolbox/ui/cls_frmUtil_FolderDialog.h"
#include "toolbox/ui/cls_frmUtil_PopupBox.h"
#include "toolbox/ui/Handler.h"

namespace RZ5KTest {
namespace {

namespace hooks = Toolbox37::hooks;
using Toolbox37::cp1252::FromQString;

constexpr const char* kWindowName = "frm_ReportExplorer";
constexpr const char* kCaption = "Report Explorer";
constexpr int kNameRole = Qt::UserRole;
constexpr int kFolderRole = Qt::UserRole + 1;
constexpr int16_t kAltState = 4;
constexpr int16_t kAltKey = 18;

struct ButtonDesign {
  const char* key;
  const char* caption;
  QStyle::StandardPixmap icon;
};
const std::array<ButtonDesign, 6> kButtons{{
    {"Delete", "&Delete  ", QStyle::SP_TrashIcon},
    {"SaveAs", "&Save As ", QStyle::SP_DialogSaveButton},
    {"Copy", "&Copy    ", QStyle::SP_FileDialogNewFolder},
    {"Print", "&Print    ", QStyle::SP_FileDialogDetailedView},
    {"View", " &View    ", QStyle::SP_FileDialogContentsView},
    {"Refresh", "&Refresh  ", QStyle::SP_BrowserReload},
}};
// The column templates cmd_Header(0) and cmd_Header(1): caption and width (twips).
struct HeaderDesign {
  const char* caption;
  int32_t width;
};
const std::array<HeaderDesign, 2> kHeaders{{{"File Name", 5820}, {"File Date", 2565}}};

void Bip(int32_t count) { Utl().Snd()->Bip(count); }

// The platform key code of a Qt key (letters and digits are their characters).
int16_t KeyCode(int key) {
  if (key == Qt::Key_Alt) return kAltKey;
  if (key == Qt::Key_Escape) return 27;
  if (key >= 0 && key < 128) return static_cast<int16_t>(key);
  return 0;
}

int16_t ShiftState(Qt::KeyboardModifiers modifiers) {
  int16_t state = 0;
  if (modifiers & Qt::ShiftModifier) state |= 1;
  if (modifiers & Qt::ControlModifier) state |= 2;
  if (modifiers & Qt::AltModifier) state |= 4;
  return state;
}

// Reads a report file (a path in the system's form) whole: regular files only, opened without waiting (a pipe or a
// device that stands in the folder never blocks the window) and at most kMaxReportBytes long. A failure raises with
// its description.
std::string ReadReportFile(const std::string& native) {
  constexpr const char* kSource = "zReadReportFile";
  const int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) Toolbox37::detail::RaiseNativeFileError(errno, native, kSource);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) Toolbox37::detail::RaiseNativeFileError(errno, native, kSource);
  if (!S_ISREG(st.st_mode)) Toolbox37::Raise(Toolbox37::errPathFileAccess, kSource, "Not a report file (not a regular file)");
  auto tooLarge = [] {
    Toolbox37::Raise(Toolbox37::errPathFileAccess, kSource,
                     "Not a report file (larger than " + std::to_string(frm_ReportExplorer::kMaxReportBytes) +
                         " bytes)");
  };
  if (st.st_size > frm_ReportExplorer::kMaxReportBytes) tooLarge();
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      Toolbox37::detail::RaiseNativeFileError(errno, native, kSource);
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
    if (static_cast<int64_t>(text.size()) > frm_ReportExplorer::kMaxReportBytes) tooLarge();  // it grew meanwhile
  }
  return text;
}

// Paints the list's rows without the keyboard focus mark on a row that is not selected: the style fills that mark
// like a pale selection, and a row that looks selected must be one that the buttons act on.
class RowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem row(option);
    if (!(row.state & QStyle::State_Selected)) row.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, row, index);
  }
};

// A button's caption without its "&" marks (blanks kept): the title of the selection messages.
std::string PlainCaption(const QAction* button) { return FromQString(QString(button->text()).remove('&')); }

// A name read from the system as text: UTF-8 when it is well-formed UTF-8, else Windows-1252 (a name written on a
// system of that code page, on a share mounted without name conversion).
QString ReadableName(const std::string& bytes) {
  if (Toolbox37::cp1252::IsUtf8(bytes)) return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return Toolbox37::cp1252::ToQString(bytes);
}

// The Windows-1252 form of a file's name to offer for a new file, or nothing: a name that is no UTF-8 or holds a
// character Windows-1252 cannot hold is not offered changed.
std::string OfferedName(const std::string& bytes) {
  return Toolbox37::detail::FromNativeName(bytes).value_or(std::string());
}

}  // namespace

class ReportExplorerWindow : public QDialog {
 public:
  explicit ReportExplorerWindow(frm_ReportExplorer& owner) : owner_(owner) {
    setObjectName(kWindowName);
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setAttribute(Qt::WA_DeleteOnClose);

    toolbar = new QToolBar;
    toolbar->setObjectName("tlbMain");
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const ButtonDesign& design : kButtons) {
      QAction* button = toolbar->addAction(style()->standardIcon(design.icon), design.caption);
      button->setObjectName(design.key);
      button->setData(QString(design.key));
      connect(button, &QAction::triggered, this, Toolbox37::ui::Handler([this, button] { owner_.tlbMain_ButtonClick(button); }));
    }

    for (size_t i = 0; i < kHeaders.size(); ++i) {
      headers[i] = new QPushButton(kHeaders[i].caption, this);  // column templates, never shown
      headers[i]->setObjectName(QString("cmd_Header(%1)").arg(i));
      headers[i]->resize(Toolbox37::ui::ToPixelsX(kHeaders[i].width), headers[i]->height());
      headers[i]->hide();
    }

    list = new QTreeWidget;
    list->setObjectName("lsvReportFiles");
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The focus mark is drawn by the rows' delegate (the whole-row mark of the view would be drawn on any row).
    list->setAllColumnsShowFocus(false);
    list->setItemDelegate(new RowDelegate(list));
    list->header()->setSectionsClickable(true);
    list->header()->setSortIndicatorShown(false);
    list->header()->setStretchLastSection(false);
    connect(list->header(), &QHeaderView::sectionClicked, this, Toolbox37::ui::Handler([this](int section) {
      auto column = static_cast<int16_t>(section + 1);
      owner_.zSortByColumn(column);
    }));
    connect(list, &QTreeWidget::itemDoubleClicked, this, Toolbox37::ui::Handler([this] { owner_.lsvReportFiles_DblClick(); }));

    folderPanel = new QFrame;
    folderPanel->setObjectName("pnlFolderPopUp");
    folderPanel->setFrameShape(QFrame::StyledPanel);
    folderPanel->setMouseTracking(true);
    int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    auto* folderIcon = new QLabel;
    folderIcon->setPixmap(style()->standardIcon(QStyle::SP_DirIcon).pixmap(iconSize, iconSize));
    folderIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* folderText = new QLabel(" Folder");
    folderText->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* folderRow = new QHBoxLayout(folderPanel);
    folderRow->setContentsMargins(4, 2, 6, 2);
    folderRow->addWidget(folderIcon);
    folderRow->addWidget(folderText);

    auto* tip = new QLabel("TIP: Click on column headers to change sort key and sort order");
    tip->setObjectName("lblTip");
    closeButton = new QPushButton("Clos&e");
    closeButton->setObjectName("cmdClose");
    closeButton->setAutoDefault(false);
    closeButton->setMinimumWidth(Toolbox37::ui::ToPixelsX(1215));
    connect(closeButton, &QPushButton::clicked, this, Toolbox37::ui::Handler([this] { owner_.zCloseWindow(); }));

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(folderPanel);
    bottom->addSpacing(8);
    bottom->addWidget(tip, 1);
    bottom->addWidget(closeButton);
    auto* all = new QVBoxLayout(this);
    all->addWidget(toolbar);
    all->addWidget(list, 1);
    all->addLayout(bottom);
    setFixedSize(Toolbox37::ui::ToPixelsX(9690), Toolbox37::ui::ToPixelsY(6555));

    // Key preview: the window sees every key before its controls.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
  }

  QToolBar* toolbar = nullptr;
  QTreeWidget* list = nullptr;
  QFrame* folderPanel = nullptr;
  QPushButton* closeButton = nullptr;
  std::array<QPushButton*, 2> headers{};

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    return Toolbox37::ui::Guard(
        [&] {
          if (event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event))) return true;
          if (event->type() == QEvent::MouseMove && watched == folderPanel) ShowFolderPopup();
          return QDialog::eventFilter(watched, event);
        },
        true);
  }
  void keyPressEvent(QKeyEvent* event) override {
    Toolbox37::ui::Guard([&] {
      if (!HandleKey(event)) QDialog::keyPressEvent(event);
    });
  }
  // Every way out (Close, Esc, the close box, the program's end) ends the dialog here: the owner keeps the sort
  // and forgets the window, which closes and is deleted.
  void done(int result) override {
    Toolbox37::ui::Guard([this] { owner_.WindowClosing(this); });
    QDialog::done(result);
  }

 private:
  bool HandleKey(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
      reject();
      return true;
    }
    if (QAction* button =
            owner_.zToolbar_FindActiveShortcutButton(toolbar, KeyCode(event->key()), ShiftState(event->modifiers()))) {
      owner_.tlbMain_ButtonClick(button);
      return true;
    }
    return false;
  }

  void ShowFolderPopup() {
    if (!owner_.PopupBox_Folder) owner_.PopupBox_Folder = std::make_shared<Toolbox37::cls_frmUtil_PopupBox>();
    owner_.PopupBox_Folder->Show(folderPanel, owner_.mainFolder_);
  }

  frm_ReportExplorer& owner_;
};

std::string frm_ReportExplorer::ListedFile::NativePath() const {
  return Toolbox37::detail::NativePath(folder) + "/" + name;
}

std::string frm_ReportExplorer::ListedFile::MessagePath() const {
  return folder + "/" + Toolbox37::cp1252::ForMessage(ReadableName(name));
}

frm_ReportExplorer::ListedFile frm_ReportExplorer::RowFile(const QTreeWidgetItem* row) {
  return {Toolbox37::cp1252::ForMessage(row->text(0)), row->data(0, kNameRole).toByteArray().toStdString(),
          row->data(0, kFolderRole).toByteArray().toStdString()};
}

frm_ReportExplorer::frm_ReportExplorer() { cdlMain.setObjectName("cdlMain"); }

frm_ReportExplorer::~frm_ReportExplorer() {
  if (window_) {
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    delete window_.data();
  }
}

QWidget* frm_ReportExplorer::Window() const { return window_.data(); }

void frm_ReportExplorer::ReportWindows(std::shared_ptr<IReportViewer> viewer, std::shared_ptr<IPrintPreview> preview) {
  viewer_ = std::move(viewer);
  preview_ = std::move(preview);
}

void frm_ReportExplorer::Show_(const std::string& MainFolder_I, const std::string& DefaultSaveAsFolder_I) {
  mainFolder_ = MainFolder_I;
  defaultSaveAsFolder_ = DefaultSaveAsFolder_I;
  if (window_ && window_->isVisible()) {
    window_->raise();
    window_->activateWindow();
    return;
  }
  if (!Toolbox37::ui::HaveApplication()) return;  // no screen to show it on
  window_ = new ReportExplorerWindow(*this);
  Toolbox37::ui::PlaceCentred(window_, nullptr);
  window_->show();
  window_->repaint();
  lastSortColumn_ = 0;  // a new window starts from the remembered sort
  zInitColumns();
  zRefreshFileList();
  int16_t column = 0;
  zSortByColumn(column);
}

void frm_ReportExplorer::zInitColumns() {
  QTreeWidget* list = window_->list;
  list->clear();
  list->setColumnCount(static_cast<int>(window_->headers.size()));
  QStringList captions;
  for (QPushButton* header : window_->headers) captions << header->text();
  list->setHeaderLabels(captions);
  for (int i = 0; i < static_cast<int>(window_->headers.size()); ++i)
    list->setColumnWidth(i, window_->headers[static_cast<size_t>(i)]->width());
}

void frm_ReportExplorer::zRefreshFileList() {
  if (!window_) return;
  // The folder is read by the bytes of its names: every file is listed, whatever its name holds.
  DIR* folder = ::opendir(Toolbox37::detail::NativePath(mainFolder_).c_str());
  if (!folder) return;  // quietly: the list stays as it is
  QTreeWidget* list = window_->list;
  list->clear();
  QList<QTreeWidgetItem*> rows;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // Regular files only (a link to one counts): pipes, devices and sockets that stand in the folder are no reports.
    struct stat st {};
    if (::fstatat(::dirfd(folder), entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    auto* row = new QTreeWidgetItem;
    row->setText(0, ReadableName(name).toUpper());
    row->setText(1, QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec).toString("yyyy-MM-dd HH:mm"));
    row->setData(0, kNameRole, QByteArray::fromStdString(name));
    row->setData(0, kFolderRole, QByteArray::fromStdString(mainFolder_));
    rows.append(row);
  }
  ::closedir(folder);
  list->addTopLevelItems(rows);
  list->sortItems(listSortKey_, listSortOrder_ == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void frm_ReportExplorer::zReloadFileList() {
  if (!window_) return;
  hooks::BusyCursor(true);
  window_->list->clear();
  zRefreshFileList();
  hooks::BusyCursor(false);
}

void frm_ReportExplorer::zSortByColumn(int16_t& Column) {
  if (!window_) return;
  if (Column == 0) {
    listSortOrder_ = sortOrder_;
    listSortKey_ = sortKey_;
    Column = static_cast<int16_t>(listSortKey_ + 1);
  }
  if (Column != lastSortColumn_) listSortKey_ = static_cast<int16_t>(Column - 1);
  else listSortOrder_ = listSortOrder_ == 1 ? 0 : 1;
  QTreeWidgetItem* header = window_->list->headerItem();
  for (int i = 0; i < 2; ++i) header->setText(i, window_->headers[static_cast<size_t>(i)]->text());
  const char* suffix = listSortOrder_ == 1 ? (Column == 1 ? "  (Z...A)" : "  (9..0)")
                                           : (Column == 1 ? "  (A...Z)" : "  (0..9)");
  header->setText(Column - 1, window_->headers[static_cast<size_t>(Column - 1)]->text() + suffix);
  window_->list->sortItems(listSortKey_, listSortOrder_ == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
  lastSortColumn_ = Column;
}

std::vector<frm_ReportExplorer::ListedFile> frm_ReportExplorer::zGetSelectedFiles() const {
  std::vector<ListedFile> files;
  if (!window_) return files;
  QTreeWidget* list = window_->list;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = list->topLevelItem(i);
    if (!row->isSelected()) continue;
    files.push_back(RowFile(row));
  }
  return files;
}

QAction* frm_ReportExplorer::zToolbar_FindActiveShortcutButton(QToolBar* ToolbarControl_I, int16_t KeyCode_I,
                                                               int16_t Shift_I) {
  if (!ToolbarControl_I || Shift_I != kAltState || KeyCode_I == kAltKey || KeyCode_I <= 0 || KeyCode_I > 255)
    return nullptr;
  const QString mark = QString("&") + QChar(KeyCode_I);
  for (QAction* button : ToolbarControl_I->actions())
    if (button->text().contains(mark, Qt::CaseInsensitive)) return button;
  return nullptr;
}

void frm_ReportExplorer::tlbMain_ButtonClick(QAction* Button) {
  if (!Button) Toolbox37::RaisePlatform(Toolbox37::errObjectNotSet, "tlbMain_ButtonClick");
  const std::vector<ListedFile> files = zGetSelectedFiles();
  const QString key = Button->data().toString();
  auto is = [&](const char* name) { return key.compare(name, Qt::CaseInsensitive) == 0; };
  auto atLeastOne = [&] {
    if (!files.empty()) return true;
    Bip(1);
    hooks::MsgBox("At least one file must be selected!", hooks::mbOKOnly | hooks::mbInformation, PlainCaption(Button));
    return false;
  };
  auto exactlyOne = [&] {
    if (files.size() == 1) return true;
    Bip(1);
    hooks::MsgBox(files.empty() ? "No file is selected!" : "Only one file must be selected!",
                  hooks::mbOKOnly | hooks::mbInformation, PlainCaption(Button));
    return false;
  };
  if (is("Delete")) {
    if (atLeastOne()) {
      zDeleteSelectedFiles(files);
      zReloadFileList();
    }
  } else if (is("SaveAs")) {
    if (exactlyOne()) zSaveReportAs(files.front());
  } else if (is("Copy")) {
    if (atLeastOne()) zCopySelectedFiles(files);
  } else if (is("Print")) {
    if (exactlyOne()) zReadReportFile(files.front(), Reader::Print);
  } else if (is("View")) {
    if (exactlyOne()) zReadReportFile(files.front(), Reader::View);
  } else if (is("Refresh")) {
    zReloadFileList();
  } else {
    RaiseSwErr("105715");
  }
}

void frm_ReportExplorer::lsvReportFiles_DblClick() {
  if (!window_) return;
  QTreeWidgetItem* row = window_->list->currentItem();
  if (!row) return;
  zReadReportFile(RowFile(row), Reader::View);
}

void frm_ReportExplorer::zReadReportFile(const ListedFile& file, Reader reader) {
  try {
    std::string text = ReadReportFile(file.NativePath());
    // Given windows first, then the engine's instances; without a run control, windows of the explorer's own.
    cls_Test_Main* ctm = MainApp().CTM();
    if (reader == Reader::View) {
      std::shared_ptr<IReportViewer> viewer = viewer_;
      if (!viewer) viewer = ctm ? ctm->ReportView() : (viewer_ = MainApp().Factories().CreateReportViewer());
      viewer->Show_(text);
    } else {
      std::shared_ptr<IPrintPreview> preview = preview_;
      if (!preview) preview = ctm ? ctm->PrintReport() : (preview_ = MainApp().Factories().CreatePrintPreview());
      preview->Text_(text);
      // A name that is not offered (OfferedName): the PDF file is then named after no document.
      preview->DocumentName_(OfferedName(file.name));
      preview->DocumentFolder_(file.folder);
      preview->Show_();
    }
  } catch (const Toolbox37::Error& e) {
    Bip(3);
    hooks::MsgBox("Unable to open/read report file!\n\n\"" + e.Description() + "\"",
                  hooks::mbOKOnly | hooks::mbExclamation,
                  reader == Reader::View ? "Error - View Report" : "Error - Print Report");
  }
}

void frm_ReportExplorer::zSaveReportAs(const ListedFile& file) {
  // The file's own name is offered, when it can be (OfferedName); else the dialog opens in the file's folder with an
  // empty name field (never the folder's own name offered as the file's).
  const std::string offered = OfferedName(file.name);
  cdlMain.InitDir = offered.empty() ? file.folder : MainApp().Settings().Val_DefaultSaveReportAsFolder_();
  cdlMain.FileName = offered.empty() ? std::string() : Utl().Strn()->AppendTrailing(file.folder, "/") + offered;
  cdlMain.DialogTitle = "Save Report As";
  cdlMain.DefaultExt = "txt";
  cdlMain.Filter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*";
  cdlMain.Flags = Toolbox37::ui::CommonDialog::cdlOFNPathMustExist | Toolbox37::ui::CommonDialog::cdlOFNHideReadOnly;
  if (!cdlMain.ShowSave()) return;
  const std::string target = cdlMain.FileName;
  struct stat st {};
  if (::stat(Toolbox37::detail::NativePath(target).c_str(), &st) == 0) {
    Bip(3);
    if (hooks::MsgBox("File already exists!             \n\nOverwrite?", hooks::mbYesNo | hooks::mbExclamation,
                      "Save Report As") != hooks::mrYes)
      return;
  }
  Toolbox37::detail::CopyNativeFile(file.NativePath(), Toolbox37::detail::NativePath(target),
                                    Toolbox37::cprf_ErrorUI_ | Toolbox37::cprf_AllowOverwriteReadOnly_);
}

void frm_ReportExplorer::zCopySelectedFiles(const std::vector<ListedFile>& files) {
  const bool one = files.size() == 1;
  Toolbox37::cls_frmUtil_FolderDialog folderDialog;
  folderDialog.Text(one ? "Copy \"" + files.front().shown + "\" to..."
                        : "Copy " + std::to_string(files.size()) + " files to...");
  folderDialog.Show();
  const std::string destination = folderDialog.Path();
  if (destination.empty()) return;
  const std::string folder = Utl().Strn()->AppendTrailing(destination, "/");
  const std::string noun = one ? "File" : "Files";
  for (const ListedFile& file : files) {
    const std::string target = Toolbox37::detail::NativePath(folder) + file.name;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
      int32_t answer = hooks::MsgBox("File already exists!\n\nOverwrite?",
                                     hooks::mbYesNoCancel | hooks::mbExclamation, "Copy " + noun);
      if (answer == hooks::mrCancel) return;
      if (answer == hooks::mrNo) continue;
    }
    try {
      Toolbox37::detail::CopyNativeFile(file.NativePath(), target, Toolbox37::cprf_AllowOverwriteReadOnly_);
    } catch (const Toolbox37::Error& e) {
      Bip(3);
      int32_t answer = hooks::MsgBox(
          e.Description() + "!\n\nSource: " + file.MessagePath() + "\nDestination: " + destination,
          hooks::mbOKCancel | hooks::mbExclamation, "Error - Copy " + noun);
      if (answer == hooks::mrCancel) return;
    }
  }
}

void frm_ReportExplorer::zDeleteSelectedFiles(const std::vector<ListedFile>& files) {
  const std::string what =
      files.size() == 1 ? "\"" + files.front().shown + "\"" : std::to_string(files.size()) + " files";
  if (hooks::MsgBox("Delete " + what + "?", hooks::mbYesNo | hooks::mbQuestion, "Delete") != hooks::mrYes) return;
  hooks::BusyCursor(true);
  std::string reasonTold;
  for (const ListedFile& file : files) {
    // The trash move without the library's own failure box: the explorer's box below is the one the operator gets.
    std::string whyNoTrash;
    if (Toolbox37::detail::MoveNativeFileToTrash(file.NativePath(), &whyNoTrash) == 0) continue;
    Bip(3);
    const std::string failure = "Could not delete the file: " + file.shown + ".";
    const int32_t answer = hooks::MsgBox(failure, hooks::mbOKCancel | hooks::mbExclamation, "Error - Delete File");
    // Without a trash of the operator's own the box cannot say why: the reason follows it (once while it stays the
    // same) and goes into the test-system error log.
    if (!whyNoTrash.empty() && whyNoTrash != reasonTold) {
      reasonTold = whyNoTrash;
      AppendToExistingFile(MainApp().Settings().FileLocation_(0), SystemErrorLogHeading(kCaption) +
                                                                      SystemErrorLogLine(failure) +
                                                                      SystemErrorLogLine(whyNoTrash));
      hooks::MsgBox(whyNoTrash, hooks::mbOKOnly | hooks::mbExclamation, "Error - Delete File");
    }
    if (answer == hooks::mrCancel) break;
  }
  hooks::BusyCursor(false);
}

void frm_ReportExplorer::zCloseWindow() {
  if (window_) window_->reject();
}

void frm_ReportExplorer::WindowClosing(ReportExplorerWindow* window) {
  if (window != window_) return;
  sortKey_ = listSortKey_;
  sortOrder_ = listSortOrder_;
  window_ = nullptr;  // unloaded: Qt deletes the closed window
}

}  // namespace RZ5KTest
