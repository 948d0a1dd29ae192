#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio/audio_backend.h"
#include "engine/audio/sound_bank.h"
#include "engine/audio/voice_mixer.h"

namespace engine {

namespace {

// SDL_mixer opens the device; the game's own mixer fills the whole stream through the mixer's music
// hook, so every voice goes through one limiter (SDL_mixer's channels would each clamp on their own).
// The device is opened in exactly the mixer's format (SDL converts to the hardware's), so the hook
// is handed 16-bit stereo at the bank's rate.
class DeviceBackend final : public VoiceMixer {
 public:
  DeviceBackend() { Mix_HookMusic(&DeviceBackend::fill, this); }

  ~DeviceBackend() override {
    Mix_HookMusic(nullptr, nullptr);  // waits for a callback under way
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

 private:
  static void SDLCALL fill(void* self, Uint8* stream, int bytes) {
    const size_t frames = static_cast<size_t>(bytes) / (2 * sizeof(int16_t));
    static_cast<DeviceBackend*>(self)->mix(reinterpret_cast<int16_t*>(stream), frames);
  }
};

}  // namespace

std::unique_ptr<AudioBackend> open_mixer_backend(int channels, std::string& error) {
  (void)channels;  // the voice limit is the service's; the mixer has no channels of its own
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("SDL audio did not start (") + SDL_GetError() + ")";
    return nullptr;
  }
  if (Mix_OpenAudioDevice(SoundBank::kSampleRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
    error = std::string("no audio device opened (") + Mix_GetError() + ")";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  int freq = 0;
  Uint16 format = 0;
  int device_channels = 0;
  if (Mix_QuerySpec(&freq, &format, &device_channels) == 0 || freq != SoundBank::kSampleRate ||
      format != AUDIO_S16SYS || device_channels != 2) {
    error = std::string("the audio device gave no usable format (") + Mix_GetError() + ")";
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  return std::make_unique<DeviceBackend>();
}

}  // namespace engine
