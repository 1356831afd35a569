// The production master reset against the simulated controller: the command's checks in their order, the NVRAM
// and flash resets with the telegrams the controller saw, and every failure text.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/RecordingSink.h"
#include "tester/common/TesterUtl.h"
#include "tester/shell/AccessFile.h"
#include "tester/shell/ProductionMasterReset.h"
#include "tester/testsupport/Fakes.h"
#include "tester/testsupport/ScriptedOperator.h"
#include "tester/testsupport/SimBench.h"
#include "toolbox/core/tests/TestSupport.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/ToneSink.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Sound.h"
#include "toolbox/ui/cls_frmUtil_LoginDialog.h"

namespace RZ5KTest {

namespace testsupport {
// Reaches the erasing routines directly.
struct ProductionMasterResetAccess {
  // Runs the private erase routine for one sector and hands back its result code. The flash sector
  // test expects 0 for an erased sector, 1 for one that kept its data and 2 for a refused
  // telegram.
  static int32_t EraseFlashSector(ProductionMasterResetCommand& command, int32_t sector) {
    // Starts at -1, a code the tests do not expect, so a routine that returns without setting its
    // result fails the comparison.
    int32_t result = -1;
    command.zEraseFlashSector(sector, 3, result);
    return result;
  }
};
}  // namespace testsupport

namespace {

using Toolbox37::testsupport::Raises;

using testsupport::ScriptedOperator;
using testsupport::SimBench;
namespace mb = Toolbox37::hooks;

// Serves twice: as the title in the expected transcript and as the key under which the scripted
// operator finds its answer.
constexpr const char* kTitle = "Controller Production Master Reset";
// Telegram ids as the simulated controller records them. In the flash sequences the read id is
// also written out as 0x0107 where it follows an erase.
constexpr int kFill = 0x050A, kWrite = 0x0501, kRead = 0x0107, kErase = 0x0502;

// The access file of these tests: gate "XJ", service password "KT8170".
class AccessFixture {
 public:
  // With both flags left on, the command can be unlocked; turning one off leaves that entry out of
  // the file altogether.
  AccessFixture(bool withGate = true, bool withPassword = true) {
    const std::string path = dir_.filePath("access.ini").toStdString();
    std::ofstream file(path, std::ios::binary);
    file << "[Access]\r\n";
    // The hash is built with the program's own normalising and hashing helpers. The default case
    // types the password in lower case and must still get in.
    if (withPassword) file << "ServicePassword=" << HashAccessValue(NormalisePassword("KT8170")) << "\r\n";
    if (withGate) file << "ServiceGate=" << HashAccessValue(NormaliseGateForCommand("XJ")) << "\r\n";
    // Closed before the verifier is built, so the buffered text is on disk by the time the path is
    // handed over.
    file.close();
    verifier = std::make_unique<AccessVerifier>(path);
  }
  std::unique_ptr<AccessVerifier> verifier;

