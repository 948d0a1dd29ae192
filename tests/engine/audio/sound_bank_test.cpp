#include "engine/audio/sound_bank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/content_error.h"

namespace engine {
namespace {

constexpr int kRate = SoundBank::kSampleRate;

using Samples = std::vector<int16_t>;

size_t at(double seconds) { return static_cast<size_t>(std::lround(seconds * kRate)); }

int peak(const Samples& s, size_t from = 0, size_t to = SIZE_MAX) {
  int p = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(static_cast<int>(s[i])));
  return p;
}

double rms(const Samples& s) {
  double sum = 0.0;
  for (int16_t x : s) sum += static_cast<double>(x) * x;
  return s.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(s.size()));
}

// How much of a sound's energy is in quick sample-to-sample change: about 1.4 for white noise,
// near 0 for a low hum.
double roughness(const Samples& s) {
  Samples diff;
  for (size_t i = 1; i < s.size(); ++i) diff.push_back(static_cast<int16_t>((s[i] - s[i - 1]) / 2));
  return 2.0 * rms(diff) / rms(s);
}

int zero_crossings(const Samples& s, size_t from = 0, size_t to = SIZE_MAX) {
  int n = 0;
  for (size_t i = from + 1; i < std::min(to, s.size()); ++i) n += (s[i - 1] < 0) != (s[i] < 0);
  return n;
}

class SoundBankTest : public ::testing::Test {
 protected:
  void load(std::string_view text) { bank.load_text(text, "t.toml"); }
  const Samples& samples(std::string_view name) {
    const Clip* c = bank.clip(name);
    EXPECT_NE(c, nullptr) << name;
    static const Samples none;
    return c ? c->samples : none;
  }
  SoundBank bank;
};

TEST_F(SoundBankTest, BrokenFilesNameFileLineColumnAndLeaveTheBankAsItWas) {
  const std::string music = "[m]\nkind = \"music\"\ntempo = 120\n[[m.voice]]\n";
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"[a]\nwave = \"sqare\"", "t.toml:2:8: a: unknown wave \"sqare\""},
      {"[a]\ndecay = -0.1", "t.toml:2:9: a: decay must not be negative"},
      {"[a]\nattack = 0.1\nsustain = -1", "t.toml:3:11: a: sustain must not be negative"},
      {"[a]\npitch = 3", "t.toml:2:1: a: unknown key \"pitch\""},
      {"[a]\nfreq = \"high\"", "t.toml:2:8: a: freq must be a number"},
      {"[a]\nvolume = 1.5", "t.toml:2:10: a: volume must be from 0 to 1, not 1.5"},
      {"[a]\nsustain = 0\ndecay = 0", "t.toml:1:1: a: the effect has no length"},
      {"[a]\nkind = \"song\"", "t.toml:2:8: a: kind must be \"music\" or \"effect\""},
      {"[[a]]\nfreq = 3", "t.toml:1:3: sound \"a\" must be a table"},
      {"[a]\nfreq = ", "t.toml:2:"},  // not TOML at all
      {music + "notes = [\"C4 . H4 .\"]", "t.toml:5:16: m voice 1 bar 1 step 3: \"H4\" is not a note"},
      {music + "notes = [\"C4 . . .\",\n  \"D4 E4 Fx4 .\"]", "t.toml:6:10: m voice 1 bar 2 step 3: \"Fx4\" is not a note"},
      {music + "notes = [\"C4 . . .\"]\n[[m.voice]]\nnotes = [\"C4 . . . #\"]",
       "t.toml:7:20: m voice 2 bar 1 step 5: \"#\" is not a note"},
      {music + "notes = [\". C4 . .\"]", "t.toml:5:11: m voice 1 bar 1 step 1: \".\" holds the previous note"},
      {music + "notes = [\"C4 . . .\", \"C4 . .\"]", "t.toml:5:22: m voice 1 bar 2: has 3 steps where the first bar has 4"},
      {music + "notes = [\"C4\"]\nrelease = 1", "t.toml:6:1: m voice 1: unknown key \"release\""},
      {music + "wave = \"organ\"\nnotes = [\"C4\"]", "t.toml:5:8: m voice 1: unknown wave \"organ\""},
      {music + "volume = 0.2", "t.toml:4:1: m voice 1: the voice has no notes"},
      {"[m]\nkind = \"music\"\ntempo = 120", "t.toml:1:1: m: music needs at least one [[m.voice]]"},
      {"[m]\nkind = \"music\"\ntempo = -5\n[[m.voice]]\nnotes = [\"C4\"]", "t.toml:3:9: m: tempo must be from 1 to 1000"},
      {"[m]\nkind = \"music\"\nsteps_per_beat = 2.5\n[[m.voice]]\nnotes = [\"C4\"]",
       "t.toml:3:18: m: steps_per_beat must be a whole number"},
  };
  for (const auto& c : cases) {
    SoundBank fresh;
    try {
      fresh.load_text("[ok]\nsustain = 0.1\n\n" + c.text, "t.toml");
      ADD_FAILURE() << "no error for:\n" << c.text;
    } catch (const ContentError& e) {
      // The valid sound above the fault moves every line down by three.
      std::string expected = c.error;
      const size_t colon = expected.find(':');
      const size_t line_end = expected.find(':', colon + 1);
      const int line = std::stoi(expected.substr(colon + 1, line_end - colon - 1)) + 3;
      expected = expected.substr(0, colon + 1) + std::to_string(line) + expected.substr(line_end);
      EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what() << "\nwanted: " << expected;
    }
    EXPECT_TRUE(fresh.names().empty()) << c.text;
  }
}

