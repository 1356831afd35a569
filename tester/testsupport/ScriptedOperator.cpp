/*
 * Puts itself in place of the prompt handlers and sends each prompt through Take, which looks up
 * the key's queue, runs the step and writes the transcript. Every handler sets a fallback answer
 * first, which stands when nothing is queued. The previous handlers are kept and put back by the
 * destructor, so nested operators must end in reverse order.
 */
#include "tester/testsupport/ScriptedOperator.h"

#include <gtest/gtest.h>

#include <utility>

namespace RZ5KTest::testsupport {

namespace {
constexpr char kUnexpected[] = " -> unexpected";
}  // namespace

ScriptedOperator::ScriptedOperator(Windows windows) : answersWindows_(windows == Windows::Answered) {
  oldBox_ = Toolbox37::hooks::SetMsgBoxHandler([this](const Toolbox37::hooks::MsgBoxRequest& box) {
    int32_t answer = Toolbox37::hooks::DefaultAnswer(box.Style);
    Take(box.Title, "box " + box.Title + ": " + box.Text, answer);
    return answer;
  });
  oldDialog_ = Toolbox37::cls_frmUtil_MsgDlg::SetResponder([this](const Toolbox37::MsgDlgShowing& dialog) {
    int32_t answer = -1;  // unexpected: closed without a button
    Take(dialog.Caption, "dialog " + dialog.Caption + ": " + dialog.Text, answer);
    return static_cast<int16_t>(answer);
  });
  // With Windows::Shown oldWindow_ stays empty, which is why the destructor restores the window
  // responder only under the same flag.
  if (!answersWindows_) return;
  oldWindow_ = SetWindowResponder([this](const WindowShowing& window) {
    int32_t answer = -1;  // unexpected: the close box
    Take(window.Window, "window " + window.Window, answer);
    return answer;
  });
}

// The installed handlers capture this object, so they have to be replaced before it goes.
ScriptedOperator::~ScriptedOperator() {
  Toolbox37::hooks::SetMsgBoxHandler(std::move(oldBox_));
  Toolbox37::cls_frmUtil_MsgDlg::SetResponder(std::move(oldDialog_));
  if (answersWindows_) SetWindowResponder(std::move(oldWindow_));
  for (const auto& [key, steps] : script_)
    if (!steps.empty()) ADD_FAILURE() << steps.size() << " scripted answer(s) for \"" << key << "\" never asked for";
}

ScriptedOperator& ScriptedOperator::Answer(const std::string& key, int32_t answer, std::function<void()> before) {
  script_[key].push_back(Step{answer, std::move(before), {}});
  return *this;
}

ScriptedOperator& ScriptedOperator::AnswerBy(const std::string& key, std::function<int32_t()> decide) {
  script_[key].push_back(Step{0, {}, std::move(decide)});
  return *this;
}

size_t ScriptedOperator::Pending() const {
  size_t n = 0;
  for (const auto& entry : script_) n += entry.second.size();
  return n;
}

std::vector<std::string> ScriptedOperator::Unexpected() const {
  std::vector<std::string> lines;
  for (const std::string& line : transcript_)
    if (line.ends_with(kUnexpected)) lines.push_back(line);
  return lines;
}

bool ScriptedOperator::Take(const std::string& key, const std::string& line, int32_t& answer) {
  auto it = script_.find(key);
  if (it == script_.end() || it->second.empty()) {
    transcript_.push_back(line + kUnexpected);
    ADD_FAILURE() << "unexpected prompt: " << line;
    return false;
  }
  // The step leaves the queue before its callbacks run, so a prompt raised inside them takes the
  // next answer, and its transcript line comes first.
  Step step = std::move(it->second.front());
  it->second.pop_front();
  if (step.before) step.before();
  answer = step.decide ? step.decide() : step.answer;
  transcript_.push_back(line + " -> " + std::to_string(answer));
  return true;
}

}  // namespace RZ5KTest::testsupport
