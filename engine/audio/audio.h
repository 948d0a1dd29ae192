#pragma once
// Sound: the Audio service plays synthesized clips on a back end (the game's own mixer on SDL's
// audio device, or a silent one used headless and whenever no audio device opens). An AudioSource
// on a scene object holds a clip and plays it, once or looping; a positional one-shot outlives the
// object that asked for it. A global pause holds everything that plays (the game pauses its sound
// with its time).
//
// The window opens its device in the background (open_device_in_background): opening one can take
// a tenth of a second, more on a machine that has none, and no frame waits for it. Until it is
// ready the silent back end keeps every voice's time; the first update() after, the loops (the
// music) go on on the device and the one-shots of that moment are let go.
//
// At most kMaxVoices play at once; past that the oldest one-shot makes way (loops, the music, are
// never cut for an effect). Volumes are 0..1, pan -1 (left) to 1 (right).
//
// A one-shot asked for again while copies of the same clip have only just begun (a formation dying
// in one frame, both missile launchers firing together) plays at a share of its volume: copies of
// one clip begun together add up sample for sample, and eight of them would be eight times as loud.
// The n-th such copy plays at 1/n, so a bigger burst is a little louder, never a wall of noise.
//
// Music asked for before the bank has made it starts as soon as it is made (the menu shows at once
// and its tune joins a moment later); meanwhile its voice counts as playing. An effect not made yet
// is made on the spot: effects take a millisecond or two. Music that will be wanted later can be
// made ahead with prepare().
//
// The engine's teardown stops the sources' voices through the service; a service that has already
// gone by then is noticed and skipped, so the platform may destroy the two in either order.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/asset_ref.h"
#include "engine/core/behaviour.h"
#include "engine/core/behaviour_type.h"

struct SDL_Thread;

namespace engine {

class Engine;
class Log;
class SoundBank;

struct SoundKind {
  static constexpr const char* kind = "sound";
};
using SoundRef = AssetRef<SoundKind>;  // content/sounds/*.toml: effects and music

// One playing sound; 0 is "none".
using VoiceId = uint32_t;

class AudioBackend;
struct Clip;

class Audio {
 public:
  static constexpr int kMaxVoices = 32;
  // Copies of one clip begun within this many seconds of each other share its loudness.
  static constexpr double kTogether = 0.05;

  // A silent service until open() picks a back end.
  Audio();
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // Opens the audio device unless `silent`; when none opens, logs one line and stays silent.
  void open(bool silent, Log* log);
  bool silent() const;
  // Opens the audio device and moves onto it what plays: the loops (the music) start again on it,
  // the one-shots of the moment are let go. When no device opens, logs one line and plays on as
  // before.
  void open_device_keeping_loops(Log* log);
  // The same, with the device opened on a thread of its own: returns at once, and the first
  // update() after the device is ready moves onto it what plays then (or logs why none opened).
  // Asked again while one is being opened, it does nothing.
  void open_device_in_background(Log* log);
  // While a device is being opened in the background.
  bool opening_device() const { return opening_ != nullptr; }
  // Waits for a device being opened in the background and takes it over now (tests; the end).
  void finish_opening_device();
  // Plays on `backend` from now on (a test listens to a VoiceMixer it pulls itself); every voice stops.
  void use_backend(std::unique_ptr<AudioBackend> backend);
  // The clips come from here; changing it stops every voice. Unset it before the bank goes.
  void set_bank(const SoundBank* bank);
  const SoundBank* bank() const { return bank_; }

  // For a run nobody hears (headless): clips start by their length alone, known from their
  // definitions, and none is ever synthesised; each voice lasts exactly as long as it would with
  // its samples. Set it before anything plays.
  void set_lengths_only(bool on) { lengths_only_ = on; }
  bool lengths_only() const { return lengths_only_; }

  VoiceId play(SoundRef clip, float volume = 1.0f, bool loop = false, float pan = 0.0f);
  // Has music that will be played later (a zone's boss tune) made ahead, off the frame loop, so it
  // starts on time when played. Nothing in a run nobody hears; nothing for an effect (made at start).
  void prepare(SoundRef clip) const;
  void stop(VoiceId voice);
  bool is_playing(VoiceId voice) const;
  void set_volume(VoiceId voice, float volume);
  void stop_all();
  int voice_count() const;  // voices playing or held by the pause

