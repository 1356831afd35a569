// The parts of the system services that need the window system: the default printer, the program's system
// colours (the application palette) and the window handles of forms. Installed when the library is loaded;
// without a GUI application they answer as the core does alone.
#include <QApplication>
#include <QPrinterInfo>
#include <QWidget>

#include "toolbox/core/Cp1252.h"
#include "toolbox/core/clsUtil__System.h"
#include "toolbox/ui/DialogSupport.h"
#include "toolbox/ui/WindowRegistry.h"

namespace Toolbox37::ui {

namespace {

int32_t ColorValue(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

SystemColors& Fallback() {
  static SystemColors colors = StandardSystemColors();
  return colors;
}

SystemColors ReadColors() {
  if (!HaveApplication()) return Fallback();
  SystemColors colors{};
  for (size_t i = 0; i < colors.size(); ++i)
    colors[i] = ColorValue(ToQColor(static_cast<int32_t>(0x80000000u | static_cast<uint32_t>(i))));
  return colors;
}

void WriteColors(const SystemColors& colors) {
  if (!HaveApplication()) {
    Fallback() = colors;
    return;
  }
  QPalette palette = QApplication::palette();
  for (size_t i = 0; i < colors.size(); ++i) {
    const auto c = static_cast<uint32_t>(colors[i]);
    palette.setColor(SystemColorRole(static_cast<uint32_t>(i)),
                     QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
  }
  QApplication::setPalette(palette);
}

int32_t FormHandle(QObject* object) {
  if (!object || !object->isWidgetType()) return 0;
  auto* widget = static_cast<QWidget*>(object);
  return widget->isWindow() ? HandleOf(widget) : 0;
}

const bool kInstalled = [] {
  detail::SystemBackend backend = detail::SetSystemBackend({});
  if (!backend.DefaultPrinter)
    backend.DefaultPrinter = [] { return cp1252::FromQString(QPrinterInfo::defaultPrinterName()); };
  if (!backend.ReadSystemColors) backend.ReadSystemColors = ReadColors;
  if (!backend.WriteSystemColors) backend.WriteSystemColors = WriteColors;
  if (!backend.FormHandle) backend.FormHandle = FormHandle;
  detail::SetSystemBackend(std::move(backend));
  return true;
}();

}  // namespace

}  // namespace Toolbox37::ui
