#pragma once
// Every sound the game has, synthesized from parameters in content/sounds/*.toml: effects from a
// retro effect synth (waveform, envelope, pitch slide, vibrato, noise) and music from a small pattern
// sequencer (voices, tempo, loop). Synthesis happens once, off the frame loop. A window makes its
// effects (a few megabytes, a few hundredths of a second) at start and each piece of music (seconds
// of samples, megabytes each) only when it is first wanted, so the start-up is not spent making
// the music of seven zones and the memory holds only what was played.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio.h"

namespace engine {

class Log;

// Mono 16-bit samples at kSampleRate.
struct Clip {
  std::string name;
  std::vector<int16_t> samples;
  size_t length = 0;  // in samples: known from the definition before the samples are made
  bool music = false;
  double seconds() const;
};

class SoundBank {
 public:
  static constexpr int kSampleRate = 44100;
  SoundBank();
  ~SoundBank();

  // Reads the definitions (throws ContentError naming file, line and column). Nothing is
  // synthesized yet. load_dir reads every .toml file under a folder (content/sounds), in name
  // order; a missing folder holds no sounds.
  void load_dir(const std::string& dir);
  // Every sound of the content folder `root`: the shared ones, then each zone's (content_files.h).
  // Returns how many files it read.
  size_t load_content(const std::string& root);
  void load_text(std::string_view text, const std::string& file);
  std::vector<std::string> names() const;

  // Synthesizes every clip not made yet (or, without `music`, every effect), on worker threads;
  // returns at once. wait() blocks until the workers are done. A clip asked for before it is made
  // is made at once on the asking thread; one asked for with make_soon() is made before the rest.
  void synthesize_async(bool music = true);
  void wait();
  bool ready() const;          // every clip is made
  bool effects_ready() const;  // every effect is made (music may be made later)
  // Null for a name the bank does not have.
  const Clip* clip(SoundRef ref) const;
  const Clip* clip(std::string_view name) const;

  // Without waiting: whether the bank has the sound and whether it is music, known from the
  // definitions alone; the clip once it is made, else null.
  bool has(SoundRef ref) const;
  bool is_music(SoundRef ref) const;
  const Clip* made_clip(SoundRef ref) const;
  // The clip as its definition gives it, made or not, and never making it: its name and length
  // always, its samples only once made. Enough for a run nobody hears. Null for an unknown name.
  const Clip* outline(SoundRef ref) const;
  // Asks for the clip to be made next, on a worker, and returns at once (the menu's tune is wanted
  // on the menu's first frame, which must not wait a tenth of a second for it).
  void make_soon(SoundRef ref) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
