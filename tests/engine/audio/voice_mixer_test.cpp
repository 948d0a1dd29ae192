#include "engine/audio/voice_mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/sound_bank.h"

namespace engine {
namespace {

constexpr int kRate = SoundBank::kSampleRate;

// A quiet steady tone, a loud one, and a burst as loud as the synth makes.
constexpr const char* kSounds = R"([hum]
wave = "sine"
freq = 220
sustain = 1.0
decay = 0
volume = 0.1
[loud]
wave = "square"
freq = 110
sustain = 1.0
decay = 0
volume = 1.0
[boom]
wave = "noise"
freq = 900
sustain = 1.5
decay = 1.5
punch = 1.0
volume = 1.0
)";

const SoundRef kHum("hum"), kLoud("loud"), kBoom("boom");

// The service playing on a mixer the test pulls, as the device's callback would.
class VoiceMixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bank.load_text(kSounds, "t.toml");
    audio.set_bank(&bank);
    auto owned = std::make_unique<VoiceMixer>();
    mixer = owned.get();
    audio.use_backend(std::move(owned));
  }

  std::vector<int16_t> listen(double seconds) {
    std::vector<int16_t> out(2 * static_cast<size_t>(std::lround(seconds * kRate)));
    mixer->mix(out.data(), out.size() / 2);
    return out;
  }

  static int peak(const std::vector<int16_t>& s, size_t channel = 2) {
    int p = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      if (channel == 2 || i % 2 == channel) p = std::max(p, std::abs(static_cast<int>(s[i])));
    }
    return p;
  }

  SoundBank bank;
  Audio audio;
  VoiceMixer* mixer = nullptr;
};

const int kCeiling = static_cast<int>(std::lround(VoiceMixer::kCeiling * 32767.0f));

TEST_F(VoiceMixerTest, AQuietVoicePassesUntouchedAndPansToOneSide) {
  audio.play(kHum, 1.0f, false, -1.0f);
  const std::vector<int16_t> out = listen(0.5);
  const std::vector<int16_t>& clip = bank.clip(kHum)->samples;
  for (size_t i = 0; i < out.size() / 2; ++i) ASSERT_NEAR(out[2 * i], clip[i], 1) << i;
  EXPECT_EQ(peak(out, 1), 0);
  EXPECT_FLOAT_EQ(mixer->limiter_gain(), 1.0f);
}

// A big wave bursting: every voice the service allows, each a blast as loud as the synth makes,
// begun a frame apart. A plain 16-bit mix would sit pinned at full scale; here nothing passes the
// ceiling, the burst stays loud, and once it is over the gain comes back for what plays next.
TEST_F(VoiceMixerTest, EveryVoiceAtOnceStaysUnderTheCeilingAndTheGainRecovers) {
  std::vector<int16_t> burst;
  for (int i = 0; i < Audio::kMaxVoices; ++i) {
    audio.play(kBoom, 1.0f, false, static_cast<float>(i % 5 - 2) * 0.5f);
    audio.update(Audio::kTogether);  // separate blasts, not shares of one
    const std::vector<int16_t> frame = listen(1.0 / 60.0);
    burst.insert(burst.end(), frame.begin(), frame.end());
  }
  EXPECT_LE(peak(burst), kCeiling);
  EXPECT_GT(peak(burst), kCeiling * 9 / 10);
  EXPECT_LT(mixer->limiter_gain(), 0.5f);
  int pinned = 0;
  for (int16_t x : burst) pinned += std::abs(x) >= kCeiling;
  EXPECT_LT(pinned, static_cast<int>(burst.size()) / 20) << "a limiter, not a clamp";

  listen(3.0 + 3 * VoiceMixer::kRelease);  // everything ends, the gain recovers
  EXPECT_GT(mixer->limiter_gain(), 0.95f);
  audio.play(kHum);
  const std::vector<int16_t> after = listen(0.2);
  EXPECT_NEAR(peak(after), peak(bank.clip(kHum)->samples), 40);
}

TEST_F(VoiceMixerTest, CopiesOfOneClipBegunTogetherShareItsLoudness) {
  const int one = peak(bank.clip(kHum)->samples);
  for (int i = 0; i < 8; ++i) audio.play(kHum);
  const int eight = peak(listen(0.5));
  double harmonic = 0.0;
  for (int n = 1; n <= 8; ++n) harmonic += 1.0 / n;
  EXPECT_NEAR(eight, harmonic * one, 0.02 * one);

  // Further apart they are separate sounds, each at its own volume, even while the first still plays.
  audio.stop_all();
  audio.play(kHum);
  audio.update(Audio::kTogether * 2);
  audio.play(kHum, 0.5f);
  EXPECT_NEAR(peak(listen(0.5)), 1.5 * one, 0.02 * one);
  // Loops (the music) never share.
  audio.stop_all();
  audio.play(kHum, 1.0f, true);
  audio.play(kHum, 1.0f, true);
  EXPECT_NEAR(peak(listen(0.5)), 2 * one, 0.02 * one);
}

// A voice cut off mid-sound (music changing at the boss, a source destroyed) fades in a few
// milliseconds rather than stepping to silence, and the pause holds every voice where it is.
TEST_F(VoiceMixerTest, AStoppedVoiceFadesAndThePauseHoldsItsPlace) {
  const VoiceId v = audio.play(kLoud);
  listen(0.1);
  audio.stop(v);
  EXPECT_FALSE(audio.is_playing(v));
  const std::vector<int16_t> tail = listen(0.05);
  const size_t fade = static_cast<size_t>(std::lround(VoiceMixer::kStopFade * kRate));
  for (size_t i = 1; i < fade; ++i) EXPECT_LE(std::abs(tail[2 * i]), std::abs(tail[2 * i - 2]) + 1) << i;
  EXPECT_LT(std::abs(tail[0]), peak(bank.clip(kLoud)->samples) + 1);
  EXPECT_EQ(peak(std::vector<int16_t>(tail.begin() + 2 * fade, tail.end())), 0);

  const std::vector<int16_t>& clip = bank.clip(kHum)->samples;
  const VoiceId hum = audio.play(kHum);
  listen(0.1);
  audio.set_paused(true);
  EXPECT_EQ(peak(listen(0.3)), 0);
  EXPECT_TRUE(audio.is_playing(hum));
  audio.set_paused(false);
  const std::vector<int16_t> resumed = listen(0.01);
  const size_t at = static_cast<size_t>(std::lround(0.1 * kRate));
  for (size_t i = 0; i < resumed.size() / 2; ++i) ASSERT_NEAR(resumed[2 * i], clip[at + i], 1) << i;
}

}  // namespace
}  // namespace engine
