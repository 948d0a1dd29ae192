#include "engine/audio/audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/sound_bank.h"
#include "engine/audio/voice_mixer.h"
#include "engine/core/engine.h"

namespace engine {
namespace {

// Effects of known lengths, and a short piece of music.
constexpr const char* kSounds = R"([blip]
freq = 900
sustain = 0.3
decay = 0.2
[tone]
wave = "sine"
sustain = 1.0
decay = 0
[long]
wave = "triangle"
sustain = 20.0
[theme]
kind = "music"
tempo = 120
[[theme.voice]]
notes = ["C4 . E4 G4"]
)";

const SoundRef kBlip("blip"), kTone("tone"), kLong("long"), kTheme("theme");

// Chooses SDL's audio driver for one open, then puts the variable back as the test run had it.
class DriverOverride {
 public:
  explicit DriverOverride(const char* driver) {
    if (const char* was = std::getenv("SDL_AUDIODRIVER")) {
      saved_ = was;
      had_ = true;
    }
    setenv("SDL_AUDIODRIVER", driver, 1);
  }
  ~DriverOverride() {
    if (had_) setenv("SDL_AUDIODRIVER", saved_.c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
  }

 private:
  std::string saved_;
  bool had_ = false;
};

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bank.load_text(kSounds, "t.toml");
    audio.set_bank(&bank);
    engine.set_service<Audio>(&audio);
  }

  AudioSource& source(SoundRef clip, bool loop = false) {
    AudioSource& s = engine.create_object("speaker").add_component<AudioSource>();
    s.clip = clip;
    s.loop = loop;
    return s;
  }

  // The bank and the service outlive the engine: its teardown stops voices through them.
  SoundBank bank;
  Audio audio;
  Engine engine;
  LogCapture log{engine.log()};
};

TEST_F(AudioTest, WithoutADeviceItSaysSoOnceAndPlaysOnSilently) {
  {
    DriverOverride no_such_driver("nonexistent");
    audio.open(false, &engine.log());
  }
  EXPECT_TRUE(audio.silent());
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].level, LogLevel::warning);
  const std::string& line = log.entries()[0].message;
  EXPECT_TRUE(line.starts_with("audio: SDL audio did not start")) << line;
  EXPECT_TRUE(line.ends_with("; the game runs on silent")) << line;

  const VoiceId v = audio.play(kBlip);
  EXPECT_TRUE(audio.is_playing(v));
  audio.update(0.6);
  EXPECT_FALSE(audio.is_playing(v));
  EXPECT_EQ(log.entries().size(), 1u);
}

TEST_F(AudioTest, SilentVoicesLastTheirClipsLengthAndLoopsUntilStopped) {
  audio.open(true, &engine.log());
  EXPECT_TRUE(log.entries().empty());  // silent by request is nothing to report
  const VoiceId blip = audio.play(kBlip);  // 0.5 s
  const VoiceId tone = audio.play(kTone);  // 1.0 s
  const VoiceId theme = audio.play(kTheme, 0.6f, true);
  EXPECT_NE(blip, tone);
  audio.update(0.45);
  EXPECT_TRUE(audio.is_playing(blip));
  audio.update(0.1);
  EXPECT_FALSE(audio.is_playing(blip));
  EXPECT_TRUE(audio.is_playing(tone));
  audio.update(0.5);
  EXPECT_FALSE(audio.is_playing(tone));
  audio.update(100.0);
  EXPECT_TRUE(audio.is_playing(theme));
  EXPECT_EQ(audio.voice_count(), 1);
  audio.stop(theme);
  EXPECT_FALSE(audio.is_playing(theme));
  EXPECT_FALSE(audio.is_playing(0));
}

// Headless, nobody hears a thing: sounds play by their lengths alone, as long as with their samples,
// music at once, and the bank makes none of them; a clip asked of the bank itself is still made.
TEST_F(AudioTest, ARunNobodyHearsTimesItsVoicesByLengthAndMakesNoSound) {
  audio.open(true, &engine.log());
  audio.set_lengths_only(true);
  const VoiceId blip = audio.play(kBlip);  // 0.5 s
  const VoiceId theme = audio.play(kTheme, 0.6f, true);
  EXPECT_EQ(audio.play(SoundRef("nothing")), 0u);
  audio.update(0.45);
  EXPECT_TRUE(audio.is_playing(blip));
  audio.update(0.1);
  EXPECT_FALSE(audio.is_playing(blip));
  EXPECT_TRUE(audio.is_playing(theme));
  for (SoundRef s : {kBlip, kTone, kLong, kTheme}) EXPECT_EQ(bank.made_clip(s), nullptr) << s.name();
  EXPECT_EQ(log.entries().size(), 1u);  // the unknown sound, named
  const Clip* tone = bank.clip("tone");
  ASSERT_NE(tone, nullptr);
  EXPECT_EQ(tone->samples.size(), tone->length);
}

