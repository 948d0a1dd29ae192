#include <map>

#include "engine/audio/audio_backend.h"
#include "engine/audio/sound_bank.h"

namespace engine {

namespace {

class SilentBackend final : public AudioBackend {
 public:
  bool silent() const override { return true; }
  bool start(VoiceId id, const Clip& clip, float, float, bool loop) override {
    voices_[id] = {clip.seconds(), loop};
    return true;
  }
  void stop(VoiceId id) override { voices_.erase(id); }
  bool is_playing(VoiceId id) const override { return voices_.count(id) != 0; }
  void set_volume(VoiceId, float) override {}
  void stop_all() override { voices_.clear(); }
  void set_paused(bool paused) override { paused_ = paused; }
  void update(double real_delta) override {
    // Held voices, and those started during the pause, keep their whole remaining length.
    if (paused_) return;
    for (auto it = voices_.begin(); it != voices_.end();) {
      Voice& v = it->second;
      if (!v.loop) v.remaining -= real_delta;
      it = !v.loop && v.remaining <= 0.0 ? voices_.erase(it) : std::next(it);
    }
  }

 private:
  struct Voice {
    double remaining = 0.0;
    bool loop = false;
  };
  std::map<VoiceId, Voice> voices_;
  bool paused_ = false;
};

}  // namespace

std::unique_ptr<AudioBackend> make_silent_backend() { return std::make_unique<SilentBackend>(); }

}  // namespace engine