  // The global pause (the listener): holds every voice where it is; new sounds wait too.
  void set_paused(bool paused);
  bool paused() const { return paused_; }
  void set_master_volume(float v);
  float master_volume() const { return master_volume_; }
  // The player's two levels (the options screen): music, and every other sound. 0..1, over the master.
  void set_music_volume(float v);
  void set_effects_volume(float v);
  float music_volume() const { return music_volume_; }
  float effects_volume() const { return effects_volume_; }

  // Called once a frame by the platform with the real frame time (the silent back end ends
  // non-looping voices when their clip's length has passed).
  void update(double real_delta);

  // The service set on `engine`, if it is still alive.
  static Audio* of(const Engine& engine);

  // Every clip asked for, in order (for tests and the log); off unless `record` is set.
  bool record = false;
  std::vector<SoundRef> played;

 private:
  struct Voice {
    VoiceId id = 0;
    float volume = 1.0f;  // as asked for
    float share = 1.0f;   // of it, while begun together with copies of its clip
    bool loop = false;
    const Clip* clip = nullptr;
    double started = 0.0;
    SoundRef waiting;  // music not made yet: started by update() once it is
    float pan = 0.0f;
    bool music = false;
  };
  float gain(const Voice& v) const { return master_volume_ * (v.music ? music_volume_ : effects_volume_); }
  void refresh_volumes();
  // The audio device, or null with one warning saying why none opened.
  std::unique_ptr<AudioBackend> open_device() const;
  // Moves onto `device` the loops that play; null: logs `error` and plays on as before.
  void take_over(std::unique_ptr<AudioBackend> device, const std::string& error);
  // Takes over the device opened in the background once it is ready; with `wait`, waits for it.
  void adopt_opened_device(bool wait);
  void start_waiting();
  // With every voice busy the oldest one-shot makes way; false when all of them are loops.
  bool make_room();
  void forget_ended();

  std::unique_ptr<AudioBackend> backend_;
  std::vector<Voice> voices_;  // in the order they started
  VoiceId next_voice_ = 1;
  Log* log_ = nullptr;
  std::vector<std::string> unknown_;  // names asked for that the bank lacks, each logged once
  const SoundBank* bank_ = nullptr;
  bool paused_ = false;
  bool lengths_only_ = false;
  float master_volume_ = 1.0f;
  float music_volume_ = 1.0f;
  float effects_volume_ = 1.0f;
  double clock_ = 0.0;  // real seconds handed to update()

  // The device being opened in the background: the thread writes `opened` or `open_error`, then
  // sets `open_done`, all under `open_mutex_`; the game's thread takes them once it is set. An SDL
  // thread, not a std::thread: SDL keeps per-thread data (its error text) that it frees only for
  // the threads it made.
  static int open_in_background(void* self);
  SDL_Thread* opening_ = nullptr;
  mutable std::mutex open_mutex_;
  bool open_done_ = false;
  std::unique_ptr<AudioBackend> opened_;
  std::string open_error_;
};

class AudioSource : public Behaviour {
 public:
  SoundRef clip;
  bool loop = false;
  float volume = 1.0f;
  bool play_on_awake = false;

  static void describe(Describe<AudioSource>& d);
  void start() override;
  void on_enable() override;  // a play_on_awake source plays again when it wakes again
  void on_disable() override;
  void on_destroy() override;

  void play();  // restarts `clip`
  void stop();
  bool is_playing() const;
  // Plays `sound` over whatever else this source plays; it ends on its own.
  void play_one_shot(SoundRef sound, float volume_scale = 1.0f);
  // A one-shot at a world position (panned by x); it plays on after the asking object is gone.
  static void play_clip_at_point(Engine& engine, SoundRef sound, const vec3& position, float volume = 1.0f);

 private:
  VoiceId voice_ = 0;
};

}  // namespace engine
