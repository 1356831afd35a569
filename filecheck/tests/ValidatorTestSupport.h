// Shared set-up of the validator's tests: a temporary folder for data files, recorded message boxes, message
// dialogs and tones, and a fixed wall clock.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "toolbox/core/Date.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/TimeSource.h"
#include "sim/RecordingSink.h"
#include "toolbox/core/ToneSink.h"
#include "toolbox/core/WallClock.h"

namespace Chk15_01::testsupport {

class ValidatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    oldBox_ = Toolbox37::hooks::SetMsgBoxHandler([this](const Toolbox37::hooks::MsgBoxRequest& r) {
      boxes.push_back(r);
      if (!boxAnswers.empty()) {
        int32_t answer = boxAnswers.front();
        boxAnswers.erase(boxAnswers.begin());
        return answer;
      }
      return Toolbox37::hooks::DefaultAnswer(r.Style);
    });
    oldDlg_ = Toolbox37::hooks::SetMsgDlgHandler([this](const Toolbox37::hooks::MsgDlgRequest& r) {
      dialogs.push_back(r);
      return dialogAnswer ? dialogAnswer : r.DefaultButton + 1;
    });
  }
  void TearDown() override {
    Toolbox37::hooks::SetMsgBoxHandler(oldBox_);
    Toolbox37::hooks::SetMsgDlgHandler(oldDlg_);
  }

  std::string path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }

  // Writes the lines joined by CR LF (no line end after the last) and returns the path.
  std::string writeLines(const std::string& name, const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
    return writeBytes(name, text);
  }
  std::string writeBytes(const std::string& name, const std::string& bytes) {
    std::ofstream(path(name), std::ios::binary) << bytes;
    return path(name);
  }
  static std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void makeReadOnly(const std::string& path) { ::chmod(path.c_str(), 0444); }
  static bool isReadOnly(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) == 0;
  }

  std::vector<Toolbox37::hooks::MsgBoxRequest> boxes;
  std::vector<int32_t> boxAnswers;  // answers given in order, then each box's default
  std::vector<Toolbox37::hooks::MsgDlgRequest> dialogs;
  int32_t dialogAnswer = 0;  // the button number every message dialog answers with; 0: its default button
  std::shared_ptr<sim::RecordingSink> sink = std::make_shared<sim::RecordingSink>();
  // 2026-12-17 09:05:03
  Toolbox37::ScopedWallClock wallClock{Toolbox37::Date::FromParts(2026, 12, 17, 9, 5, 3)};

 private:
  QTemporaryDir dir_;
  std::shared_ptr<Toolbox37::VirtualTimeSource> clock_ =
      // not at 0: a performance counter that reads 0 counts as missing
      std::make_shared<Toolbox37::VirtualTimeSource>(1'000'000'000, 1000);
  Toolbox37::ScopedClock scopedClock_{clock_};
  Toolbox37::sound::ScopedSink scopedSink_{sink};
  Toolbox37::hooks::MsgBoxHandler oldBox_;
  Toolbox37::hooks::MsgDlgHandler oldDlg_;
};

}  // namespace Chk15_01::testsupport
