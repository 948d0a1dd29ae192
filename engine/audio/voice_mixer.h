#pragma once
// The game's own mixer: every voice is summed in floating point and the sum goes through a limiter
// before it becomes 16-bit samples, so a big wave bursting at once gets quieter instead of clipping
// (a plain 16-bit mix clamps each addition and crackles). It is a back end with no device of its
// own: whoever plays it pulls samples with mix() (the audio device's callback, or a test that
// listens to what a scene would sound like). Calls may come from two threads: the game's, and the
// one that pulls.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace engine {

class VoiceMixer : public AudioBackend {
 public:
  // Output is stereo at SoundBank::kSampleRate. The limiter keeps every output sample within this
  // share of full scale (about -1 dB), and lets its gain back up over kRelease seconds.
  static constexpr float kCeiling = 0.89f;
  static constexpr double kRelease = 0.25;
  // A voice stopped while it sounds fades out over this long rather than being cut (a cut clicks).
  static constexpr double kStopFade = 0.005;

  VoiceMixer();

  bool silent() const override { return false; }
  bool start(VoiceId id, const Clip& clip, float volume, float pan, bool loop) override;
  void stop(VoiceId id) override;
  bool is_playing(VoiceId id) const override;
  void set_volume(VoiceId id, float volume) override;
  void stop_all() override;
  void set_paused(bool paused) override;
  void update(double) override {}
  // A voice reads its clip's samples where the bank keeps them; the service stops every voice
  // before the bank changes, so nothing here outlives them.
  void forget_clips() override { stop_all(); }

  // Writes `frames` stereo frames (left, right, left, ...) and moves every voice on by as much.
  // While paused it writes silence and holds every voice where it is.
  void mix(int16_t* out, size_t frames);
  // The limiter's gain now: 1 when the mix fits, less while it holds a loud moment down.
  float limiter_gain() const;

 private:
  struct Voice {
    VoiceId id = 0;  // 0 once stopped: the voice only fades out
    const int16_t* samples = nullptr;
    size_t length = 0;
    size_t position = 0;
    float volume = 1.0f;
    float pan = 0.0f;
    bool loop = false;
    int fade = -1;  // frames of fade-out left, or -1 while it plays on
  };
  Voice* find(VoiceId id);
  const Voice* find(VoiceId id) const;

  mutable std::mutex mutex_;
  std::vector<Voice> voices_;
  std::vector<float> sum_;  // the mix before the limiter, reused between calls
  bool paused_ = false;
  float gain_ = 1.0f;
  float release_step_;
  int stop_fade_frames_;
};

}  // namespace engine
