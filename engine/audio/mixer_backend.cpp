#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/sound_bank.h"

namespace engine {

namespace {

// One mixer channel per voice. A voice started during the pause keeps its channel but starts only on
// resume, so not one sample of it is heard while the game is paused.
struct Channel {
  VoiceId voice = 0;
  bool waiting = false;
  Mix_Chunk* chunk = nullptr;
  bool loop = false;
};

// A clip in the device's own format. Mix_QuickLoad_RAW neither copies nor frees the samples, so the
// buffer lives here, beside its chunk, until the chunk is freed.
struct DeviceClip {
  std::vector<Uint8> data;
  Mix_Chunk* chunk = nullptr;
};

class MixerBackend final : public AudioBackend {
 public:
  MixerBackend(int channels, int freq, Uint16 format, int device_channels)
      : channels_(static_cast<size_t>(channels)), freq_(freq), format_(format), device_channels_(device_channels) {}

  ~MixerBackend() override {
    Mix_HaltChannel(-1);
    forget_clips();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool silent() const override { return false; }

  bool start(VoiceId id, const Clip& clip, float volume, float pan, bool loop) override {
    Mix_Chunk* chunk = chunk_for(clip);
    if (!chunk) return false;
    const int ch = free_channel();
    if (ch < 0) return false;
    Channel& c = channels_[static_cast<size_t>(ch)];
    c = {id, paused_, chunk, loop};
    Mix_Volume(ch, std::clamp(static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME));
    set_pan(ch, pan);
    if (!paused_ && !begin(ch)) return false;
    return true;
  }

  void stop(VoiceId id) override {
    const int ch = channel_of(id);
    if (ch < 0) return;
    if (!channels_[static_cast<size_t>(ch)].waiting) Mix_HaltChannel(ch);
    channels_[static_cast<size_t>(ch)] = {};
  }

  bool is_playing(VoiceId id) const override {
    const int ch = channel_of(id);
    return ch >= 0 && (channels_[static_cast<size_t>(ch)].waiting || Mix_Playing(ch) != 0);
  }

  void set_volume(VoiceId id, float volume) override {
    const int ch = channel_of(id);
    if (ch >= 0) Mix_Volume(ch, std::clamp(static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME));
  }

  void stop_all() override {
    Mix_HaltChannel(-1);
    std::fill(channels_.begin(), channels_.end(), Channel{});
  }

  void set_paused(bool paused) override {
    if (paused == paused_) return;
    paused_ = paused;
    if (paused) {
      Mix_Pause(-1);
      return;
    }
    Mix_Resume(-1);
    for (size_t ch = 0; ch < channels_.size(); ++ch) {
      Channel& c = channels_[ch];
      if (!c.waiting) continue;
      c.waiting = false;
      if (!begin(static_cast<int>(ch))) c = {};
    }
  }

  void update(double) override {
    for (size_t ch = 0; ch < channels_.size(); ++ch) {
      Channel& c = channels_[ch];
      if (c.voice && !c.waiting && Mix_Playing(static_cast<int>(ch)) == 0) c = {};
    }
  }

  void forget_clips() override {
    stop_all();
    for (auto& [clip, dc] : clips_) Mix_FreeChunk(dc.chunk);
    clips_.clear();
  }

 private:
  bool begin(int ch) {
    Channel& c = channels_[static_cast<size_t>(ch)];
    if (Mix_PlayChannel(ch, c.chunk, c.loop ? -1 : 0) < 0) {
      c = {};
      return false;
    }
    return true;
  }

  // Equal level in the middle; one side falls away towards the other edge.
  static void set_pan(int ch, float pan) {
    const float p = std::clamp(pan, -1.0f, 1.0f);
    const auto level = [](float x) { return static_cast<Uint8>(std::lround(255.0f * std::clamp(x, 0.0f, 1.0f))); };
    Mix_SetPanning(ch, level(1.0f - p), level(1.0f + p));
  }

  int channel_of(VoiceId id) const {
    for (size_t ch = 0; ch < channels_.size(); ++ch) {
      if (channels_[ch].voice == id) return static_cast<int>(ch);
    }
    return -1;
  }

  int free_channel() {
    for (size_t ch = 0; ch < channels_.size(); ++ch) {
      Channel& c = channels_[ch];
      if (!c.voice) return static_cast<int>(ch);
      if (!c.waiting && Mix_Playing(static_cast<int>(ch)) == 0) {
        c = {};
        return static_cast<int>(ch);
      }
    }
    return -1;
  }

  Mix_Chunk* chunk_for(const Clip& clip) {
    auto it = clips_.find(&clip);
    if (it != clips_.end()) return it->second.chunk;
    if (clip.samples.empty()) return nullptr;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, SoundBank::kSampleRate, format_, static_cast<Uint8>(device_channels_),
                          freq_) < 0) {
      return nullptr;
    }
    DeviceClip dc;
    const size_t bytes = clip.samples.size() * sizeof(int16_t);
    dc.data.resize(bytes * static_cast<size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(dc.data.data(), clip.samples.data(), bytes);
    if (cvt.needed) {
      cvt.buf = dc.data.data();
      cvt.len = static_cast<int>(bytes);
      if (SDL_ConvertAudio(&cvt) != 0) return nullptr;
      dc.data.resize(static_cast<size_t>(cvt.len_cvt));
    } else {
      dc.data.resize(bytes);
    }
    dc.chunk = Mix_QuickLoad_RAW(dc.data.data(), static_cast<Uint32>(dc.data.size()));
    if (!dc.chunk) return nullptr;
    return clips_.emplace(&clip, std::move(dc)).first->second.chunk;
  }

  std::vector<Channel> channels_;
  std::unordered_map<const Clip*, DeviceClip> clips_;
  int freq_;
  Uint16 format_;
  int device_channels_;
  bool paused_ = false;
};

}  // namespace

std::unique_ptr<AudioBackend> open_mixer_backend(int channels, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("SDL audio did not start (") + SDL_GetError() + ")";
    return nullptr;
  }
  if (Mix_OpenAudio(SoundBank::kSampleRate, AUDIO_S16SYS, 2, 1024) != 0) {
    error = std::string("no audio device opened (") + Mix_GetError() + ")";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  int freq = 0;
  Uint16 format = 0;
  int device_channels = 0;
  if (Mix_QuerySpec(&freq, &format, &device_channels) == 0 || Mix_AllocateChannels(channels) < channels) {
    error = std::string("the audio device gave no usable format (") + Mix_GetError() + ")";
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return std::make_unique<MixerBackend>(channels, freq, format, device_channels);
}

}  // namespace engine
