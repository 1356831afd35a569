// Events and the user-interface hooks of the core.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolbox/core/Event.h"
#include "toolbox/core/Hooks.h"

using namespace Toolbox37;

// Removing a and then c must leave b alone, so the log shrinks from a1 b1 c1 to b2 c2 to b3. The
// connection returned for b is dropped, yet b keeps running until DisconnectAll: the returned
// value is a key for Disconnect, and losing it does not end the connection.
TEST(Event, HandlersRunInConnectionOrderAndCanBeDisconnected) {
  Event<int> ev;
  std::vector<std::string> log;
  auto a = ev.Connect([&](int v) { log.push_back("a" + std::to_string(v)); });
  ev.Connect([&](int v) { log.push_back("b" + std::to_string(v)); });
  auto c = ev.Connect([&](int v) { log.push_back("c" + std::to_string(v)); });
  ev.Raise(1);
  ev.Disconnect(a);
  ev.Disconnect(a);  // twice is harmless
  ev.Raise(2);
  ev.Disconnect(c);
  ev.Raise(3);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "c1", "b2", "c2", "b3"}));
  EXPECT_TRUE(ev.HasHandlers());
  ev.DisconnectAll();
  EXPECT_FALSE(ev.HasHandlers());
  ev.Raise(4);
  EXPECT_EQ(log.size(), 6u);
}

TEST(Event, DisconnectingAndConnectingWhileRaising) {
  Event<> ev;
  std::vector<std::string> log;
  // Declared before the handler so that it can capture both by reference; their real values arrive
  // when Connect returns, which is before the first Raise reads them.
  Event<>::Connection self = 0, later = 0;
  self = ev.Connect([&] {
    log.push_back("self");
    // The handler goes on using its captures after this call, so Raise has to keep a running
    // handler alive even when it is disconnected.
    ev.Disconnect(self);   // removes itself
    ev.Disconnect(later);  // and a handler that has not run yet
    ev.Connect([&] { log.push_back("new"); });  // joins from the next raise on
  });
  ev.Connect([&] { log.push_back("middle"); });
  later = ev.Connect([&] { log.push_back("later"); });
  ev.Raise();
  // Removal takes effect within the running raise, so "later" is skipped, while an addition waits,
  // so "new" is absent until the second raise.
  EXPECT_EQ(log, (std::vector<std::string>{"self", "middle"}));
  log.clear();
  ev.Raise();
  EXPECT_EQ(log, (std::vector<std::string>{"middle", "new"}));
}

// One variable passes through both handlers: value starts at 0, the first sets 21.5, the second
// sees that and doubles it, and the raiser reads 43.
TEST(Event, ReferenceOutputsReachTheRaiserAndLaterHandlers) {
  Event<const std::string&, double&, bool&> ev;
  ev.Connect([](const std::string& name, double& value, bool& confirmed) {
    if (name == "Temp") value = 21.5;
    confirmed = true;
  });
  std::vector<double> seen;
  ev.Connect([&](const std::string&, double& value, bool&) {
    seen.push_back(value);
    value *= 2;
  });
  double value = 0;
  bool confirmed = false;
  ev.Raise(std::string("Temp"), value, confirmed);
  EXPECT_DOUBLE_EQ(value, 43.0);
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(seen, (std::vector<double>{21.5}));
}

// A default button beyond the last one falls back to the last: button 3 of Yes/No gives No, and
// button 2 of a lone OK gives OK. Icon and modality bits in the style do not change the answer.
TEST(Hooks, DefaultAnswerIsTheDefaultButton) {
  using namespace hooks;
  struct Case {
    int32_t style;
    int32_t answer;
  } cases[] = {
      {mbOKOnly, mrOK},
      {mbOKOnly | mbDefaultButton2, mrOK},
      {mbOKCancel, mrOK},
      {mbOKCancel | mbDefaultButton2, mrCancel},
      {mbOKCancel | mbCritical | mbDefaultButton2, mrCancel},
      {mbAbortRetryIgnore, mrAbort},
      {mbAbortRetryIgnore | mbDefaultButton2, mrRetry},
      {mbAbortRetryIgnore | mbDefaultButton3, mrIgnore},
      {mbYesNoCancel, mrYes},
      {mbYesNoCancel | mbDefaultButton2, mrNo},
      {mbYesNoCancel | mbDefaultButton3 | mbQuestion, mrCancel},
      {mbYesNo, mrYes},
      {mbYesNo | mbCritical | mbDefaultButton2, mrNo},
      {mbYesNo | mbDefaultButton3, mrNo},
      {mbRetryCancel, mrRetry},
      {mbRetryCancel | mbDefaultButton2 | mbExclamation, mrCancel},
      {mbInformation | mbSystemModal, mrOK},
  };
  for (const auto& c : cases) EXPECT_EQ(DefaultAnswer(c.style), c.answer) << c.style;
}

