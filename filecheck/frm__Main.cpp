/*
 * Shows the validator's modal window and carries out its commands. Show_ builds a frm__MainView,
 * which passes menu, button and close actions back to its owner; the open, validate, template and
 * about handlers run through guarded, which turns an exception into a message box. The data lives
 * in the shared validator: opening loads a file into it and fill copies its values into the list
 * and the edits, while validating writes the edits back, stamps, saves and fills again. The view
 * exists only while Show_ runs, so the handlers test view_ before they use it.
 */
#include "filecheck/frm__Main.h"

#include <QAction>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <array>
#include <exception>
#include <string>
#include <utility>

#include "filecheck/JWV_0001.h"
#include "filecheck/detail/Library.h"
#include "toolbox/core/Cp1252.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Format.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/Conversions.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/Variant.h"
#include "toolbox/core/WallClock.h"
#include "toolbox/core/clsUtil__Appl.h"
#include "toolbox/core/clsUtil__File.h"
#include "toolbox/core/clsUtil__Sound.h"
#include "toolbox/ui/DialogSupport.h"
#include "toolbox/ui/GUI.h"
#include "toolbox/ui/Twips.h"
#include "toolbox/ui/cls_frmUtil_About.h"

namespace Chk15_01 {

namespace {

namespace hooks = Toolbox37::hooks;
using Toolbox37::cp1252::FromQString;
using Toolbox37::cp1252::ToQString;

constexpr const char* kWindowName = "frm__Main";
// A twip is 1/1440 inch, so the name column is 1 2/3 inches wide, the margin 1/16 inch and an edit
// box at least 3 3/4 inches.
constexpr double kNameColumnTwips = 2400;
constexpr double kDataColumnMarginTwips = 90;
constexpr double kEditWidthTwips = 5400;

// The text is both what the "Name" column shows and what rowData searches for; the id picks the
// value from the validator.
struct Row {
  const char* text;
  cvaa_InfoID id;
};
// The rows of lsvDataFileInfo in their order.
constexpr std::array<Row, 8> kRows{{{"Format", cvaa_Format_},
                                    {"Checksum", cvaa_Checksum_},
                                    {"Description", cvaa_Description_},
                                    {"Release Date", cvaa_ReleaseDate_},
                                    {"Approved By", cvaa_ApprovedBy_},
                                    {"Comments", cvaa_Comments_},
                                    {"Compatible App. Name", cvaa_CompatibleAppName_},
                                    {"Compatible App. Versions", cvaa_CompatibleAppVersions_}}};

// rowText must equal the text of an entry in kRows exactly. Otherwise rowData finds nothing, the
// box is filled with an empty text and its mark compares against an empty value.
struct Edit {
  const char* box;
  const char* mark;
  const char* label;
  const char* rowText;
  cvaa_InfoID id;
};
// The five edit boxes with their change marks, in the order the values are stamped.
constexpr std::array<Edit, 5> kEdits{{
    {"txtDescription", "lblDescriptionChng", "Description:", "Description", cvaa_Description_},
    {"txtApprovedBy", "lblApprovedByChng", "Approved By:", "Approved By", cvaa_ApprovedBy_},
    {"txtComments", "lblCommentsChng", "Comments:", "Comments", cvaa_Comments_},
    {"txtCompatibleAppName", "lblCompAppNameChng", "Compatible App. Name:", "Compatible App. Name",
     cvaa_CompatibleAppName_},
    {"txtCompatibleAppVersions", "lblCompAppVerChng", "Compatible App. Versions:", "Compatible App. Versions",
     cvaa_CompatibleAppVersions_},
}};

// The year the about box names.
constexpr int32_t kCopyrightYear = 2026;

// Empty by default, in which case Show_ runs the dialog itself. Being a function's static, it is
// constructed before its first use whatever the order of initialisation.
frm__Main::Responder& ownResponder() {
  static frm__Main::Responder responder;
  return responder;
}

frm__Main::OpenFileResponder& ownOpenFileResponder() {
  static frm__Main::OpenFileResponder responder;
  return responder;
}

// While this is empty, the template goes to the library's own folder.
std::string& templateFolderOverride() {
  static std::string folder;
  return folder;
}

Toolbox37::Utl& utl() { return detail::libraryUtl(); }

}  // namespace

// The window: its controls, filled from and written to the shared validator.
class frm__MainView : public QDialog {
 public:
  // Builds all controls before clear() at the end, which touches each of them. Qt's parent and
  // layout ownership deletes them with the dialog, so the members are plain pointers.
  explicit frm__MainView(frm__Main& owner) : owner_(owner) {
    setObjectName(kWindowName);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* menuBar = new QMenuBar(this);
    QMenu* file = menuBar->addMenu("&File");
    file->setObjectName("mnuFile");
    addItem(file, "mnuOpen", "&Open...", [this] { owner_.mnuOpen_Click(); });
    file->addSeparator();
    addItem(file, "mnuCreateTemplateFile", "&Create Template File...",
            [this] { owner_.mnuCreateTemplateFile_Click(); });
    file->addSeparator();
    addItem(file, "mnuExit", "E&xit", [this] { owner_.mnuExit_Click(); });
    QMenu* help = menuBar->addMenu("&Help");
    help->setObjectName("mnuHelp");
    addItem(help, "mnuAbout", "&About...", [this] { owner_.mnuAbout_Click(); });

    auto* frame = new QGroupBox;
    frame->setObjectName("fraContainer");
    auto* grid = new QGridLayout(frame);

    txtDataFileName_ = new QLineEdit;
    txtDataFileName_->setObjectName("txtDataFileName");
    txtDataFileName_->setReadOnly(true);
    txtDataFileName_->setFocusPolicy(Qt::ClickFocus);  // shows the path only: the edits take the first focus
    grid->addWidget(new QLabel("Data File Name:"), 0, 0);
    grid->addWidget(txtDataFileName_, 0, 1, 1, 2);

    grid->addWidget(new QLabel("Data File Information:"), 1, 0, 1, 3);
    lsvDataFileInfo_ = new QTreeWidget;
    lsvDataFileInfo_->setObjectName("lsvDataFileInfo");
    lsvDataFileInfo_->setColumnCount(2);
    lsvDataFileInfo_->setHeaderLabels({"Name", "Data"});
    lsvDataFileInfo_->setRootIsDecorated(false);
    lsvDataFileInfo_->setSelectionMode(QAbstractItemView::SingleSelection);
    lsvDataFileInfo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lsvDataFileInfo_->header()->setStretchLastSection(false);
    lsvDataFileInfo_->header()->setSectionsMovable(false);
    // Item i is made from kRows[i], and fill relies on that match, so the list must stay unsorted.
    // The list owns the items it is given as parent.
    for (const Row& row : kRows) new QTreeWidgetItem(lsvDataFileInfo_, QStringList{row.text, QString()});
    lsvDataFileInfo_->setColumnWidth(0, Toolbox37::ui::ToPixelsX(kNameColumnTwips));
    // The hint is measured on a real row, so the rows must be in the list by now. The height then
    // fits them without scrolling: with a header of 24, rows of 18 and a frame of 1 pixel it is 24
    // + 8 * 18 + 2 + 2 = 172.
    const int rowHeight = lsvDataFileInfo_->sizeHintForRow(0);
    lsvDataFileInfo_->setFixedHeight(lsvDataFileInfo_->header()->sizeHint().height() +
                                     rowHeight * static_cast<int>(kRows.size()) + 2 * lsvDataFileInfo_->frameWidth() +
                                     2);
    grid->addWidget(lsvDataFileInfo_, 2, 0, 1, 3);

    for (size_t i = 0; i < kEdits.size(); ++i) {
      const Edit& e = kEdits[i];
      auto* box = new QLineEdit;
      box->setObjectName(e.box);
      box->setMinimumWidth(Toolbox37::ui::ToPixelsX(kEditWidthTwips));
      auto* mark = new QLabel("*");
      mark->setObjectName(e.mark);
      mark->setStyleSheet("color: red; font-weight: bold;");
      mark->setFixedWidth(mark->sizeHint().width() + 4);
      // Stored before the signal is connected, because textChanged reads both arrays by this
      // index.
      boxes_[i] = box;
      marks_[i] = mark;
      // The edits take grid rows 3 to 7, below the file name, the caption and the list. The bottom
      // line sits at row 8, so a sixth edit would need that number moved.
      const int line = 3 + static_cast<int>(i);
      grid->addWidget(new QLabel(e.label), line, 0);
      grid->addWidget(box, line, 1);
      grid->addWidget(mark, line, 2);
      connect(box, &QLineEdit::textChanged, this, [this, i] { textChanged(i); });
    }

    lblChecksumInvalid_ = new QLabel("Checksum invalid!");
    lblChecksumInvalid_->setObjectName("lblChecksumInvalid");
    lblChecksumInvalid_->setStyleSheet("color: red; font-weight: bold;");
    cmdValidateDataFile_ = new QPushButton("&Validate Data File");
    cmdValidateDataFile_->setObjectName("cmdValidateDataFile");
    // Push buttons in a QDialog are auto-default, so without this Enter in an edit box could press
    // the button and stamp the file.
    cmdValidateDataFile_->setAutoDefault(false);
    connect(cmdValidateDataFile_, &QPushButton::clicked, this, [this] { owner_.cmdValidateDataFile_Click(); });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblChecksumInvalid_);
    bottom->addStretch();
    bottom->addWidget(cmdValidateDataFile_);
    grid->addLayout(bottom, 8, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    auto* all = new QVBoxLayout(this);
    all->setMenuBar(menuBar);
    all->addWidget(frame);
    // Ties the dialog to the size its layout asks for, so the user cannot resize it.
    all->setSizeConstraint(QLayout::SetFixedSize);
    clear();
  }

