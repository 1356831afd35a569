#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>

#include "BoxRecorder.h"
#include "FileTestSupport.h"
#include "sim/RecordingSink.h"
#include "toolbox/core/Bell.h"
#include "toolbox/core/Error.h"
#include "toolbox/core/Helper.h"
#include "toolbox/core/Hooks.h"
#include "toolbox/core/LibState.h"
#include "toolbox/core/TimeSource.h"
#include "toolbox/core/ToneSink.h"
#include "toolbox/core/Utl.h"
#include "toolbox/core/clsUtil__Sound.h"

using Toolbox37::testsupport::Raises;

using namespace Toolbox37;
using Tones = std::vector<std::pair<int32_t, int32_t>>;

namespace {

// A minimal PCM wave: 16-bit mono at 8000 Hz, `frames` samples of silence.
std::vector<uint8_t> MakeWave(uint32_t frames, uint16_t bits = 16, uint16_t tag = 1) {
  std::vector<uint8_t> w;
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) w.push_back(uint8_t(v >> (8 * i)));
  };
  auto put16 = [&](uint16_t v) {
    w.push_back(uint8_t(v));
    w.push_back(uint8_t(v >> 8));
  };
  auto tag4 = [&](const char* t) {
    for (int i = 0; i < 4; ++i) w.push_back(uint8_t(t[i]));
  };
  uint16_t align = bits / 8;
  uint32_t dataBytes = frames * align;
  tag4("RIFF");
  put32(4 + 8 + 16 + 8 + dataBytes);
  tag4("WAVE");
  tag4("fmt ");
  put32(16);
  put16(tag);
  put16(1);
  put32(8000);
  put32(8000 * align);
  put16(align);
  put16(bits);
  tag4("data");
  put32(dataBytes);
  w.resize(w.size() + dataBytes, 0);
  return w;
}

class WaveApp : public SimpleAppObject {
 public:
  WaveApp() : SimpleAppObject("/opt/app", "App", "App", 1, 0, 0) {}
  std::optional<std::vector<uint8_t>> Resource(std::string_view type, std::string_view id) const override {
    if (type == "wave" && id == "sound136") return MakeWave(800);
    if (type == "wave" && id == "7") return MakeWave(80);
    if (type == "wave" && id == "broken") return std::vector<uint8_t>{'R', 'I', 'F', 'F'};
    return std::nullopt;
  }
};

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override { detail::LibState::Get().ResetForTests(); }
  void TearDown() override { detail::LibState::Get().ResetForTests(); }
  clsUtil__Sound Fresh() { return clsUtil__Sound(detail::InternalAccess::Key()); }

  std::shared_ptr<VirtualTimeSource> clock_ = std::make_shared<VirtualTimeSource>(0, 1000);
  ScopedClock scopedClock_{clock_};
  std::shared_ptr<sim::RecordingSink> sink_ = std::make_shared<sim::RecordingSink>();
  sound::ScopedSink scopedSink_{sink_};
  testsupport::BoxRecorder recorder_;
};

}  // namespace

TEST_F(SoundTest, BipSoundsTheStoredToneOrStoresANewOne) {
  auto snd = Fresh();
  snd.Bip();
  EXPECT_EQ(sink_->Tones(), (Tones{{760, 13}}));
  snd.Bip(0);
  snd.Bip(-3);
  EXPECT_EQ(sink_->Tones().size(), 1u);

  sink_->Clear();
  snd.Bip(1000, 50);  // stores, sounds nothing
  EXPECT_TRUE(sink_->Tones().empty());
  snd.Bip(2);
  EXPECT_EQ(sink_->Tones(), (Tones{{1000, 50}, {1000, 50}}));

  // Each object keeps its own tone: a fresh one starts again from 760 Hz.
  sink_->Clear();
  auto other = Fresh();
  other.Bip();
  EXPECT_EQ(sink_->Tones(), (Tones{{760, 13}}));
}

TEST_F(SoundTest, BipSkipsTheRangeCheckOfSoundButNotTheKernelLimit) {
  auto snd = Fresh();
  // 20 Hz is below what Sound accepts and below what the kernel's Beep accepts: silence either way.
  snd.Bip(20, 100);
  snd.Bip(1);
  // A negative stored duration sounds nothing instead of blocking for days.
  snd.Bip(500, -1);
  snd.Bip(1);
  EXPECT_TRUE(sink_->Tones().empty());
  // 37.5 Hz rounds to 38 (half to even) and sounds.
  snd.Sound(37.5f, 10);
  EXPECT_EQ(sink_->Tones(), (Tones{{38, 10}}));
}

