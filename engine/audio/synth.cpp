#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// An effect at full volume and no punch sits at half scale, so punch (up to 1) can double it
// without ever clipping.
constexpr double kEffectScale = 0.5;
// Music is mixed so its loudest moment stays about 1 dB under full scale.
constexpr double kMusicCeiling = 0.89;
// Every note ends with a short fade past its last step, so cutting it never clicks.
constexpr double kNoteRelease = 0.006;

// sin(2 pi x) for any x, to about 4e-6: music asks for millions of these while the game starts, and
// the library's sine costs several times as much.
double sine_of_turns(double x) {
  double t = x - std::floor(x);  // 0..1
  if (t >= 0.5) t -= 1.0;        // -0.5..0.5
  if (t > 0.25) t = 0.5 - t;     // fold onto -0.25..0.25, where the series converges fast
  else if (t < -0.25) t = -0.5 - t;
  const double a = kTwoPi * t, a2 = a * a;
  return a * (1.0 + a2 * (-1.0 / 6 + a2 * (1.0 / 120 + a2 * (-1.0 / 5040 + a2 * (1.0 / 362880)))));
}

// A small fixed-seed generator: the sounds must not depend on (or disturb) the game's random streams.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 0x9e3779b9u) {}
  double next() {  // uniform in [-1, 1)
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
  }

 private:
  uint32_t state_;
};

// An oscillator whose phase runs in periods. Noise changes level 32 times a period, so the pitch of a
// noise sound sets how bright its hiss is (a falling pitch makes an explosion rumble away).
class Oscillator {
 public:
  Oscillator(Wave wave, double duty, uint32_t seed) : wave_(wave), duty_(duty), noise_(seed) {
    level_ = noise_.next();
  }
  double sample() const {
    switch (wave_) {
      case Wave::square: return phase_ < duty_ ? 1.0 : -1.0;
      case Wave::saw: return 2.0 * phase_ - 1.0;
      case Wave::sine: return sine_of_turns(phase_);
      case Wave::triangle: return phase_ < 0.5 ? 4.0 * phase_ - 1.0 : 3.0 - 4.0 * phase_;
      case Wave::noise: return level_;
    }
    return 0.0;
  }
  void advance(double freq, int sample_rate) {
    const double step = std::clamp(freq, 1.0, 0.45 * sample_rate) / sample_rate;
    const int before = static_cast<int>(phase_ * 32.0);
    phase_ += step;
    if (phase_ >= 1.0) phase_ -= 1.0;  // a step is under half a period
    if (wave_ == Wave::noise && (static_cast<int>(phase_ * 32.0) != before || step >= 1.0 / 32.0)) {
      level_ = noise_.next();
    }
  }

 private:
  Wave wave_;
  double duty_;
  Noise noise_;
  double phase_ = 0.0;
  double level_ = 0.0;
};

int16_t to_pcm(double x) {
  const double v = std::round(std::clamp(x, -1.0, 1.0) * 32767.0);
  return static_cast<int16_t>(v);
}

double effect_envelope(const EffectParams& p, double t) {
  if (t < p.attack) return t / p.attack;
  t -= p.attack;
  if (t < p.sustain) return 1.0 + p.punch * (1.0 - t / p.sustain);
  t -= p.sustain;
  if (t < p.decay) return 1.0 - t / p.decay;
  return 0.0;
}

// The sample where a step begins; every note and the loop length use the same rounding, so notes
// land on the same samples in every repeat of a voice.
long step_sample(long step, double seconds_per_step, int sample_rate) {
  return std::lround(static_cast<double>(step) * seconds_per_step * sample_rate);
}

void render_event(const MusicVoice& v, const MusicEvent& e, long start, long length, Noise& hits, uint32_t seed,
                  int sample_rate, std::vector<float>& mix) {
  const long loop = static_cast<long>(mix.size());
  const long release = std::max(1L, std::lround(kNoteRelease * sample_rate));
  Oscillator osc(v.wave, v.duty, seed);
  const double lp = v.lowpass > 0.0 ? 1.0 - std::exp(-kTwoPi * v.lowpass / sample_rate) : 1.0;
  double filtered = 0.0;
  // The slide as a factor per sample, so no power is taken per sample.
  const double slide_step = std::exp2(v.slide / sample_rate);
  double slid = e.freq;
  size_t at = static_cast<size_t>(start % loop);
  const double dt = 1.0 / sample_rate;
  const double rise = v.attack > 0.0 ? 1.0 / v.attack : 0.0, fall = v.decay > 0.0 ? 1.0 / v.decay : 0.0;
  const double fade = 1.0 / static_cast<double>(release);
  for (long j = 0; j < length + release; ++j, ++at) {
    if (at == static_cast<size_t>(loop)) at = 0;
    const double t = static_cast<double>(j) * dt;
    double env = rise > 0.0 ? std::min(1.0, t * rise) : 1.0;
    if (fall > 0.0) {
      if (t >= v.decay) break;
      env *= 1.0 - t * fall;
    }
    if (j >= length) env *= 1.0 - static_cast<double>(j - length) * fade;
    const double x = e.kind == MusicEvent::hit ? hits.next() : osc.sample();
    filtered += lp * (x * env - filtered);
    mix[at] += static_cast<float>(filtered * v.volume);
    if (e.kind == MusicEvent::note) {
      double f = slid;
      slid *= slide_step;
      if (v.vibrato_depth > 0.0) f *= 1.0 + v.vibrato_depth * sine_of_turns(v.vibrato_speed * t);
      osc.advance(f, sample_rate);
    }
  }
}

}  // namespace

