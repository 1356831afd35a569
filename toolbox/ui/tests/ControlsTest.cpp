// The control model and the control-tree helpers (Utl.Ctls).
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ControlTestSupport.h"
#include "toolbox/core/Helper.h"
#include "toolbox/ui/ControlWidgets.h"
#include "toolbox/ui/LineControl.h"
#include "toolbox/ui/WindowRegistry.h"
#include "toolbox/ui/clsUtil__Controls.h"

using namespace Toolbox37;
using testsupport::Raised;
using ui::Edge;

namespace {

class ControlsTest : public testsupport::ControlTest {
 protected:
  // A reference to the library's own object, not a copy, so state kept in it would carry over
  // between tests.
  clsUtil__Controls& ctls = detail::Internal<clsUtil__Controls>();

  // Collection counts from 1, so the loop runs from 1 to Count() inclusive. Order is kept, which
  // lets the tests compare sequences as well as contents.
  std::vector<QWidget*> Widgets(const Collection& c) {
    std::vector<QWidget*> out;
    for (int32_t i = 1; i <= c.Count(); ++i) out.push_back(ui::ControlOf(c.Item(i)));
    return out;
  }
};

TEST_F(ControlsTest, NamesAndIndexesComeFromTheObjectName) {
  // An index is recognised when the parentheses hold a number that fits in 16 bits. "x()" and
  // "a(b)" hold none and 99999 exceeds 32767, so in these cases the whole text is the name and the
  // index is -1.
  struct Case {
    const char* objectName;
    const char* name;
    const char* fullName;
    int16_t index;
  } cases[] = {
      {"optMode(0)", "optMode", "optMode(0)", 0}, {"cmdButton(3)", "cmdButton", "cmdButton(3)", 3},
      {"cmdOK", "cmdOK", "cmdOK", -1},            {"x()", "x()", "x()", -1},
      {"a(b)", "a(b)", "a(b)", -1},               {"big(99999)", "big(99999)", "big(99999)", -1},
  };
  for (const auto& c : cases) {
    auto* b = Add<QPushButton>(c.objectName);
    EXPECT_EQ(ui::ControlName(b), c.name) << c.objectName;
    EXPECT_EQ(ctls.FullControlName(b), c.fullName) << c.objectName;
    EXPECT_EQ(ctls.GetControlIndex(b), c.index) << c.objectName;
    // Index 0 counts as indexed; -1 is the mark for a control outside any array.
    EXPECT_EQ(ctls.IsIndexed(b), c.index >= 0) << c.objectName;
  }
  // Reading Index of a control in no array fails as the framework does.
  EXPECT_EQ(Raised([&] { ui::GetProperty(Add<QPushButton>("cmdPlain"), "Index"); }).Number(), errNotAnArray);
}

// The walk goes down through nested containers: picBox sits in the frame, and its two labels
// follow directly after it.
TEST_F(ControlsTest, ContainedControlsListsNestedContainersBeforeTheirContents) {
  auto* frame = Add<QGroupBox>("fraOuter", 0, 0, 6000, 4000);
  auto* text = Add<QLineEdit>("txtName", 100, 100, 1000, 300, frame);
  auto* picture = Add<ui::PictureBox>("picBox", 100, 600, 3000, 2000, frame);
  auto* label1 = Add<QLabel>("lblOne", 10, 10, 500, 200, picture);
  auto* label2 = Add<QLabel>("lblTwo", 10, 300, 500, 200, picture);
  Add<QPushButton>("cmdOutside", 7000, 0);
  auto* empty = Add<QGroupBox>("fraEmpty", 7000, 1000, 1000, 1000);

  EXPECT_EQ(Widgets(*ctls.ContainedControls(frame)), (std::vector<QWidget*>{text, picture, label1, label2}));
  // The flag drops the nested container itself but still lists what is inside it.
  EXPECT_EQ(Widgets(*ctls.ContainedControls(frame, ctl_ExclChildContainersFlag_)),
            (std::vector<QWidget*>{text, label1, label2}));
  EXPECT_EQ(ctls.ContainedControls(empty)->Count(), 0);

  EXPECT_TRUE(ctls.IsContainer(picture));
  EXPECT_FALSE(ctls.IsContainer(text));
  EXPECT_TRUE(ctls.IsInContainer(label1, picture));
  EXPECT_FALSE(ctls.IsInContainer(label1, frame));  // one level only
  EXPECT_TRUE(ctls.IsIdentical(label1, label1));
  EXPECT_FALSE(ctls.IsIdentical(label1, label2));
}

TEST_F(ControlsTest, DuplicateControlPlacesTheNewElementBesideTheLastAndShowsIt) {
  // Elements 0 to 2 stand at Left 100, 1600 and 3100, so the last one ends at 4300.
  for (int i = 0; i <= 2; ++i) Add<QPushButton>("cmdKey(" + std::to_string(i) + ")", 100 + i * 1500, 400, 1200, 360);
  auto* first = ui::ControlArray(form.get(), "cmdKey")(0);
  // Set on element 0 alone, so finding these values on the copy proves which element was cloned.
  ui::SetProperty(first, "Caption", Variant("Key"));
  ui::SetProperty(first, "Tag", Variant("[Caption]"));
  ui::ControlArray keys(form.get(), "cmdKey");

  // Index -1 asks for the next free one, here 3, and 120 is the gap to the right of the last
  // element.
  ctls.DuplicateControl(keys, -1, 120);
  QWidget* added = keys(3);
  // 3100 + 1200 + 120 = 4420 twips.
  EXPECT_DOUBLE_EQ(Get(added, "Left"), 100 + 2 * 1500 + 1200 + 120);
  EXPECT_DOUBLE_EQ(Get(added, "Top"), 400);
  EXPECT_DOUBLE_EQ(Get(added, "Width"), 1200);
  EXPECT_TRUE(ui::GetProperty(added, "Visible").ToBool());
  // A clone of the array's first element.
  EXPECT_EQ(ui::GetProperty(added, "Caption").ToString(), "Key");
  EXPECT_EQ(ui::GetProperty(added, "Tag").ToString(), "[Caption]");
  EXPECT_EQ(keys.UBound(), 3);

  // With a vertical gap and no horizontal one the copy goes below the last element. Left is not
  // moved and stays at the 100 of element 0, while Top becomes 400 + 360 + 200 = 960.
  ctls.DuplicateControl(keys, -1, 0, 200);
  EXPECT_DOUBLE_EQ(Get(keys(4), "Left"), 100);  // where the clone was made
  EXPECT_DOUBLE_EQ(Get(keys(4), "Top"), 400 + 360 + 200);

  // An element that exists is only shown, or refused with the caller's source.
  keys(1)->hide();
  // The gap of 5000 has no effect on an existing element: Left stays at 100 + 1500 = 1600.
  ctls.DuplicateControl(keys, 1, 5000);
  EXPECT_TRUE(ui::GetProperty(keys(1), "Visible").ToBool());
  EXPECT_DOUBLE_EQ(Get(keys(1), "Left"), 1600);
  // The last argument set to false turns an existing index into an error.
  Error e = Raised([&] { ctls.DuplicateControl(keys, 1, 0, 0, false); });
  EXPECT_EQ(e.Number(), errInvalidIndex);
  EXPECT_EQ(e.Source(), "DuplicateControl");
  // Elements 0 to 4: three placed at the start and two duplicates. The calls for index 1 added
  // none.
  EXPECT_EQ(keys.Count(), 5);
}

TEST_F(ControlsTest, FindControlAndGetIndexedControl) {
  auto* name = Add<QLineEdit>("txtName");
  QWidget* opt[3];
  for (int i = 0; i < 3; ++i) opt[i] = Add<QCheckBox>("optMode(" + std::to_string(i) + ")");
  EXPECT_EQ(ctls.FindControl(form.get(), "TXTNAME"), name);
  EXPECT_EQ(ctls.FindControl(form.get(), "optmode", 2), opt[2]);
  // Without an index the search for an array name gives its first element.
  EXPECT_EQ(ctls.FindControl(form.get(), "optMode"), opt[0]);
  // A missing element gives a null pointer here, unlike operator() of ControlArray, which raises
  // an error.
  EXPECT_EQ(ctls.FindControl(form.get(), "optMode", 7), nullptr);
  EXPECT_EQ(ctls.FindControl(form.get(), "txtName", 0), nullptr);  // not an array
  EXPECT_EQ(ctls.GetIndexedControl(ui::ControlArray(form.get(), "optMode"), 1), opt[1]);
  EXPECT_EQ(ctls.GetIndexedControl(ui::ControlArray(form.get(), "optMode"), 5), nullptr);
}

TEST_F(ControlsTest, TaggedControlsMatchTheKeywordAnywhereIgnoringCase) {
  Collection all;
  std::vector<QWidget*> expected;
  const char* tags[] = {"def", "", "[Def]", "abc", "xDEFx"};
  for (int i = 0; i < 5; ++i) {
    auto* c = Add<QLabel>("lbl" + std::to_string(i));
    ui::SetProperty(c, "Tag", Variant(tags[i]));
    all.Add(V(c));
    // The even places hold "def", "[Def]" and "xDEFx", which contain the keyword; the odd ones are
    // empty or "abc".
    if (i % 2 == 0) expected.push_back(c);
  }
  EXPECT_EQ(Widgets(*ctls.TaggedControls(all, "DEF")), expected);
}

// One call searches the given forms and the controls on them, and its flag tells which of the two
// was found.
TEST_F(ControlsTest, HandlesFindFormsAndWindowedControls) {
  auto* button = Add<QPushButton>("cmdOK");
  auto* label = Add<QLabel>("lblInfo");
  std::vector<QWidget*> forms{form.get()};
  bool isControl = false;
  EXPECT_EQ(ctls.hWndToObject(forms, ui::HandleOf(form.get()), &isControl), form.get());
  EXPECT_FALSE(isControl);
  EXPECT_EQ(ctls.hWndToObject(forms, ui::HandleOf(button), &isControl), button);
  EXPECT_TRUE(isControl);
  // Cleared by hand because the call before set it to true; the check at the end can then show
  // that failed searches leave it false.
  isControl = false;
  EXPECT_EQ(ctls.hWndToObject(forms, ui::HandleOf(label), &isControl), nullptr);  // windowless
  EXPECT_EQ(ctls.hWndToObject(forms, 12345, &isControl), nullptr);
  EXPECT_FALSE(isControl);
  // The form was never shown, so being listed doesn't depend on visibility.
  std::vector<QWidget*> all = ui::Forms();
  EXPECT_NE(std::find(all.begin(), all.end(), form.get()), all.end());
}

TEST_F(ControlsTest, AddControlCreatesAVisibleControlByProgramIdentifier) {
  // The class name is matched without regard to case. The control comes out visible, unlike an
  // element made by ControlArray::Load.
  QWidget* c = ctls.AddControl(form.get(), "lib.commandbutton", "cmdNew");
  EXPECT_NE(qobject_cast<QPushButton*>(c), nullptr);
  EXPECT_EQ(c->parentWidget(), form.get());
  EXPECT_TRUE(ui::GetProperty(c, "Visible").ToBool());
  EXPECT_EQ(ctls.FindControl(form.get(), "cmdNew"), c);
  EXPECT_NE(qobject_cast<ui::SSPanel*>(ctls.AddControl(form.get(), "Threed.SSPanel", "pnlNew")), nullptr);
  // "CMDNEW" equals the existing "cmdNew" when case is ignored.
  EXPECT_EQ(Raised([&] { ctls.AddControl(form.get(), "CommandButton", "CMDNEW"); }).Number(), ui::kErrNameInUse);
  // A known class name behind a foreign library prefix, a prefix without a class and a class in
  // the place of the prefix are refused as well. The name "x" is free, so the error comes from the
  // identifier.
  for (const char* unknown : {"Shell.Application", "Other.SSPanel", "Threed.", "SSPanel.x"})
    EXPECT_EQ(Raised([&] { ctls.AddControl(form.get(), unknown, "x"); }).Number(), ui::kErrInvalidClassString)
        << unknown;
}

// Tests the tab walk on plain values. Each entry holds a TabIndex and a TabStop, and an entry
// lacking either one can't be a target.
TEST(TabOrderStep, WalksTabIndexValuesWithWrapAndQualification) {
  using S = detail::TabStep;
  // Control order differs from tab order on purpose.
  std::vector<S> form = {
      {2, true},             // 0: text box
      {0, true},             // 1: text box
      {1, std::nullopt},     // 2: label between them (TabIndex only)
      {3, false},            // 3: button with TabStop False
      {std::nullopt, std::nullopt},  // 4: line (neither)
  };
  struct Case {
    // This is a TabIndex value, whereas the expected result is a position in the vector. In the
    // first case the walk starts at TabIndex 0, skips the label at 1 and stops at TabIndex 2,
    // which is position 0.
    int current;
    int32_t direction;
    bool onlyTabStop;
    std::optional<size_t> expected;
  } cases[] = {
      {0, ctl_Forward_, false, 0},   // over the label to TabIndex 2
      {2, ctl_Backward_, false, 1},  // over the label back to TabIndex 0
      {2, ctl_Forward_, false, 3},   // TabStop False still qualifies
      {2, ctl_Forward_, true, 1},    // ... unless only tab stops count: wraps to 0
      {3, ctl_Forward_, false, 1},   // from the highest: wraps to 0
      {0, ctl_Backward_, false, 3},  // from 0: the highest that qualifies
      {0, ctl_Backward_, true, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(detail::TabOrderStep(form, c.current, c.direction, c.onlyTabStop), c.expected)
        << c.current << " " << c.direction << " " << c.onlyTabStop;

  // No control qualifies: the forward walk ends with nothing, the backward one gives position 0.
  std::vector<S> none = {{0, false}, {1, false}};
  EXPECT_EQ(detail::TabOrderStep(none, 0, ctl_Forward_, true), std::nullopt);
  // Callers can't tell this 0 from a real hit at position 0, so the two directions need different
  // handling when nothing qualifies.
  EXPECT_EQ(detail::TabOrderStep(none, 1, ctl_Backward_, true), size_t{0});
}

// Indexes follow the order of creation. The label takes one although it can't be a tab stop, and
// the line takes none.
TEST_F(ControlsTest, TabIndexStaysContiguousAndDrivesTheTabWalk) {
  auto* first = Add<QLineEdit>("txtFirst");
  auto* label = Add<QLabel>("lblMiddle");
  auto* second = Add<QLineEdit>("txtSecond");
  auto* line = Add<ui::LineControl>("linMarker");
  EXPECT_EQ(ui::TabIndex(first), 0);
  EXPECT_EQ(ui::TabIndex(label), 1);
  EXPECT_EQ(ui::TabIndex(second), 2);
  EXPECT_EQ(Raised([&] { ui::GetProperty(line, "TabIndex"); }).Number(), errObjectDoesNotSupport);
  EXPECT_EQ(Raised([&] { ui::GetProperty(label, "TabStop"); }).Number(), errObjectDoesNotSupport);

  // Moving a control to the front pushes the others back by one: first goes from 0 to 1 and the
  // label from 1 to 2.
  ui::SetProperty(second, "tabindex", Variant(int16_t{0}));
  EXPECT_EQ(ui::TabIndex(second), 0);
  EXPECT_EQ(ui::TabIndex(first), 1);
  EXPECT_EQ(ui::TabIndex(label), 2);
  // 99 is cut to 2, the highest of three places, and the others close the gap.
  ui::SetProperty(second, "TabIndex", Variant(int16_t{99}));  // beyond the end: the last place
  EXPECT_EQ(ui::TabIndex(second), 2);
  EXPECT_EQ(ui::TabIndex(label), 1);

  // Without an active control there is nothing to walk from.
  EXPECT_EQ(ctls.GetTabOrderControl(ctl_Forward_, form.get()), nullptr);
  form->show();
  // Qt gives a widget the focus only in an active window, so the form is shown and activated
  // before setFocus().
  QApplication::setActiveWindow(form.get());
  first->setFocus();
  EXPECT_EQ(ui::ActiveControl(form.get()), first);
  EXPECT_EQ(ctls.GetTabOrderControl(ctl_Forward_, form.get()), second);  // the label is passed over
  // Going back from index 0 wraps to index 2, so both directions lead to the same control here.
  EXPECT_EQ(ctls.GetTabOrderControl(ctl_Backward_, form.get()), second);  // wraps to the highest
}

TEST_F(ControlsTest, PropertiesByNameUseTheControlsOwnFlagsAndExactTwips) {
  auto* button = Add<QPushButton>("cmdOK", 0, 0, 1200, 360);
  ui::SetProperty(button, "caption", Variant("&OK"));
  EXPECT_EQ(ui::GetProperty(button, "CAPTION").ToString(), "&OK");
  // A fractional assignment reads back exactly; pixels follow the twips.
  ui::SetProperty(button, "Left", Variant(99.5));
  // 99.5 / 15 is about 6.63, which rounds to pixel 7. Computing back from the pixel would give
  // 105, so the exact twips must be kept beside the geometry.
  EXPECT_DOUBLE_EQ(Get(button, "Left"), 99.5);
  EXPECT_EQ(button->x(), 7);
  // Moved by Qt: the pixels count again.
  button->move(20, 0);
  // The pixel position no longer fits the remembered twips, so the value is computed anew: 20 * 15
  // = 300.
  EXPECT_DOUBLE_EQ(Get(button, "left"), 300);

  // Visible and Enabled are the control's own flags, not the effective state of a hidden, disabled form.
  form->hide();
  form->setEnabled(false);
  // QWidget::isVisible() would say false here, because it also takes the hidden parent into
  // account.
  EXPECT_TRUE(ui::GetProperty(button, "Visible").ToBool());
  EXPECT_TRUE(ui::GetProperty(button, "Enabled").ToBool());
  ui::SetProperty(button, "Enabled", Variant(false));
  form->setEnabled(true);
  // The button's own false must survive enabling the form, which sets Qt's effective state for the
  // children.
  EXPECT_FALSE(ui::GetProperty(button, "Enabled").ToBool());

  // Colours are 0x00BBGGRR; a system colour reads back as given while the palette shows it.
  ui::SetProperty(button, "BackColor", Variant(int32_t{0x0000FF}));
  // The low byte is red, so 0x0000FF is pure red and not blue.
  EXPECT_EQ(button->palette().color(QPalette::Button), QColor(255, 0, 0));
  EXPECT_EQ(ui::GetProperty(button, "BackColor").ToLong(), 0x0000FF);
  // The high bit marks a system colour. The value doesn't fit a positive int32_t, hence the cast,
  // and the comparison below uses the same one.
  ui::SetProperty(button, "ForeColor", Variant(static_cast<int32_t>(0x80000012)));
  EXPECT_EQ(ui::GetProperty(button, "ForeColor").ToLong(), static_cast<int32_t>(0x80000012));

  // Own widgets' properties and dynamic properties by name, case ignored; unknown names fail.
  auto* panel = Add<ui::SSPanel>("pnlStatus");
  ui::SetProperty(panel, "bevelwidth", Variant(int32_t{3}));
  EXPECT_EQ(panel->BevelWidth(), 3);
  ui::SetProperty(panel, "Caption", Variant("Ready"));
  EXPECT_EQ(panel->Caption(), "Ready");
  // A property added at run time through Qt is found under any case, just like a declared one.
  button->setProperty("Mode", 4);
  EXPECT_EQ(ui::GetProperty(button, "MODE").ToLong(), 4);
  EXPECT_EQ(Raised([&] { ui::GetProperty(button, "NoSuchProperty"); }).Number(), errObjectDoesNotSupport);
  EXPECT_EQ(Raised([&] { ui::GetProperty(button, "width_px"); }).Number(), errObjectDoesNotSupport);
  // Qt's pixel geometry is not reached by the framework's names; a line has no Width.
  EXPECT_EQ(Raised([&] { ui::GetProperty(Add<ui::LineControl>("linA"), "Width"); }).Number(), errObjectDoesNotSupport);
  // The name can be read but not assigned through the property interface.
  EXPECT_EQ(Raised([&] { ui::SetProperty(button, "Name", Variant("x")); }).Number(), errPropertyReadOnly);
}

TEST_F(ControlsTest, ObjectValuesKeepIdentityAndNoticeDestroyedControls) {
  auto* a = Add<QPushButton>("cmdA");
  Variant v1 = V(a), v2 = V(a);
  // Two values made separately from one control compare equal, so they can be used to test
  // identity.
  EXPECT_EQ(v1, v2);
  EXPECT_EQ(ui::ControlOf(v1), a);
  // A value that holds no object gives a null pointer, but one whose control has been destroyed
  // raises an error.
  EXPECT_EQ(ui::ControlOf(Variant(int32_t{5})), nullptr);
  delete a;
  EXPECT_EQ(Raised([&] { ui::ControlOf(v1); }).Number(), errObjectNotSet);
}

TEST_F(ControlsTest, LoadingAnExistingElementFails) {
  Add<QPushButton>("cmdKey(0)");
  ui::ControlArray keys(form.get(), "cmdKey");
  EXPECT_EQ(Raised([&] { keys.Load(0); }).Number(), errInvalidIndex);
  // Load accepts an index beyond the next free one, leaving 1 to 4 as gaps, and the new element
  // stays hidden until it is shown.
  QWidget* loaded = keys.Load(5);
  EXPECT_FALSE(ui::GetProperty(loaded, "Visible").ToBool());
  EXPECT_EQ(keys.UBound(), 5);
  keys.Unload(5);
  // Unload removes the element itself, so the count falls back to 1 and asking for index 5 fails.
  EXPECT_EQ(keys.Count(), 1);
  EXPECT_EQ(Raised([&] { keys(5); }).Number(), errControlArrayElementMissing);
}

}  // namespace
