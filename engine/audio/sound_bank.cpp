#include "engine/audio/sound_bank.h"

namespace engine {

struct SoundBank::Impl {
  std::map<std::string, Clip, std::less<>> clips;
};

double Clip::seconds() const { return static_cast<double>(samples.size()) / SoundBank::kSampleRate; }

SoundBank::SoundBank() : impl_(new Impl) {}
SoundBank::~SoundBank() = default;
void SoundBank::load_dir(const std::string&) {}
void SoundBank::load_text(std::string_view, const std::string&) {}
std::vector<std::string> SoundBank::names() const {
  std::vector<std::string> out;
  for (const auto& [k, v] : impl_->clips) out.push_back(k);
  return out;
}
void SoundBank::synthesize_async() {}
void SoundBank::wait() {}
const Clip* SoundBank::clip(SoundRef ref) const {
  auto it = impl_->clips.find(ref.name());
  return it == impl_->clips.end() ? nullptr : &it->second;
}

}  // namespace engine
