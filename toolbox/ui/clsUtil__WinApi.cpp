// The members of clsUtil__WinApi (header in toolbox/core): they need the window registry of toolbox/ui.
#include "toolbox/core/clsUtil__WinApi.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QVariant>
#include <QWidget>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/FileOps.h"
#include "toolbox/core/clsUtil__Hex.h"
#include "toolbox/ui/DialogSupport.h"
#include "toolbox/ui/WindowRegistry.h"

namespace Toolbox37 {

namespace {

std::string Hex(int32_t value) { return detail::Internal<clsUtil__Hex>().HEX32DEC_Dec2Hex(value, 0); }

// What a read into a buffer of `size` characters gives: at most size - 1 characters.
std::string cut(std::string text, size_t size) {
  // One place is kept for the terminating zero of such a buffer: size 4 turns "abcdef" into "abc".
  // The size must be at least 1, since 0 would wrap to a huge limit.
  if (text.size() > size - 1) text.resize(size - 1);
  return text;
}

std::string readLink(const std::string& path) {
  char buf[PATH_MAX];
  // readlink writes no terminating zero, so the returned count sets the length. A failure (-1),
  // such as a missing right or a process that has ended, becomes an empty text.
  ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
  if (n <= 0) return "";
  return std::string(buf, static_cast<size_t>(n));
}

// The program's own file, exactly as text (nothing when its path has no Windows-1252 form, as a failed call gives),
// and as a message shows it.
std::string ownExe() { return detail::FromNativeName(readLink("/proc/self/exe")).value_or(std::string()); }
std::string ownExeShown() { return detail::NativeNameForMessage(readLink("/proc/self/exe")); }

// The full window text: a window's title, a control's text.
std::string fullText(const QWidget* w) {
  if (!w) return "";
  if (!w->isWindow()) {
    // Labels, buttons and line edits offer their text as the Qt property "text". A control without
    // such a property falls through to its window title.
    QVariant t = w->property("text");
    if (t.isValid() && t.canConvert<QString>()) return cp1252::FromQString(t.toString());
  }
  return cp1252::FromQString(w->windowTitle());
}

// The name comes from Qt's meta object, so a subclass without Q_OBJECT shows the name of its
// nearest base that has it.
std::string fullClass(const QWidget* w) { return w ? w->metaObject()->className() : ""; }

// The child windows of a widget (controls; owned windows are not children), in creation order.
std::vector<QWidget*> Children(const QWidget* w) {
  std::vector<QWidget*> out;
  for (QObject* o : w->children())
    if (o->isWidgetType() && !static_cast<QWidget*>(o)->isWindow()) out.push_back(static_cast<QWidget*>(o));
  return out;
}

// Depth first, each control ahead of its own children: A holding A1, followed by B, gives A, A1,
// B. The starting widget itself is not added.
void descendants(const QWidget* w, std::vector<QWidget*>& out) {
  for (QWidget* c : Children(w)) {
    out.push_back(c);
    descendants(c, out);
  }
}

// This process's top-level windows, in the order of their handles (windows that had one first).
std::vector<QWidget*> topLevels() {
  std::vector<QWidget*> out;
  if (!ui::HaveApplication()) return out;
  // Qt also lists owned windows such as dialogs here; those with a parent are left out.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (!w->parentWidget()) out.push_back(w);
  std::stable_sort(out.begin(), out.end(),
                   [](const QWidget* a, const QWidget* b) { return ui::HandleOf(a) < ui::HandleOf(b); });
  return out;
}

// Each entry starts with a line break and two dots per level, so the text itself begins with a
// break. A button one level down reads "..OK (QPushButton)".
void appendWindowTree(const std::vector<QWidget*>& chain, int level, std::string& text) {
  for (QWidget* w : chain) {
    text += "\n" + std::string(size_t(2 * level), '.') + cut(fullText(w), 256) + " (" + cut(fullClass(w), 256) +
            ")";
    appendWindowTree(Children(w), level + 1, text);
  }
}

// The control's number among its parent's controls (there are no control IDs here).
int32_t controlId(const QWidget* w) {
  // The widget must have a parent. Numbers start at 1; 0 means that the widget is not among the
  // parent's controls, as with an owned dialog, which Children leaves out.
  auto siblings = Children(w->parentWidget());
  auto it = std::find(siblings.begin(), siblings.end(), w);
  return it == siblings.end() ? 0 : static_cast<int32_t>(it - siblings.begin()) + 1;
}

}  // namespace

int32_t clsUtil__WinApi::API_GetDesktopWindow() { return ui::kDesktopWindow; }

// The limit of 255 includes the terminating zero, so at most 254 characters are returned.
std::string clsUtil__WinApi::API_GetModuleFileName() { return cut(ownExe(), 255); }

bool clsUtil__WinApi::API_IsWindowVisible(int32_t hWnd_I) {
  QWidget* w = ui::WidgetOf(hWnd_I);
  // Qt reports a widget as visible only when its ancestors up to the window are shown as well.
  return w && w->isVisible();
}

bool clsUtil__WinApi::API_IsWindowEnabled(int32_t hWnd_I) {
  QWidget* w = ui::WidgetOf(hWnd_I);
  // A control inside a disabled parent counts as disabled too.
  return w && w->isEnabled();
}

std::shared_ptr<Dictionary> clsUtil__WinApi::ChildWindowDict(int32_t hWnd_I) {
  // One dictionary serves all calls: each call empties and refills it, so a result kept from an
  // earlier call changes with the next one. The keys run from 1 in the order of descendants, and
  // an unknown handle leaves it empty.
  static auto dict = std::make_shared<Dictionary>();
  dict->RemoveAll();
  if (QWidget* w = ui::WidgetOf(hWnd_I)) {
    std::vector<QWidget*> all;
    descendants(w, all);
    int32_t key = 0;
    for (QWidget* c : all) dict->Add(Variant(++key), Variant(ui::HandleOf(c)));
  }
  return dict;
}

std::string clsUtil__WinApi::API_GetClassName(int32_t hWnd_I) { return cut(fullClass(ui::WidgetOf(hWnd_I)), 255); }

Variant clsUtil__WinApi::Spy_FindWindow(int32_t hWnd_I) {
  if (QWidget* w = ui::WidgetOf(hWnd_I)) {
    std::vector<QWidget*> all;
    descendants(w, all);
    for (QWidget* c : all) {
      (void)cut(fullClass(c), 255);
      (void)cut(fullText(c), 255);
    }
  }
  return Variant();
}

std::string clsUtil__WinApi::Spy_RunningProcesses() {
  QDir proc("/proc");
  if (!proc.exists()) return "";
  std::vector<int32_t> pids;
  // Processes are the directories whose names are whole numbers; others, such as "self", fail the
  // conversion and are skipped.
  for (const QString& name : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool ok = false;
    int32_t pid = name.toInt(&ok);
    if (ok) pids.push_back(pid);
  }
  // The directory list is ordered as text, where "10" precedes "9"; sorting the numbers puts 9
  // first.
  std::sort(pids.begin(), pids.end());
  std::string text;
  for (int32_t pid : pids) {
    std::string dir = "/proc/" + std::to_string(pid);
    // The link cannot be read for kernel threads and for many processes of other users. The name
    // then comes from comm, which the kernel limits to 15 characters.
    std::string exe = readLink(dir + "/exe");
    std::string name;
    if (!exe.empty()) {
      const std::string_view deleted = " (deleted)";
      // Linux adds this suffix when the program file was removed or replaced while running.
      // "/usr/bin/foo (deleted)" is listed as "foo".
      if (exe.size() > deleted.size() && exe.ends_with(deleted)) exe.resize(exe.size() - deleted.size());
      // Without a slash find_last_of gives npos, and adding 1 wraps it to 0, so the whole text is
      // kept.
      name = exe.substr(exe.find_last_of('/') + 1);
    } else {
      QFile comm(QString::fromStdString(dir + "/comm"));
      if (!comm.open(QIODevice::ReadOnly)) continue;  // the process has ended meanwhile
      name = comm.readAll().trimmed().toStdString();
    }
    text += "\n" + cut(detail::NativeNameForMessage(name), 261) + " ( " + Hex(pid) + "h )";
  }
  return text;
}

std::string clsUtil__WinApi::Spy_WindowNamesAndClasses() {
  std::string text;
  appendWindowTree(topLevels(), 0, text);
  return text;
}

std::shared_ptr<Collection> clsUtil__WinApi::WindowCollection() { return nullptr; }

int32_t clsUtil__WinApi::API_EnableWindow(int32_t hWnd_I, bool Enable_I) {
  QWidget* w = ui::WidgetOf(hWnd_I);
  if (!w) return 0;
  // Read before setEnabled changes it. This attribute marks a widget that was disabled itself; one
  // that is disabled only through its parent does not have it and gives 0, as an unknown handle
  // does.
  bool wasDisabled = w->testAttribute(Qt::WA_ForceDisabled);
  w->setEnabled(Enable_I);
  return wasDisabled ? 1 : 0;
}

int32_t clsUtil__WinApi::API_GetActiveWindow() { return ui::HandleOf(ui::ActiveWindow()); }

int32_t clsUtil__WinApi::API_SetActiveWindow(int32_t hWnd_I) {
  if (!ui::HaveApplication()) return 0;
  // Taken before the activation below, which is only a request to the window system. The previous
  // window is returned even when the handle is unknown and nothing is activated.
  int32_t previous = ui::HandleOf(QApplication::activeWindow());
  if (QWidget* w = ui::WidgetOf(hWnd_I)) w->window()->activateWindow();
  return previous;
}

int32_t clsUtil__WinApi::API_SetFocus(int32_t hWnd_I) {
  if (!ui::HaveApplication()) return 0;
  int32_t previous = ui::HandleOf(QApplication::focusWidget());
  // If the widget's window is not active, Qt keeps the request and gives the focus once the window
  // becomes active.
  if (QWidget* w = ui::WidgetOf(hWnd_I)) w->setFocus();
  return previous;
}

int32_t clsUtil__WinApi::API_GetWindowStyle(int32_t hWnd_I) {
  QWidget* w = ui::WidgetOf(hWnd_I);
  // These are the bits of Qt::WindowFlags, not a native window style, so they must be compared
  // with Qt's constants.
  return w ? static_cast<int32_t>(w->windowFlags().toInt()) : 0;
}

int32_t clsUtil__WinApi::API_GetProcessID(int32_t hWnd_I) {
  // A handle that resolves to a widget belongs to this process, so the answer is its own ID, or 0
  // for an unknown handle.
  return ui::WidgetOf(hWnd_I) ? static_cast<int32_t>(getpid()) : 0;
}

void clsUtil__WinApi::API_GetMouseCursorPosition(int32_t& X_O, int32_t& Y_O) {
  // Screen pixels, unlike the twips of clsUtil__Form::MousePosition. Without an application both
  // are 0.
  QPoint p = ui::HaveApplication() ? QCursor::pos() : QPoint();
  X_O = p.x();
  Y_O = p.y();
}

std::string clsUtil__WinApi::API_GetWindowText(int32_t hWnd_I) { return cut(fullText(ui::WidgetOf(hWnd_I)), 255); }

// The instance is compared with this process's ID. On a match the first of the top-level windows
// is returned; another number, or a process without windows, gives 0.
int32_t clsUtil__WinApi::API_GetWindowHandle(int32_t hInstance_I) {
  for (QWidget* w : topLevels())
    if (static_cast<int32_t>(getpid()) == hInstance_I) return ui::HandleOf(w);
  return 0;
}

std::string clsUtil__WinApi::API_GetWindowClassName(int32_t hWnd_I) {
  return cut(fullClass(ui::WidgetOf(hWnd_I)), 100);
}

int32_t clsUtil__WinApi::API_GetWindowHandleFromPointXY(int32_t X_I, int32_t Y_I) {
  if (!ui::HaveApplication()) return 0;
  // widgetAt knows the widgets of this application only; a point over another program's window
  // finds none.
  return ui::HandleOf(QApplication::widgetAt(QPoint(X_I, Y_I)));
}

std::string clsUtil__WinApi::Spy_GeneralWindowInformation(int32_t hWnd_I) {
  QWidget* w = ui::WidgetOf(hWnd_I);
  std::string s = "Window Handle: &H" + Hex(hWnd_I);
  s += "\nWindow Text: " + cut(fullText(w), 100);
  s += "\nWindow Class Name: " + cut(fullClass(w), 100);
  s += "\nWindow Style: &H" + Hex(API_GetWindowStyle(hWnd_I));
  // An owned dialog has a parent here as well, so it is described with that parent but with the ID
  // number 0.
  QWidget* parent = w ? w->parentWidget() : nullptr;
  if (parent) {
    s += "\nWindow ID Number: &H" + Hex(controlId(w));
    s += "\nParent Window Handle: &H" + Hex(ui::HandleOf(parent));
    s += "\nParent Window Text: " + cut(fullText(parent), 100);
    s += "\nParent Window Class Name: " + cut(fullClass(parent), 100);
  } else {
    s += "\nWindow ID Number: <none>";
    s += "\nParent Window Handle: <none>";
    s += "\nParent Window Text : <none>";
    s += "\nParent Window Class Name: <none>";
  }
  s += "\nModule: " + (w ? cut(ownExeShown(), 100) : std::string());
  return s;
}

}  // namespace Toolbox37