  // Empty values, the edits and the button disabled, no checksum mark.
  void clear() {
    enable(false);
    // The rows are emptied before the boxes: setBox compares a box with its row, so in the other
    // order the marks would be set against the old values.
    for (int i = 0; i < lsvDataFileInfo_->topLevelItemCount(); ++i) lsvDataFileInfo_->topLevelItem(i)->setText(1, "");
    txtDataFileName_->clear();
    for (size_t i = 0; i < boxes_.size(); ++i) setBox(i, QString());
    lblChecksumInvalid_->setVisible(false);
  }

  // Every value from the shared validator, the edits from their rows, then the checksum mark.
  void fill() {
    JWV_0001& validator = detail::sharedValidator();
    // The rows are filled first, since the boxes below take their texts from them and not from the
    // validator.
    for (int i = 0; i < lsvDataFileInfo_->topLevelItemCount(); ++i)
      lsvDataFileInfo_->topLevelItem(i)->setText(1, ToQString(validator.GetValidationData_(kRows[i].id)));
    for (size_t i = 0; i < boxes_.size(); ++i) setBox(i, rowData(kEdits[i].rowText));
    lblChecksumInvalid_->setVisible(!validator.ChecksumValidCur_());
  }

  void enable(bool on) {
    cmdValidateDataFile_->setEnabled(on);
    for (QLineEdit* box : boxes_) box->setEnabled(on);
  }

