#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <deque>
#include <optional>

#include "UiTest.h"
#include "toolbox/core/tests/MemoryScan.h"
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
  EXPECT_EQ(boxes[0].Text, "Invalid password!\n\nTry again.");  // no required user name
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

// A caller's wait: OK stays disabled and the remaining seconds are shown while the window goes on; an entry is not
// judged before the wait has run out; a failed check asks for the next wait.
TEST_F(LoginDialogTest, AWaitRefusesEntriesWhileTheWindowGoesOn) {
  auto owner = uitest::ActiveOwner("owner");
  int64_t refusedUntil = clock->Peek() + 1'500'000'000;  // a wait left from an earlier showing applies at once
  int checks = 0;
  cls_frmUtil_LoginDialog dlg;
  Later([&] {
    QWidget* v = QApplication::activeModalWidget();
    ASSERT_NE(v, nullptr);
    auto* ok = v->findChild<QPushButton*>("cmdOK");
    auto* label = v->findChild<QLabel*>("lblWait");
    auto* password = v->findChild<QLineEdit*>("txtPassword");
    ASSERT_NE(label, nullptr);
    auto tick = [v] { QMetaObject::invokeMethod(v, "tmrWait_Timer"); };
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), "Try again in 2 s.");
    QTest::keyClicks(password, "right");
    QTest::keyClick(password, Qt::Key_Return);  // OK is disabled: not judged
    EXPECT_EQ(checks, 0);
    EXPECT_TRUE(v->isVisible());
    clock->Advance(1'000'000'000);
    tick();
    EXPECT_EQ(label->text(), "Try again in 1 s.");
    EXPECT_FALSE(ok->isEnabled());
    clock->Advance(500'000'000);
    tick();
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_FALSE(label->isVisible());

    password->clear();
    QTest::keyClicks(password, "wrong");
    QTest::keyClick(password, Qt::Key_Return);  // judged and failed: the caller now asks for 3 s
    EXPECT_EQ(checks, 1);
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_EQ(label->text(), "Try again in 3 s.");
    EXPECT_EQ(password->selectedText().size(), 5);
    clock->Advance(3'000'000'000);
    tick();
    EXPECT_TRUE(ok->isEnabled());
    QTest::keyClicks(password, "right");
    QTest::keyClick(password, Qt::Key_Return);
  });
  dlg.Show(
      "Developer Login", "Developer",
      [&](const std::string&, const std::string& password) {
        ++checks;
        if (password == "right") return true;
        refusedUntil = clock->Peek() + 3'000'000'000;
        return false;
      },
      [&] { return refusedUntil - clock->Peek(); });
  EXPECT_TRUE(dlg.Passed());
  EXPECT_EQ(checks, 2);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "Invalid password!\n\nTry again.");

  // The next showing without a wait starts with OK enabled and no seconds shown.
  Later([] {
    QWidget* v = QApplication::activeModalWidget();
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->findChild<QPushButton*>("cmdOK")->isEnabled());
    EXPECT_FALSE(v->findChild<QLabel*>("lblWait")->isVisible());
    QTest::keyClick(v, Qt::Key_Escape);
  });
  dlg.Show("Developer Login", "Developer", [](const std::string&, const std::string&) { return true; });
  EXPECT_FALSE(dlg.Passed());
}

// A responder is told the seconds; its OK during the wait is refused unjudged and it is asked again.
TEST_F(LoginDialogTest, AResponderIsToldTheWaitAndItsOkIsRefused) {
  std::vector<int> waits;
  cls_frmUtil_LoginDialog::SetResponder([&](const LoginShowing& s) {
    waits.push_back(s.WaitSeconds);
    if (waits.size() == 2) clock->Advance(2'000'000'000);
    return LoginEntry{true, "", "right"};
  });
  const int64_t refusedUntil = clock->Peek() + 2'000'000'000;
  int checks = 0;
  cls_frmUtil_LoginDialog dlg;
  dlg.Show(
      "Enter password", "<not required>",
      [&](const std::string&, const std::string& password) { return ++checks, password == "right"; },
      [&] { return refusedUntil - clock->Peek(); });
  EXPECT_TRUE(dlg.Passed());
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(waits, (std::vector<int>{2, 2}));
}

// After a login judged by a verifier no copy of the typed password is left anywhere in the process's memory: not in
// the password box's text or undo entries (its storage given back included), nor in the conversions on the way to
// the verifier. A failed attempt comes first (its text selected and typed over).
TEST_F(LoginDialogTest, AVerifiedLoginLeavesNoCopyOfThePassword) {
  static constexpr auto kSecret = Toolbox37::testsupport::Mask("Zq7Wd9Kx3Vb");
  auto owner = uitest::ActiveOwner("owner");
  Later([] {
    QWidget* v = QApplication::activeModalWidget();
    ASSERT_NE(v, nullptr);
    auto* password = v->findChild<QLineEdit*>("txtPassword");
    QTest::keyClicks(password, "wrong");
    QTest::keyClick(password, Qt::Key_Return);
    for (size_t i = 0; i < kSecret.size(); ++i) QTest::keyClick(password, kSecret.At(i));
    QTest::keyClick(password, Qt::Key_Return);
  });
  cls_frmUtil_LoginDialog dlg;
  dlg.Show("Login", "", [](const std::string&, const std::string& password) {
    bool same = password.size() == kSecret.size();
    for (size_t i = 0; same && i < kSecret.size(); ++i) same = password[i] == kSecret.At(i);
    return same;
  });
  const auto copies = Toolbox37::testsupport::FindSecretInMemory(kSecret);
  EXPECT_TRUE(copies.empty()) << Toolbox37::testsupport::Describe(copies);
  EXPECT_TRUE(dlg.Passed());
  EXPECT_EQ(dlg.Password(), "");
}

// The scan finds what is there: a copy in a QString (UTF-16) and one in a std::string (8-bit), letter case ignored.
TEST(SecretScan, FindsCopiesInEitherForm) {
  static constexpr auto kSecret = Toolbox37::testsupport::Mask("Zq7Wd9Kx3Vb");
  auto* wide = new QString;
  auto* narrow = new std::string;
  for (size_t i = 0; i < kSecret.size(); ++i) {
    wide->append(QChar(kSecret.At(i)).toLower());
    narrow->push_back(kSecret.At(i));
  }
  const auto copies = Toolbox37::testsupport::FindSecretInMemory(kSecret);
  auto found = [&](const void* at, const char* form) {
    for (const auto& c : copies)
      if (c.address == reinterpret_cast<uintptr_t>(at) && std::string(c.form) == form) return true;
    return false;
  };
  EXPECT_TRUE(found(wide->constData(), "UTF-16")) << Toolbox37::testsupport::Describe(copies);
  EXPECT_TRUE(found(narrow->data(), "8-bit")) << Toolbox37::testsupport::Describe(copies);
  wide->fill(QChar(u'\0'));
  std::fill(narrow->begin(), narrow->end(), '\0');
  delete wide;
  delete narrow;
}
