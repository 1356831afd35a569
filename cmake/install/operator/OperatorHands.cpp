// The operator's hands for a test of an installed program (loaded into it with LD_PRELOAD; never installed): once the
// program's application object exists, it looks at the screen every 50 ms as an operator does and writes what it sees
// and does, one line each, to the file RZ5K_HANDS_REPORT names:
//   shown <object name> "<title>": <texts>    a window that came on the screen (once per window)
//   clicked <button>                          what the hands did
//   line <caption>                            the main window's line status, when it changes
//   result <caption>                          the controller test's status once the run has ended
//   unexpected <object name> "<title>"        any other window than the splash, the main window, the test progress,
//                                             the two prompts and the warning below (the test fails on it)
// The hands answer the first start's welcome and dealer prompts with "later", acknowledge the bus driver's warning
// of an unstable receive timer (its measurement of the machine's speed, which a machine loaded so heavily that every
// program runs slower can throw out of range; the driver goes on), and once the main window says "Online" they press
// "Test Controller" (once) unless RZ5K_HANDS_LOOK_ONLY is set.
#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

namespace {

class Hands : public QObject {
 public:
  explicit Hands(const QString& report) : QObject(qApp), report_(report) {
    connect(&timer_, &QTimer::timeout, this, [this] { Look(); });
    timer_.start(50);
  }

 private:
  void Write(const QString& line) {
    QFile file(report_);
    if (file.open(QIODevice::Append | QIODevice::Text)) file.write((line + "\n").toUtf8());
  }

  static QString Texts(QWidget* window) {
    QStringList texts;
    for (QLabel* label : window->findChildren<QLabel*>())
      if (label->isVisible() && !label->text().isEmpty()) texts << label->text().simplified();
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
      if (button->isVisible() && !button->text().isEmpty()) texts << "[" + button->text() + "]";
    return texts.join(" | ");
  }

  static QAbstractButton* Button(QWidget* window, const QString& text) {
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
      if (button->isVisible() && button->isEnabled() && button->text() == text) return button;
    return nullptr;
  }

  // Presses the button from the event loop, not from inside this look (the press may run a whole test).
  void Press(QAbstractButton* button, const QString& what) {
    Write("clicked " + what);
    QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
  }

  void Look() {
    QWidget* main = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (!window->isVisible()) continue;
      const QString name = window->objectName();
      if (name == "frm__Main") main = window;
      if (!seen_.contains(window)) {
        seen_.insert(window);
        // A later window may be made at the same address (a box on the stack): it is a window of its own.
        connect(window, &QObject::destroyed, this, [this, window] {
          seen_.remove(window);
          answered_.remove(window);
        });
        Write("shown " + name + " \"" + window->windowTitle() + "\": " + Texts(window));
      }
      // The journey's own windows; any other one asks the operator for something the journey does not know.
      if (name == "frmShareStartUp_Vrk_V110" || name == "frm__Main" || name == "frm_TestProgress") continue;
      auto* box = qobject_cast<QMessageBox*>(window);
      if (answered_.contains(window)) continue;
      const QString title = window->windowTitle();
      QAbstractButton* answer = nullptr;
      if (box) {
        if (title == "Warning - Initializing Kelbuss Handler" && box->text().startsWith("Receive-timer unstable!"))
          answer = box->button(QMessageBox::Ok);
      } else if (name == "frmUtil_MsgDlg") {
        answer = title.startsWith("Welcome To ") ? Button(window, "Configure &Later")
                 : title == "Important"          ? Button(window, "&Later")
                                                 : nullptr;
      }
      answered_.insert(window);
      if (answer) Press(answer, title + ": " + answer->text());
      else Write("unexpected " + name + " \"" + title + "\"");
    }
    if (!main) return;
    const QString line = Caption(main, "pnlLineStatus");
    if (line != line_) Write("line " + (line_ = line));
    if (!pressed_ && !lookOnly_ && line == "Online") {
      if (auto* test = main->findChild<QAbstractButton*>("cmdTestController_InUnitTest"); test && test->isEnabled()) {
        pressed_ = true;
        Press(test, "Test Controller");
      }
    }
    const QString status = Caption(main, "pnlTestStatus(0)");
    if (pressed_ && !reported_ && status != status_) {
      status_ = status;
      Write("status " + status);
      if (status == "Passed" || status == "Failed" || status == "Cancelled" || status == "Interrupted") {
        reported_ = true;
        Write("result " + status);
      }
    }
  }

  static QString Caption(QWidget* main, const char* name) {
    QWidget* panel = main->findChild<QWidget*>(name);
    return panel ? panel->property("Caption").toString() : QString();
  }

  QString report_;
  QTimer timer_;
  QSet<QWidget*> seen_;
  QSet<QWidget*> answered_;
  QString line_, status_;
  bool pressed_ = false;
  bool reported_ = false;
  const bool lookOnly_ = !qEnvironmentVariableIsEmpty("RZ5K_HANDS_LOOK_ONLY");
};

void StartHands() {
  const QString report = qEnvironmentVariable("RZ5K_HANDS_REPORT");
  if (report.isEmpty() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  new Hands(report);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartHands)