  // Hides the marks without comparing anything; the next textChanged decides again for its box.
  void hideMarks() {
    for (QLabel* mark : marks_) mark->setVisible(false);
  }

  void showFile(const std::string& file) { txtDataFileName_->setText(ToQString(file)); }

  // The text of an edit box with the blanks around it removed.
  std::string trimmedText(size_t i) const { return Toolbox37::detail::TrimSpaces(FromQString(boxes_[i]->text())); }

 protected:
  // Esc and the close box end up here. Going through mnuExit_Click gives each way of closing the
  // same result, and done() does not call reject() again.
  void reject() override { owner_.mnuExit_Click(); }
  // The base class runs first; the column is then fitted to the width the list has when the window
  // appears.
  void showEvent(QShowEvent* event) override {
    QDialog::showEvent(event);
    sizeDataColumn();
  }
  void resizeEvent(QResizeEvent* event) override {
    QDialog::resizeEvent(event);
    sizeDataColumn();
  }

 private:
  // The dialog is the context object of the connection, so the handler, which captures it, is
  // disconnected when the dialog is destroyed.
  void addItem(QMenu* menu, const char* name, const char* caption, std::function<void()> handler) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, std::move(handler));
  }

  // "Data" takes the list's width less the first column and 90 twips.
  void sizeDataColumn() {
    // With a list 500 pixels wide, a first column of 160 and a margin of 6, the data column gets
    // 334.
    lsvDataFileInfo_->setColumnWidth(1, lsvDataFileInfo_->width() - lsvDataFileInfo_->columnWidth(0) -
                                            Toolbox37::ui::ToPixelsX(kDataColumnMarginTwips));
  }

  // Searches by the visible name and returns an empty text when no row has it.
  QString rowData(const char* rowText) const {
    for (int i = 0; i < lsvDataFileInfo_->topLevelItemCount(); ++i)
      if (lsvDataFileInfo_->topLevelItem(i)->text(0) == rowText) return lsvDataFileInfo_->topLevelItem(i)->text(1);
    return QString();
  }

  void setBox(size_t i, const QString& text) {
    boxes_[i]->setText(text);
    textChanged(i);  // also when the text stays the same, the mark follows the row's new value
  }

  // The change mark shows exactly while the box's text differs from its row's value.
  void textChanged(size_t i) {
    // The flag belongs to one box: a nested call for the same box returns at once, while the other
    // boxes can still update their marks.
    if (busy_[i]) return;
    busy_[i] = true;
    marks_[i]->setVisible(boxes_[i]->text() != rowData(kEdits[i].rowText));
    busy_[i] = false;
  }

  // The owner deletes the view, at the latest in its destructor, so this reference outlives its
  // use here.
  frm__Main& owner_;
  QLineEdit* txtDataFileName_ = nullptr;
  QTreeWidget* lsvDataFileInfo_ = nullptr;
  std::array<QLineEdit*, 5> boxes_{};
  std::array<QLabel*, 5> marks_{};
  std::array<bool, 5> busy_{};
  QLabel* lblChecksumInvalid_ = nullptr;
  QPushButton* cmdValidateDataFile_ = nullptr;
};