 private:
  // Initialised before the constructor body runs, so the folder exists when the file is written.
  // It is removed together with the fixture.
  QTemporaryDir dir_;
};

class ResetApp : public testsupport::FakeAppContext {
 public:
  // Replaces the reported link state: 0 lets the command go on, while the offline case sets 1 and
  // expects the online refusal.
  int32_t CommStatus_() override { return status; }
  int32_t status = 0;
};

// The tones one sound plays.
std::vector<std::pair<int32_t, int32_t>> TonesOf(const std::function<void()>& play) {
  // Plays into a private sink and returns what arrived, so the expected tones come from the sound
  // player itself and need no copied frequency lists.
  auto reference = std::make_shared<sim::RecordingSink>();
  Toolbox37::sound::ScopedSink scope(reference);
  play();
  return reference->Tones();
}
// Joins the parts in the order given, without gaps or merging: notify, error, error keeps both
// error sounds.
std::vector<std::pair<int32_t, int32_t>> Concat(std::vector<std::vector<std::pair<int32_t, int32_t>>> parts) {
  std::vector<std::pair<int32_t, int32_t>> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The defaults describe a model 3 run that passes all checks, so a table row names just what
// differs. Rows use designated initialisers, which must follow the order of these fields.
struct Case {
  std::string name = "";
  int32_t model = 3;
  std::string operatorName = "xj";
  int32_t status = 0;
  std::optional<std::string> password = "kt8170";  // nullopt: Cancel
  bool confirm = true;
  std::function<void(SimBench&)> arrange = {};
  // Expected: the transcript of prompts after the login, the telegram ids the controller saw, the sounds.
  std::vector<std::string> transcript = {};
  std::vector<int> telegrams = {};
  std::string sounds;  // "none", "beep", "notify", "notify ok", "notify error error"
};

// Keeps order and repeats, so comparing the result checks both the sequence and the number of
// telegrams.
std::vector<int> Ids(const std::vector<ControllerSim::Request>& requests) {
  std::vector<int> ids;
  for (const auto& r : requests) ids.push_back(r.telegram);
  return ids;
}

// Compared character by character, including the run of blanks before the line breaks.
const std::string kWarning =
    "WARNING:\nThis will initialize the controller to factory defaults, i.e. erase all memory including logs, "
    "settings and container ID!    \n\nContinue?";

// Builds a line in the operator's transcript format. The test later takes the same line apart to
// find the answer, so prefix, colon and arrow must stay as they are.
std::string Box(const std::string& title, const std::string& text, const std::string& answer) {
  return "box " + title + ": " + text + " -> " + answer;
}

TEST(ProductionMasterReset, ChecksResetsAndFailures) {
  // Answer 6 lets the reset go on; the "No" case answers 7 and must end without a telegram.
  const std::string warned = Box(kTitle, kWarning, "6");
  const std::string failedBox = Box("Error", "Controller production master reset failed!      ", "1");
  // Four fills, for pages 0 to 3, then the marker is written and read back.
  const std::vector<int> nvram = {kFill, kFill, kFill, kFill, kWrite, kRead};
  // Two sectors are erased, each followed by a read of its check word; then come two writes and
  // two reads. A wrong marker ends the run after the first of these reads, a wrong check pattern
  // after the second.
  const std::vector<int> flash = {kErase, 0x0107, kErase, 0x0107, kWrite, kWrite, kRead, kRead};
  // Gate and link refusals come before the login, a failed login just beeps, and the controller
  // type is checked after the warning is accepted. A corrupted read returns the inverted byte: 52h
  // arrives as ADh, 5Ah as A5h.
  const std::vector<Case> cases = {
      {.name = "gate with blanks", .operatorName = " XJ ", .transcript = {Box(kTitle, "Function not available at this time!      ", "1")}, .sounds = "none"},
      {.name = "other operator", .operatorName = "AB", .transcript = {Box(kTitle, "Function not available at this time!      ", "1")}, .sounds = "none"},
      {.name = "offline", .status = 1, .transcript = {Box(kTitle, "Controller must be online!      ", "1")}, .sounds = "none"},
      {.name = "wrong password", .password = "KT8171", .sounds = "beep"},
      {.name = "empty password", .password = "", .sounds = "beep"},
      {.name = "cancelled login", .password = std::nullopt, .sounds = "beep"},
      {.name = "No", .confirm = false, .transcript = {Box(kTitle, kWarning, "7")}, .sounds = "none"},
      {.name = "model 1", .model = 1, .transcript = {warned, Box(kTitle, "Function not available for this controller type!      ", "1")}, .sounds = "notify"},
      {.name = "model 2", .model = 2, .transcript = {warned, Box(kTitle, "Function not available for this controller type!      ", "1")}, .sounds = "notify"},
      {.name = "model 3", .model = 3, .transcript = {warned}, .telegrams = nvram, .sounds = "notify ok"},
      {.name = "model 3 marker byte 2 wrong", .model = 3,
       .arrange = [](SimBench& s) { s.ctl.Edit([](auto& st) { st.corruptReadPage = 0; st.corruptReadAddress = 0xB4C7; }); },
       .transcript = {warned, "dialog Initialize NVRam: Initialize Controller. Adr:B4C7h  Expected:52h  Read:ADh -> 1", failedBox},
       .telegrams = nvram, .sounds = "notify error error"},
      {.name = "model 3 fill refused", .model = 3,
       .arrange = [](SimBench& s) { s.ctl.Override(kFill, std::nullopt, 1, 2); },
       .transcript = {warned, "dialog Initialize NVRam: NVRam fill failed! -> 1", failedBox},
       .telegrams = {kFill, kFill, kFill}, .sounds = "notify error error"},
      {.name = "model 4", .model = 4, .transcript = {warned}, .telegrams = flash, .sounds = "notify ok"},
      {.name = "model 4 flash marker byte 2 wrong", .model = 4,
       .arrange = [](SimBench& s) { s.ctl.Edit([](auto& st) { st.corruptReadPage = 0xF0; st.corruptReadAddress = 0xBCC7; }); },
       .transcript = {warned, "dialog Initialize Flash: Initialize Controller. Adr:BCC7h Pg:F0h  Expected:52h  Read:ADh -> 1", failedBox},
       .telegrams = {kErase, 0x0107, kErase, 0x0107, kWrite, kWrite, kRead}, .sounds = "notify error error"},
      {.name = "model 4 check pattern byte 4 wrong", .model = 4,
       .arrange = [](SimBench& s) { s.ctl.Edit([](auto& st) { st.corruptReadPage = 0xF0; st.corruptReadAddress = 0xBFFF; }); },
       .transcript = {warned, "dialog Initialize Flash: Initialize Controller. Adr:BFFFh Pg:F0h  Expected:5Ah  Read:A5h -> 1", failedBox},
       .telegrams = flash, .sounds = "notify error error"},
      {.name = "sector 16 not erased", .model = 4,
       .arrange = [](SimBench& s) { s.ctl.Edit([](auto& st) { st.unerasedSector = 16; }); },
       .transcript = {warned, "dialog Initialize Flash: Flash erase failed!! Sector: 16 -> 1", failedBox},
       .telegrams = {kErase, 0x0107}, .sounds = "notify error error"},
      {.name = "sector 17 erase refused", .model = 4,
       .arrange = [](SimBench& s) { s.ctl.Override(kErase, std::nullopt, 1, 1); },
       .transcript = {warned, "dialog Initialize Flash: Communication error! -> 1", failedBox},
       .telegrams = {kErase, 0x0107, kErase}, .sounds = "notify error error"},
  };

  const auto beep = TonesOf([] { Utl().Snd()->Bip(1); });
  const auto notify = TonesOf([] { Utl().Snd()->Play(Toolbox37::cmia_Notify_); });
  const auto ok = TonesOf([] { Utl().Snd()->Play(Toolbox37::cmia_OK_); });
  const auto error = TonesOf([] { Utl().Snd()->Play(Toolbox37::cmia_Error_); });
  const std::map<std::string, std::vector<std::pair<int32_t, int32_t>>> sounds = {
      {"none", {}}, {"beep", beep}, {"notify", notify}, {"notify ok", Concat({notify, ok})},
      {"notify error error", Concat({notify, error, error})}};

  // Shared by all cases, so a delay caused by a wrong password carries over into the next login.
  AccessFixture access;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimBench sim(c.model);
    // A controller that still holds its old marker and data.
    sim.ctl.SetMemory(0, 0xB000, std::vector<uint8_t>(0x1000, 0x11));
    // These two addresses are the check words of sectors 16 and 17. Old data there makes an erase
    // that did nothing show up in the read that follows.
    sim.ctl.SetMemory(0xF0, 0xB800, {0x12, 0x34});
    sim.ctl.SetMemory(0xF4, 0xB800, {0x12, 0x34});
    // Runs after the memory is filled, so the faults it sets up apply to the finished starting
    // state.
    if (c.arrange) c.arrange(sim);
    auto app = std::make_shared<ResetApp>();
    app->tlg = &sim.tlg;
    app->settings.DefaultOperatorName = c.operatorName;
    app->status = c.status;
    ScopedAppContext appScope(app);
    auto recorded = std::make_shared<sim::RecordingSink>();
    Toolbox37::sound::ScopedSink soundScope(recorded);

    std::vector<Toolbox37::LoginShowing> logins;
    // The responder captures locals of this pass by reference, so the previous one is put back
    // before they go out of scope.
    auto oldLogin = Toolbox37::cls_frmUtil_LoginDialog::SetResponder([&](const Toolbox37::LoginShowing& showing) {
      logins.push_back(showing);
      // The operator waits out what a wrong password of an earlier case left (the dialog refuses OK until then).
      sim.clock->Advance(int64_t{showing.WaitSeconds} * 1'000'000'000);
      // The first value separates Cancel from an empty password, since both send an empty text.
      return Toolbox37::LoginEntry{c.password.has_value(), showing.DefaultUserName, c.password.value_or("")};
    });
    {
      ScriptedOperator op;
      for (const std::string& line : c.transcript) {
        const bool dialog = line.rfind("dialog ", 0) == 0;
        // Drops "dialog " (7 characters) or "box " (4). "box Error: ... -> 1" then gives the key
        // "Error" and the answer 1.
        const std::string rest = line.substr(dialog ? 7 : 4);
        const std::string key = rest.substr(0, rest.find(':'));
        op.Answer(key, std::stoi(line.substr(line.rfind("-> ") + 3)));
      }
      // Set-up ends here, so the telegrams compared below are those of the command.
      sim.Clear();
      ProductionMasterResetCommand command(*access.verifier);
      command.mnuTools_ControllerProductionMasterReset_Click();
      EXPECT_EQ(op.Transcript(), c.transcript);
    }
    Toolbox37::cls_frmUtil_LoginDialog::SetResponder(std::move(oldLogin));

    // An empty transcript means the login itself failed, so it was shown. The text "not available
    // at" matches the gate refusal but not the controller type refusal, which reads "not available
    // for".
    const bool loginShown = c.transcript.empty() || c.transcript[0].find("not available at") == std::string::npos;
    const bool online = c.status == 0;
    if (loginShown && online) {
      // Stops the test here if the count is wrong, because the next lines index the first entry.
      ASSERT_EQ(logins.size(), 1u);
      EXPECT_EQ(logins[0].Caption, "Enter password");
      EXPECT_EQ(logins[0].DefaultUserName, "<not required>");
    } else {
      EXPECT_TRUE(logins.empty());
    }
    EXPECT_EQ(Ids(sim.Sent()), c.telegrams);
    EXPECT_EQ(recorded->Tones(), sounds.at(c.sounds));
    if (c.name == "model 3") {
      // 0xB000 + 0xFF0 is 0xBFF0, inside the last 16 bytes of the filled range and away from the
      // marker near 0xB4C6.
      for (int page = 0; page <= 3; ++page) EXPECT_EQ(sim.ctl.Memory(page, 0xB000 + 0xFF * 16), 0xFF) << page;
      EXPECT_EQ(sim.ctl.Memory(0, 0xB4C6), 0x3E);
      EXPECT_EQ(sim.ctl.Memory(0, 0xB4CA), 0x3C);
      const auto fills = sim.ctl.State().patternFills;
      // Must hold before the loop indexes pages 0 to 3.
      ASSERT_EQ(fills.size(), 4u);
      for (int page = 0; page <= 3; ++page)
        EXPECT_EQ(fills[page], (std::array<uint8_t, 5>{uint8_t(page), 0x00, 0xB0, 16, 0xFF}));
    }
    if (c.name == "model 4") {
      EXPECT_EQ(sim.ctl.State().flashErased, (std::vector<std::array<uint8_t, 2>>{{0, 16}, {0, 17}}));
      // Second marker byte, the one the corrupted marker case reports; the next line checks the
      // first of the four pattern bytes ending at BFFFh.
      EXPECT_EQ(sim.ctl.Memory(0xF0, 0xBCC7), 0x52);
      EXPECT_EQ(sim.ctl.Memory(0xF0, 0xBFFC), 0x5A);
    }
  }
}

TEST(ProductionMasterReset, MissingVerifiersMakeTheCommandUnavailable) {
  // Gate, operator name and password would all be right, so a refusal can come just from the entry
  // left out of the file.
  for (auto [gate, password] : {std::pair{false, true}, std::pair{true, false}, std::pair{false, false}}) {
    AccessFixture access(gate, password);
    SimBench sim(3);
    auto app = std::make_shared<ResetApp>();
    app->tlg = &sim.tlg;
    app->settings.DefaultOperatorName = "XJ";
    ScopedAppContext appScope(app);
    int logins = 0;
    auto oldLogin = Toolbox37::cls_frmUtil_LoginDialog::SetResponder([&](const Toolbox37::LoginShowing&) {
      ++logins;
      return Toolbox37::LoginEntry{true, "", "KT8170"};
    });
    {
      ScriptedOperator op;
      op.Answer(kTitle, mb::mrOK);
      sim.Clear();
      ProductionMasterResetCommand(*access.verifier).mnuTools_ControllerProductionMasterReset_Click();
      ASSERT_EQ(op.Transcript().size(), 1u);
      EXPECT_NE(op.Transcript()[0].find("Function not available at this time!      "), std::string::npos);
    }
    Toolbox37::cls_frmUtil_LoginDialog::SetResponder(std::move(oldLogin));
    // The refusal has to come before the login, even when the password entry is the one missing.
    EXPECT_EQ(logins, 0);
    EXPECT_TRUE(sim.Sent().empty());
  }
}

TEST(ProductionMasterReset, FlashSectorsAndTheirCheckWords) {
  // Sectors 0 to 7 step the page by 4 at C000h (7 gives 1Ch); 8 to 15 step it by 20h at B800h (14
  // gives C0h); 16 to 18 use F0h, F4h and F8h.
  const std::vector<std::pair<int32_t, std::array<int32_t, 2>>> table = {
      {0, {0x00, 0xC000}}, {1, {0x04, 0xC000}}, {7, {0x1C, 0xC000}}, {8, {0x00, 0xB800}}, {9, {0x20, 0xB800}},
      {14, {0xC0, 0xB800}}, {15, {0xE0, 0xB800}}, {16, {0xF0, 0xB800}}, {17, {0xF4, 0xB800}}, {18, {0xF8, 0xB800}}};
  for (const auto& [sector, where] : table) EXPECT_EQ(detail::FlashSectorCheckWord(sector), where) << sector;
  // The nearest values outside 0 to 18.
  for (int32_t bad : {-1, 19}) {
    EXPECT_TRUE(Raises([&] { detail::FlashSectorCheckWord(bad); }, 20000, std::nullopt, "sw-err"));
  }

  // Against the controller: erased, left as it was, a refused erase, a refused read; the wait is the tester's.
  AccessFixture access;
  SimBench sim(4);
  auto app = std::make_shared<ResetApp>();
  app->tlg = &sim.tlg;
  ScopedAppContext appScope(app);
  ProductionMasterResetCommand command(*access.verifier);
  using Access = testsupport::ProductionMasterResetAccess;
  for (const auto& [sector, where] : table) {
    // Zeroes in the check word first, so a result of 0 depends on the erase having taken place.
    sim.ctl.SetMemory(where[0], where[1], {0x00, 0x00});
    const int64_t before = sim.clock->Peek();
    EXPECT_EQ(Access::EraseFlashSector(command, sector), 0) << sector;
    // At least three seconds must pass on the simulated clock, which the test reads without
    // waiting in real time.
    EXPECT_GE(sim.clock->Peek() - before, 3'000'000'000) << sector;
  }
  sim.ctl.Edit([](auto& s) { s.unerasedSector = 5; });
  // Page 14h is sector 5 times 4, so this puts data in the check word of the sector that will stay
  // unerased.
  sim.ctl.SetMemory(0x14, 0xC000, {0x00, 0x00});
  EXPECT_EQ(Access::EraseFlashSector(command, 5), 1);
  sim.ctl.Override(kErase, std::nullopt);
  // Code 2 keeps a failed telegram apart from code 1, a sector that answered but still held data.
  EXPECT_EQ(Access::EraseFlashSector(command, 16), 2);
  sim.ctl.Override(kRead, std::nullopt);
  EXPECT_EQ(Access::EraseFlashSector(command, 16), 2);
}

}  // namespace
}  // namespace RZ5KTest