TEST_F(SoundBankTest, ASoundDefinedTwiceNamesWhereItWasFirst) {
  // Whichever reader took the first file (a plain one is read by the quick reader), its lines count
  // the same: comments, blank lines and a list over several lines before it.
  load("[boom]\nwave = \"noise\"\n# the tune\n\n[tune]\nkind = \"music\"\n[[tune.voice]]\nwave = \"square\"\n"
       "notes = [\"C4 . . .\",\n         \"E4 . . .\"]\n[hiss] # a comment\nwave = \"noise\"\n");
  const struct {
    const char* name;
    int line;
  } cases[] = {{"boom", 1}, {"tune", 5}, {"hiss", 11}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      bank.load_text("\n[" + std::string(c.name) + "]\nwave = \"saw\"", "u.toml");
      FAIL() << "no error";
    } catch (const ContentError& e) {
      EXPECT_EQ(std::string(e.what()), "u.toml:2:2: sound \"" + std::string(c.name) + "\" is already defined at t.toml:" +
                                           std::to_string(c.line));
    }
  }
}

TEST_F(SoundBankTest, TheSameParametersGiveTheSameSamplesOnEveryThread) {
  const char* text = R"([hiss]
wave = "noise"
freq = 3000
slide = -1.5
sustain = 0.2
decay = 0.3
lowpass = 4000
[wobble]
wave = "triangle"
freq = 300
vibrato_depth = 0.2
vibrato_speed = 7
[tune]
kind = "music"
tempo = 150
[[tune.voice]]
wave = "square"
duty = 0.25
notes = ["C4 . E4 G4", "x _ x ."]
)";
  load(text);
  SoundBank other;
  other.load_text(text, "t.toml");
  other.synthesize_async();  // made on workers while this bank makes them on the asking thread
  for (const std::string& name : bank.names()) {
    ASSERT_NE(other.clip(name), nullptr);
    EXPECT_EQ(samples(name), other.clip(name)->samples) << name;
    EXPECT_GT(peak(samples(name)), 1000) << name;
  }
  // The noise comes from the sound's own generator: a second noise sound starts the same.
  load("[hiss2]\nwave = \"noise\"\nfreq = 3000\nslide = -1.5\nsustain = 0.2\ndecay = 0.3\nlowpass = 4000");
  EXPECT_EQ(samples("hiss"), samples("hiss2"));
}

TEST_F(SoundBankTest, EnvelopeRisesPeaksAtTheSustainAndEndsInSilence) {
  for (const char* wave : {"square", "saw", "sine", "noise"}) {
    SCOPED_TRACE(wave);
    SoundBank b;
    b.load_text(std::string("[e]\nwave = \"") + wave +
                    "\"\nfreq = 2000\nattack = 0.1\nsustain = 0.2\ndecay = 0.3\npunch = 0.5\nvolume = 0.8",
                "t.toml");
    const Samples& s = b.clip("e")->samples;
    ASSERT_EQ(s.size(), at(0.6));
    const int top = peak(s);
    // Full volume sits at half scale; the punch adds half again at the start of the sustain.
    EXPECT_NEAR(top, 0.8 * 1.5 * 0.5 * 32767, 0.03 * 32767);
    EXPECT_GE(peak(s, at(0.1), at(0.12)), top * 0.97);  // the loudest moment is where the sustain begins
    EXPECT_LT(peak(s, 0, at(0.01)), top * 0.12);        // still rising
    EXPECT_NEAR(peak(s, at(0.28), at(0.3)), 0.8 * 0.5 * 32767, 0.05 * 32767);  // the punch has faded
    EXPECT_LT(peak(s, at(0.59)), top * 0.04);           // all but gone at the end
  }
}

