#include "engine/render/model.h"

namespace engine {

void ModelLibrary::load_dir(const std::string&) {}
void ModelLibrary::load_text(std::string_view, const std::string&) {}

const Model* ModelLibrary::find(std::string_view name) const {
  auto it = models_.find(name);
  return it == models_.end() ? nullptr : &it->second;
}

std::vector<std::string> ModelLibrary::names() const {
  std::vector<std::string> out;
  for (const auto& [k, v] : models_) out.push_back(k);
  return out;
}

}  // namespace engine
