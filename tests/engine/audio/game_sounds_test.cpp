// The game's own sounds, judged by numbers since nobody can listen here: every one is named by the
// game and every name is a sound; levels (nothing clips, shots under blasts, music under effects);
// every effect distinct from every other; music long enough, varied, and looping without a seam.
//
// With ZONEFALL_WAV_DIR set to a folder, every clip is also written there as a WAV file and a table
// of its levels is printed, to listen to and to tune by.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <toml++/toml.h>
#include <vector>

#include "app/session.h"
#include "engine/audio/audio.h"
#include "engine/audio/sound_bank.h"
#include "engine/audio/voice_mixer.h"
#include "engine/core/content_files.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
constexpr int kRate = SoundBank::kSampleRate;
using Samples = std::vector<int16_t>;

// Levels as shares of full scale.
struct Levels {
  double seconds = 0;
  double peak = 0;
  double loudness = 0;    // the loudest 50 ms, as RMS: how hard it hits
  double rms = 0;         // over the whole clip
  double brightness = 0;  // zero crossings a second in the loudest 50 ms
  double rise = 0;        // zero crossings of the last third over those of the first: pitch motion
  double noisiness = 0;   // high for noise, low for a tone
};

double rms_of(const Samples& s, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) / 32768.0 : 0.0;
}

int crossings(const Samples& s, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
  return n;
}

Levels measure(const Samples& s) {
  Levels l;
  l.seconds = static_cast<double>(s.size()) / kRate;
  for (int16_t x : s) l.peak = std::max(l.peak, std::abs(x) / 32768.0);
  l.rms = rms_of(s, 0, s.size());
  const size_t window = std::min(s.size(), static_cast<size_t>(kRate / 20));
  size_t loudest = 0;
  for (size_t at = 0; at + window <= s.size(); at += kRate / 100) {
    const double r = rms_of(s, at, at + window);
    if (r > l.loudness) {
      l.loudness = r;
      loudest = at;
    }
  }
  l.brightness = crossings(s, loudest, loudest + window) / (static_cast<double>(window) / kRate);
  const size_t third = s.size() / 3;
  l.rise = (crossings(s, 2 * third, s.size()) + 1.0) / (crossings(s, 0, third) + 1.0);
  double diff = 0;
  for (size_t i = 1; i < s.size(); ++i) diff += std::pow((s[i] - s[i - 1]) / 32768.0, 2);
  l.noisiness = s.size() > 1 && l.rms > 0 ? std::sqrt(diff / static_cast<double>(s.size() - 1)) / l.rms : 0;
  return l;
}

void write_wav(const fs::path& path, const Samples& s) {
  std::ofstream f(path, std::ios::binary);
  const auto u32 = [&f](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&f](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  const uint32_t bytes = static_cast<uint32_t>(s.size() * 2);
  f.write("RIFF", 4);
  u32(36 + bytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(bytes);
  f.write(reinterpret_cast<const char*>(s.data()), static_cast<std::streamsize>(bytes));
}

class GameSoundsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    content = new fs::path(app::find_content_dir(""));
    bank = new SoundBank;
    bank->load_content(content->string());
    bank->synthesize_async();
    bank->wait();
    levels = new std::map<std::string, Levels>;
    for (const std::string& name : bank->names()) (*levels)[name] = measure(bank->clip(name)->samples);
    if (const char* dir = std::getenv("ZONEFALL_WAV_DIR")) {
      std::printf("%-20s %6s %6s %6s %6s %7s %5s %5s\n", "sound", "secs", "peak", "loud", "rms", "bright", "rise",
                  "noise");
      for (const auto& [name, l] : *levels) {
        write_wav(fs::path(dir) / (name + ".wav"), bank->clip(name)->samples);
        std::printf("%-20s %6.2f %6.3f %6.3f %6.3f %7.0f %5.2f %5.2f\n", name.c_str(), l.seconds, l.peak, l.loudness,
                    l.rms, l.brightness, l.rise, l.noisiness);
      }
    }
  }
  static void TearDownTestSuite() {
    delete levels;
    delete bank;
    delete content;
  }

  static bool is_music(const std::string& name) { return bank->clip(name)->music; }
  static const Levels& of(const std::string& name) {
    EXPECT_TRUE(levels->count(name)) << name;
    return (*levels)[name];
  }

  static fs::path* content;
  static SoundBank* bank;
  static std::map<std::string, Levels>* levels;
};

fs::path* GameSoundsTest::content = nullptr;
SoundBank* GameSoundsTest::bank = nullptr;
std::map<std::string, Levels>* GameSoundsTest::levels = nullptr;