frm__Main::frm__Main() = default;

// Show_ has normally deleted the view and set the pointer to null by now, and deleting null does
// nothing.
frm__Main::~frm__Main() { delete view_; }

// Null whenever Show_ is not running.
QDialog* frm__Main::Window() const { return view_; }

// Returns the responder set before, so that a caller can put it back afterwards.
frm__Main::Responder frm__Main::SetResponder(Responder responder) {
  return std::exchange(ownResponder(), std::move(responder));
}

frm__Main::OpenFileResponder frm__Main::SetOpenFileResponder(OpenFileResponder responder) {
  return std::exchange(ownOpenFileResponder(), std::move(responder));
}

// Runs from creating the window to deleting it: the call returns when the dialog has ended or the
// responder is done, and no view is left over.
void frm__Main::Show_(const std::string& FileSpec_I, const std::string& CallerAppExeName_I,
                      const std::string& CallerAppPath_I, const std::string& CallerAppVersion_I) {
  // A second call while the window is up would overwrite view_, losing the first window and
  // leaving two cleanups for one pointer.
  if (view_) Toolbox37::RaisePlatform(Toolbox37::errFormAlreadyDisplayed, "Show_");
  if (!Toolbox37::ui::HaveApplication())
    Toolbox37::Raise(Toolbox37::LibError, "frm__Main - Show_", "No window system: the validator window can't be shown!");
  Toolbox37::ui::Install();
  // Kept for AboutVersionInfo alone; the checks on a file do not use them.
  callerExeName_ = CallerAppExeName_I;
  callerPath_ = CallerAppPath_I;
  callerVersion_ = CallerAppVersion_I;

  view_ = new frm__MainView(*this);
  // Whatever ends the showing (also an error out of the loading), the window goes and the pointer comes back.
  struct Cleanup {
    frm__Main& self;
    // Set only once an override cursor was pushed. Qt keeps these cursors on a stack, so popping
    // without a push of our own could remove one set by the host.
    bool arrow = false;
    ~Cleanup() {
      delete self.view_;
      self.view_ = nullptr;
      if (arrow) QGuiApplication::restoreOverrideCursor();
    }
  } cleanup{*this};
  view_->setWindowTitle(ToQString(utl().Appl()->AppCaption(&detail::libraryApp())));
  if (!FileSpec_I.empty()) {
    // A file that does not load as a validated data file leaves the window cleared, as after a failed open:
    // nothing of an earlier file is shown under its name.
    if (detail::sharedValidator().File_(FileSpec_I)) {
      // File_ has already shown its own messages when it returns false, so nothing more is
      // reported here.
      view_->enable(true);
      view_->fill();
      view_->showFile(FileSpec_I);
    }
    // Reached whether or not the file loaded. If File_ throws, nothing was pushed yet and the
    // cleanup leaves the cursor alone.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    cleanup.arrow = true;
  }

  // A responder takes the place of exec(): it can work the window through Window(), and its return
  // ends the showing just as closing the dialog would.
  if (const Responder& responder = ownResponder()) {
    responder(*this);
    return;
  }
  view_->exec();
}

