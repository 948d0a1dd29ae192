// Zone 3's music, judged by numbers since nobody can listen here: the theme and the boss music are
// real pieces of 30 to 60 s that are not one bar over and over, join their ends without a click,
// stay under the effects at the level scripts' volume, and differ from zone 1's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/session.h"
#include "engine/audio/sound_bank.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRate = engine::SoundBank::kSampleRate;
using Samples = std::vector<int16_t>;

double rms(const Samples& s, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) / 32768.0 : 0.0;
}

// The loudest 50 ms, as RMS.
double loudness(const Samples& s) {
  const size_t window = std::min(s.size(), static_cast<size_t>(kRate / 20));
  double best = 0;
  for (size_t at = 0; at + window <= s.size(); at += kRate / 100) best = std::max(best, rms(s, at, at + window));
  return best;
}

class Zone3Sounds : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bank = new engine::SoundBank;
    bank->load_content(fs::path(app::find_content_dir("")).string());
    bank->synthesize_async();
    bank->wait();
  }
  static void TearDownTestSuite() { delete bank; }
  static const Samples& clip(const char* name) {
    const auto* c = bank->clip(name);
    EXPECT_NE(c, nullptr) << name;
    static const Samples none;
    return c ? c->samples : none;
  }
  static engine::SoundBank* bank;
};
engine::SoundBank* Zone3Sounds::bank = nullptr;

TEST_F(Zone3Sounds, BothPiecesAreLongVariedAndLoopWithoutASeam) {
  // Bars of 4 beats: the theme at 132 a minute, the boss music at 168.
  const std::pair<const char*, double> pieces[] = {{"zone3_theme", 240.0 / 132}, {"zone3_boss", 240.0 / 168}};
  for (const auto& [name, bar] : pieces) {
    SCOPED_TRACE(name);
    const Samples& s = clip(name);
    ASSERT_FALSE(s.empty());
    EXPECT_TRUE(bank->clip(name)->music);
    const double seconds = static_cast<double>(s.size()) / kRate;
    EXPECT_GE(seconds, 30.0);
    EXPECT_LE(seconds, 60.0);
    EXPECT_NEAR(std::remainder(seconds, bar), 0.0, 0.01) << "whole bars";
    std::vector<int> steps;
    for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
    std::sort(steps.begin(), steps.end());
    EXPECT_LE(std::abs(s.front() - s.back()), steps[steps.size() * 999 / 1000]) << "the loop clicks where it joins";
    for (int bars = 1; bars * bar < seconds / 2; ++bars) {
      const size_t shift = static_cast<size_t>(std::lround(bars * bar * kRate));
      double diff = 0.0, all = 0.0;
      for (size_t i = 0; i + shift < s.size(); i += 7) {
        diff += std::pow(static_cast<double>(s[i + shift] - s[i]), 2);
        all += static_cast<double>(s[i]) * s[i];
      }
      EXPECT_GT(std::sqrt(diff / all), 0.5) << "one " << bars << "-bar pattern over and over";
    }
  }
}

TEST_F(Zone3Sounds, TheMusicSitsUnderTheShotsAndIsNotZoneOnesAgain) {
  for (const char* name : {"zone3_theme", "zone3_boss"}) {
    SCOPED_TRACE(name);
    const Samples& s = clip(name);
    EXPECT_LT(rms(s, 0, s.size()) * 0.6, loudness(clip("w_shot"))) << "the soft shot is heard over it";
    EXPECT_LT(loudness(s) * 0.6, loudness(clip("w_explosion_small")));
  }
  EXPECT_NE(clip("zone3_theme").size(), clip("zone1_theme").size());
  EXPECT_NE(clip("zone3_boss").size(), clip("zone1_boss").size());
}

}  // namespace
