/*
 * Drives clsUtil_UserDoc through Initialize and Show against a menu held in memory, with real
 * document and INI files in a temporary folder. The tests share one fixture that replaces the
 * message dialog and the detached program start with recorders: error reports land in reports,
 * message boxes in boxes and launch requests in started. Initialize comes before Show, because
 * Show finds its entry through the item captions and the INI path that Initialize set up. The
 * recorders add up over a test, so a test clears reports itself before it counts a later step.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <map>

#include "BoxRecorder.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/TimeSource.h"
#include "sim/RecordingSink.h"
#include "toolbox/core/ToneSink.h"
#include "toolbox/core/clsUtil_UserDoc.h"
#include "toolbox/core/clsUtil__System.h"

using namespace Toolbox37;

namespace {

// A menu array in memory: element 0 exists from the start.
struct FakeMenu : MenuArray {
  // A fresh item has no caption but is visible, so an item created without being filled in would
  // show up in VisibleItems.
  struct Item {
    std::string caption;
    bool visible = true;
  };
  // The map keeps its keys sorted, so Indices and VisibleItems list in ascending order and can be
  // compared with literal vectors.
  std::map<int32_t, Item> items{{0, {"Documents", true}}};

  std::vector<int32_t> Indices() const override {
    std::vector<int32_t> out;
    for (const auto& [i, item] : items) out.push_back(i);
    return out;
  }
  void Create(int32_t i) override {
    // Creating an index twice raises an error, so a second Initialize on the same menu has to
    // reuse the items it finds.
    if (items.count(i)) RaisePlatform(errInvalidIndex, "Load");
    items[i] = {};
  }
  std::string Caption(int32_t i) const override {
    auto it = items.find(i);
    if (it == items.end()) RaisePlatform(errControlArrayElementMissing, "Caption");
    return it->second.caption;
  }
  // at() throws for an index that was never created, where operator[] would quietly add the item
  // and hide the mistake.
  void Caption(int32_t i, const std::string& c) override { items.at(i).caption = c; }
  void Visible(int32_t i, bool v) override { items.at(i).visible = v; }
  std::vector<int32_t> VisibleItems() const {
    std::vector<int32_t> out;
    for (const auto& [i, item] : items)
      if (item.visible) out.push_back(i);
    return out;
  }
};

class UserDocTest : public ::testing::Test {
 protected:
  // The application object is rooted in the temporary folder, so the application path token in a
  // document folder resolves to the place where Write puts its files.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    app = std::make_shared<SimpleAppObject>(dir.path().toStdString(), "Client", "Client", 1, 0, 0);
    // The handler captures this and the former handler is kept, so that TearDown can put it back
    // before the fixture is gone.
    oldDlg_ = hooks::SetMsgDlgHandler([this](const hooks::MsgDlgRequest& r) {
      reports.push_back(r);
      return 1;
    });
    detail::SystemBackend b;
    // The request is recorded before the answer is given, so a launch that is made to fail also
    // appears in started.
    b.StartDetached = [this](const std::string& p, const std::vector<std::string>& a) {
      started.push_back({p, a});
      return startWorks;
    };
    oldBackend_ = detail::SetSystemBackend(b);
  }
  void TearDown() override {
    hooks::SetMsgDlgHandler(oldDlg_);
    detail::SetSystemBackend(oldBackend_);
  }
  // Opening with WriteOnly alone truncates, so a second call with the same name replaces the file.
  // The QFile closes when the function returns, which puts the text on disk before the code under
  // test reads it.
  void Write(const QString& name, const std::string& text) {
    QFile f(dir.path() + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), static_cast<qint64>(text.size()));
  }
  std::string Path(const char* name) const { return dir.path().toStdString() + "/" + name; }

  QTemporaryDir dir;
  std::shared_ptr<SimpleAppObject> app;
  std::shared_ptr<FakeMenu> menu = std::make_shared<FakeMenu>();
  std::vector<hooks::MsgDlgRequest> reports;
  std::vector<std::pair<std::string, std::vector<std::string>>> started;
  // Read at the moment of each launch, so a test can switch it halfway.
  bool startWorks = true;
  testsupport::BoxRecorder boxes;
  std::shared_ptr<sim::RecordingSink> sink = std::make_shared<sim::RecordingSink>();

 private:
  hooks::MsgDlgHandler oldDlg_;
  detail::SystemBackend oldBackend_;
  ScopedClock clock_{std::make_shared<VirtualTimeSource>(0, 1000)};
  // Built from sink, which must stay declared above it: members are initialised in the order of
  // their declaration.
  sound::ScopedSink scopedSink_{sink};
};

}  // namespace

// The entries differ on purpose: spaces around the equals sign or none, a padded caption that must
// come out trimmed, an entry without a caption and one whose file does not exist.
TEST_F(UserDocTest, MenuFromEntries) {
  Write("manual.txt", "manual");
  Write("notes.txt", "notes");
  Write("docs.ini",
        "[Documents]\r\nDocumentFile-00 = manual.txt\r\nMenuCaption-00 = User manual\r\n"
        "DocumentFile-01=notes.txt\r\nMenuCaption-01=  Notes  \r\nDocumentViewer-01=sh\r\n"
        "DocumentFile-02=nothing.txt\r\n"  // no caption: passed over
        "DocumentFile-03=missing.txt\r\nMenuCaption-03=Missing\r\n");
  clsUtil_UserDoc doc;
  doc.Initialize(app, menu, Path("docs.ini"));
  // The menu index is the entry number. Passing over entry 02 leaves a gap and does not move entry
  // 03 down to index 2.
  EXPECT_EQ(menu->VisibleItems(), (std::vector<int32_t>{0, 1, 3}));
  EXPECT_EQ(menu->items[0].caption, "User manual");
  EXPECT_EQ(menu->items[1].caption, "Notes");
  EXPECT_EQ(menu->items.count(2), 0u);
  // The missing document is reported; its item stays.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Caption, "Error - Initialize UserDoc");
  EXPECT_EQ(reports[0].Message, "Unable to locate or open document file!\n\nPress 'OK' to continue.");
  EXPECT_EQ(reports[0].Icon, 16);
  EXPECT_EQ(reports[0].Details, "Procedure:  clsUtil_UserDoc.Initialize_\nDocument-file:  " + Path("missing.txt"));
  // The single report so far accounts for all three tones.
  EXPECT_EQ(sink->Tones().size(), 3u);
  // Documents keep their permissions.
  EXPECT_TRUE(QFile::permissions(QString::fromStdString(Path("manual.txt"))) & QFile::WriteOwner);

  // Showing: the entry is found by the item's caption; the viewer gets the path as its one argument.
  doc.Show(1);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].second, (std::vector<std::string>{Path("notes.txt")}));
  // Only part of the program path is checked, since the folder that holds the shell depends on the
  // machine.
  EXPECT_NE(started[0].first.find("sh"), std::string::npos);
  reports.clear();
  doc.Show(3);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Caption, "Error - Show UserDoc");
  EXPECT_EQ(reports[0].Details, "Procedure:  clsUtil_UserDoc.Show_\nDocument-file:  " + Path("missing.txt"));

  // A second, shorter section hides the items it does not name.
  Write("docs.ini", "[Documents]\r\nDocumentFile-01=notes.txt\r\nMenuCaption-01=Notes\r\n");
  // Items 0 and 3 stay in the menu but are hidden, while item 1 is taken over as it is.
  doc.Initialize(app, menu, Path("docs.ini"));
  EXPECT_EQ(menu->VisibleItems(), (std::vector<int32_t>{1}));
}

TEST_F(UserDocTest, IniFailures) {
  clsUtil_UserDoc doc;
  doc.Initialize(app, menu, Path("none.ini"));
  // Item 0 starts out visible, so an empty list shows that a failed load hides it too.
  EXPECT_TRUE(menu->VisibleItems().empty());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Caption, "Error - Initialize UserDoc");
  EXPECT_EQ(reports[0].Message, "Unable to initialize UserDoc due to error with INI-file!\n\nPress 'OK' to continue.");
  const std::string& d = reports[0].Details;
  // rfind with position 0 can match only at the start, which makes this a test for the prefix.
  EXPECT_EQ(d.rfind("Procedure:  clsUtil_UserDoc.Initialize_\nSub-error: ", 0), 0u) << d;
  EXPECT_NE(d.find("\nSub-error details: \n  Procedure:  clsUtil_IniFile.Load_"), std::string::npos) << d;
  // The text after the last line break is the last line of the details.
  EXPECT_EQ(d.substr(d.rfind('\n') + 1), "INI-file:  " + Path("none.ini"));

  // A caption changed after Initialize finds no entry.
  Write("doc.txt", "x");
  Write("docs.ini", "[Documents]\r\nDocumentFile-00=doc.txt\r\nMenuCaption-00=Doc\r\n");
  reports.clear();
  doc.Initialize(app, menu, Path("docs.ini"));
  EXPECT_TRUE(reports.empty());
  menu->items[0].caption = "Renamed";
  doc.Show(0);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Caption, "Error - Show UserDoc");
  EXPECT_EQ(reports[0].Message, "Unable to show document due to error with ini-file!\n\nPress 'OK' to continue.");
  // The file holds only entry 00, yet the failed search is reported against key number 20.
  EXPECT_NE(reports[0].Details.find("DocumentFile-20"), std::string::npos) << reports[0].Details;
  EXPECT_EQ(reports[0].Details.substr(reports[0].Details.rfind('\n') + 1), "Ini-file:  " + Path("docs.ini"));
  EXPECT_TRUE(started.empty());
}

// Both entries name the same document, so the caption alone decides which viewer applies. The
// section and the folder are passed explicitly here.
TEST_F(UserDocTest, ViewerFailures) {
  Write("doc.txt", "x");
  Write("docs.ini",
        "[Help]\r\nDocumentFile-00=doc.txt\r\nMenuCaption-00=Doc\r\nDocumentFile-01=doc.txt\r\nMenuCaption-01=Other\r\n"
        "DocumentViewer-01=no_such_viewer_tb37\r\n");
  clsUtil_UserDoc doc;
  doc.Initialize(app, menu, Path("docs.ini"), "Help", "<AppPath>");
  doc.Show(1);
  // A viewer that cannot be found is told in a message box; reports stays empty until the failed
  // launch at the end of the test.
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].Title, "Error - Show UserDoc");
  EXPECT_EQ(boxes.boxes[0].Text,
            "Can't find application to view document file!\n\nTo view this document file 'no_such_viewer_tb37' must\n"
            "be installed!");
  EXPECT_EQ(boxes.boxes[0].Style, hooks::mbOKOnly | hooks::mbCritical);
  EXPECT_EQ(sink->Tones().size(), 3u);
  EXPECT_TRUE(started.empty());

  // Without a viewer key the standard viewer (the desktop opener) is used.
  const std::string opener = detail::Internal<clsUtil__System>().LocateExe("NotePad.Exe");
  doc.Show(0);
  // Whether an opener exists depends on the machine, so both outcomes are accepted. Without one,
  // the second box names the standard viewer.
  if (opener.empty()) {
    EXPECT_EQ(boxes.boxes.size(), 2u);
    EXPECT_NE(boxes.boxes[1].Text.find("'NotePad.Exe'"), std::string::npos);
  } else {
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, opener);
  }
  // A viewer that does not start is reported.
  startWorks = false;
  // The file changes after Initialize and the new viewer takes effect, so Show reads the INI file
  // again each time it needs an entry.
  Write("docs.ini", "[Help]\r\nDocumentFile-00=doc.txt\r\nMenuCaption-00=Doc\r\nDocumentViewer-00=sh\r\n");
  doc.Show(0);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Message, "Unable to show document file!\n\nPress 'OK' to continue.");
  // The report gives the viewer as the INI file spells it, not the path it was found under.
  EXPECT_EQ(reports[0].Details, "Procedure:  clsUtil_UserDoc.Show_\nSub-error:  The program could not be started.\n"
                                "Viewer:  sh\nDocument-file:  " + Path("doc.txt"));
}

// The token is in capitals and followed by a slash here, while ViewerFailures writes it in mixed
// case without one. Both must give the same path, with a single slash before the file name.
TEST_F(UserDocTest, DocumentFolderWithToken) {
  // A folder given with a token is resolved the same way when the document is shown.
  Write("doc.txt", "x");
  Write("docs.ini", "[Documents]\r\nDocumentFile-00=doc.txt\r\nMenuCaption-00=Doc\r\nDocumentViewer-00=sh\r\n");
  clsUtil_UserDoc doc;
  doc.Initialize(app, menu, Path("docs.ini"), "Documents", "<APPPATH>/");
  EXPECT_TRUE(reports.empty());
  doc.Show(0);
  EXPECT_TRUE(reports.empty());
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].second, (std::vector<std::string>{Path("doc.txt")}));
}