void frm__Main::guarded(const char* handler, const std::function<void()>& action,
                        const std::function<void()>& afterError) {
  // The handlers are called from Qt signals, and an exception must not travel through Qt's event
  // loop. The exception is therefore kept here, and reporting starts after the first catch block
  // has been left.
  std::exception_ptr caught;
  try {
    action();
    return;
  } catch (...) {
    caught = std::current_exception();
  }
  try {
    // The fallback for an exception of unknown type. Rethrowing sorts out the others: a
    // Toolbox37::Error is taken over whole, with its number and source, a std::exception gives
    // only its text.
    Toolbox37::Error error(Toolbox37::LibError, "", "Unknown error");
    try {
      std::rethrow_exception(caught);
    } catch (const Toolbox37::Error& e) {
      error = e;
    } catch (const std::exception& e) {
      error = Toolbox37::Error(Toolbox37::LibError, "", e.what());
    } catch (...) {
    }
    // Runs before the message box, so the window is already reset while the user reads the error.
    // The view is tested since it may not exist.
    if (afterError && view_) afterError();
    utl().Snd()->Play(Toolbox37::cmia_Error_);
    // An error without a source is named after its handler, for example "frm__Main.mnuOpen_Click".
    const std::string source = error.Source().empty() ? std::string("frm__Main.") + handler : error.Source();
    detail::box(utl().Appl()->ErrDescription(source, "Error " + std::to_string(error.Number()) + ": " +
                                                         error.Description()),
                hooks::mbOKOnly | hooks::mbCritical, "Error - " + detail::libraryTitle());
  } catch (...) {
    // Showing the error failed as well: the window stays all the same.
  }
}

void frm__Main::mnuOpen_Click() {
  // openFile shows the new name before it loads, so an exception in between would leave that name
  // above the values of the earlier file; clearing removes both.
  guarded("mnuOpen_Click", [this] { openFile(); }, [this] { view_->clear(); });
}

void frm__Main::cmdValidateDataFile_Click() {
  // No clean-up action is given, so after an error the user's edits stay in the boxes.
  guarded("cmdValidateDataFile_Click", [this] { validateDataFile(); });
}

void frm__Main::mnuCreateTemplateFile_Click() {
  guarded("mnuCreateTemplateFile_Click", [this] { createTemplateFile(); });
}

void frm__Main::mnuAbout_Click() {
  guarded("mnuAbout_Click", [this] { showAboutBox(AboutVersionInfo()); });
}

void frm__Main::openFile() {
  if (!view_) return;
  QFileDialog dialog(view_, "Select Lim file");
  dialog.setObjectName("cdlOpenFile");
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix("LIM");
  dialog.setNameFilters({"Lim Files (*.lim)", "All Files (*)"});
  dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);  // "*.lim" also lists "X.LIM"
  std::string chosen;
  // The responder gets the fully prepared dialog and returns the chosen name in its place; an
  // empty name counts as cancelled.
  if (const OpenFileResponder& responder = ownOpenFileResponder()) {
    chosen = responder(dialog);
  } else {
    // A name Windows-1252 cannot hold is refused by the dialog as the common dialog does: nothing is loaded.
    chosen = Toolbox37::ui::ChooseFileName(dialog, "Select Lim file").value_or(std::string());
  }
  // The view is tested again because choosing a file runs other code, such as a nested event loop,
  // in which the window may have gone.
  if (chosen.empty() || !view_) return;

  const std::string file = utl().File()->UNC2Drive(chosen);
  // Shown before loading, so the name is already in place while File_ puts up its messages.
  view_->showFile(file);
  // A file that loads but fails the section check stays in the validator as its content. Clearing
  // also disables the button, so that content cannot be stamped from this window.
  if (!detail::sharedValidator().File_(file)) {
    view_->clear();
    return;
  }
  view_->enable(true);
  view_->fill();
}