TEST_F(SoundBankTest, SlideMovesThePitchItsWay) {
  const struct {
    double slide;
    double ratio;  // pitch at the end over pitch at the start: 2^(slide * 0.9 s)
  } cases[] = {{-2.0, std::exp2(-1.8)}, {0.0, 1.0}, {1.0, std::exp2(0.9)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slide);
    SoundBank b;
    b.load_text("[s]\nwave = \"sine\"\nfreq = 2000\nsustain = 1.0\ndecay = 0\nslide = " + std::to_string(c.slide),
                "t.toml");
    const Samples& s = b.clip("s")->samples;
    const double first = zero_crossings(s, 0, at(0.1));
    const double last = zero_crossings(s, at(0.9), at(1.0));
    EXPECT_NEAR(last / first, c.ratio, 0.06 * c.ratio);
  }
}

TEST_F(SoundBankTest, LowPassDarkensNoiseWithoutClipping) {
  load("[raw]\nwave = \"noise\"\nfreq = 5000\nsustain = 0.3\nvolume = 1\npunch = 1\n"
       "[dark]\nwave = \"noise\"\nfreq = 5000\nsustain = 0.3\nvolume = 1\npunch = 1\nlowpass = 400");
  EXPECT_GT(roughness(samples("raw")), 1.0);
  EXPECT_LT(roughness(samples("dark")), 0.4);
  EXPECT_LE(peak(samples("raw")), 32767);
  EXPECT_GT(peak(samples("raw")), 30000);  // volume 1 and full punch reach full scale, not past it
}

// 120 beats a minute at 4 steps a beat: an eighth of a second a step.
constexpr const char* kPiece = R"([piece]
kind = "music"
tempo = 120
steps_per_beat = 4
[[piece.voice]]
wave = "sine"
volume = 0.5
notes = ["C4 . . E4 . . G4 .", "A4 . . . G4 . E4 ."]
[[piece.voice]]
wave = "triangle"
volume = 0.4
decay = 0.3
notes = ["C3 _ _ _ G2 _ _ ."]
)";

TEST_F(SoundBankTest, MusicIsOneLoopOfTheLongestVoice) {
  load(kPiece);
  const Clip* c = bank.clip("piece");
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->music);
  EXPECT_EQ(c->samples.size(), at(2 * 8 * 0.125));  // bars x steps x seconds per step
  load(R"([fast]
kind = "music"
tempo = 90
steps_per_beat = 3
[[fast.voice]]
notes = ["C4 D4 E4 F4 G4 A4", "C4 . . . . .", "x x x x x x"]
)");
  EXPECT_EQ(samples("fast").size(), at(3 * 6 * (60.0 / 90 / 3)));
}

// A music voice takes a low-pass (a softer reed) and a vibrato (its waver) as an effect does.
TEST_F(SoundBankTest, AMusicVoiceCanBeDarkenedAndWaver) {
  const std::string piece = "[m]\nkind = \"music\"\ntempo = 60\nsteps_per_beat = 1\n[[m.voice]]\nwave = \"square\"\n";
  const std::string held = "notes = [\"A5 . . .\"]\n";
  SoundBank plain, dark, waver;
  plain.load_text(piece + held, "t.toml");
  dark.load_text(piece + "lowpass = 300\n" + held, "t.toml");
  waver.load_text(piece + "vibrato_depth = 0.1\nvibrato_speed = 2\n" + held, "t.toml");
  const Samples& p = plain.clip("m")->samples;
  EXPECT_LT(roughness(dark.clip("m")->samples), 0.5 * roughness(p));
  // At the top and the bottom of the waver the pitch stands about 20% apart; without one it holds.
  const Samples& w = waver.clip("m")->samples;
  const double high = zero_crossings(w, at(0.1), at(0.15)), low = zero_crossings(w, at(0.35), at(0.4));
  EXPECT_NEAR(high / low, 1.1 / 0.9, 0.06);
  EXPECT_NEAR(zero_crossings(p, at(0.2), at(0.3)), zero_crossings(p, at(0.7), at(0.8)), 2);
}

