// A form to put controls on for the control-helper tests: twips fixed at 15 per pixel, beeps and text-dialog
// showings recorded, message boxes recorded by the UiTest fixture.
#pragma once

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "toolbox/core/BipRequest.h"
#include "toolbox/core/Error.h"
#include "toolbox/ui/ControlModel.h"
#include "toolbox/ui/Twips.h"
#include "toolbox/ui/cls_frmUtil_TextDialog.h"
#include "UiTest.h"

namespace testsupport {

class ControlTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Toolbox37::ui::SetTwipsPerPixelOverride(15);
    oldBip_ = Toolbox37::detail::SetBipObserver([this](int16_t n, int32_t) { beeps += n; });
    oldDialog_ = Toolbox37::cls_frmUtil_TextDialog::SetResponder([this](const Toolbox37::TextDialogShowing& s) {
      dialogs.push_back(s);
      return int16_t{1};
    });
    form = std::make_unique<QWidget>();
    form->setObjectName("frmTest");
  }
  void TearDown() override {
    form.reset();
    Toolbox37::cls_frmUtil_TextDialog::SetResponder(oldDialog_);
    Toolbox37::detail::SetBipObserver(oldBip_);
    Toolbox37::ui::SetTwipsPerPixelOverride(0);
    UiTest::TearDown();
  }

  // A control of the class on `parent` (the form by default), named and placed in twips.
  template <class T>
  T* Add(const std::string& name, double left = 0, double top = 0, double width = 1200, double height = 360,
         QWidget* parent = nullptr) {
    auto* c = new T(parent ? parent : form.get());
    c->setObjectName(QString::fromStdString(name));
    using Toolbox37::ui::Edge;
    Toolbox37::ui::SetGeometry(c, Edge::Left, left);
    Toolbox37::ui::SetGeometry(c, Edge::Top, top);
    Toolbox37::ui::SetGeometry(c, Edge::Width, width);
    Toolbox37::ui::SetGeometry(c, Edge::Height, height);
    return c;
  }

  static Toolbox37::Variant V(QWidget* w) { return Toolbox37::ui::ControlValue(w); }
  static double Get(QWidget* w, const char* name) { return Toolbox37::ui::GetProperty(w, name).ToDouble(); }

  std::unique_ptr<QWidget> form;
  int beeps = 0;
  std::vector<Toolbox37::TextDialogShowing> dialogs;

 private:
  Toolbox37::detail::BipObserver oldBip_;
  Toolbox37::cls_frmUtil_TextDialog::Responder oldDialog_;
};

// Runs f and returns the error it raised (number 0 when none).
template <class F>
Toolbox37::Error Raised(F&& f) {
  try {
    f();
  } catch (const Toolbox37::Error& e) {
    return e;
  }
  return Toolbox37::Error(0, "", "");
}

}  // namespace testsupport
