#include <SDL.h>

#include "engine/audio/audio_backend.h"
#include "engine/audio/sound_bank.h"
#include "engine/audio/voice_mixer.h"

namespace engine {

namespace {

// SDL's audio device, filled whole by the game's own mixer from SDL's callback thread, so every
// voice goes through one limiter. The device is opened in exactly the mixer's format (SDL converts
// to the hardware's), so the callback is handed 16-bit stereo at the bank's rate.
class DeviceBackend final : public VoiceMixer {
 public:
  DeviceBackend() = default;
  ~DeviceBackend() override {
    // Closing waits for a callback under way, so the mixer is never pulled once it is going.
    if (device_) SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool open(std::string& error) {
    SDL_AudioSpec want{};
    want.freq = SoundBank::kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &DeviceBackend::fill;
    want.userdata = this;
    SDL_AudioSpec got{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (!device_) {
      error = std::string("no audio device opened (") + SDL_GetError() + ")";
      return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

 private:
  static void SDLCALL fill(void* self, Uint8* stream, int bytes) {
    const size_t frames = static_cast<size_t>(bytes) / (2 * sizeof(int16_t));
    static_cast<DeviceBackend*>(self)->mix(reinterpret_cast<int16_t*>(stream), frames);
  }
  SDL_AudioDeviceID device_ = 0;
};

}  // namespace

std::unique_ptr<AudioBackend> open_device_backend(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("SDL audio did not start (") + SDL_GetError() + ")";
    return nullptr;
  }
  // From here the backend's end quits the subsystem again, whether the device opened or not.
  auto device = std::make_unique<DeviceBackend>();
  if (!device->open(error)) return nullptr;
  return device;
}

}  // namespace engine