TEST_F(SoundTest, SoundRangeAndZeroDuration) {
  auto snd = Fresh();
  struct Case {
    float f;
    int32_t ms;
    bool sounds;
  } cases[] = {{20, 100, false}, {36.9f, 100, false}, {37, 100, true},    {32767, 5, true},
               {32768, 5, false}, {1000, 0, false},   {-440, 100, false}, {440.5f, 7, true}};
  for (const auto& c : cases) {
    sink_->Clear();
    snd.Sound(c.f, c.ms);
    EXPECT_EQ(sink_->Tones().size(), c.sounds ? 1u : 0u) << c.f << " Hz " << c.ms << " ms";
  }
  EXPECT_EQ(sink_->Tones(), (Tones{{440, 7}}));  // 440.5 rounds to the even 440
}

TEST_F(SoundTest, PlayPatterns) {
  auto snd = Fresh();
  struct Case {
    int32_t id;
    Tones tones;
  } cases[] = {
      {cmia_PlayList_, {}},
      {cmia_Error_, {{66, 500}}},
      {cmia_OK_, {{1000, 40}, {1500, 40}}},
      {cmia_Notify_, {{4000, 40}}},
      {cmia_Attention_, {{300, 200}, {450, 250}}},
      {cmia_Alert_, {{333, 300}, {666, 300}, {333, 300}, {666, 300}, {333, 300}}},
  };
  for (const auto& c : cases) {
    sink_->Clear();
    snd.Play(c.id);
    EXPECT_EQ(sink_->Tones(), c.tones) << "pattern " << c.id;
  }
  EXPECT_TRUE(recorder_.boxes.empty());
}

TEST_F(SoundTest, OkPatternPausesATenthOfASecondBetweenItsTones) {
  auto snd = Fresh();
  snd.Play(cmia_OK_);
  auto ev = sink_->Events();
  ASSERT_EQ(ev.size(), 2u);
  int64_t gap = ev[1].StartNs - (ev[0].StartNs + 40 * 1000000LL);
  EXPECT_GE(gap, 100000000);
  EXPECT_LT(gap, 102000000);  // the millisecond wait ends at the first whole millisecond past the target
}

TEST_F(SoundTest, PlayListFollowsThePatternInPairs) {
  auto snd = Fresh();
  Variant list{VariantArray{vbVariant, 1, {Variant(440), Variant(100), Variant("880"), Variant(100.4)}}};
  snd.Play(cmia_Notify_, list);
  EXPECT_EQ(sink_->Tones(), (Tones{{4000, 40}, {440, 100}, {880, 100}}));
}

TEST_F(SoundTest, UnknownPatternShowsTheBoxAndStillPlaysTheList) {
  auto snd = Fresh();
  for (int32_t id : {6, -1}) {
    sink_->Clear();
    recorder_.boxes.clear();
    Variant list{VariantArray{vbVariant, 0, {Variant(440), Variant(100)}}};
    snd.Play(id, list);
    ASSERT_EQ(recorder_.boxes.size(), 1u);
    EXPECT_EQ(recorder_.boxes[0].Text, "sw-err");
    EXPECT_EQ(recorder_.boxes[0].Title, "Sub Snd");
    EXPECT_EQ(recorder_.boxes[0].Style, hooks::mbOKOnly);
    EXPECT_EQ(sink_->Tones(), (Tones{{440, 100}}));
  }
}

TEST_F(SoundTest, OddListFailsAtTheLastElementAfterTheCompletePairs) {
  auto snd = Fresh();
  Variant list{VariantArray{vbVariant, 0, {Variant(440), Variant(100), Variant(880)}}};
  EXPECT_TRUE(Raises([&] { snd.Play(cmia_PlayList_, list); }, errSubscriptOutOfRange, "Play"));
  EXPECT_EQ(sink_->Tones(), (Tones{{440, 100}}));
}

