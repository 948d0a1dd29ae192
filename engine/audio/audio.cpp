/*
 * Keeps one list of voices in step with a back end that makes the sound. A play request is
 * resolved to a clip through the bank, given room, a share and a gain, then started on the back
 * end; music the bank has not made yet waits in the list under its own id until update() can start
 * it. A device opened on another thread passes through fields guarded by a mutex and replaces the
 * back end on the game's thread. Sound sources keep just a voice id and look the service up at
 * each use. A bank must be set before play() can start anything, and update() must run every
 * frame.
 */
#include "engine/audio/audio.h"

#include <SDL.h>

#include <algorithm>

#include "engine/audio/audio_backend.h"
#include "engine/audio/sound_bank.h"
#include "engine/core/engine.h"

namespace engine {

namespace {
// World units from the middle of the view at which a positional sound is fully on one side. The play
// area spans about 28 units, so its edges pan to about 0.7 and never go quiet in one ear.
constexpr float kPanWidth = 20.0f;

// Services alive now (one in a run; a few in tests). Touched on the main thread only.
std::vector<const Audio*>& live() {
  static std::vector<const Audio*> audios;
  return audios;
}
}  // namespace

// The silent back end is there from the start, so the other methods use `backend_` without a null
// check.
Audio::Audio() : backend_(make_silent_backend()) { live().push_back(this); }

// The opening thread writes its result through this object, so it must have ended before the
// members are destroyed.
Audio::~Audio() {
  // A device still being opened is waited for and closed with the service.
  if (opening_) SDL_WaitThread(opening_, nullptr);
  std::erase(live(), this);
}

// The engine's pointer may outlive the service, so its address is looked up among the live
// services before anyone follows it.
Audio* Audio::of(const Engine& engine) {
  Audio* audio = engine.service<Audio>();
  if (!audio) return nullptr;
  const auto& l = live();
  return std::find(l.begin(), l.end(), audio) != l.end() ? audio : nullptr;
}

std::unique_ptr<AudioBackend> Audio::open_device() const {
  std::string error;
  std::unique_ptr<AudioBackend> device = open_device_backend(error);
  if (!device && log_) log_->warning("audio: " + error + "; the game runs on silent");
  return device;
}

void Audio::open(bool silent, Log* log) {
  log_ = log;
  if (opening_) {
    // A device still being opened in the background is let go: this open decides.
    SDL_WaitThread(opening_, nullptr);
    opening_ = nullptr;
    std::lock_guard lock(open_mutex_);
    opened_.reset();
  }
  // Voices go first, then the old back end, so the old one is gone before a new device is asked
  // for.
  stop_all();
  backend_.reset();
  if (!silent) backend_ = open_device();
  if (!backend_) backend_ = make_silent_backend();
  backend_->set_paused(paused_);
}

void Audio::open_device_keeping_loops(Log* log) {
  log_ = log;
  take_over(open_device(), {});
}

void Audio::open_device_in_background(Log* log) {
  log_ = log;
  if (opening_) return;
  {
    // The last attempt's results are cleared before the thread exists; otherwise the next update()
    // could take an old `open_done_` for this one's.
    std::lock_guard lock(open_mutex_);
    open_done_ = false;
    opened_.reset();
    open_error_.clear();
  }
  opening_ = SDL_CreateThread(&Audio::open_in_background, "audio open", this);
  if (!opening_) {
    // No thread to be had: the device opens here, as it would have before there were threads.
    take_over(open_device(), {});
  }
}

int Audio::open_in_background(void* self) {
  // (At the frame loop's own priority: SDL's audio thread, started from this one, inherits it.)
  Audio& audio = *static_cast<Audio*>(self);
  std::string error;
  // Opened before the lock is taken, so the frame that checks `open_done_` never waits for the
  // slow part.
  std::unique_ptr<AudioBackend> device = open_device_backend(error);
  std::lock_guard lock(audio.open_mutex_);
  audio.opened_ = std::move(device);
  audio.open_error_ = std::move(error);
  audio.open_done_ = true;
  return 0;
}

void Audio::finish_opening_device() { adopt_opened_device(true); }

void Audio::adopt_opened_device(bool wait) {
  if (!opening_) return;
  if (!wait) {
    std::lock_guard lock(open_mutex_);
    if (!open_done_) return;
  }
  // Without `wait` this is reached only after `open_done_` is set, so the join is brief. Clearing
  // `opening_` then makes later calls return at once.
  SDL_WaitThread(opening_, nullptr);
  opening_ = nullptr;
  std::unique_ptr<AudioBackend> device;
  std::string error;
  {
    std::lock_guard lock(open_mutex_);
    device = std::move(opened_);
    error = std::move(open_error_);
  }
  take_over(std::move(device), error);
}

void Audio::take_over(std::unique_ptr<AudioBackend> device, const std::string& error) {
  // On failure the back end and voices stay untouched. `error` is empty when open_device() has
  // already logged the reason, which avoids a second warning.
  if (!device) {
    if (!error.empty() && log_) log_->warning("audio: " + error + "; the game runs on silent");
    return;
  }
  backend_->stop_all();
  backend_ = std::move(device);
  backend_->set_paused(paused_);
  std::vector<Voice> kept;
  for (const Voice& v : voices_) {
    // Loops restart under their old ids, so ids held by callers still work. A loop the device
    // refuses is dropped.
    if (!v.loop) continue;
    // Music still being made is started by update() once it is, on whatever plays then.
    if (v.waiting || (v.clip && backend_->start(v.id, *v.clip, v.volume * v.share * gain(v), v.pan, true)))
      kept.push_back(v);
  }
  voices_ = std::move(kept);
}

bool Audio::silent() const { return backend_->silent(); }

void Audio::use_backend(std::unique_ptr<AudioBackend> backend) {
  stop_all();
  backend_ = backend ? std::move(backend) : make_silent_backend();
  backend_->set_paused(paused_);
}

void Audio::set_bank(const SoundBank* bank) {
  if (bank == bank_) return;
  // Voices point at clips the old bank owns, so they are stopped and the back end forgets its
  // clips before the bank changes.
  stop_all();
  backend_->forget_clips();
  bank_ = bank;
}

// Returns 0 whenever nothing was started or queued. The request is recorded before the bank is
// checked, so `played` also lists sounds that could not start.
VoiceId Audio::play(SoundRef clip, float volume, bool loop, float pan) {
  if (!clip) return 0;
  if (record) played.push_back(clip);
  if (!bank_) return 0;
  const Clip* c = lengths_only_ ? bank_->outline(clip) : bank_->made_clip(clip);
  // Music not made yet gets a voice and an id now, with no clip; start_waiting() fills that in.
  // Effects fall through and are made on the spot below.
  if (!c && !lengths_only_ && bank_->is_music(clip)) {
    if (!make_room()) return 0;
    bank_->make_soon(clip);
    const VoiceId id = next_voice_++;
    Voice queued{id, std::clamp(volume, 0.0f, 1.0f), 1.0f, loop, nullptr, clock_, clip, std::clamp(pan, -1.0f, 1.0f), true};
    voices_.push_back(queued);
    return id;
  }
  if (!c && !lengths_only_) c = bank_->clip(clip);
  if (!c) {
    if (log_ && std::find(unknown_.begin(), unknown_.end(), clip.name()) == unknown_.end()) {
      unknown_.push_back(clip.name());
      log_->warning("audio: no sound named \"" + clip.name() + "\"");
    }
    return 0;
  }
  if (c->length == 0) return 0;
  if (!make_room()) return 0;
  const VoiceId id = next_voice_++;
  const float v = std::clamp(volume, 0.0f, 1.0f);
  float share = 1.0f;
  // `clock_` moves only in update(), so copies asked for in one frame are 0 s apart. With two
  // already begun, `together` is 2 and the third plays at 1/3. Copies already playing keep their
  // own share.
  if (!loop) {
    const auto together = std::count_if(voices_.begin(), voices_.end(), [&](const Voice& o) {
      return o.clip == c && !o.loop && clock_ - o.started < kTogether;
    });
    share = 1.0f / static_cast<float>(together + 1);
  }
  const Voice made{id, v, share, loop, c, clock_, SoundRef(), std::clamp(pan, -1.0f, 1.0f), c->music};
  // Listed only once the back end accepts it, so a refused start leaves no voice behind.
  if (!backend_->start(id, *c, v * share * gain(made), made.pan, loop)) return 0;
  voices_.push_back(made);
  return id;
}

void Audio::prepare(SoundRef clip) const {
  if (lengths_only_ || !bank_ || !clip || !bank_->is_music(clip)) return;
  bank_->make_soon(clip);
}

bool Audio::make_room() {
  forget_ended();
  if (static_cast<int>(voices_.size()) < kMaxVoices) return true;
  // Voices are appended as they start, so the first one that does not loop is the oldest.
  auto oldest = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.loop; });
  if (oldest == voices_.end()) return false;
  backend_->stop(oldest->id);
  voices_.erase(oldest);
  return true;
}