// A headless run never makes its sounds and times each by the length its definition gives: that
// length must be the made clip's to the sample, or a headless run would hear voices end at other
// moments than a run with sound.
TEST_F(GameSoundsTest, EveryLengthKnownBeforehandIsTheMadeClipsToTheSample) {
  for (const std::string& name : bank->names()) {
    const Clip* c = bank->clip(name);
    EXPECT_EQ(c->length, c->samples.size()) << name;
    EXPECT_GT(c->length, 0u) << name;
  }
}

// Every sound is named somewhere in the templates or scenes (a sound nobody plays is dead content).
// The other way round, a field naming a sound the bank lacks already fails when the content loads.
TEST_F(GameSoundsTest, EverySoundIsNamedByTheGame) {
  std::set<std::string> named;
  const auto collect = [&named](const toml::node& n, const auto& self) -> void {
    if (const auto* s = n.as_string()) named.insert(s->get());
    if (const auto* a = n.as_array())
      for (const toml::node& e : *a) self(e, self);
    if (const auto* t = n.as_table())
      for (const auto& [k, v] : *t) self(v, self);
  };
  for (ContentKind kind : {ContentKind::templates, ContentKind::scenes}) {
    for (const ContentFile& f : read_content_kind(*content, kind)) {
      const toml::table doc = toml::parse(f.text, f.name);
      collect(doc, collect);
    }
  }
  for (const std::string& name : bank->names()) EXPECT_TRUE(named.count(name)) << name << " is played by nothing";
}

// How loud each sound is. The ceiling is the mixer's: an effect near it would make the limiter duck
// everything each time it plays.
TEST_F(GameSoundsTest, NothingClipsShotsSitUnderBlastsAndMusicUnderEffects) {
  for (const auto& [name, l] : *levels) {
    SCOPED_TRACE(name);
    EXPECT_LT(l.peak, 0.85);
    EXPECT_GT(l.loudness, 0.03);  // audible
    const Samples& s = bank->clip(name)->samples;
    if (!is_music(name)) {
      EXPECT_LT(l.seconds, 4.0);
      EXPECT_LT(rms_of(s, s.size() - kRate / 500, s.size()), 0.01) << "ends quietly, without a click";
    }
  }
  // The blasts grow with what dies.
  EXPECT_LT(of("w_shot").loudness, of("w_explosion_small").loudness);
  EXPECT_LT(of("w_explosion_small").loudness, of("w_explosion_large").loudness);
  EXPECT_LT(of("w_explosion_large").loudness, of("boss_explosion").loudness);
  EXPECT_LT(of("w_explosion_large").seconds, of("boss_explosion").seconds);
  // What sounds several times a second, all through a fight, is short and soft.
  for (const char* often : {"w_shot", "w_laser", "w_hit", "w_missile", "e_drone_shot", "e_gunboat_shot",
                            "e_turret_shot", "e_spine", "e_ember", "e_armour_hit", "e_sand_hit", "e_gunship_shot",
                            "e_hull_hit", "e_shard_hit", "e_pod_hit"}) {
    SCOPED_TRACE(often);
    EXPECT_LT(of(often).seconds, 0.3);
    EXPECT_LE(of(often).loudness, 0.1);
    EXPECT_LT(of(often).loudness, of("w_explosion_small").loudness / 2);
  }
  // Music at the volume it plays at (the level scripts' 0.6, the menu camera's source 0.45) stays
  // under the effects: even the soft shot is heard over it.
  const std::pair<const char*, double> music[] = {{"zone1_theme", 0.6}, {"zone1_boss", 0.6}, {"menu_theme", 0.45}, {"zone7_theme", 0.6}, {"zone7_boss", 0.6}};
  for (const auto& [name, volume] : music) {
    SCOPED_TRACE(name);
    EXPECT_LT(of(name).rms * volume, of("w_shot").loudness);
    EXPECT_LT(of(name).loudness * volume, of("w_explosion_small").loudness);
  }
}

// Each effect differs from every other by at least a quarter in one of: length, loudness,
// brightness, how its pitch moves, how noisy it is.
TEST_F(GameSoundsTest, EveryEffectSoundsUnlikeEveryOther) {
  const auto features = [](const Levels& l) {
    return std::vector<double>{std::log(l.seconds), std::log(l.loudness), std::log(l.brightness + 1.0),
                               std::log(l.rise), std::log(l.noisiness + 0.01)};
  };
  std::vector<std::string> effects;
  for (const auto& [name, l] : *levels)
    if (!is_music(name)) effects.push_back(name);
  for (size_t i = 0; i < effects.size(); ++i) {
    for (size_t j = i + 1; j < effects.size(); ++j) {
      const std::vector<double> a = features(of(effects[i])), b = features(of(effects[j]));
      double apart = 0.0;
      for (size_t k = 0; k < a.size(); ++k) apart = std::max(apart, std::abs(a[k] - b[k]));
      EXPECT_GT(apart, std::log(1.25)) << effects[i] << " sounds like " << effects[j];
    }
  }
}