TEST(Hooks, HeadlessDefaultsAndInstalledHandlers) {
  using namespace hooks;
  // Headless: the box answers with its default button, the dialog with its default button, pumping does nothing.
  EXPECT_TRUE(IsHeadless(svcMsgBox));
  EXPECT_EQ(MsgBox("Continue?", mbYesNo | mbDefaultButton2, "Question"), mrNo);
  MsgDlgRequest dlg;
  dlg.Buttons = {"Yes", "No", "Cancel"};
  // The default is counted from 0 and the answer from 1, so index 2, "Cancel", comes back as 3.
  dlg.DefaultButton = 2;
  EXPECT_EQ(ShowMsgDlg(dlg), 3);  // buttons count from 1
  PumpMessages();
  // Headless text measuring: 0.6 x size points wide per character, 1.2 x size points high (20 twips a point).
  FontSpec font;
  font.Size = 10;
  TextExtent e = MeasureText(font, "abc");
  // Three characters of 10 points give 3 * 10 * 0.6 * 20 = 360 twips, and the height is 10 * 1.2 *
  // 20 = 240.
  EXPECT_DOUBLE_EQ(e.Width, 3 * 10 * 0.6 * 20);
  EXPECT_DOUBLE_EQ(e.Height, 10 * 1.2 * 20);

  std::vector<MsgBoxRequest> boxes;
  int pumps = 0;
  // The setter hands back the handler it replaces. That one must be put back before the test ends,
  // because the new handler refers to the local boxes and the hooks outlive the test.
  auto oldBox = SetMsgBoxHandler([&](const MsgBoxRequest& r) {
    boxes.push_back(r);
    return int32_t{mrCancel};
  });
  auto oldPump = SetPumpHandler([&] { ++pumps; });
  EXPECT_FALSE(IsHeadless(svcMsgBox));
  EXPECT_FALSE(IsHeadless(svcPump));
  EXPECT_EQ(MsgBox("line 1\nline 2", mbOKCancel | mbCritical, "Title"), mrCancel);
  PumpMessages();
  PumpMessages();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, "line 1\nline 2");
  EXPECT_EQ(boxes[0].Title, "Title");
  EXPECT_EQ(boxes[0].Style, mbOKCancel | mbCritical);
  EXPECT_EQ(pumps, 2);
  // Putting the previous handlers back restores the headless behaviour, and so does nullptr.
  SetMsgBoxHandler(oldBox);
  SetPumpHandler(oldPump);
  EXPECT_TRUE(IsHeadless(svcMsgBox));
  EXPECT_TRUE(IsHeadless(svcPump));
  SetTextMeasureHandler([](const FontSpec&, std::string_view) { return TextExtent{1, 2}; });
  EXPECT_FALSE(IsHeadless(svcMeasure));
  SetTextMeasureHandler(nullptr);
  EXPECT_TRUE(IsHeadless(svcMeasure));
  // 240 twips again, not the width of 1 that the removed handler answered.
  EXPECT_DOUBLE_EQ(MeasureText(font, "ab").Width, 2 * 10 * 0.6 * 20);
  EXPECT_EQ(MsgBox("x", mbOKCancel, "t"), mrOK);
  // Still the one box from before: the question above was answered by the default button and no
  // longer reached the recording handler.
  EXPECT_EQ(boxes.size(), 1u);
}