TEST_F(SoundBankTest, MusicLoopsWithoutASeam) {
  load(kPiece);
  const Samples& s = samples("piece");
  // Sine and triangle voices move smoothly: no sample-to-sample jump anywhere, across the end either.
  int largest_step = 0;
  for (size_t i = 1; i < s.size(); ++i) largest_step = std::max(largest_step, std::abs(s[i] - s[i - 1]));
  EXPECT_LT(largest_step, 1500);
  EXPECT_LE(std::abs(s.front() - s.back()), largest_step);
  // The held note at the end of the loop is still sounding there.
  EXPECT_GT(peak(s, s.size() - at(0.05)), 3000);
}

TEST_F(SoundBankTest, AShorterVoiceRepeatsAndRestsAreSilent) {
  load(R"([m]
kind = "music"
tempo = 120
[[m.voice]]
wave = "square"
notes = ["C4 E4 G4 _"]
[[m.voice]]
notes = ["_ _ _ _", "_ _ _ _"]
)");
  const Samples& s = samples("m");
  ASSERT_EQ(s.size(), at(8 * 0.125));
  const size_t half = s.size() / 2;
  EXPECT_TRUE(std::equal(s.begin(), s.begin() + static_cast<long>(half), s.begin() + static_cast<long>(half)));
  EXPECT_GT(peak(s, 0, at(0.375)), 5000);
  EXPECT_EQ(peak(s, at(0.375 + 0.01), at(0.5)), 0);  // the rest, once the last note's fade is over
}

TEST_F(SoundBankTest, LoudVoicesAreMixedUnderFullScale) {
  std::string text = "[m]\nkind = \"music\"\ntempo = 120\n";
  for (int i = 0; i < 6; ++i) text += "[[m.voice]]\nwave = \"square\"\nvolume = 1\nnotes = [\"C4 . E4 x\"]\n";
  load(text);
  const int top = peak(samples("m"));
  EXPECT_LE(top, static_cast<int>(0.9 * 32767));
  EXPECT_GE(top, static_cast<int>(0.85 * 32767));  // brought under the ceiling, not crushed
}

TEST_F(SoundBankTest, ClipsAskedForDuringSynthesisAreWholeAndTheBankCanGoAnyTime) {
  {
    SoundBank b;
    b.load_text(kPiece, "t.toml");
    b.load_text("[blip]\nfreq = 900\nsustain = 0.05", "u.toml");
    b.synthesize_async();  // dropped while the workers may still be busy: the destructor waits for them
  }
  SoundBank b;
  b.load_text(kPiece, "t.toml");
  b.load_text("[blip]\nfreq = 900\nsustain = 0.05", "u.toml");
  EXPECT_FALSE(b.ready());
  b.synthesize_async();
  const Clip* piece = b.clip("piece");  // made here at once, or waited for if a worker has it
  ASSERT_NE(piece, nullptr);
  EXPECT_EQ(piece->samples.size(), at(2.0));
  b.wait();
  EXPECT_TRUE(b.ready());
  EXPECT_EQ(b.clip("nothing"), nullptr);
  EXPECT_EQ(b.clip(SoundRef()), nullptr);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A window makes its effects at start and its music only when wanted: what a worker makes when asked
// (make_soon) is sample for sample what the asking thread would have made at once.
TEST(SoundBankLazyMusic, EffectsAreMadeAtStartAndMusicWhenAskedTheSameAsEagerly) {
  const std::string text = std::string(kPiece) + "[blip]\nfreq = 900\nsustain = 0.05\n[hiss]\nwave = \"noise\"\n";
  SoundBank lazy, eager;
  lazy.load_text(text, "t.toml");
  eager.load_text(text, "t.toml");
  lazy.synthesize_async(false);
  lazy.wait();
  EXPECT_TRUE(lazy.effects_ready());
  EXPECT_FALSE(lazy.ready());
  EXPECT_NE(lazy.made_clip(SoundRef("blip")), nullptr);
  EXPECT_EQ(lazy.made_clip(SoundRef("piece")), nullptr);

  lazy.make_soon(SoundRef("piece"));
  lazy.make_soon(SoundRef("piece"));  // asked twice: made once
  lazy.wait();
  EXPECT_TRUE(lazy.ready());
  for (const std::string& name : eager.names()) {
    ASSERT_NE(lazy.made_clip(SoundRef(name)), nullptr) << name;
    EXPECT_EQ(lazy.made_clip(SoundRef(name))->samples, eager.clip(name)->samples) << name;
    EXPECT_EQ(lazy.made_clip(SoundRef(name))->samples.size(), lazy.outline(SoundRef(name))->length) << name;
  }
}

}  // namespace
}  // namespace engine
