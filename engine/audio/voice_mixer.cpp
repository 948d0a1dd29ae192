/*
 * Sums the sounding voices into a stereo float buffer and turns that into 16-bit output through a
 * limiter. start() adds a voice that points into the clip's samples without copying them; mix()
 * moves it on and drops it once it has ended or faded out. One mutex guards the voices, the pause
 * flag and the gain, so control calls wait while a block is mixed.
 */
#include "engine/audio/voice_mixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/sound_bank.h"

namespace engine {

namespace {
constexpr float kFullScale = 32768.0f;
}

// The release step is the share of the missing gain won back per frame: about 63% is back after
// kRelease seconds.
VoiceMixer::VoiceMixer()
    : release_step_(static_cast<float>(1.0 - std::exp(-1.0 / (kRelease * SoundBank::kSampleRate)))),
      stop_fade_frames_(std::max(1, static_cast<int>(std::lround(kStopFade * SoundBank::kSampleRate)))) {}

VoiceMixer::Voice* VoiceMixer::find(VoiceId id) {
  for (Voice& v : voices_) {
    if (v.id == id) return &v;
  }
  return nullptr;
}

const VoiceMixer::Voice* VoiceMixer::find(VoiceId id) const {
  for (const Voice& v : voices_) {
    if (v.id == id) return &v;
  }
  return nullptr;
}

bool VoiceMixer::start(VoiceId id, const Clip& clip, float volume, float pan, bool loop) {
  // An empty looping clip would wrap to position 0 in mix() and read a sample that isn't there; id
  // 0 is kept for voices fading out.
  if (clip.samples.empty() || id == 0) return false;
  Voice v;
  v.id = id;
  v.samples = clip.samples.data();
  v.length = clip.samples.size();
  v.volume = std::clamp(volume, 0.0f, 1.0f);
  v.pan = std::clamp(pan, -1.0f, 1.0f);
  v.loop = loop;
  std::lock_guard lock(mutex_);
  voices_.push_back(v);
  return true;
}

void VoiceMixer::stop(VoiceId id) {
  std::lock_guard lock(mutex_);
  if (Voice* v = find(id)) {
    // With id 0 the voice is no longer found by its old id, so is_playing() turns false while the
    // tail still sounds.
    v->id = 0;
    v->fade = stop_fade_frames_;
  }
}

bool VoiceMixer::is_playing(VoiceId id) const {
  if (id == 0) return false;
  std::lock_guard lock(mutex_);
  return find(id) != nullptr;
}

void VoiceMixer::set_volume(VoiceId id, float volume) {
  std::lock_guard lock(mutex_);
  if (Voice* v = find(id)) v->volume = std::clamp(volume, 0.0f, 1.0f);
}

void VoiceMixer::stop_all() {
  std::lock_guard lock(mutex_);
  voices_.clear();
}

void VoiceMixer::set_paused(bool paused) {
  std::lock_guard lock(mutex_);
  paused_ = paused;
}

float VoiceMixer::limiter_gain() const {
  std::lock_guard lock(mutex_);
  return gain_;
}

void VoiceMixer::mix(int16_t* out, size_t frames) {
  std::lock_guard lock(mutex_);
  if (paused_) {
    std::fill(out, out + 2 * frames, int16_t{0});
    return;
  }
  sum_.assign(2 * frames, 0.0f);
  for (Voice& v : voices_) {
    // Equal level in the middle; one side falls away towards the other edge.
    const float left = v.volume * std::min(1.0f, 1.0f - v.pan) / kFullScale;
    const float right = v.volume * std::min(1.0f, 1.0f + v.pan) / kFullScale;
    for (size_t i = 0; i < frames; ++i) {
      if (v.position >= v.length) {
        if (!v.loop) break;
        v.position = 0;
      }
      float x = static_cast<float>(v.samples[v.position++]);
      if (v.fade >= 0) {
        if (v.fade == 0) break;
        // With N fade frames the factors run from N/(N+1) down to 1/(N+1), so the level has no
        // sudden step at either end.
        x *= static_cast<float>(v.fade--) / static_cast<float>(stop_fade_frames_ + 1);
      }
      sum_[2 * i] += x * left;
      sum_[2 * i + 1] += x * right;
    }
  }
  // A loop that ends exactly with the block stays and wraps on the next call.
  std::erase_if(voices_, [](const Voice& v) { return v.fade == 0 || (!v.loop && v.position >= v.length); });

  // The gain drops at once to what keeps this frame under the ceiling, so no sample ever clips,
  // and recovers smoothly, so a burst ducks the mix for a moment instead of crackling.
  for (size_t i = 0; i < frames; ++i) {
    const float peak = std::max(std::abs(sum_[2 * i]), std::abs(sum_[2 * i + 1]));
    gain_ += (1.0f - gain_) * release_step_;
    // A peak of 1.78 at gain 1 brings the gain to 0.89 / 1.78 = 0.5.
    if (peak * gain_ > kCeiling) gain_ = kCeiling / peak;
    for (size_t c = 0; c < 2; ++c) {
      const float y = std::clamp(sum_[2 * i + c] * gain_, -kCeiling, kCeiling);
      out[2 * i + c] = static_cast<int16_t>(std::lround(y * 32767.0f));
    }
  }
}

}  // namespace engine
