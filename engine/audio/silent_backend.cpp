#include <algorithm>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/sound_bank.h"

namespace engine {

namespace {

class SilentBackend final : public AudioBackend {
 public:
  bool silent() const override { return true; }
  SilentBackend() { voices_.reserve(64); }
  bool start(VoiceId id, const Clip& clip, float, float, bool loop) override {
    if (Voice* v = find(id)) {
      *v = {id, clip.seconds(), loop};
    } else {
      voices_.push_back({id, clip.seconds(), loop});
    }
    return true;
  }
  void stop(VoiceId id) override {
    std::erase_if(voices_, [id](const Voice& v) { return v.id == id; });
  }
  bool is_playing(VoiceId id) const override {
    return std::any_of(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
  }
  void set_volume(VoiceId, float) override {}
  void stop_all() override { voices_.clear(); }
  void set_paused(bool paused) override { paused_ = paused; }
  void update(double real_delta) override {
    // Held voices, and those started during the pause, keep their whole remaining length.
    if (paused_) return;
    for (Voice& v : voices_) {
      if (!v.loop) v.remaining -= real_delta;
    }
    std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.remaining <= 0.0; });
  }

 private:
  // A handful at a time (the mixer keeps to a few dozen): a vector that keeps its room, so a sound
  // started in a frame costs no allocation.
  struct Voice {
    VoiceId id = 0;
    double remaining = 0.0;
    bool loop = false;
  };
  Voice* find(VoiceId id) {
    for (Voice& v : voices_) {
      if (v.id == id) return &v;
    }
    return nullptr;
  }
  std::vector<Voice> voices_;
  bool paused_ = false;
};

}  // namespace

std::unique_ptr<AudioBackend> make_silent_backend() { return std::make_unique<SilentBackend>(); }

}  // namespace engine