void Audio::stop(VoiceId voice) {
  if (!voice) return;
  auto it = std::find_if(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; });
  if (it == voices_.end()) return;
  backend_->stop(voice);
  voices_.erase(it);
}

bool Audio::is_playing(VoiceId voice) const {
  if (!voice) return false;
  for (const Voice& v : voices_) {
    // The back end has not been given a waiting voice, so the list answers for it.
    if (v.id == voice && v.waiting) return true;
  }
  return backend_->is_playing(voice);
}

void Audio::set_volume(VoiceId voice, float volume) {
  for (Voice& v : voices_) {
    if (v.id != voice) continue;
    v.volume = std::clamp(volume, 0.0f, 1.0f);
    // The four factors multiply: volume 0.8, share 0.5, master 0.5 and effects 1.0 give 0.2.
    backend_->set_volume(voice, v.volume * v.share * gain(v));
  }
}

void Audio::stop_all() {
  backend_->stop_all();
  voices_.clear();
}

int Audio::voice_count() const {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [this](const Voice& v) {
    return v.waiting || backend_->is_playing(v.id);
  }));
}

void Audio::set_paused(bool paused) {
  // Remembered here because each new back end is given the current pause state.
  paused_ = paused;
  backend_->set_paused(paused);
}

void Audio::set_master_volume(float v) {
  master_volume_ = std::clamp(v, 0.0f, 1.0f);
  refresh_volumes();
}

