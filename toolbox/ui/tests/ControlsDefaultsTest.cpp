// The store of control default values.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "ControlTestSupport.h"
#include "toolbox/ui/ControlWidgets.h"
#include "toolbox/ui/clsUtil_ControlsDefaults.h"

using namespace Toolbox37;
using testsupport::Raised;

namespace {

// The store is a member, so each test starts with an empty one.
class ControlsDefaultsTest : public testsupport::ControlTest {
 protected:
  void Tag(QWidget* w, const char* tag) { ui::SetProperty(w, "Tag", Variant(tag)); }
  std::string Caption(QWidget* w) { return ui::GetProperty(w, "Caption").ToString(); }
  clsUtil_ControlsDefaults store;
};

TEST_F(ControlsDefaultsTest, StoreAllTakesTheTagListedPropertiesAndRestoresThem) {
  auto* label = Add<QLabel>("lblHelp");
  // The names between the brackets count; the words before them are free text.
  Tag(label, "Help text [Caption]");
  label->setText("Before");
  auto* plain = Add<QLabel>("lblPlain");
  plain->setText("Plain");
  auto* ok = Add<QPushButton>("cmdOK");
  // Blanks around the names are ignored.
  Tag(ok, "[ Caption ,Enabled]");
  ok->setText("OK");
  store.Store_All(form.get());

  label->setText("Changed");
  ok->setText("Changed");
  ok->setEnabled(false);
  plain->setText("Changed");
  // Property names match in any case, and the other controls keep their changed values.
  store.Restore_SpecificControlSingleProperty(label, "caption");
  EXPECT_EQ(Caption(label), "Before");
  EXPECT_EQ(Caption(ok), "Changed");
  store.Restore_All();
  EXPECT_EQ(Caption(ok), "OK");
  EXPECT_TRUE(ok->isEnabled());
  EXPECT_EQ(Caption(plain), "Changed");  // its Tag names nothing

  store.xShowAllStoredItems();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].Caption, "Showing All Stored Items");
  EXPECT_EQ(dialogs[0].Style, ucModal_);
  // Keys are control and property name in upper case, joined by a dot and listed in the order
  // stored. One property of lblHelp and two of cmdOK make 3.
  EXPECT_EQ(dialogs[0].Text, "LBLHELP.CAPTION = Before\r\nCMDOK.CAPTION = OK\r\nCMDOK.ENABLED = True\r\nItem count = 3\r\n");
}

TEST_F(ControlsDefaultsTest, EnabledIsTheControlsOwnFlagEvenOnADisabledForm) {
  auto* ok = Add<QPushButton>("cmdOK");
  Tag(ok, "[Enabled]");
  form->setEnabled(false);  // as while a quasi-modal dialog is up
  store.Store_All(form.get());
  // Qt's isEnabled() would report false for a child of a disabled form, and a later restore would
  // then leave the button disabled.
  EXPECT_TRUE(store.Get_SpecificControlSingleProperty(ok, "Enabled").ToBool());
}

TEST_F(ControlsDefaultsTest, KeysUseTheFullNameAndAStoredKeyCannotBeStoredAgain) {
  QRadioButton* opt[3];
  for (int i = 0; i < 3; ++i) {
    // The index is part of the key. Without it the second radio button would clash with the first.
    opt[i] = Add<QRadioButton>("optMode(" + std::to_string(i) + ")");
    Tag(opt[i], "[Value]");
  }
  opt[2]->setChecked(true);
  auto* later = Add<QLabel>("lblLater");
  Tag(later, "[Caption]");
  store.Store_All(form.get());
  EXPECT_TRUE(store.Get_SpecificControlSingleProperty(opt[2], "VALUE").ToBool());

  // A second Store_All stops at the first key it holds; a fresh snapshot needs Remove_All first.
  later->setText("new");
  // The first key met is that of optMode(0), which is already held, so the run ends before it gets
  // to lblLater.
  EXPECT_EQ(Raised([&] { store.Store_All(form.get()); }).Number(), errDuplicateKey);
  // Still the empty text from the first snapshot, not "new".
  EXPECT_EQ(store.Get_SpecificControlSingleProperty(later, "Caption").ToString(), "");
  store.Remove_All();
  store.Store_All(form.get());
  EXPECT_EQ(store.Get_SpecificControlSingleProperty(later, "Caption").ToString(), "new");
}