TEST_F(SoundTest, PlayWaveResFindsTheClientsResourceAndFallsBackToTheStandardBeep) {
  auto snd = Fresh();
  // Without a client global object.
  EXPECT_TRUE(Raises([&] { snd.PlayWaveRes("wave", Variant("sound136")); }, errObjectNotSet, "PlayWaveRes"));
  detail::LibState::Get().ClientGlobalObject = std::make_shared<SimpleClientGlobal>(std::make_shared<WaveApp>());

  snd.PlayWaveRes("wave", Variant("sound136"), cprd_Async_);
  snd.PlayWaveRes("wave", Variant(int16_t(7)));  // a numeric id
  auto ev = sink_->Events();
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].What, sim::RecordingSink::WaveEvent);
  EXPECT_EQ(ev[0].Flags, cprd_Async_ | 6);  // in memory, no default sound
  EXPECT_EQ(ev[1].Flags, 6);
  EXPECT_EQ(ev[1].Bytes, MakeWave(80).size());

  sink_->Clear();
  snd.PlayWaveRes("wave", Variant("broken"));
  EXPECT_EQ(sink_->Count(sim::RecordingSink::StandardBeepEvent), 1u);
  sink_->FailWaves(true);
  snd.PlayWaveRes("wave", Variant("sound136"));
  EXPECT_EQ(sink_->Count(sim::RecordingSink::StandardBeepEvent), 2u);
  EXPECT_EQ(sink_->Count(sim::RecordingSink::WaveEvent), 0u);

  EXPECT_TRUE(Raises([&] { snd.PlayWaveRes("wave", Variant("nothere")); }, 326, "PlayWaveRes",
                     "Resource with identifier 'nothere' not found"));
}

TEST(WaveParse, AcceptsPcmAndRejectsTheRest) {
  sound::WaveInfo info;
  ASSERT_TRUE(sound::ParseWave(MakeWave(8000), info));
  EXPECT_EQ(info.Channels, 1);
  EXPECT_EQ(info.SampleRate, 8000);
  EXPECT_EQ(info.BitsPerSample, 16);
  EXPECT_EQ(info.DataSize, 16000u);
  EXPECT_EQ(info.DurationNs(), 1000000000);
  EXPECT_TRUE(sound::ParseWave(MakeWave(10, 8), info));
  EXPECT_TRUE(sound::ParseWave(MakeWave(10, 32, 3), info));   // float
  EXPECT_FALSE(sound::ParseWave(MakeWave(10, 12), info));     // odd sample size
  EXPECT_FALSE(sound::ParseWave(MakeWave(10, 16, 2), info));  // compressed (ADPCM)
  auto truncated = MakeWave(100);
  truncated.resize(30);  // cut inside the format chunk: no data chunk
  EXPECT_FALSE(sound::ParseWave(truncated, info));
  auto shortData = MakeWave(100);
  shortData.resize(shortData.size() - 51);  // the data chunk claims more than the file holds
  ASSERT_TRUE(sound::ParseWave(shortData, info));
  EXPECT_EQ(info.DataSize, 148u);  // whole frames of what is there
  EXPECT_FALSE(sound::ParseWave({}, info));
}

TEST(SilentSink, TakesTheToneTimeOnTheClock) {
  auto clock = std::make_shared<VirtualTimeSource>(0, 0);
  ScopedClock scoped(clock);
  sound::SilentSink sink;
  sink.Tone(440, 250);
  EXPECT_EQ(clock->Peek(), 250000000);
  EXPECT_TRUE(sink.PlayWave(std::make_shared<std::vector<uint8_t>>(MakeWave(4000)), 0));
  EXPECT_EQ(clock->Peek(), 750000000);  // a synchronous wave of half a second
  EXPECT_TRUE(sink.PlayWave(std::make_shared<std::vector<uint8_t>>(MakeWave(4000)), sound::wfAsync));
  EXPECT_EQ(clock->Peek(), 750000000);
  EXPECT_FALSE(sink.PlayWave(std::make_shared<std::vector<uint8_t>>(), 0));
}