TEST_F(AudioTest, ThePauseHoldsEveryVoiceAndSoundsStartedInItWait) {
  const VoiceId before = audio.play(kBlip);
  audio.update(0.3);
  audio.set_paused(true);
  const VoiceId during = audio.play(kBlip);
  audio.update(50.0);
  EXPECT_TRUE(audio.is_playing(before));
  EXPECT_TRUE(audio.is_playing(during));
  audio.set_paused(false);
  audio.update(0.25);
  EXPECT_FALSE(audio.is_playing(before));  // 0.3 + 0.25 s of its 0.5
  EXPECT_TRUE(audio.is_playing(during));
  audio.update(0.3);
  EXPECT_FALSE(audio.is_playing(during));
}

TEST_F(AudioTest, WhenAllVoicesAreBusyTheOldestOneShotMakesWay) {
  const VoiceId music = audio.play(kTheme, 0.6f, true);
  std::vector<VoiceId> shots;
  for (int i = 0; i < Audio::kMaxVoices; ++i) shots.push_back(audio.play(kLong));
  EXPECT_EQ(audio.voice_count(), Audio::kMaxVoices);
  EXPECT_TRUE(audio.is_playing(music));
  EXPECT_FALSE(audio.is_playing(shots[0]));
  EXPECT_TRUE(audio.is_playing(shots[1]));
  EXPECT_TRUE(audio.is_playing(shots.back()));
}

// Music not made yet does not hold up the frame that asks for it: its voice counts as playing at
// once and sounds from the first update after the bank has made it; one stopped meanwhile never does.
TEST_F(AudioTest, MusicNotMadeYetStartsOnceMadeAndCountsAsPlayingMeanwhile) {
  auto owned = std::make_unique<VoiceMixer>();
  VoiceMixer& mixer = *owned;
  audio.use_backend(std::move(owned));
  const VoiceId dropped = audio.play(kTheme, 1.0f, true);
  const VoiceId theme = audio.play(kTheme, 1.0f, true);
  EXPECT_TRUE(audio.is_playing(theme));
  EXPECT_EQ(audio.voice_count(), 2);
  audio.stop(dropped);
  bank.wait();
  ASSERT_NE(bank.made_clip(kTheme), nullptr);
  audio.update(0.0);
  EXPECT_TRUE(mixer.is_playing(theme));
  EXPECT_FALSE(mixer.is_playing(dropped));
  std::vector<int16_t> out(2000);
  mixer.mix(out.data(), 1000);
  EXPECT_NE(*std::max_element(out.begin(), out.end()), 0);
  // An effect is made on the spot and plays at once.
  const VoiceId blip = audio.play(kBlip);
  EXPECT_TRUE(mixer.is_playing(blip));
}

TEST_F(AudioTest, EveryClipAskedForIsRecordedAndAnUnknownOneLoggedOnce) {
  audio.open(true, &engine.log());
  audio.record = true;
  audio.play(kBlip);
  EXPECT_EQ(audio.play(SoundRef("missing")), 0u);
  EXPECT_EQ(audio.play(SoundRef("missing")), 0u);
  audio.play(SoundRef());  // no clip: nothing asked for
  EXPECT_EQ(audio.played, (std::vector<SoundRef>{kBlip, SoundRef("missing"), SoundRef("missing")}));
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].message, "audio: no sound named \"missing\"");
}

