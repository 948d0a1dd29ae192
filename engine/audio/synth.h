#pragma once
// The two sound makers behind the bank: a retro effect synth and a small pattern sequencer for
// music. Both are pure functions of their parameters (noise comes from a fixed-seed generator of its
// own, never from the game's random streams), so a sound is the same on every run and every machine.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

enum class Wave { square, saw, sine, triangle, noise };

// One effect, as written in content/sounds/*.toml. Times are in seconds.
struct EffectParams {
  Wave wave = Wave::square;
  double freq = 440.0;         // start pitch, Hz
  double slide = 0.0;          // octaves per second; negative falls
  double attack = 0.0;         // rises from silence
  double sustain = 0.1;        // holds, with `punch` fading out over it
  double decay = 0.2;          // falls to silence
  double punch = 0.0;          // 0..1 extra loudness at the start of the sustain
  double duty = 0.5;           // square only, share of the period spent high
  double vibrato_depth = 0.0;  // fraction of pitch
  double vibrato_speed = 0.0;  // Hz
  double lowpass = 0.0;        // cut-off in Hz; 0 is off
  double volume = 0.5;         // 0..1
  double seconds() const { return attack + sustain + decay; }
};

// A note (or a noise hit, or a rest) lasting whole steps of the pattern.
struct MusicEvent {
  enum Kind { note, hit, rest };
  Kind kind = rest;
  double freq = 0.0;  // notes only
  int start_step = 0;
  int steps = 1;
};

struct MusicVoice {
  Wave wave = Wave::square;
  double volume = 0.25;
  double attack = 0.005;  // a few milliseconds so notes start without a click
  double decay = 0.0;     // the note fades to silence over this long; 0 holds it at full level
  double duty = 0.5;
  double slide = 0.0;  // octaves per second within each note (a falling sine makes a kick drum)
  double vibrato_depth = 0.0;  // fraction of pitch: a reed's waver
  double vibrato_speed = 0.0;  // Hz
  double lowpass = 0.0;        // cut-off in Hz; 0 is off (takes the edge off a square or a saw)
  int total_steps = 0;
  std::vector<MusicEvent> events;  // in step order, covering 0..total_steps
};

struct MusicParams {
  double tempo = 120.0;  // beats per minute
  int steps_per_beat = 4;
  std::vector<MusicVoice> voices;
  double seconds_per_step() const { return 60.0 / tempo / steps_per_beat; }
  int loop_steps() const;  // the longest voice; shorter ones repeat to fill it
};

// How many samples each one makes, known from the parameters alone: how long a sound lasts,
// without making it.
size_t effect_length(const EffectParams& p, int sample_rate);
size_t music_length(const MusicParams& p, int sample_rate);

// Mono 16-bit samples at `sample_rate`.
std::vector<int16_t> synthesize_effect(const EffectParams& p, int sample_rate);
// Exactly one loop: played back to back, the samples join without a seam (note tails that run past
// the end sound again at the start).
std::vector<int16_t> synthesize_music(const MusicParams& p, int sample_rate);

// Pitch of a note name such as "C4", "D#5" or "Bb3" (A4 = 440 Hz); false when it is not one.
bool note_frequency(const std::string& token, double& freq);

}  // namespace engine
