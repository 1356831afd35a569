// Test support of the bus libraries' setup windows: message boxes answered from a script and recorded, the rows of
// a virtual list box, the controls of a window by name, and typing into a text box as the operator does.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QTest>
#include <QWidget>
#include <deque>
#include <string>
#include <vector>

#include "toolbox/core/BipRequest.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/ui/CSVList.h"

namespace Kelbus55::testsupport {

namespace hooks = Toolbox37::hooks;

// Every message box is recorded; the answers given are used in order, the default button answers once they are
// used up. Every beep request is recorded as its count.
struct ScriptedBoxes {
  std::vector<hooks::MsgBoxRequest> boxes;
  std::deque<int32_t> answers;
  std::vector<int32_t> beeps;
  hooks::MsgBoxHandler previous;
  Toolbox37::detail::BipObserver previousBip;

  ScriptedBoxes() {
    previous = hooks::SetMsgBoxHandler([this](const hooks::MsgBoxRequest& r) {
      boxes.push_back(r);
      if (answers.empty()) return hooks::DefaultAnswer(r.Style);
      const int32_t a = answers.front();
      answers.pop_front();
      return a;
    });
    previousBip = Toolbox37::detail::SetBipObserver([this](int16_t n, int32_t) { beeps.push_back(n); });
  }
  ~ScriptedBoxes() {
    EXPECT_TRUE(answers.empty()) << "answers left unused";
    hooks::SetMsgBoxHandler(previous);
    Toolbox37::detail::SetBipObserver(previousBip);
  }
  ScriptedBoxes(const ScriptedBoxes&) = delete;
  ScriptedBoxes& operator=(const ScriptedBoxes&) = delete;

  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& b : boxes) out.push_back(b.Text);
    return out;
  }
  void Reset() {
    boxes.clear();
    beeps.clear();
  }
};

template <class T = QWidget>
T* Find(QWidget* window, const char* name) {
  T* w = window->findChild<T*>(QString::fromLatin1(name));
  EXPECT_TRUE(w) << "no control " << name;
  return w;
}

inline std::string Text(QWidget* window, const char* name) {
  if (auto* l = window->findChild<QLabel*>(QString::fromLatin1(name))) return l->text().toStdString();
  if (auto* e = window->findChild<QLineEdit*>(QString::fromLatin1(name))) return e->text().toStdString();
  ADD_FAILURE() << "no label or text box " << name;
  return {};
}

// Replaces the text of a text box by typing, as the operator does (keys the box refuses do not arrive).
inline void Type(QWidget* window, const char* name, const char* keys) {
  auto* box = Find<QLineEdit>(window, name);
  box->selectAll();
  QTest::keyClick(box, Qt::Key_Delete);
  QTest::keyClicks(box, QString::fromLatin1(keys));
}

inline bool IsYellow(QWidget* window, const char* name) {
  return Find<QWidget>(window, name)->palette().color(QPalette::Base) == QColor(255, 255, 0);
}

// The rows a virtual list box shows, asked for as it paints them.
inline std::vector<std::string> Rows(QWidget* window) {
  auto* list = Find<Toolbox37::CSVList>(window, "vlbDebugInfo");
  std::vector<std::string> rows;
  QAbstractItemModel* m = list->model();
  for (int i = 0; i < m->rowCount(); ++i) rows.push_back(m->data(m->index(i, 0)).toString().toStdString());
  return rows;
}

// The background of a field at each message box while the guard lives (the boxes are still recorded).
struct FieldColourDuringBoxes {
  std::vector<QColor> seen;
  hooks::MsgBoxHandler previous;
  FieldColourDuringBoxes(ScriptedBoxes& boxes, QWidget* field) {
    previous = hooks::SetMsgBoxHandler([this, recorded = &boxes.boxes, field](const hooks::MsgBoxRequest& r) {
      seen.push_back(field->palette().color(QPalette::Base));
      recorded->push_back(r);
      return hooks::DefaultAnswer(r.Style);
    });
  }
  ~FieldColourDuringBoxes() { hooks::SetMsgBoxHandler(previous); }
  FieldColourDuringBoxes(const FieldColourDuringBoxes&) = delete;
  FieldColourDuringBoxes& operator=(const FieldColourDuringBoxes&) = delete;
};

inline void Tick(QWidget* window, const char* name, bool on) { Find<QCheckBox>(window, name)->setChecked(on); }

}  // namespace Kelbus55::testsupport