// The real mixer on SDL's dummy driver: the device path (format conversion, channels, pause) runs
// for real, though nothing is heard.
TEST_F(AudioTest, TheMixerPlaysStopsPausesAndStealsOnARealDevice) {
  {
    DriverOverride dummy("dummy");
    audio.open(false, &engine.log());
  }
  if (audio.silent()) GTEST_SKIP() << "no dummy audio driver: " << log.lines().at(0);
  EXPECT_TRUE(log.entries().empty());
  const VoiceId music = audio.play(kTheme, 0.6f, true);
  const VoiceId a = audio.play(kLong, 0.5f, false, -0.7f);
  EXPECT_TRUE(audio.is_playing(music));
  EXPECT_TRUE(audio.is_playing(a));
  audio.set_master_volume(0.5f);
  audio.set_volume(a, 0.2f);
  audio.stop(a);
  EXPECT_FALSE(audio.is_playing(a));

  audio.set_paused(true);
  const VoiceId held = audio.play(kLong);
  audio.update(0.016);
  EXPECT_TRUE(audio.is_playing(held));
  EXPECT_TRUE(audio.is_playing(music));
  audio.set_paused(false);
  EXPECT_TRUE(audio.is_playing(held));

  std::vector<VoiceId> shots{held};
  for (int i = 1; i < Audio::kMaxVoices; ++i) shots.push_back(audio.play(kLong));
  EXPECT_TRUE(audio.is_playing(music));
  EXPECT_FALSE(audio.is_playing(shots[0]));
  EXPECT_TRUE(audio.is_playing(shots.back()));
  audio.stop_all();
  EXPECT_EQ(audio.voice_count(), 0);
  audio.set_bank(nullptr);
}

// The window opens its device after its first frame: the menu's tune, begun on the silent back end,
// goes on on the device, paused if the game was; the one-shots of that moment are let go. Without a
// device it says so and everything plays on silently.
TEST_F(AudioTest, ADeviceOpenedLateTakesOverTheLoops) {
  audio.open(true, &engine.log());
  const VoiceId music = audio.play(kTheme, 0.6f, true);
  const VoiceId shot = audio.play(kLong);
  {
    DriverOverride no_such_driver("nonexistent");
    audio.open_device_keeping_loops(&engine.log());
  }
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_TRUE(log.entries()[0].message.ends_with("; the game runs on silent")) << log.entries()[0].message;
  EXPECT_TRUE(audio.is_playing(music));
  EXPECT_TRUE(audio.is_playing(shot));

  audio.set_paused(true);
  {
    DriverOverride dummy("dummy");
    audio.open_device_keeping_loops(&engine.log());
  }
  if (audio.silent()) GTEST_SKIP() << "no dummy audio driver: " << log.lines().back();
  EXPECT_TRUE(audio.is_playing(music));
  EXPECT_FALSE(audio.is_playing(shot));
  EXPECT_EQ(audio.voice_count(), 1);
  audio.set_paused(false);
  EXPECT_TRUE(audio.is_playing(music));
  audio.stop_all();
  audio.set_bank(nullptr);
}