void Audio::set_music_volume(float v) {
  music_volume_ = std::clamp(v, 0.0f, 1.0f);
  refresh_volumes();
}

void Audio::set_effects_volume(float v) {
  effects_volume_ = std::clamp(v, 0.0f, 1.0f);
  refresh_volumes();
}

void Audio::refresh_volumes() {
  for (const Voice& voice : voices_) {
    if (!voice.waiting) backend_->set_volume(voice.id, voice.volume * voice.share * gain(voice));
  }
}

void Audio::update(double real_delta) {
  // Adopting first lets a device that has just become ready receive this frame's update. Ended
  // voices are dropped before waiting music is started.
  adopt_opened_device(false);
  if (real_delta > 0.0) clock_ += real_delta;
  backend_->update(real_delta);
  forget_ended();
  start_waiting();
}

void Audio::start_waiting() {
  if (!bank_) return;
  for (auto it = voices_.begin(); it != voices_.end();) {
    const Clip* c = it->waiting ? bank_->made_clip(it->waiting) : nullptr;
    if (!c) {
      ++it;
      continue;
    }
    // From here the back end answers for this voice, so the waiting mark goes. Share is left out
    // because queued voices always have 1. Music with no samples, or refused, is dropped.
    it->waiting = SoundRef();
    it->clip = c;
    if (c->samples.empty() || !backend_->start(it->id, *c, it->volume * gain(*it), it->pan, it->loop)) {
      it = voices_.erase(it);
      continue;
    }
    ++it;
  }
}

void Audio::forget_ended() {
  // Waiting voices are spared: the back end does not have them yet, so they would look ended and
  // be lost.
  std::erase_if(voices_, [this](const Voice& v) { return !v.waiting && !backend_->is_playing(v.id); });
}

void AudioSource::describe(Describe<AudioSource>& d) {
  d.field("clip", &AudioSource::clip);
  d.field("loop", &AudioSource::loop);
  d.field("volume", &AudioSource::volume, NumberRange::between(0, 1));
  d.field("play_on_awake", &AudioSource::play_on_awake);
}

void AudioSource::start() {
  if (play_on_awake) play();
}

// A source that wakes again (its object shown, itself enabled) starts its clip again, as at its start.
void AudioSource::on_enable() {
  // The started() check leaves the first play to start().
  if (play_on_awake && started()) play();
}

void AudioSource::on_disable() { stop(); }
void AudioSource::on_destroy() { stop(); }

void AudioSource::play() {
  Audio* audio = Audio::of(engine());
  if (!audio) return;
  // Stopping the old voice first keeps one clip voice per source; with `voice_` 0 this does
  // nothing.
  audio->stop(voice_);
  voice_ = audio->play(clip, volume, loop);
}

void AudioSource::stop() {
  if (!voice_) return;
  if (Audio* audio = Audio::of(engine())) audio->stop(voice_);
  // Cleared even when the service has gone, so a second stop, as from disable then destroy,
  // returns early.
  voice_ = 0;
}

bool AudioSource::is_playing() const {
  const Audio* audio = Audio::of(engine());
  return audio && audio->is_playing(voice_);
}

void AudioSource::play_one_shot(SoundRef sound, float volume_scale) {
  // The voice id is not kept, so stop(), disabling or destroying the source does not cut this
  // sound.
  if (Audio* audio = Audio::of(engine())) audio->play(sound, volume * volume_scale, false);
}

void AudioSource::play_clip_at_point(Engine& engine, SoundRef sound, const vec3& position, float volume) {
  // At x = 14 the pan is 0.7; at x = -30 it is -1.5, which Audio::play() clamps to -1.
  if (Audio* audio = Audio::of(engine)) audio->play(sound, volume, false, position.x / kPanWidth);
}

}  // namespace engine
