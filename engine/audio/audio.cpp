#include "engine/audio/audio.h"

#include "engine/audio/sound_bank.h"
#include "engine/core/engine.h"

namespace engine {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
};

Audio::Audio() = default;
Audio::~Audio() = default;

void Audio::open(bool, Log*) {}
bool Audio::silent() const { return true; }

VoiceId Audio::play(SoundRef clip, float, bool, float) {
  if (!clip) return 0;
  if (record) played.push_back(clip);
  return 0;
}

void Audio::stop(VoiceId) {}
bool Audio::is_playing(VoiceId) const { return false; }
void Audio::set_volume(VoiceId, float) {}
void Audio::stop_all() {}
void Audio::set_paused(bool paused) { paused_ = paused; }
void Audio::set_master_volume(float v) { master_volume_ = v; }
void Audio::update(double) {}

void AudioSource::describe(Describe<AudioSource>& d) {
  d.field("clip", &AudioSource::clip);
  d.field("loop", &AudioSource::loop);
  d.field("volume", &AudioSource::volume);
  d.field("play_on_awake", &AudioSource::play_on_awake);
}

void AudioSource::start() {
  if (play_on_awake) play();
}

void AudioSource::on_disable() { stop(); }
void AudioSource::on_destroy() { stop(); }

void AudioSource::play() {
  Audio* audio = engine().service<Audio>();
  if (!audio) return;
  audio->stop(voice_);
  voice_ = audio->play(clip, volume, loop);
}

void AudioSource::stop() {
  if (Audio* audio = engine().service<Audio>()) audio->stop(voice_);
  voice_ = 0;
}

bool AudioSource::is_playing() const {
  const Audio* audio = engine().service<Audio>();
  return audio && audio->is_playing(voice_);
}

void AudioSource::play_one_shot(SoundRef sound, float volume_scale) {
  if (Audio* audio = engine().service<Audio>()) audio->play(sound, volume * volume_scale, false);
}

void AudioSource::play_clip_at_point(Engine& engine, SoundRef sound, const vec3& position, float volume) {
  if (Audio* audio = engine.service<Audio>()) audio->play(sound, volume, false, position.x / 20.0f);
}

}  // namespace engine