// The window opens its device in the background, so no frame waits for it. Meanwhile sounds play
// on the silent back end and keep their time; the first update after the device is ready moves the
// music onto it (paused if the game was) and lets the one-shots of that moment go. No device: one
// warning, and everything plays on. A service dropped while its device opens waits for it and goes.
TEST_F(AudioTest, ADeviceOpenedInTheBackgroundTakesOverWhenReadyAndNeverHoldsAFrame) {
  const auto settle = [this] {
    while (audio.opening_device()) {
      audio.update(0.0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  audio.open(true, &engine.log());
  const VoiceId music = audio.play(kTheme, 0.6f, true);
  {
    DriverOverride no_such_driver("nonexistent");
    audio.open_device_in_background(&engine.log());
    const VoiceId early = audio.play(kBlip);
    EXPECT_TRUE(audio.is_playing(early));
    settle();
  }
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_TRUE(log.entries()[0].message.ends_with("; the game runs on silent")) << log.entries()[0].message;
  EXPECT_TRUE(audio.silent());
  EXPECT_TRUE(audio.is_playing(music));

  VoiceId shot = 0;
  audio.set_paused(true);
  {
    DriverOverride dummy("dummy");
    audio.open_device_in_background(&engine.log());
    audio.open_device_in_background(&engine.log());  // asked again while opening: the one opening stands
    shot = audio.play(kLong);
    settle();
  }
  if (audio.silent()) GTEST_SKIP() << "no dummy audio driver: " << log.lines().back();
  EXPECT_EQ(log.entries().size(), 1u);
  EXPECT_TRUE(audio.is_playing(music));
  EXPECT_FALSE(audio.is_playing(shot));
  EXPECT_EQ(audio.voice_count(), 1);
  audio.set_paused(false);
  EXPECT_TRUE(audio.is_playing(music));
  const VoiceId later = audio.play(kBlip);
  EXPECT_TRUE(audio.is_playing(later));
  audio.stop_all();
  {
    DriverOverride dummy("dummy");
    Audio dropped;
    dropped.open_device_in_background(&engine.log());
    dropped.play(kBlip);
  }
  audio.set_bank(nullptr);
}

// Music wanted later (a boss's tune) is made ahead when asked, except in a run nobody hears, which
// never synthesises anything.
TEST_F(AudioTest, MusicPreparedAheadIsMadeOnlyWhereItWillBeHeard) {
  Audio unheard;
  unheard.set_bank(&bank);
  unheard.set_lengths_only(true);
  unheard.prepare(kTheme);
  bank.wait();
  EXPECT_EQ(bank.made_clip(kTheme), nullptr);
  audio.prepare(kBlip);  // an effect: nothing to make ahead
  audio.prepare(kTheme);
  bank.wait();
  EXPECT_EQ(bank.made_clip(kBlip), nullptr);
  ASSERT_NE(bank.made_clip(kTheme), nullptr);
  EXPECT_EQ(bank.made_clip(kTheme)->samples.size(), bank.outline(kTheme)->length);
  unheard.set_bank(nullptr);
}

TEST_F(AudioTest, PlayRestartsAndStopEndsTheSourcesOwnVoiceOnly) {
  AudioSource& s = source(kTone);
  s.play();
  audio.update(0.6);
  s.play();  // from the top: a whole second again
  EXPECT_EQ(audio.voice_count(), 1);
  audio.update(0.6);
  EXPECT_TRUE(s.is_playing());
  s.play_one_shot(kBlip);
  s.play_one_shot(kBlip, 0.5f);  // one-shots overlap
  EXPECT_EQ(audio.voice_count(), 3);
  s.stop();
  EXPECT_FALSE(s.is_playing());
  EXPECT_EQ(audio.voice_count(), 2);
}

TEST_F(AudioTest, ASourceGoneOrDisabledStopsItsVoiceWhileOneShotsPlayOut) {
  AudioSource& hum = source(kTheme, true);
  AudioSource& other = source(kTheme, true);
  hum.play();
  other.play();
  hum.play_one_shot(kTone);
  other.set_enabled(false);
  EXPECT_FALSE(other.is_playing());
  engine.destroy(hum.game_object());
  engine.frame(0.016);
  EXPECT_EQ(audio.voice_count(), 1);  // the one-shot
  audio.update(1.1);
  EXPECT_EQ(audio.voice_count(), 0);
}

TEST_F(AudioTest, APositionalOneShotOutlivesTheObjectThatAskedForIt) {
  GameObject& enemy = engine.create_object("enemy");
  enemy.set_position(vec3(12.0f, 3.0f, 0.0f));
  AudioSource::play_clip_at_point(engine, kTone, enemy.position());
  engine.destroy(enemy);
  engine.frame(0.016);
  audio.update(0.5);
  EXPECT_EQ(audio.voice_count(), 1);
  audio.update(0.6);
  EXPECT_EQ(audio.voice_count(), 0);
}

TEST_F(AudioTest, APlayOnAwakeSourceStartsWithItsObjectAndAgainWhenShownAgain) {
  AudioSource& s = source(kTheme, true);
  s.play_on_awake = true;
  EXPECT_FALSE(s.is_playing());
  engine.frame(0.016);
  EXPECT_TRUE(s.is_playing());
  s.game_object().set_active(false);
  EXPECT_FALSE(s.is_playing());
  s.game_object().set_active(true);
  EXPECT_TRUE(s.is_playing());
  EXPECT_EQ(audio.voice_count(), 1);
}

TEST_F(AudioTest, AnEngineTornDownAfterItsServiceLeavesTheServiceAlone) {
  auto other = std::make_unique<Engine>();
  auto gone = std::make_unique<Audio>();
  gone->set_bank(&bank);
  other->set_service<Audio>(gone.get());
  AudioSource& s = other->create_object("speaker").add_component<AudioSource>();
  s.clip = kTheme;
  s.loop = true;
  s.play();
  EXPECT_TRUE(s.is_playing());
  gone.reset();
  EXPECT_FALSE(s.is_playing());
  other.reset();  // stops the source's voice: the service it would ask is gone
}

TEST_F(AudioTest, WithoutTheServiceSourcesDoNothing) {
  engine.set_service<Audio>(nullptr);
  AudioSource& s = source(kTone);
  s.play();
  s.play_one_shot(kBlip);
  AudioSource::play_clip_at_point(engine, kBlip, vec3(0.0f));
  EXPECT_FALSE(s.is_playing());
  EXPECT_EQ(audio.voice_count(), 0);
}

}  // namespace
}  // namespace engine