void frm__Main::validateDataFile() {
  if (!view_) return;
  JWV_0001& validator = detail::sharedValidator();
  // Changes only the content in memory; the file is written by MakeValidCur_. The values must be
  // in place before that call, because the checksum covers them.
  for (size_t i = 0; i < kEdits.size(); ++i) validator.SetValidationData_(kEdits[i].id, view_->trimmedText(i));
  // The release date has no edit box: it is set to the current time on each attempt.
  validator.SetValidationData_(cvaa_ReleaseDate_,
                               Toolbox37::Format(Toolbox37::Variant(Toolbox37::WallClockNow()), "yyyy-mm-dd hh:nn:ss"));
  // After a refusal or a failed save the list is not refilled, so the marks still show which edits
  // differ from it, although the validator already holds the new values.
  if (!validator.MakeValidCur_()) return;
  // Brings the new checksum, the release date and the trimmed texts into the window.
  view_->fill();
  view_->hideMarks();
  utl().Snd()->Play(Toolbox37::cmia_OK_);
}

void frm__Main::createTemplateFile() {
  const std::string folder = templateFolderOverride().empty() ? detail::libraryFolder() : templateFolderOverride();
  // With an empty folder this would name a file in the root folder; the check further down returns
  // before the name is used for writing.
  const std::string target = utl().File()->UNC2Drive(folder + "/Template.dat");
  utl().Snd()->Bip(1);
  if (detail::box("Are you sure you want to create a Data File Template??", hooks::mbYesNo | hooks::mbQuestion,
                  "Create Template") != hooks::mrYes)
    return;
  if (folder.empty()) {
    // A library folder without a Windows-1252 form: the template would land in another folder.
    utl().Snd()->Play(Toolbox37::cmia_Error_);
    detail::box("Data File Template NOT created in:\r\n" + detail::libraryFolderShown() +
                    "/Template.dat\r\nThe folder's name holds characters that Windows-1252 cannot hold",
                hooks::mbOKOnly | hooks::mbCritical, "Create Template");
    return;
  }
  // Only the toolbox's own errors are reported here together with the target; other exceptions go
  // on to guarded.
  try {
    // Replaces a template already there, even a read-only one. The content the validator has
    // loaded is not touched.
    detail::sharedValidator().CreateTemplateFile_(target);
  } catch (const Toolbox37::Error& e) {
    // A folder the user may not write to (an installed library) must not end the host.
    utl().Snd()->Play(Toolbox37::cmia_Error_);
    detail::box("Data File Template NOT created in:\r\n" + target + "\r\n" + e.Description(),
                hooks::mbOKOnly | hooks::mbCritical, "Create Template");
    return;
  }
  utl().Snd()->Play(Toolbox37::cmia_OK_);
  detail::box("Data File Template created in:\r\n" + target, hooks::mbOKOnly | hooks::mbInformation,
              "Template created");
  // The validator keeps its loaded content, but the emptied window has its edits and button
  // disabled until a file is opened again.
  if (view_) view_->clear();
}

void frm__Main::mnuExit_Click() {
  // Only ends the dialog's event loop; the view is deleted later, when Show_ leaves its scope.
  // Without a window the call does nothing.
  if (view_) view_->done(QDialog::Accepted);
}

std::string frm__Main::AboutVersionInfo() const {
  // One known value is enough for the whole block; the unknown ones are then left blank after
  // their captions.
  if (callerVersion_.empty() && callerExeName_.empty() && callerPath_.empty()) return "";
  return "Host Application:\r\nInternal Program Version: " + callerVersion_ + "\r\nProgram Name: " + callerExeName_ +
         "\r\nProgram Path: " + callerPath_;
}


// The one call of the utility library's about box (GUI.About): the library's application object and title, the
// window's icon, kCopyrightYear and the version information when there is any.
void frm__Main::showAboutBox(const std::string& versionInfo) {
  Toolbox37::GUI gui;
  // The icon comes from the window, so without one an empty Variant is passed.
  const Toolbox37::Variant icon =
      view_ ? Toolbox37::Variant::Object(std::make_shared<QIcon>(view_->windowIcon())) : Toolbox37::Variant();
  gui.About()->Show(&detail::libraryApp(), detail::libraryTitle(), icon, kCopyrightYear,
                    versionInfo.empty() ? Toolbox37::Variant::Missing() : Toolbox37::Variant(versionInfo));
}

namespace detail {
// Returns the folder set before; passing an empty string goes back to the library's folder.
std::string SetTemplateFolderOverride(std::string folder) {
  return std::exchange(templateFolderOverride(), std::move(folder));
}
}  // namespace detail

}  // namespace Chk15_01