TEST_F(ControlsDefaultsTest, MissingKeysAndUnknownProperties) {
  auto* text = Add<QLineEdit>("txtLimit");
  // Reading a key that was never stored raises an error instead of giving an empty value.
  Error e = Raised([&] { store.Get_SpecificControlSingleProperty(text, "BackColor"); });
  EXPECT_EQ(e.Number(), LibError);
  EXPECT_EQ(e.Source(), "Dictionary_GetExistingItem");
  EXPECT_EQ(e.Description(), "Key not found!");
  EXPECT_NE(Raised([&] { store.Remove_SpecificControlSingleProperty(text, "BackColor"); }).Number(), 0);

  // A name the control lacks stops storing; what was stored before it stays.
  Tag(text, "[Text, NoSuchThing]");
  text->setText("12");
  // The Tag's names are handled from left to right and nothing is rolled back: Text is stored
  // before NoSuchThing fails.
  EXPECT_EQ(Raised([&] { store.Store_All(form.get()); }).Number(), errObjectDoesNotSupport);
  EXPECT_EQ(store.Get_SpecificControlSingleProperty(text, "Text").ToString(), "12");
}

TEST_F(ControlsDefaultsTest, AGivenValueIsStoredInsteadOfTheCurrentOne) {
  auto* text = Add<QLineEdit>("txtLimit");
  // The third argument takes the place of the control's present colour, which is not changed by
  // storing.
  store.Store_SpecificControlSingleProperty(text, "BackColor", Variant(int32_t{0x00FF00}));
  EXPECT_EQ(store.Get_SpecificControlSingleProperty(text, "backcolor").ToLong(), 0x00FF00);
  // The control has no Tag, so the restore goes by the stored keys and not by a property list.
  store.Restore_SpecificControlMultiProperties(text);
  EXPECT_EQ(text->palette().color(QPalette::Base), QColor(0, 255, 0));
}

// "TEXT1" is also the start of "TEXT10", so removing by a bare name prefix would take both
// controls' values.
TEST_F(ControlsDefaultsTest, RemovingOneControlLeavesAControlWhoseNameStartsTheSame) {
  auto* text1 = Add<QLineEdit>("Text1");
  auto* text10 = Add<QLineEdit>("Text10");
  for (QWidget* t : {text1, text10}) Tag(t, "[Text, MaxLength]");
  text1->setText("one");
  text10->setText("ten");
  store.Store_All(form.get());
  store.Remove_SpecificControlMultiProperties(text1);
  EXPECT_EQ(Raised([&] { store.Get_SpecificControlSingleProperty(text1, "Text"); }).Number(), LibError);
  EXPECT_EQ(store.Get_SpecificControlSingleProperty(text10, "Text").ToString(), "ten");

  // Restoring one control's values touches no other.
  text10->setText("changed");
  // Allowed again because the keys of Text1 were removed above; its text is still "one" at this
  // point.
  store.Store_SpecificControlMultiProperties(text1);
  text1->setText("changed");
  store.Restore_SpecificControlMultiProperties(text1);
  EXPECT_EQ(text1->text(), "one");
  EXPECT_EQ(text10->text(), "changed");

  store.Remove_All();
  store.Restore_All();  // nothing left to restore
  EXPECT_EQ(text10->text(), "changed");
  store.xShowAllStoredItems();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].Text, "Item count = 0\r\n");
}

TEST_F(ControlsDefaultsTest, CandidatesListTheTagsAndMarkUnreadableNames) {
  auto* ok = Add<QPushButton>("cmdOK");
  Tag(ok, "[Caption, Enabled]");
  auto* panel = Add<ui::SSPanel>("pnlState(2)");
  Tag(panel, "[backcolor,bevelouter,bevelwidth]");
  auto* bad = Add<QLabel>("lblBad");
  // Text on both sides of the brackets is ignored, and the name no label has is there for the
  // second listing to find.
  Tag(bad, "x [Caption, Nonsense] y");
  Add<QLabel>("lblNone");

  store.xShowAllCandidates(form.get());
  // With true the names are also tried on the control, and a line with one that can't be read gets
  // the error mark. The plain listing shows the same names unchecked. lblNone has no Tag and
  // appears in neither.
  store.xShowAllCandidates(form.get(), true);
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].Caption, "Showing All Candidates");
  EXPECT_EQ(dialogs[0].Style, ucModal_);
  EXPECT_EQ(dialogs[0].Text,
            "cmdOK\t Caption, Enabled\r\npnlState(2)\t backcolor, bevelouter, bevelwidth\r\nlblBad\t Caption, Nonsense\r\n");
  EXPECT_EQ(dialogs[1].Text, "cmdOK\t Caption, Enabled\r\npnlState(2)\t backcolor, bevelouter, bevelwidth\r\n"
                             "lblBad\t >> Error <<  Caption, Nonsense\r\n");

  // The panel's own properties resolve in lower case.
  store.Store_SpecificControlMultiProperties(panel);
  // Stored from the lower-case name in the Tag and found by the mixed-case one.
  EXPECT_EQ(store.Get_SpecificControlSingleProperty(panel, "BevelWidth").ToLong(), 1);
}

}  // namespace
