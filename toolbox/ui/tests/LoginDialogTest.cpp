#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <deque>
#include <optional>

#include "UiTest.h"
#include "toolbox/ui/cls_frmUtil_LoginDialog.h"

using namespace Toolbox37;
using uitest::Later;

namespace {

class LoginDialogTest : public uitest::UiTest {
 protected:
  void TearDown() override {
    cls_frmUtil_LoginDialog::SetResponder(nullptr);
    UiTest::TearDown();
  }
  // Answers the showings with these entries, one per attempt.
  void Answer(std::deque<LoginEntry> entries) {
    cls_frmUtil_LoginDialog::SetResponder([this, entries = std::move(entries)](const LoginShowing& s) mutable {
      showings.push_back(s);
      if (entries.empty()) return LoginEntry{};
      LoginEntry e = entries.front();
      entries.pop_front();
      return e;
    });
  }
  std::vector<LoginShowing> showings;
};

}  // namespace

TEST(LoginCompare, CaseIgnoredLengthsCount) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {{"Secret", "sECRET", true}, {"Secret", "Secre", false}, {"Secre", "Secret", false},
               {"", "", true},             {"", "x", false},           {"\xE4\xF6", "\xC4\xD6", true},
               {"abc", "abd", false}};
  for (const auto& c : cases) EXPECT_EQ(detail::EqualIgnoringCaseConstantTime(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST_F(LoginDialogTest, ChecksByWhichTargetsWereGiven) {
  struct Case {
    const char* targetUser;
    const char* targetPassword;
    LoginEntry entry;
    bool passed;
    const char* box;  // nullptr: none; else the text of the box after the first attempt
  } cases[] = {
      {"Admin", "Secret", {true, "aDMIN", "sECRET"}, true, nullptr},
      {"Admin", "Secret", {true, "Admin", "Secre"}, false, "Invalid password and/or username!\n\nTry again."},
      {"Admin", "Secret", {true, "Other", "Secret"}, false, "Invalid password and/or username!\n\nTry again."},
      {"", "Secret", {true, "anyone", "SECRET"}, true, nullptr},
      {"", "Secret", {true, "anyone", "wrong"}, false, "Invalid password!\n\nTry again."},
      {"Admin", "", {true, "x", "y"}, false, nullptr},
      {"", "", {true, "x", "y"}, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.targetUser) + "/" + c.targetPassword + " <- " + c.entry.UserName + "/" + c.entry.Password);
    boxes.clear();
    showings.clear();
    // A failed attempt is followed by Cancel.
    Answer({c.entry, LoginEntry{false, c.entry.UserName, "typed again"}});
    cls_frmUtil_LoginDialog dlg;
    dlg.Show("Developer", "dev", c.targetUser, c.targetPassword);
    EXPECT_EQ(dlg.Passed(), c.passed);
    EXPECT_EQ(dlg.UserName(), c.entry.UserName);
    if (c.box) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].Text, c.box);
      EXPECT_EQ(boxes[0].Title, "Error - Developer");
      EXPECT_EQ(boxes[0].Style, hooks::mbExclamation);
      EXPECT_EQ(showings.size(), 2u);
      EXPECT_EQ(dlg.Password(), "");  // Cancel empties it
    } else {
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(showings.size(), 1u);
      EXPECT_EQ(dlg.Password(), c.entry.Password);  // left for the caller to judge
    }
    ASSERT_FALSE(showings.empty());
    EXPECT_EQ(showings[0].Caption, "Developer");
    EXPECT_EQ(showings[0].DefaultUserName, "dev");
  }
}

TEST_F(LoginDialogTest, VerifierJudgesEveryAttemptAndThePasswordIsNotKept) {
  Answer({{true, "ops", "guess"}, {true, "ops", "right"}});
  std::vector<std::pair<std::string, std::string>> asked;
  cls_frmUtil_LoginDialog dlg;
  dlg.Show("Service", "", [&](const std::string& user, const std::string& password) {
    asked.emplace_back(user, password);
    return password == "right";
  });
  EXPECT_TRUE(dlg.Passed());
  EXPECT_EQ(asked, (std::vector<std::pair<std::string, std::string>>{{"ops", "guess"}, {"ops", "right"}}));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "Invalid password and/or username!\n\nTry again.");
  EXPECT_EQ(dlg.UserName(), "ops");
  EXPECT_EQ(dlg.Password(), "");
}

TEST_F(LoginDialogTest, AnOperatorWhoNeverPassesEndsAsCancelled) {
  Answer({});
  cls_frmUtil_LoginDialog::SetResponder([](const LoginShowing&) { return LoginEntry{true, "a", "b"}; });
  cls_frmUtil_LoginDialog dlg;
  dlg.Show("", "", "", "pw");
  EXPECT_FALSE(dlg.Passed());
  EXPECT_EQ(boxes.size(), 1000u);
  EXPECT_EQ(boxes[0].Title, "Error - ");
  EXPECT_EQ(dlg.Password(), "");
}

TEST_F(LoginDialogTest, TheWindowAsTheOperatorUsesIt) {
  auto owner = uitest::ActiveOwner("owner");
  cls_frmUtil_LoginDialog dlg;
  QDialog* seen = nullptr;
  Later([&] {
    auto* v = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(v, nullptr);
    seen = v;
    EXPECT_EQ(v->objectName(), "frmUtil_LoginDialog");
    EXPECT_EQ(v->windowTitle(), "");
    auto* user = v->findChild<QLineEdit*>("txtUserName");
    auto* password = v->findChild<QLineEdit*>("txtPassword");
    EXPECT_EQ(user->text(), "dev");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(v->findChild<QLabel*>("lbl_Text(0)")->buddy(), user);
    EXPECT_EQ(v->findChild<QLabel*>("lbl_Text(1)")->buddy(), password);
    auto* ok = v->findChild<QPushButton*>("cmdOK");
    auto* cancel = v->findChild<QPushButton*>("cmdCancel");
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->nextInFocusChain(), cancel);
    EXPECT_EQ(user->nextInFocusChain(), password);
    // The run-once timer puts the focus into the password box.
    QMetaObject::invokeMethod(v, "tmrRunOnce_Timer");
    EXPECT_EQ(v->focusWidget(), password);
    QTest::keyClicks(password, "wrong");
    QTest::keyClick(password, Qt::Key_Return);  // Enter presses OK: a failed check, the dialog stays
    EXPECT_TRUE(v->isVisible());
    EXPECT_EQ(password->selectedText().size(), 5);
    password->clear();
    QTest::keyClicks(password, "PASS");
    QTest::keyClick(password, Qt::Key_Return);
  });
  dlg.Show("", "dev", "dev", "pass");
  EXPECT_TRUE(dlg.Passed());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Title, "Error - ");
  EXPECT_EQ(dlg.Password(), "PASS");
  ASSERT_NE(seen, nullptr);
  EXPECT_FALSE(seen->isVisible());  // hidden, kept for reading

  // Esc cancels: the password goes, the user name stays.
  Later([] {
    QWidget* v = QApplication::activeModalWidget();
    QTest::keyClicks(v->findChild<QLineEdit*>("txtUserName"), "x");
    QTest::keyClicks(v->findChild<QLineEdit*>("txtPassword"), "secret");
    QTest::keyClick(v, Qt::Key_Escape);
  });
  dlg.Show("Login again", "dev", "dev", "pass");
  EXPECT_FALSE(dlg.Passed());
  EXPECT_EQ(dlg.UserName(), "devx");
  EXPECT_EQ(dlg.Password(), "");
  EXPECT_TRUE(owner->isEnabled());
}