// Real pieces: 30 to 60 s before they repeat, no bar pattern repeated throughout, and the loop
// point is as smooth as any other moment of the piece.
TEST_F(GameSoundsTest, MusicIsALongVariedPieceThatLoopsWithoutASeam) {
  const std::pair<const char*, double> pieces[] = {{"zone1_theme", 2.0}, {"zone1_boss", 1.6}, {"menu_theme", 2.5}, {"zone7_theme", 2.0}, {"zone7_boss", 1.6}};
  for (const auto& [name, bar] : pieces) {
    SCOPED_TRACE(name);
    const Samples& s = bank->clip(name)->samples;
    const double seconds = static_cast<double>(s.size()) / kRate;
    EXPECT_GE(seconds, 30.0);
    EXPECT_LE(seconds, 60.0);
    std::vector<int> steps;
    for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
    std::sort(steps.begin(), steps.end());
    const int usual = steps[steps.size() * 999 / 1000];
    EXPECT_LE(std::abs(s.front() - s.back()), usual) << "the loop clicks where it joins";
    for (int bars = 1; bars * bar < seconds / 2; ++bars) {
      const size_t shift = static_cast<size_t>(std::lround(bars * bar * kRate));
      double diff = 0.0, all = 0.0;
      for (size_t i = 0; i + shift < s.size(); i += 7) {
        diff += std::pow(static_cast<double>(s[i + shift] - s[i]), 2);
        all += static_cast<double>(s[i]) * s[i];
      }
      EXPECT_GT(std::sqrt(diff / all), 0.5) << "the piece is one " << bars << "-bar pattern over and over";
    }
  }
}

// The moment heard most in a fight (the music, a small craft bursting, a shot and its hit, all
// begun on one sample) fits under the mixer's ceiling, so the limiter leaves the mix alone and the
// music never pumps; a whole wave bursting in one frame over it is held under the ceiling, still
// clearly louder.
TEST_F(GameSoundsTest, AFightMixesUnderTheCeilingAndAWaveBurstingIsHeldThere) {
  SoundBank& b = *bank;
  Audio audio;
  audio.set_bank(&b);
  auto owned = std::make_unique<VoiceMixer>();
  VoiceMixer& mixer = *owned;
  audio.use_backend(std::move(owned));
  std::vector<int16_t> out(2 * kRate / 2);
  int worst = 0;
  for (int bar = 0; bar < 24; ++bar) {  // at every bar of the boss music
    audio.stop_all();
    const VoiceId music = audio.play(SoundRef("zone1_boss"), 0.6f, true);
    std::vector<int16_t> skip(static_cast<size_t>(2 * bar * 1.6 * kRate));
    mixer.mix(skip.data(), skip.size() / 2);
    for (const char* one : {"w_explosion_small", "w_shot", "w_hit"}) audio.play(SoundRef(one));
    mixer.mix(out.data(), out.size() / 2);
    for (int16_t x : out) worst = std::max(worst, std::abs(static_cast<int>(x)));
    EXPECT_FLOAT_EQ(mixer.limiter_gain(), 1.0f) << "bar " << bar;
    audio.stop(music);
  }
  EXPECT_LT(worst, static_cast<int>(VoiceMixer::kCeiling * 32767));

  audio.stop_all();
  audio.play(SoundRef("zone1_theme"), 0.6f, true);
  for (int i = 0; i < 10; ++i) audio.play(SoundRef("w_explosion_small"), 1.0f, false, static_cast<float>(i - 5) / 5);
  for (int i = 0; i < 4; ++i) audio.play(SoundRef("w_explosion_large"), 1.0f, false, static_cast<float>(i - 2) / 2);
  mixer.mix(out.data(), out.size() / 2);
  int burst = 0;
  for (int16_t x : out) burst = std::max(burst, std::abs(static_cast<int>(x)));
  EXPECT_LE(burst, static_cast<int>(std::lround(VoiceMixer::kCeiling * 32767)));
  EXPECT_GT(burst, worst);
}

}  // namespace
}  // namespace engine
