// Zone 6's sounds as shipped: what it plays many times a second through a fight (the lancers'
// launches, bolts and hulls, the Warden's guns) is short and soft, well under a small blast; its
// theme and boss music, half a minute or more each, loop without a click and, at the level
// script's volume, stay under even the ship's soft shot.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/session.h"
#include "engine/audio/sound_bank.h"

namespace engine {
namespace {

constexpr int kRate = SoundBank::kSampleRate;
using Samples = std::vector<int16_t>;

double rms_of(const Samples& s, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) / 32768.0 : 0.0;
}
// The loudest 50 ms, as RMS.
double loudness(const Samples& s) {
  const size_t window = std::min(s.size(), static_cast<size_t>(kRate / 20));
  double most = 0;
  for (size_t at = 0; at + window <= s.size(); at += kRate / 100) most = std::max(most, rms_of(s, at, at + window));
  return most;
}

class Zone6SoundsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bank = new SoundBank;
    bank->load_content(app::find_content_dir(""));
    bank->synthesize_async();
    bank->wait();
  }
  static void TearDownTestSuite() { delete bank; }
  static const Samples& samples(const char* name) {
    const auto* clip = bank->clip(name);
    EXPECT_NE(clip, nullptr) << name;
    static const Samples none;
    return clip ? clip->samples : none;
  }
  static SoundBank* bank;
};
SoundBank* Zone6SoundsTest::bank = nullptr;

TEST_F(Zone6SoundsTest, ItsFrequentEffectsAreShortAndSoftAndItsMusicStaysUnderThem) {
  const double small_blast = loudness(samples("w_explosion_small"));
  for (const char* often : {"e_lancer_launch", "e_lancer_shot", "e_lancer_hit", "z6_boss_bolt", "z6_boss_spark",
                            "z6_boss_shell"}) {
    SCOPED_TRACE(often);
    const Samples& s = samples(often);
    EXPECT_LT(static_cast<double>(s.size()) / kRate, 0.3);
    EXPECT_GT(loudness(s), 0.03) << "audible";
    EXPECT_LE(loudness(s), 0.1);
    EXPECT_LT(loudness(s), small_blast / 2);
  }
  const double soft_shot = loudness(samples("w_shot"));
  for (const char* music : {"zone6_theme", "zone6_boss"}) {
    SCOPED_TRACE(music);
    const Samples& s = samples(music);
    ASSERT_GT(s.size(), static_cast<size_t>(kRate));
    EXPECT_LT(rms_of(s, 0, s.size()) * 0.6, soft_shot);
    EXPECT_LT(loudness(s) * 0.6, small_blast);
    // Long enough not to nag, and looping without a click: played back to back, the end runs into
    // the start with no bigger step than the music's own.
    const double seconds = static_cast<double>(s.size()) / kRate;
    EXPECT_GE(seconds, 30.0);
    EXPECT_LE(seconds, 60.0);
    std::vector<int> steps;
    for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
    std::sort(steps.begin(), steps.end());
    EXPECT_LE(std::abs(s.front() - s.back()), steps[steps.size() * 999 / 1000]) << "the loop clicks where it joins";
  }
}

}  // namespace
}  // namespace engine
