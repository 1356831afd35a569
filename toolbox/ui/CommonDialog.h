// The common dialog object: file open and save, font and colour choices, each through a Qt dialog and
// answered by a responder in tests. After a cancelled showing the properties keep their values (no cancel
// error is raised).
#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <string>

#include "toolbox/core/Export.h"

namespace Toolbox37::ui {

class TOOLBOX37_API CommonDialog : public QObject {
  Q_OBJECT
 public:
  enum Action { ShowOpenAction, ShowSaveAction, ShowFontAction, ShowColorAction };
  explicit CommonDialog(QObject* parent = nullptr) : QObject(parent) {}

  std::string DialogTitle;
  std::string InitDir;
  int32_t Flags = 0;
  std::string FileName;
  // "Description|pattern|Description|pattern..."
  std::string Filter;
  int16_t FilterIndex = 1;
  std::string FontName = "MS Sans Serif";
  float FontSize = 8.25f;
  bool FontBold = false;
  bool FontItalic = false;
  int32_t Color = 0;  // 0x00BBGGRR

  // Each showing sets the properties from the choice; false when cancelled.
  bool ShowOpen() { return Run(ShowOpenAction); }
  bool ShowSave() { return Run(ShowSaveAction); }
  bool ShowFont() { return Run(ShowFontAction); }
  bool ShowColor() { return Run(ShowColorAction); }

  // Tests: answers every showing of every common dialog instead of a window (it sets the properties the user
  // would choose and returns false for a cancel). Returns the previous responder.
  using Responder = std::function<bool(CommonDialog&, Action)>;
  static Responder SetResponder(Responder responder);

 private:
  bool Run(Action action);
};

}  // namespace Toolbox37::ui