size_t effect_length(const EffectParams& p, int sample_rate) {
  return static_cast<size_t>(std::max(0L, std::lround(p.seconds() * sample_rate)));
}

std::vector<int16_t> synthesize_effect(const EffectParams& p, int sample_rate) {
  std::vector<int16_t> out(effect_length(p, sample_rate));
  Oscillator osc(p.wave, p.duty, 0x2545f491u);
  // A one-pole low-pass: it never overshoots, so it cannot push a sample past full scale.
  const double lp = p.lowpass > 0.0 ? 1.0 - std::exp(-kTwoPi * p.lowpass / sample_rate) : 1.0;
  double filtered = 0.0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / sample_rate;
    double x = osc.sample() * effect_envelope(p, t) * p.volume * kEffectScale;
    filtered += lp * (x - filtered);
    x = filtered;
    out[i] = to_pcm(x);
    double f = p.freq;
    if (p.slide != 0.0) f *= std::exp2(p.slide * t);
    if (p.vibrato_depth > 0.0) f *= 1.0 + p.vibrato_depth * sine_of_turns(p.vibrato_speed * t);
    osc.advance(f, sample_rate);
  }
  return out;
}

int MusicParams::loop_steps() const {
  int steps = 0;
  for (const MusicVoice& v : voices) steps = std::max(steps, v.total_steps);
  return steps;
}

size_t music_length(const MusicParams& p, int sample_rate) {
  return static_cast<size_t>(std::max(0L, step_sample(p.loop_steps(), p.seconds_per_step(), sample_rate)));
}

std::vector<int16_t> synthesize_music(const MusicParams& p, int sample_rate) {
  const int loop_steps = p.loop_steps();
  const double sps = p.seconds_per_step();
  const long n = static_cast<long>(music_length(p, sample_rate));
  if (n <= 0) return {};
  // The voices' sum, in single precision: a loop is up to a minute of samples, and half the size
  // of a double's sum is megabytes less at the moment a piece is made (a float's 24 bits are far
  // finer than the 16 the samples keep).
  std::vector<float> mix(static_cast<size_t>(n), 0.0f);
  for (size_t k = 0; k < p.voices.size(); ++k) {
    const MusicVoice& v = p.voices[k];
    if (v.total_steps <= 0) continue;
    const uint32_t seed = 0x1b873593u + static_cast<uint32_t>(k) * 7919u;
    Noise hits(seed ^ 0x85ebca6bu);
    // A shorter voice repeats until the longest one ends; a note still held there is cut at the loop.
    for (int base = 0; base < loop_steps; base += v.total_steps) {
      for (const MusicEvent& e : v.events) {
        const int first = base + e.start_step;
        if (first >= loop_steps) break;
        if (e.kind == MusicEvent::rest) continue;
        const int last = std::min(first + e.steps, loop_steps);
        const long start = step_sample(first, sps, sample_rate);
        render_event(v, e, start, step_sample(last, sps, sample_rate) - start, hits, seed, sample_rate, mix);
      }
    }
  }
  double peak = 0.0;
  for (float x : mix) peak = std::max(peak, static_cast<double>(std::abs(x)));
  const double gain = peak > kMusicCeiling ? kMusicCeiling / peak : 1.0;
  std::vector<int16_t> out(mix.size());
  for (size_t i = 0; i < mix.size(); ++i) out[i] = to_pcm(static_cast<double>(mix[i]) * gain);
  return out;
}

bool note_frequency(const std::string& token, double& freq) {
  if (token.size() < 2) return false;
  static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const char letter = static_cast<char>(token[0] >= 'a' && token[0] <= 'g' ? token[0] - 'a' + 'A' : token[0]);
  if (letter < 'A' || letter > 'G') return false;
  int semitone = kSemitone[letter - 'A'];
  size_t i = 1;
  if (token[i] == '#') {
    ++semitone;
    ++i;
  } else if (token[i] == 'b') {
    --semitone;
    ++i;
  }
  if (i + 1 != token.size() || token[i] < '0' || token[i] > '9') return false;
  const int octave = token[i] - '0';
  const int midi = (octave + 1) * 12 + semitone;
  freq = 440.0 * std::exp2((midi - 69) / 12.0);
  return true;
}

}  // namespace engine