// Without a sound device the beep still reaches the operator: the window system's bell rings for each tone. The bell
// sounds about 100 ms whatever the tone, so the bells of a counted beep are spaced: each starts 250 ms after the one
// before (a tone as long as that waits for nothing), and 1, 2 and 3 beeps sound different.
TEST(BellSink, AMachineWithoutASoundDeviceRingsTheWindowSystemsBellOnceForEachBeep) {
  auto clock = std::make_shared<VirtualTimeSource>(0, 0);
  ScopedClock scoped(clock);
  std::vector<int64_t> ringsMs;
  auto previous = hooks::SetBellHandler([&] { ringsMs.push_back(clock->Peek() / 1000000); });
  {
    sound::ScopedSink noDevice(sound::detail::SystemSinkFor("toolbox37-no-such-playback-device"));
    clsUtil__Sound snd(detail::InternalAccess::Key());
    snd.Bip(3);  // the stored tone: 13 ms
    EXPECT_EQ(ringsMs, (std::vector<int64_t>{0, 250, 500}));
    EXPECT_EQ(clock->Peek(), 513000000);  // each tone still takes its 13 ms

    clock->Advance(1000000000);  // a second later
    ringsMs.clear();
    snd.Bip(2);
    sound::Sink().StandardBeep();
    EXPECT_EQ(ringsMs, (std::vector<int64_t>{1513, 1763, 2013}));

    ringsMs.clear();
    snd.Sound(440, 300);  // longer than the spacing: the next bell waits for nothing more
    snd.Sound(440, 300);
    EXPECT_EQ(ringsMs, (std::vector<int64_t>{2263, 2563}));

    ringsMs.clear();
    sound::Beep(20, 100);  // a tone the kernel's Beep would not sound rings nothing either
    EXPECT_TRUE(ringsMs.empty());
  }
  hooks::SetBellHandler(previous);
}

TEST_F(SoundTest, StartUpChecksBeep) {
  // No performance counter: three beeps, then the warning.
  clock_->SetPerformanceCounter(10000000, false);  // a frequency, but every counter reading fails
  Utl utl;
  std::vector<size_t> tonesAtBox;
  hooks::SetMsgBoxHandler([&](const hooks::MsgBoxRequest& r) {
    recorder_.boxes.push_back(r);
    tonesAtBox.push_back(sink_->Tones().size());
    return hooks::mrOK;
  });
  utl.Initialize_OtherClient("", true, false);
  ASSERT_EQ(recorder_.boxes.size(), 1u);
  EXPECT_EQ(recorder_.boxes[0].Title, "WARNING - Hardware Check");
  EXPECT_EQ(tonesAtBox, (std::vector<size_t>{3}));

  // One beep of its own, then three before the removal's question (answered OK here, which is not Yes).
  sink_->Clear();
  tonesAtBox.clear();
  utl.xRemovePortIOSysDriver();
  EXPECT_EQ(sink_->Tones().size(), 4u);
  EXPECT_EQ(tonesAtBox, (std::vector<size_t>{4}));
}

TEST(AlsaSink, TonesAndWavesThroughTheDefaultDevice) {
  // A default device that writes what it plays into a file.
  QTemporaryDir dir;
  QString out = dir.filePath("played.raw");
  QString conf = dir.filePath("alsa.conf");
  QFile f(conf);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(("pcm.!default { type file slave.pcm { type null } file \"" + out + "\" format \"raw\" }\n").toUtf8());
  f.close();
  setenv("ALSA_CONFIG_PATH", conf.toUtf8().constData(), 1);
  {
    sound::ScopedSink system(nullptr);  // the system sink is chosen on first use
    sound::Beep(440, 50);
    EXPECT_EQ(QFileInfo(out).size(), 44100 / 20 * 2);  // 50 ms of 16-bit mono samples
    auto wave = std::make_shared<const std::vector<uint8_t>>(MakeWave(800));
    EXPECT_TRUE(sound::Sink().PlayWave(wave, sound::wfMemory));
    EXPECT_FALSE(sound::Sink().PlayWave(std::make_shared<const std::vector<uint8_t>>(), 0));
    EXPECT_TRUE(sound::Sink().PlayWave(wave, sound::wfLoop));  // plays on until stopped
    EXPECT_FALSE(sound::Sink().PlayWave(wave, sound::wfAsync | sound::wfNoStop));
    sound::Sink().StopWave();
    EXPECT_TRUE(sound::Sink().PlayWave(wave, sound::wfAsync | sound::wfNoStop));
    sound::Sink().StopWave();
  }
  unsetenv("ALSA_CONFIG_PATH");
}
