// The validator's own folder is the folder the library is loaded from, whatever letters it carries: "Create Template
// File" writes the template there. The build's window host and libraries are copied (the libraries linked) under a
// prefix of the test's own, so the library is loaded from there through the loader's own run path.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <filesystem>
#include <optional>
#include <string>

#include "sim/ProgramCopy.h"

namespace {

namespace fs = std::filesystem;

TEST(LibraryFolder, CreateTemplateFileWritesIntoTheFolderTheLibraryIsLoadedFrom) {
  struct Case {
    std::string prefix;               // the prefix's name, as the system has it
    std::optional<std::string> text;  // its Windows-1252 form; none: refused
    std::string shown;                // as the boxes show it
  };
  const Case cases[] = {
      {"pr\xC3\xBC" "f prefix", "pr\xFC" "f prefix", "pr\xFC" "f prefix"},
      {"r\xC3\xA9glages", "r\xE9glages", "r\xE9glages"},
      {"\xCE\xA9pfx", std::nullopt, "<U+03A9>pfx"},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string root = dir.path().toStdString();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    const std::string base = root + "/" + std::to_string(++n);
    const std::string prefix = base + "/" + c.prefix;
    const std::string client = sim::CopyProgramUnder(FILECHECK_TEMPLATE_CLIENT, prefix);
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(QString::fromUtf8(client.c_str()), {"-platform", "offscreen"});
    ASSERT_TRUE(run.waitForStarted(60000)) << "the window host did not start: " << client;
    // (a generous bound for a loaded machine; the host ends by itself once its boxes are answered)
    ASSERT_TRUE(run.waitForFinished(300000)) << "the window host did not end";
    EXPECT_EQ(run.exitCode(), 0);
    const std::string out = run.readAllStandardOutput().toStdString();
    const std::string question = "Create Template: Are you sure you want to create a Data File Template??\n";
    ASSERT_EQ(out.rfind(question, 0), 0u) << out;
    const size_t aboutAt = out.find("\nAbout: ");
    ASSERT_NE(aboutAt, std::string::npos) << out;
    const std::string answer = out.substr(question.size(), aboutAt + 1 - question.size());
    const std::string about = out.substr(aboutAt + 1);
    const std::string target = base + "/" + c.shown + "/bin/../lib/Template.dat";
    if (c.text) {
      EXPECT_EQ(answer, "Template created: Data File Template created in:|" + target + "\n");
      EXPECT_TRUE(fs::is_regular_file(prefix + "/lib/Template.dat"));
      // The about box names the library's folder and its module line the library's file.
      EXPECT_NE(about.find("|Path: " + base + "/" + *c.text + "/bin/../lib/|"), std::string::npos) << about;
      EXPECT_NE(about.find("|Name: libChk15_01.so  ( "), std::string::npos) << about;
    } else {
      EXPECT_EQ(answer, "Create Template: Data File Template NOT created in:|" + target +
                            "|The folder's name holds characters that Windows-1252 cannot hold\n");
      EXPECT_FALSE(fs::exists(prefix + "/lib/Template.dat"));
      EXPECT_NE(about.find("|Path: |"), std::string::npos) << about;  // no folder, no look-alike
      EXPECT_EQ(about.find("|Name: "), std::string::npos) << about;
    }
    // Nothing anywhere else, a look-alike folder least of all.
    for (const auto& entry : fs::recursive_directory_iterator(base)) {
      if (entry.path().filename() == "Template.dat") {
        EXPECT_EQ(entry.path(), fs::path(prefix + "/lib/Template.dat"));
      }
    }
  }
  fs::remove_all(root);  // (by bytes)
}

}  // namespace
