// The operator of a test: answers every prompt of the tester (plain message boxes, message dialogs and the
// tester's windows) from a script keyed by the box's title, the dialog's caption or the window's name, in the
// order given; keeps a transcript; a prompt without a scripted answer fails the running test.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tester/common/Prompts.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/ui/cls_frmUtil_MsgDlg.h"

namespace RZ5KTest::testsupport {

class ScriptedOperator {
 public:
  // What happens to the tester's own windows: answered from the script (no window), or shown for real (the test
  // acts on them as the operator does); boxes and message dialogs are answered from the script either way.
  enum class Windows { Answered, Shown };
  // Installs itself for every prompt; the previous handlers come back at its end.
  explicit ScriptedOperator(Windows windows = Windows::Answered);
  // An answer left unused fails the running test.
  ~ScriptedOperator();
  ScriptedOperator(const ScriptedOperator&) = delete;
  ScriptedOperator& operator=(const ScriptedOperator&) = delete;

  // Queues the answer for the next prompt with that key; `before` runs first (to change a window's selections).
  // Box answers are hooks::MsgBoxResult codes, message dialog answers button numbers, window answers what
  // the window documents.
  ScriptedOperator& Answer(const std::string& key, int32_t answer, std::function<void()> before = {});
  // Queues an answer decided when the prompt comes (an operator who looks at what the prompt asks about).
  ScriptedOperator& AnswerBy(const std::string& key, std::function<int32_t()> decide);
  // One line per prompt: "box <title>: <text> -> <answer>", "dialog <caption>: <text> -> <answer>",
  // "window <name> -> <answer>"; an unexpected one ends in "-> unexpected".
  const std::vector<std::string>& Transcript() const { return transcript_; }
  // The answers not used yet.
  size_t Pending() const;
  // The transcript's lines of the prompts that came without a scripted answer.
  std::vector<std::string> Unexpected() const;

 private:
  struct Step {
    int32_t answer;
    std::function<void()> before;
    std::function<int32_t()> decide;
  };
  // Takes the next answer of the key into `answer`; false (the answer left as given, a test failure) when none is
  // queued.
  bool Take(const std::string& key, const std::string& line, int32_t& answer);

  std::map<std::string, std::deque<Step>> script_;
  std::vector<std::string> transcript_;
  Toolbox37::hooks::MsgBoxHandler oldBox_;
  Toolbox37::cls_frmUtil_MsgDlg::Responder oldDialog_;
  WindowResponder oldWindow_;
  bool answersWindows_;
};

}  // namespace RZ5KTest::testsupport
