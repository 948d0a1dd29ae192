#pragma once
// What the Audio service asks of whatever makes the sound. The service owns the voice ids, the bank,
// the master volume and the voice limit; a back end only starts, holds and stops what it is given.

#include <memory>
#include <string>

#include "engine/audio/audio.h"

namespace engine {

struct Clip;

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual bool silent() const = 0;
  // Starts `clip` as voice `id`; `volume` already includes the master volume, `pan` is -1 (left)
  // to 1 (right). While paused the voice waits and starts on resume. False when it cannot play.
  virtual bool start(VoiceId id, const Clip& clip, float volume, float pan, bool loop) = 0;
  virtual void stop(VoiceId id) = 0;
  virtual bool is_playing(VoiceId id) const = 0;  // a voice held by the pause still plays
  virtual void set_volume(VoiceId id, float volume) = 0;
  virtual void stop_all() = 0;
  virtual void set_paused(bool paused) = 0;
  virtual void update(double real_delta) = 0;
  // The bank changed: anything made from the old clips must go.
  virtual void forget_clips() {}
};

// Plays nothing but keeps every voice for its clip's length (loops until stopped), counted in the
// real frame time handed to update(). Used headless and whenever no device opens.
std::unique_ptr<AudioBackend> make_silent_backend();

// The game's mixer on SDL's default audio device; null, with `error` saying what failed, when none
// opens. May be called on any thread (the window opens its device on one of its own).
std::unique_ptr<AudioBackend> open_device_backend(std::string& error);

}  // namespace engine
