// The program's wave resources through its own application object, as the utility library finds them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/RecordingSink.h"
#include "tester/common/TesterUtl.h"
#include "tester/engine/WarningSound.h"
#include "tester/shell/ShellApp.h"
#include "toolbox/core/ToneSink.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Sound.h"

namespace RZ5KTest {
namespace {

TEST(ProgramResources, TheWelcomeChimeAndTheWarningWaveAreTheProgramsWaves) {
  struct Case {
    const char* type;
    const char* id;
    std::vector<uint8_t> bytes;  // empty: not a resource of the program
  };
  const Case cases[] = {
      {"wave", "sound136", WarningSoundWave()}, {"WAVE", "SOUND136", WarningSoundWave()},
      {"Wave", "Sound136", WarningSoundWave()}, {"WAVE", "SOUND25", WelcomeWave()},
      {"wave", "sound25", WelcomeWave()},       {"WAVE", "SOUND137", {}},
      {"BITMAP", "SOUND136", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.id);
    const auto found = ShellGlobal()->App()->Resource(c.type, c.id);
    EXPECT_EQ(found.has_value(), !c.bytes.empty());
    if (found) {
      EXPECT_EQ(*found, c.bytes);
    }
  }
}

// The warning of the high-voltage banner and of the high power warning plays the wave, then the attention tones.
TEST(ProgramResources, TheWarningPlaysTheProgramsWave) {
  auto sounds = std::make_shared<sim::RecordingSink>();
  Toolbox37::sound::ScopedSink scoped{sounds};
  Utl().Initialize_HostProgram(ShellGlobal(), true, false, false);
  PlayWarningSounds();
  ASSERT_EQ(sounds->Count(sim::RecordingSink::WaveEvent), 1u);
  const auto events = sounds->Events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().What, sim::RecordingSink::WaveEvent);
  EXPECT_EQ(events.front().Bytes, WarningSoundWave().size());
  EXPECT_NE(events.front().Flags & Toolbox37::cprd_Async_, 0);
  EXPECT_GT(events.size(), 1u);  // the attention tones after it
}

}  // namespace
}  // namespace RZ5KTest
